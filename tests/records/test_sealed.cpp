// Every value of a user's is sealed under his key and bound to his id, its row and its column:
// what anyone holding the file can do with it, and what the program does with a file of the
// older, unsealed form.
#include "TestFiles.h"
#include "VaultFixture.h"

#include "core/SearchKeys.h"
#include "records/CategoryStore.h"
#include "records/RecordModel.h"
#include "records/RecordStore.h"
#include "records/UserData.h"
#include "users/Session.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

const QString kAlice = QStringLiteral("alice");
const QString kBob = QStringLiteral("bob");
const QString kPassword = QStringLiteral("secret1");
const QString kBobPassword = QStringLiteral("bobs-pw2");

RecordInput input(const QString &type, const QString &name, const QString &id,
                  const QString &password, const QString &url = {}, const QString &remarks = {}) {
    return {type, name, id, password, QStringLiteral("2020-02-02"), url, remarks};
}

// Two users with a record each, alice with a second one and a category of her own.
struct TwoUsers : VaultFixture {
    TwoUsers() {
        addUser(kAlice, kPassword);
        addUser(kBob, kBobPassword);
        Session &alice = session(kAlice, kPassword);
        vault->categories(alice).add({QStringLiteral("家里"), 11});
        vault->records(alice).add(input(QStringLiteral("银行帐号"), QStringLiteral("招商银行"),
                                        QStringLiteral("alice.z"), QStringLiteral("zs-pw"),
                                        QStringLiteral("https://cmb.example"),
                                        QStringLiteral("U盾 PIN 4711")));
        vault->records(alice).add(input(QStringLiteral("家里"), QStringLiteral("水电费"),
                                        QStringLiteral("户号 1029"), QStringLiteral("water")));
        vault->records(session(kBob, kBobPassword))
            .add(input(QStringLiteral("其它"), QStringLiteral("bob 的帐号"), QStringLiteral("bob"),
                       QStringLiteral("bob-pw")));
        UserSettings settings = vault->users().settings(alice);
        settings.MinLockTime = 12;
        settings.AutoBackupPath = QStringLiteral("/home/alice/备份.dat");
        vault->users().saveSettings(alice, settings);
    }
    void exec(const QString &statement) {
        vault->connection().exec(statement.toUtf8().constData());
    }
    // A fresh login, as the next start would read the file.
    std::vector<ListEntry> listOf(const QString &user, const QString &password) {
        const Session fresh = login(user, password);
        return vault->records(fresh).list();
    }
    QStringList namesOf(const QString &user, const QString &password) {
        QStringList names;
        for (const ListEntry &e : listOf(user, password))
            names << e.AccountName;
        return names;
    }
};

const QString kUnreadable = QStringLiteral("(无法解密)");
// alice's first record and bob's record, in SQL.
const QString kAliceBank =
    QStringLiteral("(SELECT min(rowid) FROM AccountData WHERE UserName = 'alice')");
const QString kAliceBills =
    QStringLiteral("(SELECT max(rowid) FROM AccountData WHERE UserName = 'alice')");
const QString kBobsRecord =
    QStringLiteral("(SELECT rowid FROM AccountData WHERE UserName = 'bob')");

struct Tampering {
    const char *name;
    QString statement;
    // What alice's and bob's fresh logins list afterwards (account names).
    QStringList alice;
    QStringList bob;
    // What else must hold.
    std::function<void(TwoUsers &)> check = [](TwoUsers &) {};
};

void PrintTo(const Tampering &t, std::ostream *os) {
    *os << t.name;
}

class SealedValues : public ::testing::TestWithParam<Tampering> {};

TEST_P(SealedValues, AMovedOrReplacedValueOpensNothing) {
    TwoUsers f;
    f.sessions.clear();
    f.exec(GetParam().statement);
    EXPECT_EQ(f.namesOf(kAlice, kPassword), GetParam().alice);
    EXPECT_EQ(f.namesOf(kBob, kBobPassword), GetParam().bob);
    GetParam().check(f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SealedValues,
    ::testing::Values(
        Tampering{"to_another_column",
                  QStringLiteral("UPDATE AccountData SET AccountName = AccountID WHERE rowid = ") +
                      kAliceBank,
                  {kUnreadable, QStringLiteral("水电费")},
                  {QStringLiteral("bob 的帐号")}},
        Tampering{"to_another_row",
                  QStringLiteral("UPDATE AccountData SET AccountName = (SELECT AccountName FROM "
                                 "AccountData WHERE rowid = %1) WHERE rowid = %2")
                      .arg(kAliceBank, kAliceBills),
                  {QStringLiteral("招商银行"), kUnreadable},
                  {QStringLiteral("bob 的帐号")}},
        Tampering{"to_another_user",
                  QStringLiteral("UPDATE AccountData SET AccountName = (SELECT AccountName FROM "
                                 "AccountData WHERE rowid = %1) WHERE rowid = %2")
                      .arg(kAliceBank, kBobsRecord),
                  {QStringLiteral("招商银行"), QStringLiteral("水电费")},
                  {kUnreadable}},
        // The whole row of alice's handed to bob: he sees an unreadable record (and can delete
        // it), never her values; alice no longer lists it.
        Tampering{"a_row_given_to_another_user",
                  QStringLiteral("UPDATE AccountData SET UserName = 'bob' WHERE rowid = ") +
                      kAliceBank,
                  {QStringLiteral("水电费")},
                  {kUnreadable, QStringLiteral("bob 的帐号")},
                  [](TwoUsers &f) {
                      const Session bob = f.login(kBob, kBobPassword);
                      const std::vector<ListEntry> list = f.vault->records(bob).list();
                      ASSERT_EQ(list.size(), 2u);
                      const ListEntry &moved = list[0];
                      for (const QString &text : {moved.TypeName, moved.AccountID, moved.URL})
                          EXPECT_EQ(text, kUnreadable);
                      EXPECT_THROW(f.vault->records(bob).password(moved), crypto::CryptoError);
                      // The quick search never finds it by her values.
                      EXPECT_FALSE(moved.searchText.contains("zs"));
                      EXPECT_FALSE(moved.searchText.contains("zhao"));
                      RecordStore records = f.vault->records(bob);
                      EXPECT_TRUE(records.remove(moved.id));
                  }},
        // A category's name with its row's id and nonce, put into a record's row: the record's
        // own category column is another column, and opens nothing.
        Tampering{"a_category_name_to_a_record",
                  QStringLiteral("UPDATE AccountData SET (RecordId, RecordNonce, TypeName) = "
                                 "(SELECT TypeId, TypeNonce, TypeName FROM AccountType WHERE "
                                 "UserName = 'alice' AND icoIndex = 6) WHERE rowid = ") +
                      kAliceBank,
                  {kUnreadable, QStringLiteral("水电费")},
                  {QStringLiteral("bob 的帐号")},
                  [](TwoUsers &f) {
                      const Session alice = f.login(kAlice, kPassword);
                      EXPECT_EQ(f.vault->records(alice).list()[0].TypeName, kUnreadable);
                  }},
        Tampering{"a_category_name_to_another_category",
                  QStringLiteral("UPDATE AccountType SET TypeName = (SELECT TypeName FROM "
                                 "AccountType WHERE UserName = 'alice' AND icoIndex = 1) WHERE "
                                 "UserName = 'alice' AND icoIndex = 2"),
                  {QStringLiteral("招商银行"), QStringLiteral("水电费")},
                  {QStringLiteral("bob 的帐号")},
                  [](TwoUsers &f) {
                      const Session alice = f.login(kAlice, kPassword);
                      const std::vector<Category> types = f.vault->categories(alice).list();
                      EXPECT_EQ(types[0].TypeName, QStringLiteral("FTP帐号"));
                      EXPECT_EQ(types[1].TypeName, kUnreadable);
                  }},
        // A setting that does not open is not used: alice gets the default, not bob's value
        // nor a path someone chose for her.
        Tampering{"a_setting_replaced_by_another_users",
                  QStringLiteral("UPDATE sysuser SET MinLockTime = (SELECT MinLockTime FROM "
                                 "sysuser WHERE UserName = 'bob'), AutoBackupPath = (SELECT "
                                 "AutoBackupPath FROM sysuser WHERE UserName = 'bob') WHERE "
                                 "UserName = 'alice'"),
                  {QStringLiteral("招商银行"), QStringLiteral("水电费")},
                  {QStringLiteral("bob 的帐号")},
                  [](TwoUsers &f) {
                      const UserSettings s = f.vault->users().settings(f.login(kAlice, kPassword));
                      EXPECT_EQ(s.MinLockTime, UserSettings().MinLockTime);
                      EXPECT_TRUE(s.AutoBackupPath.isEmpty());
                      EXPECT_EQ(s.AutoBackup, 0);
                  }},
        Tampering{"a_setting_moved_to_another_column",
                  QStringLiteral("UPDATE sysuser SET AutoBackup = MinLockTime WHERE "
                                 "UserName = 'alice'"),
                  {QStringLiteral("招商银行"), QStringLiteral("水电费")},
                  {QStringLiteral("bob 的帐号")},
                  [](TwoUsers &f) {
                      const UserSettings s = f.vault->users().settings(f.login(kAlice, kPassword));
                      EXPECT_EQ(s.AutoBackup, 0) << "12 days, from the lock minutes";
                      EXPECT_EQ(s.MinLockTime, 12);
                  }}),
    [](const ::testing::TestParamInfo<Tampering> &info) { return std::string(info.param.name); });

// bob's key, id and salt put into alice's row: neither password opens it as alice.
TEST(SealedValues, AnotherUsersKeyInARowLogsNobodyIn) {
    TwoUsers f;
    f.exec(QStringLiteral(
        "UPDATE sysuser SET (KeySalt, KeyOpsLimit, KeyMemLimit, WrappedKey) = (SELECT KeySalt,"
        " KeyOpsLimit, KeyMemLimit, WrappedKey FROM sysuser WHERE UserName = 'bob') WHERE"
        " UserName = 'alice'"));
    EXPECT_FALSE(f.vault->users().login(kAlice, kPassword));
    EXPECT_FALSE(f.vault->users().login(kAlice, kBobPassword));
    EXPECT_TRUE(f.vault->users().login(kBob, kBobPassword));
}

// Every sealed value of alice's rows, with the row, nonce and column it belongs to.
struct SealedCell {
    qint64 row;
    QByteArray nonce;
    QByteArray column;
    QByteArray value;
    bool opensAs(const Session &session) const {
        QString text;
        return session.row(row, nonce).open(value, column.constData(), text);
    }
};
std::vector<SealedCell> sealedCellsOf(Vault &vault, const QString &user) {
    std::vector<SealedCell> cells;
    const auto read = [&](const char *select, const std::vector<const char *> &columns) {
        sql::Statement query = vault.connection().prepare(select);
        query.bind(1, user);
        while (query.step())
            for (std::size_t i = 0; i < columns.size(); ++i)
                cells.push_back(
                    {query.integer(0), query.blob(1), columns[i], query.blob(int(i) + 2)});
    };
    read("SELECT RecordId, RecordNonce, TypeName, AccountName, AccountPY, AccountID,"
         " AccountPassword, RegDate, URL, Remarks, SearchPinyin, SearchInitials, SearchReadings"
         " FROM AccountData WHERE UserName = ?1",
         {"TypeName", "AccountName", "AccountPY", "AccountID", "AccountPassword", "RegDate", "URL",
          "Remarks", "SearchPinyin", "SearchInitials", "SearchReadings"});
    read("SELECT TypeId, TypeNonce, TypeName FROM AccountType WHERE UserName = ?1",
         {kCategoryName});
    read("SELECT 0, SettingsNonce, AutoBackupPath, MinLockTime FROM sysuser WHERE UserName = ?1",
         {"AutoBackupPath", "MinLockTime"});
    return cells;
}

// bob has the file, the program and his own password: with his key nothing of alice's opens,
// whatever row and column he tries it for.
TEST(SealedValues, AnotherUsersPasswordOpensNothingOfHers) {
    TwoUsers f;
    const Session bob = f.login(kBob, kBobPassword);
    const Session alice = f.login(kAlice, kPassword);
    const std::vector<SealedCell> cells = sealedCellsOf(*f.vault, kAlice);
    ASSERT_GT(cells.size(), 20u);
    for (const SealedCell &cell : cells) {
        EXPECT_TRUE(cell.opensAs(alice)) << cell.column.constData();
        EXPECT_FALSE(cell.opensAs(bob));
        EXPECT_FALSE(cell.value.contains("alice") || cell.value.contains("cmb.example"));
    }
}

// After a password change the old password with an old copy of the file still unwraps the old
// key, which opens nothing written since.
TEST(SealedValues, APasswordChangeLeavesTheOldKeyUseless) {
    TwoUsers f;
    const QString oldCopy = f.folder.filePath(QStringLiteral("old copy.dat"));
    ASSERT_TRUE(QFile(oldCopy).open(QIODevice::WriteOnly));
    f.vault->exportTo(oldCopy);
    Session &alice = f.session(kAlice, kPassword);
    const std::vector<SealedCell> before = sealedCellsOf(*f.vault, kAlice);
    f.vault->users().changePassword(alice, QStringLiteral("new-pass-3"));
    f.vault->records(alice).add(input(QStringLiteral("其它"), QStringLiteral("之后"),
                                      QStringLiteral("later"), QStringLiteral("later-pw")));

    auto old = Vault::open(oldCopy);
    const std::optional<Session> stale = old->users().login(kAlice, kPassword);
    ASSERT_TRUE(stale);
    const std::vector<SealedCell> after = sealedCellsOf(*f.vault, kAlice);
    ASSERT_GT(after.size(), before.size());
    for (const SealedCell &cell : after)
        EXPECT_FALSE(cell.opensAs(*stale)) << cell.column.constData();
    // Every value was sealed again: no old ciphertext is left.
    for (const SealedCell &cell : before)
        for (const SealedCell &now : after)
            EXPECT_NE(cell.value, now.value);
    EXPECT_EQ(f.namesOf(kAlice, QStringLiteral("new-pass-3")),
              QStringList(
                  {QStringLiteral("招商银行"), QStringLiteral("水电费"), QStringLiteral("之后")}));
    // The running session reads its list again under the new key.
    RecordStore running = f.vault->records(alice);
    QStringList passwords;
    for (const ListEntry &entry : running.list())
        passwords << running.password(entry);
    EXPECT_EQ(passwords, QStringList({QStringLiteral("zs-pw"), QStringLiteral("water"),
                                      QStringLiteral("later-pw")}));
}

// A value of hers that no longer opens (her second record's name, put in from her first) stops
// a password change before anything is written: the old password still opens all there was.
TEST(SealedValues, APasswordChangeStopsAtAValueThatDoesNotOpen) {
    TwoUsers f;
    f.exec(QStringLiteral("UPDATE AccountData SET AccountName = (SELECT AccountName FROM "
                          "AccountData WHERE rowid = %1) WHERE rowid = %2")
               .arg(kAliceBank, kAliceBills));
    const std::vector<SealedCell> before = sealedCellsOf(*f.vault, kAlice);
    EXPECT_THROW(
        f.vault->users().changePassword(f.session(kAlice, kPassword), QStringLiteral("new-pass-3")),
        crypto::CryptoError);
    const std::vector<SealedCell> after = sealedCellsOf(*f.vault, kAlice);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].value, before[i].value) << after[i].column.constData();
    EXPECT_FALSE(f.vault->users().login(kAlice, QStringLiteral("new-pass-3")));
    EXPECT_EQ(f.namesOf(kAlice, kPassword), QStringList({QStringLiteral("招商银行"), kUnreadable}));
}

// A password change carries whatever it finds: a row written before the readings were kept gets
// them, a name longer than any typed one keeps its keyed hash, and a record written while the
// new key was derived goes over with the rest.
TEST(SealedValues, APasswordChangeCarriesEveryRowItFinds) {
    TwoUsers f;
    Session &alice = f.session(kAlice, kPassword);
    const QString longName(400, u'长');
    f.vault->records(alice).add(
        input(QStringLiteral("其它"), longName, QStringLiteral("Long.ID"), QStringLiteral("l")));
    f.exec(QStringLiteral("UPDATE AccountData SET SearchReadings = NULL WHERE rowid = ") +
           kAliceBills);
    Session second = f.login(kAlice, kPassword);
    bool written = false;
    f.vault->setKeyDeriver([&](const QString &password, const QByteArray &salt,
                               const crypto::KdfParams &params) {
        if (!written)
            f.vault->records(second).add(input(QStringLiteral("家里"), QStringLiteral("燃气费"),
                                               QStringLiteral("户号 77"), QStringLiteral("gas")));
        written = true;
        return crypto::deriveKey(password, salt, params);
    });
    f.vault->users().changePassword(alice, QStringLiteral("new-pass-3"));

    const Session fresh = f.login(kAlice, QStringLiteral("new-pass-3"));
    RecordStore records = f.vault->records(fresh);
    QStringList passwords;
    for (const ListEntry &e : records.list())
        passwords << e.AccountName.left(3) + QLatin1Char('|') + records.password(e);
    EXPECT_EQ(passwords,
              QStringList({QStringLiteral("招商银|zs-pw"), QStringLiteral("水电费|water"),
                           QStringLiteral("长长长|l"), QStringLiteral("燃气费|gas")}));
    const UserDump dump = userdata::read(f.vault->connection(), fresh);
    ASSERT_EQ(dump.records.size(), 4u);
    EXPECT_TRUE(
        PinyinQuery(QStringLiteral("sdf")).matches(dump.records[1].SearchReadings.toUtf8()));
    sql::Statement key =
        f.vault->connection().prepare("SELECT RecordKey FROM AccountData WHERE RecordId = ?1");
    key.bind(1, dump.records[2].recordId);
    ASSERT_TRUE(key.step());
    EXPECT_EQ(key.blob(0),
              fresh.recordKey(QStringLiteral("其它"), longName, QStringLiteral("long.id")));
}

// One Argon2id per login and per unlock: the key it derives unwraps the data key, and that is
// the password check.
TEST(SealedValues, OneKeyDerivationPerLoginAndUnlock) {
    TwoUsers f;
    int derived = 0;
    f.vault->setKeyDeriver([&derived](const QString &password, const QByteArray &salt,
                                      const crypto::KdfParams &params) {
        ++derived;
        return crypto::deriveKey(password, salt, params);
    });
    std::optional<Session> alice = f.vault->users().login(kAlice, kPassword);
    ASSERT_TRUE(alice);
    EXPECT_EQ(derived, 1);
    alice->lock();
    EXPECT_TRUE(f.vault->users().unlock(*alice, kPassword));
    EXPECT_EQ(derived, 2);
    EXPECT_FALSE(f.vault->users().login(kAlice, kBobPassword));
    EXPECT_EQ(derived, 3);
}

// The rows a login reads while the key is derived are what the list shows, unless anything was
// written in between: then the list is read again and nothing written is missing.
TEST(SealedValues, RowsReadDuringTheDerivationNeverHideALaterChange) {
    TwoUsers f;
    Session first = f.login(kAlice, kPassword);
    // A second session of hers writes before the first one lists anything.
    Session second = f.login(kAlice, kPassword);
    f.vault->records(second).add(input(QStringLiteral("家里"), QStringLiteral("燃气费"),
                                       QStringLiteral("户号 77"), QStringLiteral("gas")));
    QStringList names;
    for (const ListEntry &e : f.vault->records(first).list())
        names << e.AccountName;
    EXPECT_EQ(names, (QStringList{QStringLiteral("招商银行"), QStringLiteral("水电费"),
                                  QStringLiteral("燃气费")}));

    // The same after an unlock: a record removed while she was locked stays removed.
    first.lock();
    ASSERT_TRUE(f.vault->users().unlock(first, kPassword));
    const std::vector<ListEntry> listed = f.vault->records(second).list();
    ASSERT_EQ(listed.size(), 3u);
    ASSERT_TRUE(f.vault->records(second).remove(listed[2].id));
    names.clear();
    for (const ListEntry &e : f.vault->records(first).list())
        names << e.AccountName;
    EXPECT_EQ(names, (QStringList{QStringLiteral("招商银行"), QStringLiteral("水电费")}));

    // And a login whose password is wrong keeps nothing it read.
    EXPECT_FALSE(f.vault->users().login(kAlice, kBobPassword));
}

// The older form, copied into `folder`, with `change` made to it as it stands.
std::unique_ptr<Vault> olderFile(QTemporaryDir &folder, const char *change = nullptr) {
    const QString path = folder.filePath(QStringLiteral("SystemData.dat"));
    testfiles::writeAll(path, testfiles::readAll(QStringLiteral(OMBRIVO_LEGACY_FIXTURE)));
    auto vault = Vault::open(path);
    vault->setKdfParams(crypto::KdfParams::minimal());
    if (change)
        vault->connection().exec(change);
    return vault;
}

// What older files may hold and the earlier version showed as it was: a password that does
// not open, two records with one key. The upgrade keeps both as they were, and the user can
// rename the category and change his password afterwards.
TEST(OlderForm, DamageAndTwinsOfTheOlderFormGoOverAsTheyWere) {
    QTemporaryDir folder;
    auto vault = olderFile(
        folder, "UPDATE AccountData SET AccountPassword = x'0102030405' WHERE AccountName ="
                " 'Steam'; INSERT INTO AccountData (UserName, TypeName, AccountName, AccountPY,"
                " AccountID, AccountPassword, RegDate, URL, Remarks) SELECT UserName, TypeName,"
                " AccountName, AccountPY, upper(AccountID), AccountPassword, RegDate, URL,"
                " 'twin' FROM AccountData WHERE AccountName = '水电费'");
    std::optional<Session> alice = vault->users().login(kAlice, QStringLiteral("alice-pw1"));
    ASSERT_TRUE(alice);
    const auto rows = [&vault](const Session &session) {
        RecordStore records = vault->records(session);
        QStringList result;
        for (const ListEntry &e : records.list()) {
            QString password;
            try {
                password = records.password(e);
            } catch (const crypto::CryptoError &) {
                password = kUnreadable;
            }
            result << e.TypeName + QLatin1Char('|') + e.AccountName + QLatin1Char('|') + password;
        }
        return result;
    };
    const QStringList expected{QStringLiteral("银行帐号|招商银行|zs-secret-1"),
                               QStringLiteral("网站帐号|Steam|(无法解密)"),
                               QStringLiteral("家庭账户|水电费|water&power"),
                               QStringLiteral("家庭账户|水电费|water&power")};
    EXPECT_EQ(rows(*alice), expected);
    vault->categories(*alice).rename(QStringLiteral("家庭账户"), QStringLiteral("家"));
    vault->categories(*alice).rename(QStringLiteral("网站帐号"), QStringLiteral("网站"));
    vault->users().changePassword(*alice, QStringLiteral("alice-pw2"));
    QStringList renamed = expected;
    renamed[1].replace(QStringLiteral("网站帐号"), QStringLiteral("网站"));
    renamed[2].replace(QStringLiteral("家庭账户"), QStringLiteral("家"));
    renamed[3].replace(QStringLiteral("家庭账户"), QStringLiteral("家"));
    EXPECT_EQ(rows(*alice), renamed);
    EXPECT_EQ(rows(*vault->users().login(kAlice, QStringLiteral("alice-pw2"))), renamed);
    // What the sealing replaced is not left readable in free pages or in the journal.
    EXPECT_EQ(vault->connection().scalarText("PRAGMA secure_delete"), QStringLiteral("1"));
    EXPECT_EQ(QFileInfo(folder.filePath(QStringLiteral("SystemData.dat-journal"))).size(), 0);
}

// A data file of the older form, written by the version before the sealing: alice's first login
// seals her row, categories and records in place and she finds everything as it was; o'brien's
// row waits for his own login.
// Rows written before the pinyin readings were kept have none: the first login computes them
// from the name, so that the search finds the record, and stores them with the row sealed again
// whole under a new nonce; another user's rows wait for his own login.
TEST(OlderForm, ReadingsMissingFromARowAreStoredAtTheLogin) {
    TwoUsers f;
    f.exec(QStringLiteral("UPDATE AccountData SET SearchReadings = NULL"));
    const auto missing = [&f](const char *user) {
        return f.vault->connection()
            .scalarText((QByteArray("SELECT count(*) FROM AccountData WHERE SearchReadings IS"
                                    " NULL AND UserName = '") +
                         user + "'")
                            .constData())
            .toInt();
    };
    const QString nonceBefore = f.vault->connection().scalarText(
        ("SELECT hex(RecordNonce) FROM AccountData WHERE rowid = " + kAliceBank)
            .toUtf8()
            .constData());
    {
        const Session alice = f.login(kAlice, kPassword);
        RecordStore records = f.vault->records(alice);
        RecordModel model([&records](const ListEntry &e) { return records.password(e); });
        model.setRecords(records.list());
        model.showMatching(QStringLiteral("zhaosyh"));
        ASSERT_EQ(model.rowCount(), 1);
        // The list holds the row's new nonce: its password still opens.
        EXPECT_EQ(model.password(0), QStringLiteral("zs-pw"));
    }
    EXPECT_EQ(missing("alice"), 0);
    EXPECT_EQ(missing("bob"), 1);
    EXPECT_NE(f.vault->connection().scalarText(
                  ("SELECT hex(RecordNonce) FROM AccountData WHERE rowid = " + kAliceBank)
                      .toUtf8()
                      .constData()),
              nonceBefore);
    // Every value of hers opens from the file, the stored readings among them.
    const Session alice = f.login(kAlice, kPassword);
    const UserDump dump = userdata::read(f.vault->connection(), alice);
    ASSERT_EQ(dump.records.size(), 2u);
    EXPECT_TRUE(
        PinyinQuery(QStringLiteral("sdf")).matches(dump.records[1].SearchReadings.toUtf8()));
}

TEST(OlderForm, TheFirstLoginSealsTheUsersValuesInPlace) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("SystemData.dat"));
    testfiles::writeAll(path, testfiles::readAll(QStringLiteral(OMBRIVO_LEGACY_FIXTURE)));
    auto vault = Vault::open(path);
    EXPECT_EQ(vault->users().names(), QStringList({kAlice, QStringLiteral("o'brien")}));
    EXPECT_FALSE(vault->users().login(kAlice, QStringLiteral("wrong-pw")));
    const auto plainCount = [&vault](const char *where) {
        return vault->connection()
            .scalarText((QByteArray("SELECT count(*) FROM AccountData WHERE ") + where).constData())
            .toInt();
    };
    ASSERT_EQ(plainCount("AccountName = '招商银行'"), 1);

    std::optional<Session> alice = vault->users().login(kAlice, QStringLiteral("alice-pw1"));
    ASSERT_TRUE(alice);
    EXPECT_FALSE(alice->isLegacy());
    EXPECT_EQ(plainCount("AccountName = '招商银行' OR Remarks LIKE '%4711%'"), 0);
    EXPECT_EQ(vault->connection().scalarText(
                  "SELECT count(*) FROM AccountType WHERE TypeName = '家庭账户'"),
              QStringLiteral("0"));

    RecordStore records = vault->records(*alice);
    QStringList rows;
    for (const Record &r : records.all())
        rows << QStringList{r.TypeName,          r.AccountName, r.AccountPY, r.AccountID,
                            records.password(r), r.RegDate,     r.URL,       r.Remarks}
                    .join(QLatin1Char('|'));
    EXPECT_EQ(rows, QStringList({QStringLiteral("银行帐号|招商银行|ZSYX|alice.z|zs-secret-1|"
                                                "2020-05-06|https://cmbchina.example|U盾 PIN 4711"),
                                 QStringLiteral("网站帐号|Steam|STEAM|alice_gamer|st3am'pw||"
                                                "store.example.com|安全问题: 第一只宠物"),
                                 QStringLiteral("家庭账户|水电费|SDF|户号 1029|water&power|"
                                                "2019-01-31||")}));
    const std::vector<Category> types = vault->categories(*alice).list();
    ASSERT_EQ(types.size(), 10u);
    EXPECT_EQ(types.back(), (Category{QStringLiteral("家庭账户"), 11}));
    const UserSettings settings = vault->users().settings(*alice);
    EXPECT_EQ(settings.AutoBackup, 3);
    EXPECT_EQ(settings.MinLockTime, 12);
    EXPECT_FALSE(settings.ShowPassword);
    EXPECT_EQ(settings.ShortcutUser, QStringLiteral("6|49"));
    EXPECT_EQ(settings.PriorBackupDate, QDate(2026, 11, 30));
    EXPECT_EQ(settings.AutoBackupPath, QStringLiteral("/home/alice/vault/SystemDataBackup.dat"));
    // The record written before the pinyin keys existed gets them, and the search finds it.
    RecordModel model([&records](const ListEntry &e) { return records.password(e); });
    model.setRecords(records.list());
    model.showMatching(QStringLiteral("zsyh"));
    EXPECT_EQ(model.rowCount(), 1);
    model.showMatching(QStringLiteral("steam"));
    EXPECT_EQ(model.rowCount(), 1);

    // Sealed once: the next login reads the sealed form, and o'brien is still of the older one.
    EXPECT_EQ(vault->connection().scalarText("SELECT count(*) FROM sysuser WHERE UserId IS NULL"),
              QStringLiteral("1"));
    EXPECT_TRUE(
        vault->users().checkPassword(QStringLiteral("o'brien"), QStringLiteral("o'brien's pw")));
    std::optional<Session> obrien =
        vault->users().login(QStringLiteral("o'brien"), QStringLiteral("o'brien's pw"));
    ASSERT_TRUE(obrien);
    const std::vector<ListEntry> his = vault->records(*obrien).list();
    ASSERT_EQ(his.size(), 1u);
    EXPECT_EQ(vault->records(*obrien).password(his[0]), QStringLiteral("mail-pw-9"));
    EXPECT_EQ(vault->connection().scalarText("SELECT count(*) FROM sysuser WHERE UserId IS NULL"),
              QStringLiteral("0"));
}

} // namespace
