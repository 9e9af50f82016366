#include "vault/DataFolder.h"

#include "vault/DataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

DataFolder::DataFolder(QString folder)
    : m_folder(std::move(folder)),
      m_lock(m_folder + QLatin1Char('/') + QLatin1String(kLockFileName)) {}

DataFolder::~DataFolder() {
    try {
        stop();
    } catch (const std::exception &) {
        // The file is whole and scrambled on disk whatever failed.
    }
}

QString DataFolder::dataFilePath() const {
    return m_folder + QLatin1Char('/') + QLatin1String(datafile::kFileName);
}

QString DataFolder::restoreWorkFolder(const QString &folder) {
    return folder + QStringLiteral("/$Restore");
}

instancelock::Result DataFolder::lock() {
    return m_lock.take();
}

void DataFolder::removeLeftovers(const QString &folder) {
    // An earlier version's private folder for a restore: removed only when it is a real folder,
    // never through a link planted at its name (removeRecursively removes links inside it
    // without following them).
    const QString work = restoreWorkFolder(folder);
    const QFileInfo info(work);
    if (info.isDir() && !info.isSymLink())
        QDir(work).removeRecursively();
}

std::optional<QString> DataFolder::unsafe(const QString &folder) {
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
        return std::nullopt; // missing: said when it is used
    if (status.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(folder);
    // A folder of the user's own that an earlier version made under a loose umask (0775 is
    // a desktop's default) is made his alone rather than refused.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) &&
        ::chmod(QFile::encodeName(folder).constData(),
                status.st_mode & 07755 & ~(S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("%1 may be written by other users").arg(folder);
#else
    Q_UNUSED(folder);
#endif
    return std::nullopt;
}

Vault &DataFolder::open(const QByteArray &scrambledTemplate) {
    removeLeftovers(m_folder);
    try {
        m_vault = datafile::open(dataFilePath(), scrambledTemplate);
    } catch (...) {
        m_lock.release();
        throw;
    }
    return *m_vault;
}

void DataFolder::stop() {
    // The lock goes last, and whatever failed before it.
    struct Release {
        instancelock::Lock &lock;
        ~Release() { lock.release(); }
    } release{m_lock};
    if (!m_vault)
        return;
    m_vault->close();
    m_vault.reset();
}
