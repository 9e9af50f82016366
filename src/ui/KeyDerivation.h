#pragma once

#include "storage/Crypto.h"

#include <QByteArray>
#include <QString>

namespace ui {

// Derives the key of a login password on a thread of its own while the windows stay painted
// under a wait cursor; keyboard and mouse input meanwhile is dropped. For
// Database::setKeyDeriver.
crypto::SecureBytes deriveKeyResponsively(const QString &password, const QByteArray &salt,
                                          const crypto::KdfParams &params);
// Whether such a derivation is running: the login that waits for it (and reads the user's rows
// meanwhile) still holds the data file, so the program's end waits for it.
bool derivingKey();

} // namespace ui
