// Every file the program writes is its user's alone, and no name it uses is followed when
// someone planted a link there.
#include "TestFiles.h"
#include "VaultFixture.h"

#include "core/InstanceLock.h"
#include "core/SettingsStore.h"
#include "maintenance/Backup.h"
#include "settings/Autorun.h"
#include "storage/AtomicFile.h"
#include "vault/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testfiles::readAll;
using testfiles::writeAll;

unsigned modeOf(const QString &path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

void setMode(const QString &path, unsigned mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

void link(const QString &target, const QString &name) {
    ASSERT_TRUE(QFile::link(target, name));
}

// Each file the data folder gets, after each operation that writes one.
TEST(FileModes, EveryFileWrittenIsTheUsersAlone) {
    VaultFixture f;
    f.addUser(QStringLiteral("alice"), QStringLiteral("secret1"));
    const QString data = f.path;
    EXPECT_EQ(modeOf(data), 0600u) << "the data file";

    f.vault->compact(f.folder.filePath(QStringLiteral("$Temp.tmp")));
    EXPECT_EQ(modeOf(data), 0600u) << "the data file after a compaction";
    EXPECT_FALSE(QFileInfo::exists(f.folder.filePath(QStringLiteral("$Temp.tmp"))));

    for (const bool compact : {false, true}) {
        const QString backup = f.folder.filePath(compact ? QStringLiteral("compacted.dat")
                                                         : QStringLiteral("copied.dat"));
        ASSERT_TRUE(BackupDatabase(*f.vault, backup, compact));
        EXPECT_EQ(modeOf(backup), 0600u) << backup.toStdString();
    }

    // Files an earlier version left readable by others become private when next written.
    const QString lockPath = f.folder.filePath(QStringLiteral("other.lock"));
    writeAll(lockPath, "old");
    setMode(lockPath, 0644);
    instancelock::Lock lock(lockPath);
    ASSERT_EQ(lock.take(), instancelock::Result::Taken);
    EXPECT_EQ(modeOf(lockPath), 0600u) << "the lock file";
    lock.release();

    Autorun autorun(f.folder.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(autorun.set(true, QStringLiteral("/usr/bin/ombrivo")));
    EXPECT_EQ(modeOf(autorun.entryPath()), 0600u) << "the autostart entry";

    const QString ini = f.folder.filePath(QStringLiteral("Ombrivo.conf"));
    writeAll(ini, "[login]\nuser=bob\n");
    setMode(ini, 0644);
    SettingsStore settings(ini);
    settings.setLastUser(QStringLiteral("alice"));
    EXPECT_EQ(modeOf(ini), 0600u) << "the settings file";
}

// A data folder that another user owns is not used; one of the user's own that others may
// write to is made his alone.
TEST(FileModes, AFolderOthersMayWriteToIsMadePrivateOrRefused) {
    QTemporaryDir folder;
    for (const auto &[mode, after] :
         {std::pair{0700u, 0700u}, std::pair{0755u, 0755u}, std::pair{0775u, 0755u},
          std::pair{0777u, 0755u}, std::pair{0703u, 0701u}, std::pair{01777u, 01755u}}) {
        setMode(folder.path(), mode);
        EXPECT_FALSE(DataFolder::unsafe(folder.path()).has_value()) << std::oct << mode;
        EXPECT_EQ(modeOf(folder.path()), after) << std::oct << mode;
    }
    setMode(folder.path(), 0700);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(folder.path()).constData(), 65534, 65534), 0);
        EXPECT_TRUE(DataFolder::unsafe(folder.path()).has_value()) << "another user's folder";
        ASSERT_EQ(::chown(QFile::encodeName(folder.path()).constData(), 0, 0), 0);
    }
}

// Links planted at each name the program uses: nothing is written, read or removed through
// them, and what they point at stays as it was.
TEST(FileModes, PlantedLinksAreNeverFollowed) {
    VaultFixture f;
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim.txt"));
    writeAll(victim, "keep me");
    const QString victimFolder = elsewhere.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(victimFolder));
    writeAll(victimFolder + QStringLiteral("/inside.txt"), "keep me too");

    // The compaction's fixed temporary name.
    const QString temporary = f.folder.filePath(QStringLiteral("$Temp.tmp"));
    link(victim, temporary);
    EXPECT_THROW(f.vault->compact(temporary), VaultError);
    EXPECT_EQ(readAll(victim), QByteArray("keep me"));
    QFile::remove(temporary);

    // An earlier version's restore folder.
    const QString restore = DataFolder::restoreWorkFolder(f.folder.path());
    link(victimFolder, restore);
    DataFolder::removeLeftovers(f.folder.path());
    EXPECT_EQ(readAll(victimFolder + QStringLiteral("/inside.txt")), QByteArray("keep me too"));

    // The lock file.
    const QString lockPath = f.folder.filePath(QStringLiteral("SystemData.lock"));
    link(victim, lockPath);
    instancelock::Lock lock(lockPath);
    EXPECT_NE(lock.take(), instancelock::Result::Taken);
    EXPECT_EQ(readAll(victim), QByteArray("keep me"));

    // A leftover name of an interrupted atomic write.
    const QString leftover = f.path + QStringLiteral(".a1B2c3.tmp");
    link(victim, leftover);
    atomicfile::removeLeftovers(f.path);
    EXPECT_TRUE(QFileInfo(leftover).isSymLink());
    EXPECT_EQ(readAll(victim), QByteArray("keep me"));
}

} // namespace
