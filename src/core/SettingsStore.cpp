#include "core/SettingsStore.h"

#include <QFile>
#include <QSettings>

namespace {
const QString kLastUserKey = QStringLiteral("login/user");

// Written anew at each change: the file is its user's alone (the program's umask makes it so
// from the start; this keeps a file an earlier version wrote, or one written under another
// umask, from staying readable by others).
void keepPrivate(QSettings &settings) {
    settings.sync();
    if (QFile::exists(settings.fileName()))
        QFile::setPermissions(settings.fileName(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
} // namespace

SettingsStore::SettingsStore()
    : m_settings(std::make_unique<QSettings>(QStringLiteral("Ombrivo"))) {}

SettingsStore::SettingsStore(const QString &iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::lastUser() const {
    return m_settings->value(kLastUserKey).toString();
}

void SettingsStore::setLastUser(const QString &name) {
    m_settings->setValue(kLastUserKey, name);
    keepPrivate(*m_settings);
}

void SettingsStore::forgetLastUser() {
    m_settings->remove(kLastUserKey);
    keepPrivate(*m_settings);
}
