#pragma once

#include <QString>

class QObject;
struct Services;

namespace ui {

// Opens a stored web address with the desktop's browser when it is an http or https address
// (a bare host as http); anything else is refused with a message that names it, and nothing
// is opened or run.
void openWebAddress(const Services &services, QObject *parent, const QString &address);

} // namespace ui
