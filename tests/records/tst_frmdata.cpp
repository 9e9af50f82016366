/*
 * Drives the record editor dialog FrmData through its add, edit and view modes against a vault
 * built anew for each test, and checks both what the widgets show and what ends up stored. init
 * creates the fixture, logs one user in and adds three records. cleanup tears the dialog down
 * before the session, vault and environment it was built from. Each test opens a window with
 * open(), reaches widgets by object name, types into them with fill() and presses save. The
 * TestEnvironment records message boxes, clipboard text, opened addresses and the clock, so
 * results are checked without touching the real desktop.
 */
#include "TestServices.h"
#include "TestWidgets.h"
#include "VaultFixture.h"

#include "core/PasswordGenerator.h"
#include "records/CategoryStore.h"
#include "records/FrmData.h"
#include "records/RecordStore.h"
#include "users/Session.h"
#include "users/UserStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

namespace {
// Category shared by both Gmail records and preselected by the add test. It is one of the nine
// listed categories, so typing it never creates a new category.
const QString kWeb = QStringLiteral("网站帐号");
}

// The record editor over a real vault: one user with two Gmail accounts and a record whose
// category no longer exists.
class TstFrmData : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Owns the vault and is rebuilt in init, so each test starts from exactly the three records
    // below.
    std::unique_ptr<VaultFixture> data;
    // The login of alice. records(), categories() and every dialog take it, so it has to outlive
    // the window.
    std::unique_ptr<Session> session;
    // Each open() assigns a new dialog, and the unique_ptr destroys the previous one when it does.
    std::unique_ptr<FrmData> window;
    qint64 gmail = 0;  // 网站帐号 / Gmail / alice, with a web address
    qint64 gmail2 = 0; // 网站帐号 / Gmail / alice2, without one
    // Its category is not among the listed ones, so adding the same key in
    // createdCategoryStaysWhenTheRecordIsRefused creates that category even though the record is
    // refused.
    qint64 orphan = 0; // 旧分类 / 旧帐号 / old

    // Returns a RecordStore by value for the current session, and tests call it again after each
    // save rather than holding one.
    RecordStore records() { return data->vault->records(*session); }
    // A vector snapshot of the categories. Checks against back() rely on new categories being
    // appended at the end, which typedCategory asserts.
    std::vector<Category> categories() { return data->vault->categories(*session).list(); }

    // id picks the record for Edit and Look and stays 0 in Add, while category preselects the
    // combo in Add. A failing QVERIFY inside this void helper returns only from the helper, so the
    // calling test carries on.
    void open(FrmData::Mode mode, qint64 id = 0, const QString &category = {}) {
        window =
            std::make_unique<FrmData>(*data->vault, *session, env->services(), mode, id, category);
        window->show();
        // Waiting until the window is active lets later key clicks and focus checks reach it.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    // Looks a child widget up by object name, with QLineEdit as the default type because most
    // fields are line edits.
    template <typename T = QLineEdit> T *field(const char *name) {
        return testwidgets::child<T>(window.get(), name);
    }
    QComboBox *category() { return field<QComboBox>("CbAccountType"); }
    QLineEdit *password() { return field("TxtAccountPassword"); }
    // Sets the five fields the validator checks. An empty date leaves the registration date blank,
    // which the defaults row of storedValues shows is accepted.
    void fill(const QString &type, const QString &name, const QString &id, const QString &pass,
              const QString &date = {}) {
        // setEditText types into the editable combo, so a category that is not in the list can be
        // entered.
        category()->setEditText(type);
        field("TxtAccountName")->setText(name);
        field("TxtAccountID")->setText(id);
        password()->setText(pass);
        field("TxtRegDate")->setText(date);
    }
    // A real mouse click, so validation runs from the button's clicked signal.
    void save() { QTest::mouseClick(field<QPushButton>("CmdSave"), Qt::LeftButton); }
    // The star, Now and open-address labels are plain labels that react to mouse clicks.
    void click(const char *label) { QTest::mouseClick(field<QLabel>(label), Qt::LeftButton); }
    // Also accepts focus on a direct child, because an editable QComboBox passes focus to its
    // inner line edit.
    bool focused(QWidget *widget) {
        QWidget *focus = window->focusWidget();
        return focus && (focus == widget || focus->parentWidget() == widget);
    }
    // A save counts only when the dialog both accepted and closed.
    bool saved() { return window->result() == QDialog::Accepted && !window->isVisible(); }
    // A refusal must show exactly one message with this text and leave the dialog open with a
    // Rejected result.
    void expectRefused(const QString &message) {
        QCOMPARE(env->messages.texts(), QStringList{message});
        QVERIFY(window->isVisible());
        QCOMPARE(window->result(), int(QDialog::Rejected));
    }

private slots:
    // QtTest calls this before every test function and every data row, so each row starts from the
    // same three records.
    void init() {
        env = std::make_unique<TestEnvironment>();
        data = std::make_unique<VaultFixture>();
        data->addUser(QStringLiteral("alice"), QStringLiteral("Secret1"));
        session = std::make_unique<Session>(
            data->login(QStringLiteral("alice"), QStringLiteral("Secret1")));
        // The only record with a date, an address and remarks, which the Look tests display and
        // open.
        gmail = records().add({kWeb, QStringLiteral("Gmail"), QStringLiteral("alice"),
                               QStringLiteral("p@ss1"), QStringLiteral("2011-03-05"),
                               QStringLiteral("https://mail.example"), QStringLiteral("工作")});
        // Its empty date and address leave the open-address label disabled in
        // openOpensTheWebAddress, and let editKey check that the date stays blank after a refusal.
        gmail2 = records().add({kWeb,
                                QStringLiteral("Gmail"),
                                QStringLiteral("alice2"),
                                QStringLiteral("p@ss2"),
                                {},
                                {},
                                {}});
        orphan = records().add({QStringLiteral("旧分类"),
                                QStringLiteral("旧帐号"),
                                QStringLiteral("old"),
                                QStringLiteral("x"),
                                {},
                                {},
                                {}});
    }
    // Destroys in reverse order of dependency: the dialog was built from references to the vault,
    // session and services, so it goes first.
    void cleanup() {
        window.reset();
        session.reset();
        data.reset();
        env.reset();
    }

    void addStartsFromTheSelectedCategory() {
        open(FrmData::Mode::Add, 0, kWeb);
        QCOMPARE(window->windowTitle(), QStringLiteral("添加资料"));
        QCOMPARE(category()->currentText(), kWeb);
        // A fresh vault lists nine categories, and the FTP one comes first.
        QCOMPARE(category()->count(), 9);
        QCOMPARE(category()->itemText(0), QStringLiteral("FTP帐号"));
        // An empty address box is prefilled with a scheme prefix, and storedValues shows that an
        // unchanged prefix is stored as empty.
        QCOMPARE(field("TxtURL")->text(), QStringLiteral("http://"));
        QCOMPARE(password()->echoMode(), QLineEdit::Password);
        QVERIFY(field<QPushButton>("CmdSave")->isDefault());
        // Add mode hides the view-only open and edit controls and shows the Now label.
        QVERIFY(field<QLabel>("lblOpenURL")->isHidden());
        QVERIFY(field<QPushButton>("CmdEdit")->isHidden());
        QVERIFY(!field<QLabel>("lblNowData")->isHidden());
    }

    // Rows go from an empty form towards a complete one with a bad date. The first row's invalid
    // date shows that the category check is reported before the date check. The missing-id and
    // missing-password rows share one message but focus different boxes.
    void validation_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Each row fills one more field; the first missing one is reported.
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "2011-13-40"
                                 << "请输入或选择帐号分类!"
                                 << "CbAccountType";
        QTest::newRow("no name") << kWeb << ""
                                 << "u"
                                 << "p"
                                 << ""
                                 << "请输入帐号名称!"
                                 << "TxtAccountName";
        QTest::newRow("neither id nor password") << kWeb << "n"
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "请输入用户名或密码!"
                                                 << "TxtAccountID";
        QTest::newRow("no id") << kWeb << "n"
                               << ""
                               << "p"
                               << ""
                               << "请输入用户名或密码!"
                               << "TxtAccountID";
        // An id but no password moves focus to the password box rather than the id box.
        QTest::newRow("no password") << kWeb << "n"
                                     << "u"
                                     << ""
                                     << ""
                                     << "请输入用户名或密码!"
                                     << "TxtAccountPassword";
        QTest::newRow("no such day") << kWeb << "n"
                                     << "u"
                                     << "p"
                                     << "2011-13-40"
                                     << "注册日期格式错误,请重新输入!"
                                     << "TxtRegDate";
        // 2023 is not a leap year, so this date is rejected, while 2024-02-29 in storedValues is
        // accepted.
        QTest::newRow("29 February 2023") << kWeb << "n"
                                          << "u"
                                          << "p"
                                          << "2023-2-29"
                                          << "注册日期格式错误,请重新输入!"
                                          << "TxtRegDate";
        QTest::newRow("no date") << kWeb << "n"
                                 << "u"
                                 << "p"
                                 << "abc"
                                 << "注册日期格式错误,请重新输入!"
                                 << "TxtRegDate";
    }
    // Every refusal must leave the vault at its three records, show an information box with the
    // hint title, and keep what was typed.
    void validation() {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, pass);
        QFETCH(QString, date);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        open(FrmData::Mode::Add);
        fill(type, name, id, pass, date);
        save();
        expectRefused(message);
        QVERIFY(focused(window->findChild<QWidget *>(focus)));
        QCOMPARE(env->messages.shown.first().title, QStringLiteral("提示"));
        QCOMPARE(env->messages.shown.first().icon, MessageService::Icon::Information);
        QCOMPARE(records().all().size(), std::size_t(3));
        // Nothing typed was lost.
        QCOMPARE(field("TxtRegDate")->text(), date);
        // The address prefix survives the refusal, so the form was not reset.
        QCOMPARE(field("TxtURL")->text(), QStringLiteral("http://"));
    }

    // Dates typed with slashes or Chinese year-month-day markers are stored as zero-padded dates
    // with hyphens, so 2011/3/5 becomes 2011-03-05. A bare prefix and an empty address both store
    // an empty URL, and a full address is kept as typed.
    void storedValues_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("storedDate");
        QTest::addColumn<QString>("storedUrl");
        QTest::newRow("defaults") << ""
                                  << "http://"
                                  << ""
                                  << "";
        QTest::newRow("slashes") << "2011/3/5"
                                 << "https://mail.qq.example"
                                 << "2011-03-05"
                                 << "https://mail.qq.example";
        QTest::newRow("chinese date") << "2011年3月5日"
                                      << ""
                                      << "2011-03-05"
                                      << "";
        QTest::newRow("leap day") << "2024-02-29"
                                  << "http://x"
                                  << "2024-02-29"
                                  << "http://x";
    }
    void storedValues() {
        QFETCH(QString, date);
        QFETCH(QString, url);
        QFETCH(QString, storedDate);
        QFETCH(QString, storedUrl);
        open(FrmData::Mode::Add);
        fill(QStringLiteral("邮箱帐号"), QStringLiteral("QQ邮箱"), QStringLiteral("10001"),
             QStringLiteral("s3cret"), date);
        field("TxtURL")->setText(url);
        field<QPlainTextEdit>("TxtRemarks")->setPlainText(QStringLiteral("第一行\n第二行"));
        save();
        QVERIFY(env->messages.shown.isEmpty());
        QVERIFY(saved());
        // The category is one of the nine listed, so none is added.
        QVERIFY(!window->categoriesChanged());
        const std::optional<Record> record = records().get(window->savedId());
        QVERIFY(record);
        QCOMPARE(record->TypeName, QStringLiteral("邮箱帐号"));
        QCOMPARE(record->AccountName, QStringLiteral("QQ邮箱"));
        // The test expects AccountPY to keep QQ and replace each Chinese character of the name
        // with its pinyin initial, giving QQYX.
        QCOMPARE(record->AccountPY, QStringLiteral("QQYX"));
        QCOMPARE(record->AccountID, QStringLiteral("10001"));
        QCOMPARE(records().password(*record), QStringLiteral("s3cret"));
        // The stored password field does not contain the plain text, yet records().password
        // recovers it, so the value is transformed when it is saved.
        QVERIFY(!record->AccountPassword.contains("s3cret"));
        QCOMPARE(record->RegDate, storedDate);
        QCOMPARE(record->URL, storedUrl);
        // Line breaks in the remarks are stored unchanged.
        QCOMPARE(record->Remarks, QStringLiteral("第一行\n第二行"));
        QCOMPARE(categories().size(), std::size_t(9));
    }

    // Matching against the listed categories is case-sensitive: the lower-case ftp row creates a
    // category even though the FTP one is listed. The apostrophe row checks that the name reaches
    // storage intact.
    void typedCategory_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("created");
        QTest::newRow("listed") << kWeb << false;
        QTest::newRow("new") << "新分类" << true;
        QTest::newRow("other letter case") << "ftp帐号" << true;
        QTest::newRow("apostrophe") << "Tom's" << true;
    }
    void typedCategory() {
        QFETCH(QString, type);
        QFETCH(bool, created);
        open(FrmData::Mode::Add);
        fill(type, QStringLiteral("n"), QStringLiteral("u"), QStringLiteral("p"));
        save();
        QVERIFY(saved());
        QCOMPARE(window->categoriesChanged(), created);
        const std::vector<Category> after = categories();
        QCOMPARE(after.size(), std::size_t(created ? 10 : 9));
        if (created)
            QCOMPARE(after.back(), (Category{type, 11}));
        QCOMPARE(records().get(window->savedId())->TypeName, type);
    }

    // A record in an unlisted category creates that category even when the record itself is
    // refused for a duplicate key, and categoriesChanged reports it.
    void createdCategoryStaysWhenTheRecordIsRefused() {
        open(FrmData::Mode::Add);
        fill(QStringLiteral("旧分类"), QStringLiteral("旧帐号"), QStringLiteral("old"),
             QStringLiteral("p"));
        save();
        expectRefused(QStringLiteral("该帐号已存在,请重新输入!"));
        // A duplicate key puts focus on the category box, the first of the three key fields.
        QVERIFY(focused(category()));
        QVERIFY(window->categoriesChanged());
        QCOMPARE(categories().back(), (Category{QStringLiteral("旧分类"), 11}));
        // A second try does not make the category twice, and cancelling keeps it.
        save();
        // Escape closes as Rejected, but categoriesChanged stays true because the earlier save
        // attempt created the category.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(window->result(), int(QDialog::Rejected));
        QVERIFY(window->categoriesChanged());
        // Ten categories, the nine listed plus one, despite two save attempts.
        QCOMPARE(categories().size(), std::size_t(10));
        QCOMPARE(records().all().size(), std::size_t(3));
    }

    // Only a match on all of category, name and id counts as a duplicate of the alice Gmail
    // record. Changing any one of them is accepted.
    void duplicateKeyOnAdd_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("refused");
        QTest::newRow("same key") << kWeb << "Gmail"
                                  << "alice" << true;
        QTest::newRow("other id") << kWeb << "Gmail"
                                  << "alice3" << false;
        QTest::newRow("other category") << "邮箱帐号"
                                        << "Gmail"
                                        << "alice" << false;
        QTest::newRow("other name") << kWeb << "Outlook"
                                    << "alice" << false;
    }
    void duplicateKeyOnAdd() {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(bool, refused);
        open(FrmData::Mode::Add);
        fill(type, name, id, QStringLiteral("new"));
        save();
        if (refused) {
            expectRefused(QStringLiteral("该帐号已存在,请重新输入!"));
            QVERIFY(focused(category()));
            QCOMPARE(records().all().size(), std::size_t(3));
        } else {
            QVERIFY(saved());
            QCOMPARE(records().all().size(), std::size_t(4));
        }
    }

    // Moving gmail2's id to alice collides with gmail, while keeping gmail2's own key is not
    // treated as a duplicate of itself.
    void editKey_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<bool>("refused");
        QTest::newRow("free key") << "alice3"
                                  << "p@ss2" << false;
        QTest::newRow("taken key") << "alice"
                                   << "p@ss2" << true;
        QTest::newRow("key unchanged") << "alice2"
                                       << "changed" << false;
    }
    void editKey() {
        QFETCH(QString, id);
        QFETCH(QString, pass);
        QFETCH(bool, refused);
        open(FrmData::Mode::Edit, gmail2);
        QCOMPARE(window->windowTitle(), QStringLiteral("修改资料"));
        QCOMPARE(field("TxtAccountID")->text(), QStringLiteral("alice2"));
        QCOMPARE(password()->text(), QStringLiteral("p@ss2"));
        QVERIFY(field<QPushButton>("CmdSave")->isEnabled());
        QVERIFY(!field("TxtAccountName")->isReadOnly());
        field("TxtAccountID")->setText(id);
        password()->setText(pass);
        // Dots as date separators are normalised as well, so 2011.3.5 is stored as 2011-03-05.
        field("TxtRegDate")->setText(QStringLiteral("2011.3.5"));
        save();
        // Read back after saving. On refusal the stored record still has the old id and a blank
        // date, so nothing was partly written.
        const Record record = *records().get(gmail2);
        if (refused) {
            expectRefused(QStringLiteral("该帐号已存在,请重新输入!"));
            QCOMPARE(record.AccountID, QStringLiteral("alice2"));
            QCOMPARE(record.RegDate, QString());
        } else {
            QVERIFY(saved());
            QCOMPARE(window->savedId(), gmail2);
            QCOMPARE(record.AccountID, id);
            QCOMPARE(records().password(record), pass);
            QCOMPARE(record.RegDate, QStringLiteral("2011-03-05"));
        }
        QCOMPARE(records().all().size(), std::size_t(3));
        // The other Gmail record keeps its id in every row.
        QCOMPARE(records().get(gmail)->AccountID, QStringLiteral("alice"));
    }

    // Apostrophes, including a doubled one, go through an add, a reload in edit mode, an unchanged
    // re-save and the duplicate check. The re-save shows that a record is not a duplicate of
    // itself.
    void apostrophesEverywhere() {
        const QString type = QStringLiteral("Tom's"), name = QStringLiteral("O'Brien's"),
                      id = QStringLiteral("it's '' me");
        open(FrmData::Mode::Add);
        fill(type, name, id, QStringLiteral("a'b"));
        save();
        QVERIFY(saved());
        const qint64 added = window->savedId();

        open(FrmData::Mode::Edit, added);
        QCOMPARE(category()->currentText(), type);
        QCOMPARE(field("TxtAccountName")->text(), name);
        QCOMPARE(field("TxtAccountID")->text(), id);
        save();
        QVERIFY(saved());
        // The category exists after the first add, so the re-save does not create it again.
        QVERIFY(!window->categoriesChanged());

        open(FrmData::Mode::Add);
        fill(type, name, id, QStringLiteral("p"));
        save();
        expectRefused(QStringLiteral("该帐号已存在,请重新输入!"));
        QCOMPARE(records().password(*records().get(added)), QStringLiteral("a'b"));
        // Ten categories: the one created by the first add and no more.
        QCOMPARE(categories().size(), std::size_t(10));
    }

    // View mode shows the stored values but disables the combo and the save button and makes every
    // text field read-only.
    void lookIsReadOnly() {
        open(FrmData::Mode::Look, gmail);
        QCOMPARE(window->windowTitle(), QStringLiteral("查看资料"));
        QCOMPARE(category()->currentText(), kWeb);
        QCOMPARE(field("TxtRegDate")->text(), QStringLiteral("2011-03-05"));
        QCOMPARE(field<QPlainTextEdit>("TxtRemarks")->toPlainText(), QStringLiteral("工作"));
        QVERIFY(!category()->isEnabled());
        for (const char *name :
             {"TxtAccountName", "TxtAccountID", "TxtAccountPassword", "TxtRegDate", "TxtURL"})
            QVERIFY2(field(name)->isReadOnly(), name);
        QVERIFY(field<QPlainTextEdit>("TxtRemarks")->isReadOnly());
        QVERIFY(!field<QPushButton>("CmdSave")->isEnabled());
        QVERIFY(!field<QPushButton>("CmdEdit")->isHidden());
        QVERIFY(field<QLabel>("lblNowData")->isHidden());
        QVERIFY(field<QLabel>("lblOpenURL")->isEnabled());
        QCOMPARE(password()->echoMode(), QLineEdit::Password);
        QCOMPARE(password()->toolTip(), QStringLiteral("点击旁边星号显示密码"));

        // Enter does not save either.
        QTest::keyClick(window.get(), Qt::Key_Return);
        // The window is still open and no message appeared, so Return neither saved nor ran
        // validation.
        QVERIFY(window->isVisible());
        QVERIFY(env->messages.shown.isEmpty());
        QCOMPARE(window->mode(), FrmData::Mode::Look);
    }

    // In view mode a double click copies the stored password and confirms with a message. The star
    // label beside it toggles between hidden and plain text, and updates the tooltip each time.
    void lookCopiesAndShowsThePassword() {
        open(FrmData::Mode::Look, gmail);
        // Presetting the clipboard shows that the double click overwrote it.
        env->clipboard.setText(QStringLiteral("old"));
        QTest::mouseDClick(password(), Qt::LeftButton);
        QCOMPARE(env->clipboard.text(), QStringLiteral("p@ss1"));
        QCOMPARE(env->messages.texts(), QStringList{QStringLiteral("密码已复制到系统剪贴板!")});

        click("lblOther4");
        QCOMPARE(password()->echoMode(), QLineEdit::Normal);
        QCOMPARE(password()->toolTip(), QStringLiteral("点击旁边星号隐藏密码"));
        click("lblOther4");
        QCOMPARE(password()->echoMode(), QLineEdit::Password);
        QCOMPARE(password()->toolTip(), QStringLiteral("点击旁边星号显示密码"));
    }

    // The edit button turns the open view window into an editable one without reopening it. The
    // combo still lists nine distinct names, so switching does not append the categories a second
    // time.
    void lookSwitchesToEdit() {
        open(FrmData::Mode::Look, gmail);
        QTest::mouseClick(field<QPushButton>("CmdEdit"), Qt::LeftButton);
        QCOMPARE(window->mode(), FrmData::Mode::Edit);
        QCOMPARE(window->windowTitle(), QStringLiteral("修改资料"));
        QVERIFY(field<QPushButton>("CmdSave")->isEnabled());
        QVERIFY(field<QPushButton>("CmdEdit")->isHidden());
        QVERIFY(field<QLabel>("lblOpenURL")->isHidden());
        QVERIFY(!field<QLabel>("lblNowData")->isHidden());
        QVERIFY(category()->isEnabled());
        QVERIFY(!field("TxtAccountName")->isReadOnly());
        QCOMPARE(field("TxtRegDate")->toolTip(), QStringLiteral("点击旁边Now插入当前日期"));
        QStringList listed;
        for (int i = 0; i < category()->count(); ++i)
            listed << category()->itemText(i);
        QCOMPARE(listed.size(), 9);
        listed.removeDuplicates();
        QCOMPARE(listed.size(), 9);

        // The star and the double click belong to view mode only.
        click("lblOther4");
        QCOMPARE(password()->echoMode(), QLineEdit::Password);
        QTest::mouseDClick(password(), Qt::LeftButton);
        // An empty clipboard shows that the double click copied nothing in edit mode.
        QVERIFY(env->clipboard.text().isEmpty());

        field("TxtAccountName")->setText(QStringLiteral("Gmail 工作"));
        save();
        QVERIFY(saved());
        QCOMPARE(records().get(gmail)->AccountName, QStringLiteral("Gmail 工作"));
        // The address was not touched, and keeping it shows the save wrote every field back
        // intact.
        QCOMPARE(records().get(gmail)->URL, QStringLiteral("https://mail.example"));
    }

    // The fake clock fixes today, and Now replaces whatever was typed with that date in
    // zero-padded form.
    void nowPutsTodaysDate() {
        env->clock.set(QDate(2011, 3, 5));
        open(FrmData::Mode::Add);
        field("TxtRegDate")->setText(QStringLiteral("1999-1-1"));
        click("lblNowData");
        QCOMPARE(field("TxtRegDate")->text(), QStringLiteral("2011-03-05"));
    }

    // The stored address goes to the fake desktop. gmail2 has no address, so its label is disabled
    // and a click leaves a single entry.
    void openOpensTheWebAddress() {
        open(FrmData::Mode::Look, gmail);
        click("lblOpenURL");
        QCOMPARE(env->desktop.opened, QStringList{QStringLiteral("https://mail.example")});

        open(FrmData::Mode::Look, gmail2);
        QVERIFY(!field<QLabel>("lblOpenURL")->isEnabled());
        click("lblOpenURL");
        QCOMPARE(env->desktop.opened.size(), 1);
    }

    void escapeWritesNothing_data() {
        QTest::addColumn<bool>("add");
        QTest::newRow("add") << true;
        QTest::newRow("edit") << false;
    }
    // Escape from the name box, in add or edit mode, closes without writing: no new category
    // although one was typed, no new record, and gmail's name unchanged.
    void escapeWritesNothing() {
        QFETCH(bool, add);
        if (add)
            open(FrmData::Mode::Add);
        else
            open(FrmData::Mode::Edit, gmail);
        fill(QStringLiteral("新分类"), QStringLiteral("n"), QStringLiteral("u"),
             QStringLiteral("p"), QStringLiteral("2011-3-5"));
        QTest::keyClick(field("TxtAccountName"), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), int(QDialog::Rejected));
        QVERIFY(!window->categoriesChanged());
        QCOMPARE(categories().size(), std::size_t(9));
        QCOMPARE(records().all().size(), std::size_t(3));
        QCOMPARE(records().get(gmail)->AccountName, QStringLiteral("Gmail"));
    }

    // The generator's password goes into the password box, where the strength meter follows it;
    // the choice made is kept with the user's settings and comes back the next time.
    void generatorFillsThePasswordAndKeepsTheChoice() {
        open(FrmData::Mode::Add);
        // The handler is registered before the click, so it is waiting when the dialog named
        // FrmGenerate opens.
        testwidgets::ModalDriver driver;
        QString generated;
        driver.onNext(
            [&generated](QDialog *generator) {
                auto *length = testwidgets::child<QSpinBox>(generator, "TxtLength");
                length->setValue(24);
                testwidgets::child<QCheckBox>(generator, "ChkSymbols")->setChecked(true);
                generated = testwidgets::child<QLineEdit>(generator, "TxtGenerated")->text();
                // Changing the options regenerates at once, so the text shown already has 24
                // characters.
                QCOMPARE(generated.size(), 24);
                QTest::mouseClick(testwidgets::child<QPushButton>(generator, "CmdUse"),
                                  Qt::LeftButton);
            },
            QStringLiteral("FrmGenerate"));
        QTest::mouseClick(field<QPushButton>("CmdGenerate"), Qt::LeftButton);
        QVERIFY(driver.done());
        QCOMPARE(password()->text(), generated);
        // The strength label follows the new password, and 24 characters with symbols rate as
        // strong.
        QCOMPARE(field<QLabel>("lblStrength")->text(), QStringLiteral("强"));
        const UserSettings settings = data->vault->users().settings(*session);
        // The chosen length and symbols are kept as text in the user's settings and read back
        // through GeneratorOptions::fromText.
        QCOMPARE(GeneratorOptions::fromText(settings.GeneratorOptions).length, 24);
        QVERIFY(GeneratorOptions::fromText(settings.GeneratorOptions).symbols);

        // Pass-phrase words, chosen the next time; cancelling leaves the password box alone.
        driver.onNext(
            [](QDialog *generator) {
                // The dialog reopens with the saved length of 24.
                QCOMPARE(testwidgets::child<QSpinBox>(generator, "TxtLength")->value(), 24);
                testwidgets::child<QRadioButton>(generator, "OptWords")->setChecked(true);
                const QString phrase =
                    testwidgets::child<QLineEdit>(generator, "TxtGenerated")->text();
                // Pass-phrase mode joins words with hyphens, and five parts are expected.
                QCOMPARE(phrase.split(QLatin1Char('-')).size(), 5);
                QTest::mouseClick(testwidgets::child<QPushButton>(generator, "CmdCancel"),
                                  Qt::LeftButton);
            },
            QStringLiteral("FrmGenerate"));
        QTest::mouseClick(field<QPushButton>("CmdGenerate"), Qt::LeftButton);
        QVERIFY(driver.done());
        // Cancelling leaves the first generated password in place.
        QCOMPARE(password()->text(), generated);
    }

    // The generator button is hidden in view mode and appears after switching to edit.
    void lookHasNoGenerator() {
        open(FrmData::Mode::Look, gmail);
        QVERIFY(field<QPushButton>("CmdGenerate")->isHidden());
        QTest::mouseClick(field<QPushButton>("CmdEdit"), Qt::LeftButton);
        QVERIFY(!field<QPushButton>("CmdGenerate")->isHidden());
    }
};

// QTEST_MAIN creates the application object that the widgets need and runs every private slot as a
// test.
QTEST_MAIN(TstFrmData)
#include "tst_frmdata.moc"
