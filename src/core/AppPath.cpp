/*
 * Works out where the program keeps its data and where its help document lies. dataFolderFor picks
 * the data folder: an OMBRIVO_HOME override first, then the per-user application data folder when
 * the executable runs from the install bin folder, otherwise the executable's own folder. AppPath
 * computes that once per process and creates the folder for its owner alone when it is missing.
 * FileExists is true only for a regular file.
 */
#include "core/AppPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef OMBRIVO_INSTALL_BINDIR
#define OMBRIVO_INSTALL_BINDIR "/usr/bin"
#endif
#ifndef OMBRIVO_INSTALL_DATADIR
#define OMBRIVO_INSTALL_DATADIR "/usr/share/ombrivo"
#endif

namespace {
QString withoutTrailingSeparator(QString path) {
    path = QDir::cleanPath(path);
    // A root such as "C:/" keeps only the drive letter and the colon; "/" stays "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Both sides are cleaned before comparing, so "/usr/bin/" and "/usr/bin" count as the same folder.
bool runsInstalled() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath()) ==
           QDir::cleanPath(QStringLiteral(OMBRIVO_INSTALL_BINDIR));
}
} // namespace

QString dataFolderFor(const QString &homeOverride, const QString &executableDir,
                      const QString &installBinDir, const QString &userDataDir) {
    if (!homeOverride.isEmpty())
        return withoutTrailingSeparator(homeOverride);
    // An empty installBinDir never matches, so the data stays beside the executable. Example:
    // executableDir "/usr/bin/" and installBinDir "/usr/bin" clean to the same path, so
    // userDataDir is chosen.
    if (!installBinDir.isEmpty() &&
        QDir::cleanPath(executableDir) == QDir::cleanPath(installBinDir))
        return withoutTrailingSeparator(userDataDir);
    return withoutTrailingSeparator(executableDir);
}

QString AppPath() {
    // A function-local static: the first call fixes the folder, and later changes to OMBRIVO_HOME
    // are not seen.
    static const QString path = [] {
        // Permissions are set only when this call created the folder; a folder that already exists
        // keeps its mode.
        const QString folder = dataFolderFor(
            qEnvironmentVariable("OMBRIVO_HOME"), QCoreApplication::applicationDirPath(),
            QStringLiteral(OMBRIVO_INSTALL_BINDIR),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        // A folder made here is its user's alone.
        if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        return folder;
    }();
    return path;
}

QString HelpDocumentPath() {
    const QString folder = runsInstalled() ? QStringLiteral(OMBRIVO_INSTALL_DATADIR)
                                           : QCoreApplication::applicationDirPath();
    return folder + QStringLiteral("/帮助.doc");
}

bool FileExists(const QString &path) {
    // An empty path gives false without touching the file system; a directory also gives false.
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}
