/*
 * Tests RecordModel, the list model over stored records. It covers search by typed text against
 * the name and its pinyin forms, filters by category and id, stable sorting, removal, and
 * passwords that are only decrypted when needed. The fixture loads eight entries made by entry()
 * and gives the model a decrypt callback that counts its calls and throws for any password without
 * the "sealed:" prefix. Each test picks the shown rows with one show or sort call and reads them
 * back cell by cell through data(), so what it checks is exactly what a view would display.
 */
#include "core/SearchKeys.h"
#include "records/RecordModel.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>
#include <stdexcept>

// Readable failure output for the Qt strings compared below.
static void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A "sealed" password here is the plain text behind a prefix; anything else fails to open.
QByteArray seal(const QString &plain) {
    // Prepending the prefix is all the fixture's callback undoes, so a password set to anything
    // without it makes that callback throw.
    return "sealed:" + plain.toUtf8();
}

// Builds a record whose search text comes from the name alone, so every match in these tests
// depends only on the name. The URL is left empty, and the password is sealed so the fixture's
// callback can open it.
ListEntry entry(qint64 id, const QString &type, const QString &name, const QString &user = {},
                const QString &password = QStringLiteral("pw")) {
    const SearchKeys keys = searchKeysFor(name);
    ListEntry e;
    e.id = id;
    e.TypeName = type;
    e.AccountName = name;
    e.AccountID = user;
    e.URL = {};
    e.AccountPassword = seal(password);
    // Three texts are kept for searching: the name, GetAccountPY's form of it and the readings
    // from searchKeysFor. A typed text must fit inside one of them, and the "abab" case checks
    // that a match never runs across two.
    setSearchText(e, name, GetAccountPY(name).toUtf8(), keys.readings.toUtf8());
    return e;
}

class RecordModelTest : public testing::Test {
protected:
    // Counts decrypt calls so that tests can prove masked listing, sorting and tool tips never
    // decrypt anything.
    int decrypted = 0;
    // The model hands each entry to this callback to get its plain password; a throw stands for a
    // password that cannot be opened.
    RecordModel model{[this](const ListEntry &entry) {
        const QByteArray &sealed = entry.AccountPassword;
        ++decrypted;
        if (!sealed.startsWith("sealed:"))
            throw std::runtime_error("wrong key");
        // The prefix "sealed:" is seven characters long, so mid(7) leaves just the plain text.
        return QString::fromUtf8(sealed.mid(7));
    }};

    void SetUp() override {
        // Ids 1 to 8 in this stored order, which the id, stable sort and removal tests rely on.
        // "Web" and "web" differ only in letter case, "其它" holds three records, and some names
        // carry SQL's %, _ and ' characters.
        model.setRecords({
            entry(1, QStringLiteral("银行帐号"), QStringLiteral("招商银行"), QStringLiteral("a1"),
                  QStringLiteral("zs-secret")),
            entry(2, QStringLiteral("网站帐号"), QStringLiteral("哔哩哔哩")),
            entry(3, QStringLiteral("邮箱帐号"), QStringLiteral("QQ邮箱")),
            entry(4, QStringLiteral("其它"), QStringLiteral("100%好评")),
            entry(5, QStringLiteral("其它"), QStringLiteral("a_b")),
            entry(6, QStringLiteral("Web"), QStringLiteral("O'Reilly")),
            entry(7, QStringLiteral("web"), QStringLiteral("Gmail")),
            entry(8, QStringLiteral("其它"), QStringLiteral("ab")),
        });
    }

    QString cell(int row, int column) const {
        // Reads the display text of one shown cell. Reading the password column this way runs the
        // decrypt callback unless passwords are masked.
        return model.data(model.index(row, column)).toString();
    }
    QStringList column(int c) const {
        // Collects one column over every shown row, top to bottom.
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts << cell(row, c);
        return texts;
    }
    QStringList names() const { return column(RecordModel::AccountNameColumn); }
};

struct MatchCase {
    const char *typed; // UTF-8
    // Names expected in shown order; an empty list means no row matches.
    QStringList names;
};

void PrintTo(const MatchCase &c, std::ostream *os) {
    *os << '"' << c.typed << '"';
}

class ShowMatching : public RecordModelTest, public testing::WithParamInterface<MatchCase> {};

TEST_P(ShowMatching, MatchesTheTypedTextLiterally) {
    // The typed text is given as UTF-8 so the Chinese cases can be written as plain literals.
    model.showMatching(QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(names(), GetParam().names);
}

// The empty text shows all eight records in stored order.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShowMatching,
    testing::Values(
        // Part of the name, in any letter case.
        MatchCase{"银行", {"招商银行"}}, MatchCase{"gMAIL", {"Gmail"}},
        // AccountPY, ICU's initials and the full pinyin.
        MatchCase{"zlzl", {"哔哩哔哩"}}, MatchCase{"blbl", {"哔哩哔哩"}},
        MatchCase{"BiliBili", {"哔哩哔哩"}}, MatchCase{"zs", {"招商银行"}},
        MatchCase{"zhaoshang", {"招商银行"}}, MatchCase{"qqyx", {"QQ邮箱"}},
        // Wildcards and quotes of SQL are plain text.
        MatchCase{"%", {"100%好评"}}, MatchCase{"_", {"a_b"}}, MatchCase{"'", {"O'Reilly"}},
        MatchCase{"a%b", {}},
        // "ab" is kept four times over; a text never matches where two of them meet.
        MatchCase{"abab", {}}, MatchCase{"ab", {"ab"}},
        MatchCase{
            "", {"招商银行", "哔哩哔哩", "QQ邮箱", "100%好评", "a_b", "O'Reilly", "Gmail", "ab"}}));

// What people type for a name, each kind that a search by one reading per character misses.
struct PinyinCase {
    // The one stored name; found says whether the typed text should leave that one row shown.
    const char *name;  // UTF-8
    const char *typed; // UTF-8
    bool found;
};

void PrintTo(const PinyinCase &c, std::ostream *os) {
    *os << '"' << c.typed << "\" for \"" << c.name << '"';
}

class PinyinSearch : public testing::TestWithParam<PinyinCase> {};

TEST_P(PinyinSearch, FindsTheRecordByWhatPeopleType) {
    // A model of its own with a single record; the callback returns an empty string because no
    // password is read here.
    RecordModel model([](const ListEntry &) { return QString(); });
    model.setRecords({entry(1, QStringLiteral("其它"), QString::fromUtf8(GetParam().name))});
    model.showMatching(QString::fromUtf8(GetParam().typed));
    // One row if the typed text matched the name, otherwise none.
    EXPECT_EQ(model.rowCount(), GetParam().found ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Surnames, PinyinSearch,
    testing::Values(PinyinCase{"单田芳", "shantianfang", true}, PinyinCase{"单田芳", "stf", true},
                    PinyinCase{"解晓东", "xiexiaodong", true}, PinyinCase{"解晓东", "xxd", true},
                    PinyinCase{"曾小明", "zengxiaoming", true}, PinyinCase{"曾小明", "zxm", true},
                    PinyinCase{"仇志强", "qiuzhiqiang", true}, PinyinCase{"仇志强", "qzq", true},
                    PinyinCase{"查良镛", "zhaliangyong", true}, PinyinCase{"查良镛", "zly", true},
                    PinyinCase{"区永强", "ouyongqiang", true}, PinyinCase{"区永强", "oyq", true},
                    PinyinCase{"乐嘉", "yuejia", true}, PinyinCase{"乐嘉", "yj", true},
                    PinyinCase{"翟志刚", "zhaizhigang", true}, PinyinCase{"翟志刚", "zzg", true},
                    PinyinCase{"朴正浩", "piaozhenghao", true}, PinyinCase{"朴正浩", "pzh", true}));

INSTANTIATE_TEST_SUITE_P(Words, PinyinSearch,
                         testing::Values(PinyinCase{"还呗借款", "huanbei", true},
                                         PinyinCase{"还呗借款", "hbjk", true},
                                         PinyinCase{"高德地图", "gaode", true},
                                         PinyinCase{"高德地图", "gddt", true},
                                         PinyinCase{"重庆农商行", "cqnsh", true},
                                         PinyinCase{"重庆农商行", "chongqingnongshanghang", true},
                                         PinyinCase{"长沙银行", "changsha", true},
                                         PinyinCase{"厦门航空", "xmhk", true}));

INSTANTIATE_TEST_SUITE_P(Traditional, PinyinSearch,
                         testing::Values(PinyinCase{"招商銀行", "zsyh", true},
                                         PinyinCase{"招商銀行", "zhaoshangyinhang", true},
                                         PinyinCase{"中國建設銀行", "zgjsyh", true},
                                         // The simplified characters find the traditional ones, and
                                         // the name as it is still finds itself.
                                         PinyinCase{"招商銀行", "商银行", true},
                                         PinyinCase{"招商銀行", "銀行", true}));

// Full syllables and initials may be mixed character by character: "zhaosyh" is zhao, then s, y
// and h for the other three characters of 招商银行.
INSTANTIATE_TEST_SUITE_P(Mixed, PinyinSearch,
                         testing::Values(PinyinCase{"招商银行", "zhaosyh", true},
                                         PinyinCase{"招商银行", "zsyinhang", true},
                                         PinyinCase{"招商银行", "zhaoshangy", true},
                                         PinyinCase{"招商银行", "yinh", true},
                                         PinyinCase{"招商银行", "ZSYH", true},
                                         PinyinCase{"招商银行", "zhshyih", true},
                                         PinyinCase{"招商银行", "shangyin", true},
                                         PinyinCase{"中国建设银行", "zhongguojsyh", true},
                                         PinyinCase{"工商银行", "gongsyinh", true}));

// Characters with more than one reading, and the two spellings "lve" and "lue" of one syllable,
// are each found.
INSTANTIATE_TEST_SUITE_P(OtherReadings, PinyinSearch,
                         testing::Values(PinyinCase{"曾小明", "cengxiaoming", true},
                                         PinyinCase{"网易云音乐", "wangyiyunyinle", true},
                                         PinyinCase{"网易云音乐", "wangyiyunyinyue", true},
                                         PinyinCase{"重庆", "zhongqing", true},
                                         PinyinCase{"单车", "danche", true},
                                         PinyinCase{"略", "lve", true},
                                         PinyinCase{"略", "lue", true},
                                         PinyinCase{"绿色", "lvse", true}));

INSTANTIATE_TEST_SUITE_P(
    LatinAndDigits, PinyinSearch,
    testing::Values(PinyinCase{"QQ音乐", "qq", true}, PinyinCase{"QQ音乐", "qqyy", true},
                    PinyinCase{"QQ音乐", "QQyinyue", true}, PinyinCase{"网易163邮箱", "163", true},
                    PinyinCase{"网易163邮箱", "wy163yx", true}, PinyinCase{"Steam", "steam", true},
                    PinyinCase{"Steam", "STEAM", true}, PinyinCase{"Steam 游戏", "m yx", true},
                    // Longer than the readings' matcher takes: the name itself still matches.
                    PinyinCase{
                        "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                        "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", true}));

// Misses: readings out of order ("yhzs"), an extra letter past the end ("zsyhh"), a space between
// initials ("z s"), and "%%" where the name holds a single percent sign.
INSTANTIATE_TEST_SUITE_P(
    NotFound, PinyinSearch,
    testing::Values(PinyinCase{"招商银行", "zgyh", false}, PinyinCase{"招商银行", "yhzs", false},
                    PinyinCase{"招商银行", "zsyhh", false},
                    PinyinCase{"招商银行", "zhaoshangyinhangx", false},
                    PinyinCase{"招商银行", "zsx", false}, PinyinCase{"招商银行", "z s", false},
                    PinyinCase{"中国银行", "zsyh", false}, PinyinCase{"QQ音乐", "q1", false},
                    PinyinCase{"Steam", "steamx", false}, PinyinCase{"100%好评", "%%", false},
                    PinyinCase{"单田芳", "sanf", false}));

// "Web" and "web" are two categories: the list shows the records of the one exact name.
TEST_F(RecordModelTest, ShowCategoryComparesWholeExactNames) {
    // Letter case counts here, and a category name must match whole: "WEB" and the prefix "其" show
    // nothing, and showAll brings back all eight.
    model.showCategory(QStringLiteral("Web"));
    EXPECT_EQ(names(), QStringList({"O'Reilly"}));
    model.showCategory(QStringLiteral("web"));
    EXPECT_EQ(names(), QStringList({"Gmail"}));
    model.showCategory(QStringLiteral("WEB"));
    EXPECT_EQ(model.rowCount(), 0);
    model.showCategory(QStringLiteral("其它"));
    EXPECT_EQ(names(), QStringList({"100%好评", "a_b", "ab"}));
    model.showCategory(QStringLiteral("其"));
    EXPECT_EQ(model.rowCount(), 0);
    model.showAll();
    EXPECT_EQ(model.rowCount(), 8);
}

TEST_F(RecordModelTest, ShowIdsKeepsStoredOrderAndSkipsUnknownIds) {
    // Ids 2 and 5 are shown in stored order, while 99 names no record and adds no row. An empty id
    // set shows nothing at all.
    model.showIds({2, 5, 99});
    EXPECT_EQ(names(), QStringList({"哔哩哔哩", "a_b"}));
    model.showIds({});
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(RecordModelTest, SortIsStableInBothDirections) {
    // Ties keep stored order in both directions rather than being reversed: the three "其它" records
    // and the Web/web pair come out in the same order ascending and descending.
    model.sort(RecordModel::TypeNameColumn, Qt::AscendingOrder);
    // Letter case is ignored: "Web" and "web" stay in stored order.
    EXPECT_EQ(names(), QStringList({"O'Reilly", "Gmail", "100%好评", "a_b", "ab", "哔哩哔哩",
                                    "QQ邮箱", "招商银行"}));
    model.sort(RecordModel::TypeNameColumn, Qt::DescendingOrder);
    EXPECT_EQ(names(), QStringList({"招商银行", "QQ邮箱", "哔哩哔哩", "100%好评", "a_b", "ab",
                                    "O'Reilly", "Gmail"}));
}

TEST_F(RecordModelTest, SortOrdersOnlyTheRowsShown) {
    model.showCategory(QStringLiteral("其它"));
    model.sort(RecordModel::AccountNameColumn, Qt::DescendingOrder);
    EXPECT_EQ(names(), QStringList({"ab", "a_b", "100%好评"}));
    // Sorting by a column outside 0 to kColumns-1 leaves the shown order as it was.
    model.sort(-1);
    model.sort(RecordModel::kColumns);
    EXPECT_EQ(names(), QStringList({"ab", "a_b", "100%好评"}));
}

TEST_F(RecordModelTest, RemoveRecordKeepsTheOrderOfTheOthers) {
    model.sort(RecordModel::AccountNameColumn, Qt::DescendingOrder);
    QStringList expected = names();
    // removeRecord takes an id, not a row. recordCount counts every stored record, while rowCount
    // counts only the rows shown.
    model.removeRecord(3);
    expected.removeOne(QStringLiteral("QQ邮箱"));
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(model.recordCount(), 7);

    // A record that is not shown leaves the rows alone and is gone from later views.
    model.showCategory(QStringLiteral("其它"));
    // Neither the hidden id 1 nor the unknown id 42 changes the shown rows, but id 1 no longer
    // turns up in the "zs" search afterwards.
    model.removeRecord(1);
    model.removeRecord(42);
    EXPECT_EQ(names(), QStringList({"100%好评", "a_b", "ab"}));
    model.showMatching(QStringLiteral("zs"));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.recordCount(), 6);
}

TEST_F(RecordModelTest, PasswordsAreDecryptedOnlyWhenShownOrAskedFor) {
    ASSERT_TRUE(model.maskPasswords());
    // Masking is on by default, and every masked cell shows eight asterisks.
    EXPECT_EQ(column(RecordModel::PasswordColumn), QStringList(8, QStringLiteral("********")));
    // Sorting by the masked password column and reading every column call the callback zero times.
    model.sort(RecordModel::PasswordColumn);
    for (int c = 0; c < RecordModel::kColumns; ++c)
        column(c);
    EXPECT_EQ(decrypted, 0);

    // Copying takes the plain password even from a masked list.
    model.showAll();
    // After showAll, row 0 is record 1 again; password() decrypts that one row even while masked.
    EXPECT_EQ(model.password(0), QStringLiteral("zs-secret"));
    EXPECT_EQ(decrypted, 1);

    model.setMaskPasswords(false);
    EXPECT_EQ(cell(0, RecordModel::PasswordColumn), QStringLiteral("zs-secret"));
    EXPECT_EQ(cell(1, RecordModel::PasswordColumn), QStringLiteral("pw"));
    // Decrypted passwords are not cached: row 0 is decrypted a second time here, so the count goes
    // from 1 to 3.
    EXPECT_EQ(decrypted, 3);
    // Tool tips of the password column never hold the password.
    EXPECT_FALSE(
        model.data(model.index(0, RecordModel::PasswordColumn), Qt::ToolTipRole).isValid());

    model.setMaskPasswords(true);
    EXPECT_EQ(cell(0, RecordModel::PasswordColumn), QStringLiteral("********"));
    // Turning masking back on shows asterisks again without calling the callback.
    EXPECT_EQ(decrypted, 3);
}

TEST_F(RecordModelTest, UndecryptablePasswordShowsAPlaceholder) {
    ListEntry broken = entry(9, QStringLiteral("其它"), QStringLiteral("broken"));
    // Without the prefix, the callback throws for this record.
    broken.AccountPassword = "garbage";
    model.setRecords({entry(1, QStringLiteral("其它"), QStringLiteral("fine")), broken});
    model.setMaskPasswords(false);
    // The throwing row shows some non-empty text other than the mask, and the other row still
    // shows its own password.
    const QString shown = cell(1, RecordModel::PasswordColumn);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_NE(shown, QStringLiteral("********"));
    EXPECT_EQ(cell(0, RecordModel::PasswordColumn), QStringLiteral("pw"));
    // Sorting by the password column reads every password.
    model.sort(RecordModel::PasswordColumn, Qt::DescendingOrder);
    // The throw does not stop the sort, and "fine" comes first in descending order.
    EXPECT_EQ(names(), QStringList({"fine", "broken"}));
}

} // namespace
