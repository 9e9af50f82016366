/*
 * Writes files so that a crash leaves either the old or the new content. writeBeside puts the
 * bytes in a uniquely named temporary file in the target's folder and forces them to disk. replace
 * then renames that file over the target and syncs the folder, and write chains the two.
 * removeLeftovers deletes temporaries from killed runs, and createPrivate makes an empty
 * owner-only file without following links.
 */
#include "storage/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace atomicfile {

namespace {

[[noreturn]] void fail(const QString &what) {
    throw std::runtime_error(what.toStdString());
}

// On Unix the rename is recorded in the folder, so the folder itself is fsynced; a folder that
// cannot be opened is skipped silently.
void syncFolder(const QString &folder) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

} // namespace

QString writeBeside(const QString &target, const QByteArray &bytes) {
    const QFileInfo info(target);
    // QTemporaryFile swaps XXXXXX for random characters, e.g. data.db.a1B2c3.tmp beside data.db;
    // staying in the same folder keeps the later rename on one file system.
    QTemporaryFile file(info.absolutePath() + QLatin1Char('/') + info.fileName() +
                        QStringLiteral(".XXXXXX.tmp"));
    if (!file.open())
        fail(QStringLiteral("cannot create a temporary file beside %1: %2")
                 .arg(target, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush())
        fail(QStringLiteral("cannot write a temporary file beside %1: %2")
                 .arg(target, file.errorString()));
#ifdef Q_OS_UNIX
    // flush only hands Qt's buffer to the OS; fsync makes the bytes durable before the rename can
    // expose them.
    if (::fsync(file.handle()) != 0)
        fail(QStringLiteral("cannot write a temporary file beside %1 to the disk").arg(target));
#endif
    file.close();
    // Until here every fail throws while auto-removal is on, so unwinding deletes the file; only
    // now does the caller own it.
    file.setAutoRemove(false);
    return file.fileName();
}

void replace(const QString &temporary, const QString &target) {
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error) {
        // A failed rename leaves the target untouched, so only the temporary needs dropping before
        // the throw.
        QFile::remove(temporary);
        fail(QStringLiteral("cannot replace %1: %2")
                 .arg(target, QString::fromLocal8Bit(error.message().c_str())));
    }
    syncFolder(QFileInfo(target).absolutePath());
}

void removeLeftovers(const QString &target) {
    const QFileInfo info(target);
    QDir folder = info.absoluteDir();
    // A temporary file that was an SQLite database (a compacted copy) may have its rollback
    // journal beside it.
    const QString stem = info.fileName() + QStringLiteral(".??????.tmp");
    // Only regular files: a link planted under such a name goes nowhere.
    for (const QString &name : folder.entryList({stem, stem + QStringLiteral("-journal")},
                                                QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        folder.remove(name);
}

void createPrivate(const QString &path) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // lstat, not stat, so a link at the path is judged itself rather than by where it points.
    if (::lstat(name.constData(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            fail(QStringLiteral("%1 is in the way and is not a file of ours").arg(path));
        if (::unlink(name.constData()) != 0)
            fail(QStringLiteral("cannot remove the leftover %1").arg(path));
    }
    // O_EXCL with O_NOFOLLOW fails if anything reappeared at the name after the unlink instead of
    // opening it; 0600 is owner read and write, which the umask can only narrow.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(QStringLiteral("cannot create %1").arg(path));
    ::close(fd);
#else
    // NewOnly refuses an existing file, so any leftover is removed first.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail(QStringLiteral("cannot create %1").arg(path));
#endif
}

void write(const QString &target, const QByteArray &bytes) {
    replace(writeBeside(target, bytes), target);
}

} // namespace atomicfile
