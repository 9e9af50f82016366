/*
 * Tests the Vault data file through VaultFixture: what registration gives a new user, settings
 * that persist across a reopen, names stored as given and compared without letter case, and
 * registration rolled back as a whole. Further tests cover records kept apart per session, an open
 * vault locking its file against a second open, no plain text on disk, files of each page size
 * opening with the database key alone, foreign files refused as NotOurs, and a failed compaction
 * reopen that leaves the live file usable. Each test builds its own fixture, so no file or session
 * passes from one test to another.
 */
#include "TestFiles.h"
#include "VaultFixture.h"

#include "records/CategoryStore.h"
#include "records/RecordStore.h"
#include "storage/Schema.h"
#include "storage/ScrambleVfs.h"
#include "storage/Sqlite.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString kPassword = QStringLiteral("secret1");

TEST(Vault, NewUserGetsDefaultSettingsAndNineCategories) {
    VaultFixture f;
    f.addUser(QStringLiteral("alice"), kPassword);
    const Session alice = f.login(QStringLiteral("alice"), kPassword);

    const UserSettings s = f.vault->users().settings(alice);
    UserSettings expected;
    // addUser registers with the fixture's fixed day and folder, so these two fields take those
    // values; every other field is expected to keep UserSettings' default.
    expected.PriorBackupDate = QDate(2026, 12, 10);
    expected.AutoBackupPath = f.folder.filePath(QStringLiteral("SystemDataBackup.dat"));
    // The whole-struct comparison and the single-field checks below both fail if a default in
    // UserSettings changes.
    EXPECT_EQ(s, expected);
    EXPECT_EQ(s.AutoBackup, 0);
    EXPECT_EQ(s.MinLockTime, 5);
    EXPECT_EQ(s.ShortcutUser, QStringLiteral("4|49"));
    EXPECT_EQ(s.Custom1, QStringLiteral("4|83"));
    EXPECT_EQ(s.Custom2, 1);
    EXPECT_EQ(s.URLWidth, 1440);

    const std::vector<Category> categories = f.vault->categories(alice).list();
    const QStringList names = schema::defaultCategories();
    ASSERT_EQ(categories.size(), 9u);
    // Categories come back in the order of defaultCategories, with icon indexes counting from 1:
    // position 0 has icoIndex 1 and position 8 has icoIndex 9.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(categories[std::size_t(i)].TypeName, names[i]);
        EXPECT_EQ(categories[std::size_t(i)].icoIndex, i + 1);
    }
    EXPECT_EQ(names.first(), QStringLiteral("FTP帐号"));
    EXPECT_EQ(names.last(), QStringLiteral("其它"));
}

TEST(Vault, SettingsSurviveAReopen) {
    VaultFixture f;
    f.addUser(QStringLiteral("alice"), kPassword);
    // Each login call makes a new Session, so the settings are saved through one session and read
    // back through another.
    UserSettings s = f.vault->users().settings(f.login(QStringLiteral("alice"), kPassword));
    s.AutoBackup = 3;
    s.MinLockTime = 0.5;
    s.ShowPassword = false;
    s.ShortcutPassword = QStringLiteral("3|112");
    s.PriorBackupDate = QDate(2025, 2, 28);
    s.TypeNameWidth = 100;
    f.vault->users().saveSettings(f.login(QStringLiteral("alice"), kPassword), s);
    // reopen drops the sessions and the vault and opens the file again, so the equality below
    // shows that every changed field, including the fractional MinLockTime, was read from disk.
    f.reopen();
    EXPECT_EQ(f.vault->users().settings(f.login(QStringLiteral("alice"), kPassword)), s);
}

// Names with apostrophes, quotes and SQL wildcards are stored and found as they are.
class AwkwardNames : public ::testing::TestWithParam<const char *> {};

TEST_P(AwkwardNames, RegisterFindAndLogIn) {
    VaultFixture f;
    const QString name = QString::fromUtf8(GetParam());
    f.addUser(name, kPassword);
    // A second user makes a wildcard or injected condition that matched every row show up as an
    // extra match or an extra user.
    f.addUser(QStringLiteral("other"), kPassword);
    EXPECT_TRUE(f.vault->users().exists(name));
    // The order shown is the order of registration, and the padded name must come back untrimmed.
    EXPECT_EQ(f.vault->users().names(), QStringList({name, QStringLiteral("other")}));
    Session session = f.login(name, kPassword);
    EXPECT_EQ(session.userName(), name);
    // Both users have nine categories each, so a name such as the injected OR clause did not widen
    // the category query to the other user's rows.
    EXPECT_EQ(f.vault->categories(session).list().size(), 9u);
    EXPECT_EQ(f.vault->categories(f.login(QStringLiteral("other"), kPassword)).list().size(), 9u);
}

// Apostrophes, an empty-looking pair of quotes, an injection pattern, LIKE wildcards with a
// backslash, non-ASCII text, surrounding spaces and double quotes.
INSTANTIATE_TEST_SUITE_P(Names, AwkwardNames,
                         ::testing::Values("o'brien", "''", "a' OR '1'='1", "100%_\\", "张三",
                                           "  padded  ", "\"quoted\""));

TEST(Vault, NamesCompareWithoutLetterCase) {
    VaultFixture f;
    f.addUser(QStringLiteral("Alice"), kPassword);
    EXPECT_TRUE(f.vault->users().exists(QStringLiteral("ALICE")));
    EXPECT_TRUE(f.vault->users().login(QStringLiteral("alice"), kPassword).has_value());
    // The database refuses a second row even if a caller skipped the duplicate test.
    EXPECT_THROW(f.addUser(QStringLiteral("aLiCe"), kPassword), sql::Error);
    EXPECT_EQ(f.vault->users().names().size(), 1);
}

TEST(Vault, RegistrationIsAllOrNothing) {
    VaultFixture f;
    // Make the third category insert fail.
    f.vault->connection().exec(
        "CREATE TRIGGER failing BEFORE INSERT ON AccountType WHEN NEW.icoIndex = 3"
        " BEGIN SELECT RAISE(ABORT, 'disk trouble'); END");
    EXPECT_THROW(f.addUser(QStringLiteral("alice"), kPassword), sql::Error);
    EXPECT_FALSE(f.vault->users().exists(QStringLiteral("alice")));
    EXPECT_EQ(f.vault->connection().scalarText("SELECT count(*) FROM AccountType"),
              QStringLiteral("0"));
}

TEST(Vault, UsersSeeOnlyTheirOwnRecords) {
    VaultFixture f;
    f.addUser(QStringLiteral("alice"), kPassword);
    f.addUser(QStringLiteral("bob"), kPassword);
    Session alice = f.login(QStringLiteral("alice"), kPassword);
    Session bob = f.login(QStringLiteral("bob"), kPassword);
    // The fields are the category, account name, id and password, with the last three left empty.
    f.vault->records(alice).add({QStringLiteral("其它"),
                                 QStringLiteral("mail"),
                                 QStringLiteral("a@x"),
                                 QStringLiteral("pa"),
                                 {},
                                 {},
                                 {}});
    f.vault->records(bob).add({QStringLiteral("其它"),
                               QStringLiteral("bank"),
                               QStringLiteral("b@x"),
                               QStringLiteral("pb"),
                               {},
                               {},
                               {}});
    const auto aliceRecords = f.vault->records(alice).all();
    ASSERT_EQ(aliceRecords.size(), 1u);
    EXPECT_EQ(aliceRecords[0].AccountName, QStringLiteral("mail"));
    // The password is read back through the store's password() for the listed record and must
    // equal what alice stored.
    EXPECT_EQ(f.vault->records(alice).password(aliceRecords[0]), QStringLiteral("pa"));
    const auto bobRecords = f.vault->records(bob).all();
    ASSERT_EQ(bobRecords.size(), 1u);
    EXPECT_EQ(bobRecords[0].AccountName, QStringLiteral("bank"));
}

TEST(Vault, HoldsTheFileExclusively) {
    VaultFixture f;
    try {
        // The fixture's vault still holds the file, so this open must throw Locked.
        Vault::open(f.path);
        FAIL() << "a second connection opened the live file";
    } catch (const VaultError &error) {
        EXPECT_EQ(error.kind(), VaultError::Kind::Locked);
    }
    // Once the fixture's vault is released, the same open succeeds, so the lock lasts only as long
    // as that Vault object.
    f.vault.reset();
    EXPECT_NO_THROW(Vault::open(f.path));
}

TEST(Vault, NothingReadableOnDisk) {
    VaultFixture f;
    f.addUser(QStringLiteral("alice"), kPassword);
    Session alice = f.login(QStringLiteral("alice"), kPassword);
    f.vault->records(alice).add({QStringLiteral("其它"),
                                 QStringLiteral("visiblename"),
                                 QStringLiteral("someid"),
                                 QStringLiteral("PLAINTEXTPASSWORD"),
                                 {},
                                 QStringLiteral("https://example.org/"),
                                 QStringLiteral("remarkable")});
    // Closing the vault before reading means everything written is on disk; the needles include
    // the user name, a table name and the SQLite header text.
    f.vault.reset();
    QFile file(f.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (const char *needle : {"PLAINTEXTPASSWORD", "visiblename", "alice", "example.org",
                               "remarkable", "sysuser", "SQLite"})
        EXPECT_FALSE(bytes.contains(needle)) << needle;
}

// The key is stretched once per salt and handed to SQLCipher raw; the files must stay the ones
// the database password opens by itself (with the page size they were written with), in both
// directions (through the scrambling of the bytes on disk), or older files and backups are lost. A
// file of the library's earlier page size still opens as a data file.
TEST(Vault, TheDatabasePasswordAloneOpensEveryFileWritten) {
    QTemporaryDir folder;
    const QString older = folder.filePath(QStringLiteral("older.dat"));
    {
        // Made with no page size, so it gets the library's default, which the check below expects
        // as kOlderPageSize.
        sql::Connection db =
            sql::Connection::open(older, sql::Connection::Mode::Create, Vault::kDatabaseKey);
        schema::create(db);
    }
    // A file of the version before, on its 4 KiB pages.
    const QString previous = folder.filePath(QStringLiteral("previous.dat"));
    {
        sql::Connection db = sql::Connection::open(previous, sql::Connection::Mode::Create,
                                                   Vault::kDatabaseKey, Vault::kPreviousPageSize);
        schema::create(db);
    }
    // At rest, as every file of ours.
    for (const QString &path : {older, previous})
        testfiles::writeAll(path, testfiles::scrambled(testfiles::readAll(path)));
    Vault::open(previous)->close();
    auto vault = Vault::open(older);
    // Minimal hashing keeps registration fast.
    vault->setKdfParams(crypto::KdfParams::minimal());
    vault->users().registerUser(QStringLiteral("alice"), kPassword, QDate(2026, 12, 10),
                                folder.path());
    const QString created = folder.filePath(QStringLiteral("created.dat"));
    const QString exported = folder.filePath(QStringLiteral("exported.dat"));
    Vault::create(created);
    ASSERT_TRUE(QFile(exported).open(QIODevice::WriteOnly)); // the live connection creates none
    vault->exportTo(exported);
    vault.reset();
    for (const QString &path : {older, previous, created, exported}) {
        SCOPED_TRACE(path.toStdString());
        const int pageSize = path == older      ? Vault::kOlderPageSize
                             : path == previous ? Vault::kPreviousPageSize
                                                : Vault::kPageSize;
        sql::Connection db =
            sql::Connection::open(path, sql::Connection::Mode::ReadWrite, Vault::kDatabaseKey,
                                  path == older ? 0 : pageSize, scramblevfs::name());
        EXPECT_TRUE(schema::isPresent(db));
        EXPECT_EQ(db.scalarText("PRAGMA page_size").toInt(), pageSize);
        // Only older (where alice was registered) and exported (copied from it afterwards) hold a
        // user.
        EXPECT_EQ(db.scalarText("SELECT count(*) FROM sysuser"),
                  path == created || path == previous ? QStringLiteral("0") : QStringLiteral("1"));
    }
}

TEST(Vault, RefusesFilesThatAreNotOurs) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("x.dat"));
    // Writes the bytes over x.dat and expects open to throw; if it opens instead, the failure is
    // recorded and Io is returned so the comparison below fails as well.
    const auto kindOf = [&](const QByteArray &bytes) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        try {
            Vault::open(path);
        } catch (const VaultError &error) {
            return error.kind();
        }
        ADD_FAILURE() << "opened";
        return VaultError::Kind::Io;
    };
    EXPECT_EQ(kindOf(QByteArray()), VaultError::Kind::NotOurs);
    EXPECT_EQ(kindOf(QByteArray(4096, 'x')), VaultError::Kind::NotOurs);
    // A 16-byte plain SQLite header plus 4080 zero bytes makes one 4096-byte page; an unscrambled
    // SQLite file is refused like random bytes.
    EXPECT_EQ(kindOf(QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0')),
              VaultError::Kind::NotOurs);
}

// A compaction whose compacted file will not open in the live file's place leaves the live file
// at its name, open, locked and writable, and leaves nothing beside it.
TEST(Vault, CompactionWhoseReopenFailsGoesOnWithTheLiveFile) {
    VaultFixture f;
    f.addUser(QStringLiteral("alice"), kPassword);
    Session alice = f.login(QStringLiteral("alice"), kPassword);
    f.vault->records(alice).add({QStringLiteral("其它"),
                                 QStringLiteral("before"),
                                 QStringLiteral("id"),
                                 QStringLiteral("pw"),
                                 {},
                                 {},
                                 {}});
    // The database's journal comes and goes with its own transactions.
    const auto listed = [&f] {
        // The negative lookahead keeps every name except those ending in -journal.
        return QDir(f.folder.path())
            .entryList(QDir::AllEntries)
            .filter(QRegularExpression(QStringLiteral("^(?!.*-journal$)")));
    };
    const QStringList files = listed();
    // The hook is static, so it is cleared right after the compaction to keep later tests from
    // seeing it.
    Vault::beforeReopenForTests = [](const QString &path) {
        throw VaultError(VaultError::Kind::Locked, path + QStringLiteral(" is in use"));
    };
    EXPECT_THROW(f.vault->compact(f.folder.filePath(QStringLiteral("$Temp.tmp"))), VaultError);
    Vault::beforeReopenForTests = nullptr;
    EXPECT_TRUE(f.vault->isOpen());
    // An unchanged listing means the temporary file and any other leftover were removed.
    EXPECT_EQ(listed(), files);
    EXPECT_THROW(Vault::open(f.path), VaultError) << "the live file lost its lock";
    // A write after the failed compaction must still work and, after the reopen, both records are
    // in the file at its name.
    f.vault->records(alice).add({QStringLiteral("其它"),
                                 QStringLiteral("after"),
                                 QStringLiteral("id"),
                                 QStringLiteral("pw"),
                                 {},
                                 {},
                                 {}});
    // What the session wrote is in the file at the name.
    f.reopen();
    EXPECT_EQ(f.vault->records(f.login(QStringLiteral("alice"), kPassword)).all().size(), 2u);
}

} // namespace
