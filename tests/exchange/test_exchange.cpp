// Files of other password managers and browsers, written here from each format's published
// description, read into a user's records; and the user's records written out for KeePassXC.
#include "VaultFixture.h"

#include "exchange/Csv.h"
#include "exchange/Export.h"
#include "exchange/Import.h"
#include "records/CategoryStore.h"
#include "records/RecordStore.h"
#include "users/Session.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <ostream>

// gtest calls this to show a QString in a failed expectation, as its UTF-8 text between double
// quotes.
static void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using exchange::Format;

// The one user most tests work as, and the password used for her adding and every later login.
const QString kAlice = QStringLiteral("alice");
const QString kPassword = QStringLiteral("secret1");

// A record as it comes out of a plan: category|name|id|password|date|url|remarks.
QString rowOf(const RecordInput &r) {
    // Joins the seven fields with '|' in this fixed order, so an empty date shows as two bars side
    // by side; the expected strings in the cases below are written in this shape.
    return QStringList{r.TypeName, r.AccountName, r.AccountID, r.Password,
                       r.RegDate,  r.URL,         r.Remarks}
        .join(QLatin1Char('|'));
}

// One input file with everything read() and plan() should make of it: the format read() must
// detect, then the new records, the entries taken as already there, and the refusals, each list in
// file order.
struct FormatCase {
    const char *name;
    QByteArray bytes;
    Format format;
    QStringList records; // rowOf() of each new record
    QStringList present; // where
    QStringList refused; // where: reason
};

// Lets gtest name a failing parameter by its case name instead of printing its bytes.
void PrintTo(const FormatCase &c, std::ostream *os) {
    *os << c.name;
}

// Starts with the byte order mark for the chosen order, then writes each UTF-16 code unit of the
// text as two bytes. The order is low then high for little-endian, and high then low for
// big-endian.
QByteArray utf16(const QString &text, bool little) {
    QByteArray bytes = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The code unit is split into its high and low byte, so the loop can put them in either
        // order.
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        bytes.append(little ? lo : hi).append(little ? hi : lo);
    }
    return bytes;
}

const QString kChrome =
    QStringLiteral("name,url,username,password,note\r\n"
                   "招商银行,https://cmbchina.example/login,alice.z,\"p,w\"\"1\",\"U盾 PIN 4711\n"
                   "第二行\"\"引号\"\"\"\r\n"
                   ",https://www.jd.example/,13800000000,jd-pw,\r\n"
                   "招商银行,https://cmbchina.example/login,ALICE.Z,other,\r\n"
                   "Steam,https://store.steam.example/,gamer,"
                   "123456789012345678901234567890123456789012345678901,\r\n"
                   "Gitee,https://gitee.example/,,no-user,\r\n");

const QStringList kChromeRecords = {
    QStringLiteral("网站帐号|招商银行|alice.z|p,w\"1||https://cmbchina.example/login|U盾 PIN "
                   "4711\n第二行\"引号\""),
    QStringLiteral("网站帐号|www.jd.example|13800000000|jd-pw||https://www.jd.example/|")};
const QStringList kChromeRefused = {QStringLiteral("第 6 行: 密码超过 50 个字符"),
                                    QStringLiteral("第 7 行: 用户名或密码为空")};

// The Chrome encodings share one expectation: whatever the byte encoding or BOM, the decoded text
// must give the same records, present entries and refusals.
FormatCase chrome(const char *name, QByteArray bytes) {
    return {name, std::move(bytes), Format::ChromeCsv, kChromeRecords, {"第 5 行"}, kChromeRefused};
}

// Each case is built afresh on every call, so formatCase() and the suite's ValuesIn each get their
// own copies. The GB18030 bytes have no BOM, so reading them depends on the reader recognizing
// that encoding by itself.
std::vector<FormatCase> formatCases() {
    // In GB18030, as Chinese Windows tools write it: 工商银行 and 密码.
    const QByteArray gb18030 = "name,url,username,password\r\n"
                               "\xB9\xA4\xC9\xCC\xD2\xF8\xD0\xD0,https://icbc.example/,wang,"
                               "\xC3\xDC\xC2\xEB\r\n";
    // Per case: the CRLF inside a quoted note comes back as a bare LF. In the KeePass XML case the
    // root group name is dropped from the category path, the recycle-bin group (its UUID matches
    // RecycleBinUUID) and the History copies are skipped, entities are unescaped, and the creation
    // time keeps only its date. A KeePassXC group of just "Root" maps to the default category, and
    // the date comes from Created, not Last Modified. Bitwarden keeps only the first URI of a
    // login and refuses non-login items, with rows and items counted from 1.
    return {
        chrome("chrome_utf8", kChrome.toUtf8()),
        chrome("chrome_utf8_bom", "\xEF\xBB\xBF" + kChrome.toUtf8()),
        chrome("chrome_utf16le", utf16(kChrome, true)),
        chrome("chrome_utf16be", utf16(kChrome, false)),
        {"chrome_gb18030",
         gb18030,
         Format::ChromeCsv,
         {QStringLiteral("网站帐号|工商银行|wang|密码||https://icbc.example/|")},
         {},
         {}},
        {"chrome_crlf_note",
         QByteArray("name,url,username,password,note\r\n"
                    "A,,a,p,\"one\r\ntwo\"\r\n"),
         Format::ChromeCsv,
         {QStringLiteral("网站帐号|A|a|p|||one\ntwo")},
         {},
         {}},
        {"keepass_xml_binary_times",
         QByteArray("<KeePassFile><Root><Group><Name>Root</Name><Entry>"
                    "<Times><CreationTime>i0V42A4AAAA=</CreationTime></Times>"
                    "<String><Key>Title</Key><Value>T</Value></String>"
                    "<String><Key>UserName</Key><Value>u</Value></String>"
                    "<String><Key>Password</Key><Value>p</Value></String>"
                    "</Entry></Group></Root></KeePassFile>"),
         Format::KeePassXml,
         {QStringLiteral("网站帐号|T|u|p|2021-07-08||")},
         {},
         {}},
        {"firefox",
         QByteArray("\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\",\"guid\","
                    "\"timeCreated\",\"timeLastUsed\",\"timePasswordChanged\"\n"
                    "\"https://mail.example.com\",\"bob@example.com\",\"pa\"\"ss\",,"
                    "\"https://mail.example.com\",\"{0a1b}\",\"1700000000000\",\"1700000000000\","
                    "\"1700000000000\"\n"),
         Format::FirefoxCsv,
         {QStringLiteral("网站帐号|mail.example.com|bob@example.com|pa\"ss|2023-11-14|https://"
                         "mail.example.com|")},
         {},
         {}},
        {"keepassxc_csv",
         QStringLiteral("\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\","
                        "\"Icon\",\"Last Modified\",\"Created\"\n"
                        "\"Root/银行/招行\",\"招商银行\",\"alice\",\"x\",\"\",\"a,b\",\"\",\"0\","
                        "\"2024-03-01T08:00:00Z\",\"2024-02-29T23:30:00Z\"\n"
                        "\"Root\",\"Top\",\"t\",\"y\",\"\",\"\",\"\",\"0\",\"\",\"\"\n")
             .toUtf8(),
         Format::KeePassXcCsv,
         {QStringLiteral("银行/招行|招商银行|alice|x|2024-02-29||a,b"),
          QStringLiteral("网站帐号|Top|t|y|||")},
         {},
         {}},
        {"keepass_xml",
         QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KeePassFile><Meta>"
             "<RecycleBinUUID>cmVjeWNsZWJpbnV1aWQwMA==</RecycleBinUUID></Meta><Root><Group>"
             "<UUID>cm9vdHJvb3Ryb290cm9vdA==</UUID><Name>数据库</Name>"
             "<Group><UUID>Z3JvdXBncm91cGdyb3VwMQ==</UUID><Name>邮箱</Name>"
             "<Group><UUID>Z3JvdXBncm91cGdyb3VwMg==</UUID><Name>工作</Name>"
             "<Entry><UUID>ZW50cnllbnRyeWVudHJ5MQ==</UUID>"
             "<Times><CreationTime>2021-07-08T01:02:03Z</CreationTime></Times>"
             "<String><Key>Title</Key><Value>企业邮箱</Value></String>"
             "<String><Key>UserName</Key><Value>li@corp.example</Value></String>"
             "<String><Key>Password</Key><Value ProtectInMemory=\"True\">new &amp; &lt;pw&gt;"
             "</Value></String>"
             "<String><Key>URL</Key><Value>https://mail.corp.example</Value></String>"
             "<String><Key>Notes</Key><Value>第一行\n第二行</Value></String>"
             "<History><Entry><UUID>ZW50cnllbnRyeWVudHJ5MQ==</UUID>"
             "<String><Key>Title</Key><Value>企业邮箱</Value></String>"
             "<String><Key>UserName</Key><Value>old@corp.example</Value></String>"
             "<String><Key>Password</Key><Value>old-pw</Value></String></Entry></History>"
             "</Entry></Group></Group>"
             "<Group><UUID>cmVjeWNsZWJpbnV1aWQwMA==</UUID><Name>回收站</Name>"
             "<Entry><UUID>ZGVsZXRlZGRlbGV0ZWQwMQ==</UUID>"
             "<String><Key>Title</Key><Value>删掉的</Value></String>"
             "<String><Key>UserName</Key><Value>gone</Value></String>"
             "<String><Key>Password</Key><Value>gone</Value></String></Entry></Group>"
             "</Group></Root></KeePassFile>\n")
             .toUtf8(),
         Format::KeePassXml,
         {QStringLiteral("邮箱/工作|企业邮箱|li@corp.example|new & <pw>|2021-07-08|https://"
                         "mail.corp.example|第一行\n第二行")},
         {},
         {}},
        {"bitwarden_csv",
         QStringLiteral("folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
                        "login_password,login_totp\n"
                        "社交,1,login,微博,\"多行\n备注\",,0,\"https://weibo.example,https://m."
                        "weibo.example\",wb-user,wb-pw,\n"
                        ",,note,安全笔记,秘密,,0,,,,\n")
             .toUtf8(),
         Format::BitwardenCsv,
         {QStringLiteral("社交|微博|wb-user|wb-pw||https://weibo.example|多行\n备注")},
         {},
         {QStringLiteral("第 4 行: 不是帐号登录信息")}},
        {"bitwarden_json",
         QStringLiteral(
             "{\"encrypted\": false, \"folders\": [{\"id\": \"f1\", \"name\": \"游戏\"}],"
             " \"items\": [{\"id\": \"i1\", \"folderId\": \"f1\", \"type\": 1, \"name\": \"原神\","
             " \"notes\": null, \"login\": {\"username\": \"traveler\", \"password\": \"pa,ss\","
             " \"uris\": [{\"match\": null, \"uri\": \"https://ys.example\"}]}},"
             " {\"id\": \"i2\", \"folderId\": null, \"type\": 3, \"name\": \"信用卡\","
             " \"card\": {\"number\": \"4111\"}},"
             " {\"id\": \"i3\", \"folderId\": null, \"type\": 1, \"name\": \"\","
             " \"login\": {\"username\": \"u\", \"password\": \"p\", \"uris\": []}}]}")
             .toUtf8(),
         Format::BitwardenJson,
         {QStringLiteral("游戏|原神|traveler|pa,ss||https://ys.example|")},
         {},
         {QStringLiteral("第 2 项: 不是帐号登录信息"),
          QStringLiteral("第 3 项: 没有帐号名称,也没有网址")}},
    };
}

// Finds a case by its exact name. An unknown name throws logic_error, so a misspelt name stops the
// test instead of quietly running on empty bytes.
FormatCase formatCase(const char *name) {
    for (FormatCase &c : formatCases())
        if (std::string(c.name) == name)
            return c;
    // Reaching here means no case has this name.
    throw std::logic_error(name);
}

// A parameterized suite, run once for each FormatCase.
class ReadAndPlan : public testing::TestWithParam<FormatCase> {};

// Uses read() and plan() alone, with callbacks in place of a user's stores, so only the file's own
// content decides each outcome.
TEST_P(ReadAndPlan, EachEntryIsNewPresentOrRefusedWithItsReason) {
    const FormatCase &c = GetParam();
    // read() reports the format it detected through this reference, and that value is then passed
    // on to plan().
    Format format = Format::ChromeCsv;
    const std::vector<exchange::Entry> entries = exchange::read(c.bytes, format);
    EXPECT_EQ(format, c.format);
    const exchange::ImportPlan plan = exchange::plan(
        entries, format, [](const QString &, const QString &, const QString &) { return false; },
        [](const QString &type) { return type == QStringLiteral("网站帐号"); });
    // The results are flattened to strings so each list compares in one expectation and a mismatch
    // prints readably.
    QStringList records, present, refused;
    for (const RecordInput &r : plan.records)
        records << rowOf(r);
    for (const exchange::Refused &r : plan.present)
        present << r.where;
    for (const exchange::Refused &r : plan.refused)
        refused << r.where + QStringLiteral(": ") + r.reason;
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(present, c.present);
    EXPECT_EQ(refused, c.refused);
}

// The name generator turns each case name into the test name. gtest accepts only letters, digits
// and underscores there, which every case name keeps to.
INSTANTIATE_TEST_SUITE_P(Formats, ReadAndPlan, testing::ValuesIn(formatCases()),
                         [](const testing::TestParamInfo<FormatCase> &info) {
                             return std::string(info.param.name);
                         });

// Every input here must throw ImportError: an empty file, a CSV with an unknown header, JSON
// without usable items, JSON marked encrypted, HTML, and XML that stops partway.
TEST(ReadImport, AFileOfNoKnownFormatSaysSo) {
    for (const QByteArray &bytes :
         {QByteArray(), QByteArray("a,b,c\n1,2,3\n"), QByteArray("{\"items\": 3}"),
          QByteArray("{\"encrypted\": true, \"items\": []}"), QByteArray("<html></html>"),
          QByteArray("<KeePassFile><Root><Group><Name>x</Name>")}) {
        Format format = Format::ChromeCsv;
        // The bytes are added to the failure message so the offending input can be seen.
        EXPECT_THROW(exchange::read(bytes, format), exchange::ImportError) << bytes.constData();
    }
}

// Alice has records; what she has already is counted as present, by the record key (the name
// and the user ID without regard to Latin letter case).
struct Alice : VaultFixture {
    // Alice starts with one record whose user ID is in upper case, so imports carrying the
    // lower-case ID must match it by the case-blind key.
    Alice() {
        addUser(kAlice, kPassword);
        records().add({QStringLiteral("网站帐号"),
                       QStringLiteral("招商银行"),
                       QStringLiteral("ALICE.Z"),
                       QStringLiteral("old"),
                       {},
                       {},
                       {}});
    }
    // Each call opens a new store on a session of alice. The tests keep the store they get,
    // because changes are checked through separate fresh logins.
    RecordStore records() { return vault->records(session(kAlice, kPassword)); }
    CategoryStore categories() { return vault->categories(session(kAlice, kPassword)); }
};

// Planning alone must not write anything. Applying must add the records and their categories while
// leaving alice's existing record as it is.
TEST(ApplyImport, NewRecordsAndCategoriesGoInWhatIsThereStays) {
    Alice f;
    RecordStore records = f.records();
    CategoryStore categories = f.categories();
    const exchange::ImportPlan plan =
        exchange::planImport(formatCase("keepassxc_csv").bytes, records, categories);
    ASSERT_EQ(plan.records.size(), 2u);
    EXPECT_EQ(plan.newCategories, QStringList({QStringLiteral("银行/招行")}));
    // This plan is made before the first one is applied. Its counts come from alice's single
    // starting record: that record is matched by both 招商银行 rows, and only the jd row is new.
    const exchange::ImportPlan again = exchange::planImport(kChrome.toUtf8(), records, categories);
    EXPECT_EQ(again.records.size(), 1u);
    EXPECT_EQ(again.present.size(), 2u); // both of the file's 招商银行 rows are hers already
    EXPECT_TRUE(again.newCategories.isEmpty());

    std::vector<int> progress;
    // The callback is given the number of records done so far, and its last call must report both
    // planned records done.
    exchange::applyImport(plan, records, [&progress](int done, int) { progress.push_back(done); });
    EXPECT_EQ(progress.back(), 2);
    EXPECT_TRUE(categories.exists(QStringLiteral("银行/招行")));
    // The new category is appended last, with the icon index shown here.
    EXPECT_EQ(categories.list().back(), (Category{QStringLiteral("银行/招行"), 11}));
    // Written to the file: a fresh login lists them, the pinyin search keys made as for a
    // typed record.
    const Session fresh = f.login(kAlice, kPassword);
    const std::vector<ListEntry> listed = f.vault->records(fresh).list();
    // Three records: alice's own and the two imported ones.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[1].AccountName, QStringLiteral("招商银行"));
    EXPECT_EQ(listed[1].TypeName, QStringLiteral("银行/招行"));
    // The search text holds pinyin derived from the Chinese name, as it would for a record typed
    // in by hand.
    EXPECT_TRUE(listed[1].searchText.contains("zhao"));
}

// A plan that fails on its way into the file (here two records of one key, which a plan never
// holds) writes nothing at all: neither the category nor the records before the failure.
TEST(ApplyImport, AFailureWritesNothing) {
    // The plan is built by hand, because planImport would never put the same key into one plan
    // twice.
    Alice f;
    RecordStore records = f.records();
    exchange::ImportPlan plan;
    plan.newCategories << QStringLiteral("新分类");
    const RecordInput twice{QStringLiteral("新分类"),
                            QStringLiteral("A"),
                            QStringLiteral("a"),
                            QStringLiteral("p"),
                            {},
                            {},
                            {}};
    plan.records = {twice, twice};
    // The second add of the same record fails. The category and the first record were added before
    // it, so only a rollback of the whole apply leaves them out.
    EXPECT_ANY_THROW(exchange::applyImport(plan, records));
    const Session fresh = f.login(kAlice, kPassword);
    // Only alice's starting record remains after a fresh login.
    EXPECT_EQ(f.vault->records(fresh).count(), 1);
    EXPECT_FALSE(f.vault->categories(fresh).exists(QStringLiteral("新分类")));
    // The store that ran the failed apply also counts one record, so its own view was not left
    // holding the rolled-back rows.
    EXPECT_EQ(records.count(), 1);
}

// What alice keeps, with the texts that a file format has to quote or escape.
std::vector<RecordInput> awkwardRecords() {
    // The texts test each export's escaping: quotes, commas, XML's ampersand and angle brackets,
    // an apostrophe, a line break, a leading tab, a nested category and a leap-day date. The
    // second record has no date, URL or remarks.
    return {{QStringLiteral("银行帐号"), QStringLiteral("招商银行"), QStringLiteral("alice.z"),
             QStringLiteral("p\"w,1<&>"), QStringLiteral("2020-02-29"),
             QStringLiteral("https://cmb.example/?a=1&b=2"),
             QStringLiteral("U盾 PIN 4711\n第二行, \"引号\"")},
            {QStringLiteral("其它"),
             QStringLiteral("Steam"),
             QStringLiteral("gamer"),
             QStringLiteral("st3am'pw"),
             {},
             {},
             {}},
            {QStringLiteral("家里/水电"),
             QStringLiteral("水电费"),
             QStringLiteral("户号 1029"),
             QStringLiteral("water"),
             QStringLiteral("2019-01-31"),
             {},
             QStringLiteral("\t缩进")}};
}

// The password is decrypted through the store, and the rows are sorted, so two users' record sets
// compare equal whatever order their stores list them in.
QStringList rowsOf(RecordStore &records) {
    QStringList rows;
    for (const Record &r : records.all())
        rows << QStringList{r.TypeName, r.AccountName, r.AccountID, records.password(r),
                            r.RegDate,  r.URL,         r.Remarks}
                    .join(QLatin1Char('|'));
    rows.sort();
    return rows;
}

class RoundTrip : public testing::TestWithParam<exchange::ExportFormat> {};

// Alice exports and bob imports, so the file is read by a different user whose keys differ from
// hers. Each format must round-trip every field of the awkward records.
TEST_P(RoundTrip, ExportThenImportIntoAnEmptyUserGivesTheSameRecords) {
    VaultFixture f;
    f.addUser(kAlice, kPassword);
    f.addUser(QStringLiteral("bob"), QStringLiteral("bob-pw"));
    Session &alice = f.session(kAlice, kPassword);
    RecordStore hers = f.vault->records(alice);
    // The nested category is created before any record that names it is added.
    f.vault->categories(alice).add({QStringLiteral("家里/水电"), 11});
    for (const RecordInput &r : awkwardRecords())
        hers.add(r);
    const QString path = f.folder.filePath(QStringLiteral("export.out"));
    CategoryStore herCategories = f.vault->categories(alice);
    exchange::writeExport(path, GetParam(), hers, herCategories);
    // The export holds passwords in the clear, so the file must be readable and writable by its
    // owner alone.
    EXPECT_EQ(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser);

    Session &bob = f.session(QStringLiteral("bob"), QStringLiteral("bob-pw"));
    RecordStore his = f.vault->records(bob);
    CategoryStore hisCategories = f.vault->categories(bob);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const exchange::ImportPlan plan = exchange::planImport(file.readAll(), his, hisCategories);
    // Nothing alice wrote may be refused when read back.
    EXPECT_TRUE(plan.refused.empty());
    exchange::applyImport(plan, his);
    EXPECT_EQ(rowsOf(his), rowsOf(hers));
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         testing::Values(exchange::ExportFormat::KeePassXcCsv,
                                         exchange::ExportFormat::KeePassXml));

// KeePassXC itself reads the XML: its command-line tool imports it into a database and exports
// that as CSV, and every entry is there in the group of its category.
TEST(KeePassXC, ImportsTheXmlExport) {
    // The test fails outright, rather than skipping, when the command-line tool cannot be found on
    // PATH.
    const QString cli = QStandardPaths::findExecutable(QStringLiteral("keepassxc-cli"));
    ASSERT_FALSE(cli.isEmpty()) << "keepassxc-cli (Debian's keepassxc) is installed by deps.sh";
    VaultFixture f;
    f.addUser(kAlice, kPassword);
    Session &alice = f.session(kAlice, kPassword);
    RecordStore records = f.vault->records(alice);
    f.vault->categories(alice).add({QStringLiteral("家里/水电"), 11});
    for (const RecordInput &r : awkwardRecords())
        records.add(r);
    CategoryStore categories = f.vault->categories(alice);
    const QString xml = f.folder.filePath(QStringLiteral("export.xml"));
    const QString kdbx = f.folder.filePath(QStringLiteral("export.kdbx"));
    exchange::writeExport(xml, exchange::ExportFormat::KeePassXml, records, categories);

    // Runs the tool and feeds it standard input, then closes that input so the tool knows no more
    // is coming. It waits at most 60 seconds, expects exit code 0 (printing stderr if not), and
    // returns standard output.
    const auto run = [&cli](const QStringList &arguments, const QByteArray &input) {
        QProcess process;
        process.start(cli, arguments);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    };
    // Import asks for the new database password twice, to enter it and then to confirm it.
    run({QStringLiteral("import"), QStringLiteral("-p"), xml, kdbx}, "kp-pw\nkp-pw\n");
    // Its own XML of that database comes back in whole, times and all.
    const QByteArray ownXml = run({QStringLiteral("export"), QStringLiteral("-q"),
                                   QStringLiteral("-f"), QStringLiteral("xml"), kdbx},
                                  "kp-pw\n");
    // The starting value is ChromeCsv, so the check below proves that read() itself recognized the
    // data as XML.
    Format format = Format::ChromeCsv;
    const std::vector<exchange::Entry> back = exchange::read(ownXml, format);
    EXPECT_EQ(format, Format::KeePassXml);
    QStringList backRows;
    // These rows leave out the date, because records without one get the import day and cannot be
    // known in advance.
    for (const exchange::Entry &e : back)
        backRows << QStringList{e.group, e.title, e.username, e.password, e.url, e.notes}.join(
            QLatin1Char('|'));
    backRows.sort();
    QStringList sent;
    for (const RecordInput &r : awkwardRecords()) {
        sent << QStringList{r.TypeName, r.AccountName, r.AccountID, r.Password, r.URL, r.Remarks}
                    .join(QLatin1Char('|'));
        // A record without a date gets the day of the import there.
        if (!r.RegDate.isEmpty())
            for (const exchange::Entry &e : back)
                if (e.title == r.AccountName) {
                    EXPECT_EQ(e.created, r.RegDate) << e.title.toStdString();
                }
    }
    sent.sort();
    EXPECT_EQ(backRows, sent);
    const QByteArray exported = run({QStringLiteral("export"), QStringLiteral("-q"),
                                     QStringLiteral("-f"), QStringLiteral("csv"), kdbx},
                                    "kp-pw\n");
    std::vector<csv::Row> rows = csv::parse(QString::fromUtf8(exported));
    ASSERT_FALSE(rows.empty());
    // The first row is the CSV header.
    rows.erase(rows.begin());
    QStringList seen;
    // The first six columns are group, title, user name, password, URL and notes, so they line up
    // with the six fields expected below.
    for (const csv::Row &row : rows) {
        ASSERT_GE(row.fields.size(), 6);
        seen << row.fields.mid(0, 6).join(QLatin1Char('|'));
    }
    seen.sort();
    QStringList expected;
    for (const RecordInput &r : awkwardRecords())
        expected << QStringList{QStringLiteral("Ombrivo/") + r.TypeName,
                                r.AccountName,
                                r.AccountID,
                                r.Password,
                                r.URL,
                                r.Remarks}
                        .join(QLatin1Char('|'));
    expected.sort();
    EXPECT_EQ(seen, expected);
}

// A record of which a value no longer opens would go out as the placeholder text and come back
// as if it were its value: it is left out, and counted.
TEST(Export, LeavesOutARecordThatDoesNotOpen) {
    // Records are added inside a block, so their store is gone before the raw SQL below changes
    // the file under it.
    VaultFixture f;
    f.addUser(kAlice, kPassword);
    {
        RecordStore records = f.vault->records(f.session(kAlice, kPassword));
        for (const RecordInput &r : awkwardRecords())
            records.add(r);
    }
    // The password stored for the first record, by rowid, is replaced with a single byte that
    // cannot decrypt, which makes that record the unreadable one.
    f.vault->connection().exec("UPDATE AccountData SET AccountPassword = X'00' WHERE rowid ="
                               " (SELECT min(rowid) FROM AccountData)");
    // A new login makes the stores read the damaged row from the file.
    const Session fresh = f.login(kAlice, kPassword);
    RecordStore records = f.vault->records(fresh);
    CategoryStore categories = f.vault->categories(fresh);
    const QString path = f.folder.filePath(QStringLiteral("out.csv"));
    const exchange::ExportCount count =
        exchange::writeExport(path, exchange::ExportFormat::KeePassXcCsv, records, categories);
    // Two records are written, and the one that does not open is counted rather than exported.
    EXPECT_EQ(count.written, 2);
    EXPECT_EQ(count.unreadable, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Neither the damaged record's name nor the can't-decrypt placeholder text may reach the file.
    EXPECT_FALSE(text.contains(QStringLiteral("招商银行")));
    EXPECT_FALSE(text.contains(QStringLiteral("无法解密")));
    EXPECT_TRUE(text.contains(QStringLiteral("水电费")));
}

// Each field is one escaping case: a comma, quotes, CRLF, an empty string and a non-Latin
// character.
TEST(Csv, QuotesCommasAndLineBreaksSurviveALine) {
    const QStringList fields = {QStringLiteral("a,b"), QStringLiteral("say \"hi\""),
                                QStringLiteral("two\r\nlines"), QString(), QStringLiteral("末")};
    const std::vector<csv::Row> rows = csv::parse(csv::line(fields) + csv::line({"x"}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].fields, fields);
    EXPECT_EQ(rows[1].line, 3);
}

} // namespace
