/*
 * Checks that category names in the vault are exact, case-sensitive strings: "ftp帐号" and "Abc"
 * live beside the reserved "FTP帐号" and must never be merged with, renamed into or removed with a
 * name differing only in case. A fixture gives one user those categories with one record each;
 * each parameterised case runs one operation on it, then the test compares the Latin-named
 * categories and every record with the lists the case expects. Cases that change nothing expect
 * the fixture's starting lists, kBothFtp and kAllRecords.
 */
#include "VaultFixture.h"

#include "maintenance/Backup.h"
#include "maintenance/Restore.h"
#include "records/CategoryStore.h"
#include "records/RecordStore.h"
#include "users/Session.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// A category is one exact name: "ftp帐号" beside the reserved "FTP帐号", "Abc" beside nothing.
// No operation on one of them may touch the other's row or records.
namespace {

const QString kPassword = QStringLiteral("secret1");
const QString kAlice = QStringLiteral("alice");

// Builds the starting vault. "FTP帐号" is not added here: the record's category is taken as already
// present, which the test's opening assertion confirms through latinCategories.
struct CaseVault : VaultFixture {
    CaseVault() {
        addUser(kAlice, kPassword);
        cats().add({QStringLiteral("ftp帐号"), 11});
        cats().add({QStringLiteral("Abc"), 11});
        add(QStringLiteral("FTP帐号"), QStringLiteral("reserved"));
        add(QStringLiteral("ftp帐号"), QStringLiteral("lower"));
        add(QStringLiteral("Abc"), QStringLiteral("abc's"));
    }
    CategoryStore cats() { return vault->categories(session(kAlice, kPassword)); }
    void add(const QString &type, const QString &name) {
        vault->records(session(kAlice, kPassword))
            .add({type, name, QStringLiteral("id"), QStringLiteral("pw"), {}, {}, {}});
    }
    // The categories whose names are Latin letters (the other defaults do not change here).
    QStringList latinCategories() {
        // Matches "ftp" and "abc" case-insensitively so every case variant is caught, including
        // ones a case adds such as "ABC"; the order is the one list() returns.
        QStringList names;
        for (const Category &c : cats().list())
            if (c.TypeName.contains(QStringLiteral("ftp"), Qt::CaseInsensitive) ||
                c.TypeName.contains(QStringLiteral("abc"), Qt::CaseInsensitive))
                names << c.TypeName;
        return names;
    }
    QStringList records() {
        // Reads through a new login rather than the fixture's session, so the result reflects what
        // is stored.
        Session session = login(kAlice, kPassword);
        QStringList result;
        for (const Record &r : vault->records(session).all())
            result << r.TypeName + QLatin1Char('/') + r.AccountName;
        return result;
    }
};

struct CaseOperation {
    const char *name;
    std::function<void(CaseVault &)> run;
    QStringList categories; // afterwards, in tree order
    // Expected "type/account" strings, in the order all() returns them.
    QStringList records;
};

// Lets gtest show the case's name in failure output instead of the struct's bytes.
void PrintTo(const CaseOperation &op, std::ostream *os) {
    *os << op.name;
}

const QStringList kBothFtp{QStringLiteral("FTP帐号"), QStringLiteral("ftp帐号"),
                           QStringLiteral("Abc")};
const QStringList kAllRecords{QStringLiteral("FTP帐号/reserved"), QStringLiteral("ftp帐号/lower"),
                              QStringLiteral("Abc/abc's")};

class CategoryLetterCase : public ::testing::TestWithParam<CaseOperation> {};

TEST_P(CategoryLetterCase, TouchesOnlyTheNamedCategory) {
    CaseVault f;
    // Stops the case if the fixture did not start with all three categories, since each
    // expectation is measured against that start.
    ASSERT_EQ(f.latinCategories(), kBothFtp);
    GetParam().run(f);
    EXPECT_EQ(f.latinCategories(), GetParam().categories);
    EXPECT_EQ(f.records(), GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, CategoryLetterCase,
    ::testing::Values(
        CaseOperation{"create another case",
                      [](CaseVault &f) {
                          // "Abc" exists, yet "ABC" must not count as existing.
                          EXPECT_FALSE(f.cats().exists(QStringLiteral("ABC")));
                          f.cats().add({QStringLiteral("ABC"), 11});
                          EXPECT_TRUE(f.cats().exists(QStringLiteral("ABC")));
                          f.add(QStringLiteral("ABC"), QStringLiteral("upper"));
                      },
                      kBothFtp + QStringList{QStringLiteral("ABC")},
                      kAllRecords + QStringList{QStringLiteral("ABC/upper")}},
        CaseOperation{"rename to its own name in other case",
                      [](CaseVault &f) {
                          f.cats().add({QStringLiteral("ABC"), 11});
                          f.add(QStringLiteral("ABC"), QStringLiteral("upper"));
                          // With "ABC" present, renaming "Abc" to "abc" must move only Abc's row
                          // and its record, leaving "ABC/upper" untouched.
                          f.cats().rename(QStringLiteral("Abc"), QStringLiteral("abc"));
                      },
                      {QStringLiteral("FTP帐号"), QStringLiteral("ftp帐号"), QStringLiteral("abc"),
                       QStringLiteral("ABC")},
                      {QStringLiteral("FTP帐号/reserved"), QStringLiteral("ftp帐号/lower"),
                       QStringLiteral("abc/abc's"), QStringLiteral("ABC/upper")}},
        CaseOperation{"rename the lower-case twin of a reserved name",
                      [](CaseVault &f) {
                          // Only the lower-case twin and its record "lower" move; "FTP帐号/reserved"
                          // stays.
                          f.cats().rename(QStringLiteral("ftp帐号"), QStringLiteral("我的ftp"));
                      },
                      {QStringLiteral("FTP帐号"), QStringLiteral("我的ftp"), QStringLiteral("Abc")},
                      {QStringLiteral("FTP帐号/reserved"), QStringLiteral("我的ftp/lower"),
                       QStringLiteral("Abc/abc's")}},
        CaseOperation{"delete the lower-case twin of a reserved name",
                      [](CaseVault &f) { f.cats().remove(QStringLiteral("ftp帐号")); },
                      {QStringLiteral("FTP帐号"), QStringLiteral("Abc")},
                      {QStringLiteral("FTP帐号/reserved"), QStringLiteral("Abc/abc's")}},
        CaseOperation{"delete a name nobody has in this case",
                      [](CaseVault &f) { f.cats().remove(QStringLiteral("ABC")); }, kBothFtp,
                      kAllRecords},
        CaseOperation{
            "the editor's duplicate test and the search",
            [](CaseVault &f) {
                RecordStore records = f.vault->records(f.session(kAlice, kPassword));
                // False because "reserved" lies under "FTP帐号" only; the key is not found in the
                // lower-case twin.
                EXPECT_FALSE(records.keyTaken(QStringLiteral("ftp帐号"), QStringLiteral("reserved"),
                                              QStringLiteral("id")));
                EXPECT_TRUE(records.keyTaken(QStringLiteral("ftp帐号"), QStringLiteral("lower"),
                                             QStringLiteral("id")));
                FindCriteria lower;
                lower.TypeName = QStringLiteral("ftp帐号");
                // Exactly one record, "lower", not the reserved category's record as well.
                EXPECT_EQ(records.find(lower).size(), 1u);
            },
            kBothFtp, kAllRecords},
        CaseOperation{"restore from a backup holding both",
                      [](CaseVault &f) {
                          const QString backup = f.folder.filePath(QStringLiteral("b.dat"));
                          // The backup is taken while both twins and "Abc" exist, then two of them
                          // are removed; after the restore the expected lists equal the starting
                          // ones, so each comes back as its own category with its own record.
                          ASSERT_TRUE(BackupDatabase(*f.vault, backup, true));
                          f.cats().remove(QStringLiteral("ftp帐号"));
                          f.cats().remove(QStringLiteral("Abc"));
                          auto file = BackupFile::open(backup, f.folder.path());
                          file->restoreInto(*f.vault, f.session(kAlice, kPassword), kAlice,
                                            kPassword, false);
                      },
                      kBothFtp, kAllRecords}));

} // namespace
