/*
 * Tests the multi-field search dialog FrmFind, first on its own for its controls and then opened
 * from a logged-in main window through CmdFind. init gives each test slot a fresh
 * MainWindowFixture and cleanup destroys it, so no window or stored data carries over between
 * rows. Slots that go through the window register the dialog's actions with onModal before the
 * click that opens it, then check modalDone. They also check the messages recorded by the fixture
 * environment and the names left in the record list. The data-driven search slot fills every field
 * from a row and compares the listed names with that row's expected list.
 */
#include "MainWindowFixture.h"
#include "TestWidgets.h"

#include "records/CategoryStore.h"
#include "records/FrmFind.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

// The multi-field search, alone and opened from the main window with CmdFind.
class TstFrmFind : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;

    // Looks up a named child widget of the dialog; the type defaults to QLineEdit because most of
    // the fields are line edits.
    template <typename T = QLineEdit> static T *in(QWidget *dialog, const char *name) {
        return testwidgets::child<T>(dialog, name);
    }
    // Presses the button named CmdSave, which in this dialog starts the search rather than saving
    // anything.
    static void search(QDialog *dialog) {
        QTest::mouseClick(in<QPushButton>(dialog, "CmdSave"), Qt::LeftButton);
    }

private slots:
    void init() { f = std::make_unique<MainWindowFixture>(); }
    void cleanup() { f.reset(); }

    void controls() {
        const QStringList types{"FTP帐号", "O'Brien's"};
        // Built directly from a category list and the fixture's services, so no login or vault
        // records are needed; one category holds apostrophes to show it is passed through as plain
        // text.
        FrmFind window(types, f->env->services());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("查询"));
        QCOMPARE(in<QLabel>(&window, "lblCaption")->text(),
                 QStringLiteral("请输入查询条件,不需要的条件留空."));
        auto *type = in<QComboBox>(&window, "CbAccountType");
        QVERIFY(type->isEditable());
        QCOMPARE(type->count(), 2);
        QCOMPARE(type->itemText(1), QStringLiteral("O'Brien's"));
        // The combo box starts with no category chosen even though it holds two entries, so an
        // untouched type field does not narrow the search.
        QVERIFY(type->currentText().isEmpty());
        QCOMPARE(in(&window, "TxtURL")->text(), QStringLiteral("http://"));
        QCOMPARE(in(&window, "TxtRegDate")->maxLength(), 50);
        QCOMPARE(in(&window, "TxtURL")->maxLength(), 200);
        // CmdSave being the default button is what lets Return inside the dialog start the search.
        QVERIFY(in<QPushButton>(&window, "CmdSave")->isDefault());
        // Escape closes the dialog as rejected, which is how a cancelled search is told apart from
        // a finished one.
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(window.result(), int(QDialog::Rejected));
    }

    void search_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "http://" << MainWindowFixture::aliceNames();
        QTest::newRow("address emptied") << ""
                                         << ""
                                         << ""
                                         << ""
                                         << "" << MainWindowFixture::aliceNames();
        QTest::newRow("only the name") << ""
                                       << "招商银行"
                                       << ""
                                       << ""
                                       << "http://" << QStringList{"招商银行"};
        // Names match whole, not by part: a prefix of a listed name finds nothing.
        QTest::newRow("part of a name") << ""
                                        << "招商"
                                        << ""
                                        << ""
                                        << "http://" << QStringList{};
        // Dates written with slashes and with dashes match the same records, as this row and the
        // next one show.
        QTest::newRow("date as typed") << ""
                                       << ""
                                       << ""
                                       << "2011/3/5"
                                       << "http://" << QStringList{"招商银行", "QQ邮箱"};
        QTest::newRow("date and category") << "邮箱帐号"
                                           << ""
                                           << ""
                                           << "2011-3-5"
                                           << "http://" << QStringList{"QQ邮箱"};
        // A known category with no records and a category that does not exist both give an empty
        // list, with no message shown.
        QTest::newRow("category without records") << "FTP帐号"
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << "http://" << QStringList{};
        QTest::newRow("unknown category") << "没有这个"
                                          << ""
                                          << ""
                                          << ""
                                          << "http://" << QStringList{};
        // Apostrophes in the category, name and id values are matched as plain text.
        QTest::newRow("apostrophes") << "其它"
                                     << "O'Reilly's"
                                     << "it's me"
                                     << ""
                                     << "http://" << QStringList{"O'Reilly's"};
        QTest::newRow("apostrophe in the id") << ""
                                              << ""
                                              << "o'neil"
                                              << ""
                                              << "" << QStringList{"100%好评"};
        // A percent sign is matched literally, so it finds nothing even though one listed name
        // contains a percent sign.
        QTest::newRow("percent is no wildcard") << ""
                                                << "%"
                                                << ""
                                                << ""
                                                << "" << QStringList{};
        QTest::newRow("web address") << ""
                                     << ""
                                     << ""
                                     << ""
                                     << "https://bilibili.example" << QStringList{"哔哩哔哩"};
        // Both users have a record with this name; only the logged-in user's record is found,
        // which the AccountID check in search confirms.
        QTest::newRow("name both users have") << "网站帐号"
                                              << "Gmail"
                                              << ""
                                              << ""
                                              << "http://" << QStringList{"Gmail"};
        // A record of another user is not found even by its exact name.
        QTest::newRow("another user's record") << ""
                                               << "Bob的其它"
                                               << ""
                                               << ""
                                               << "" << QStringList{};
    }
    void search() {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, date);
        QFETCH(QString, url);
        QFETCH(QStringList, found);
        f->open(f->alice);
        // The search replaces the category view; the tree keeps its selection.
        f->clickNode(QStringLiteral("其它"));
        f->onModal([&](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("查询"));
            // The combo box lists the user's nine categories, matching the nine nodes under the
            // tree's root.
            QCOMPARE(in<QComboBox>(dialog, "CbAccountType")->count(), 9);
            // setEditText enters the category as free text, so rows can name categories that do
            // not exist.
            in<QComboBox>(dialog, "CbAccountType")->setEditText(type);
            in(dialog, "TxtAccountName")->setText(name);
            in(dialog, "TxtAccountID")->setText(id);
            in(dialog, "TxtRegDate")->setText(date);
            in(dialog, "TxtURL")->setText(url);
            search(dialog);
            // A search that passes validation closes the dialog before the list is refilled.
            QVERIFY(!dialog->isVisible());
        });
        f->click("CmdFind");
        QVERIFY(f->modalDone());
        // No message is shown for any row, including the rows that find nothing.
        QVERIFY(f->env->messages.shown.isEmpty());
        QCOMPARE(f->names(), found);
        // For the name both users share, the last AccountID listed must be alice's own.
        if (found.contains(QStringLiteral("Gmail")))
            QCOMPARE(f->column(RecordModel::AccountIDColumn).last(), QStringLiteral("alice"));
        QCOMPARE(f->tree()->currentItem(), f->node(QStringLiteral("其它")));
        // Nothing typed here becomes a category.
        QCOMPARE(f->data->vault->categories(*f->alice).list().size(), std::size_t(9));
    }

    // A date that cannot be a calendar date is refused with a prompt, and the dialog stays open so
    // the date can be corrected.
    void invalidDateIsRefused() {
        f->open(f->alice);
        f->clickNode(QStringLiteral("其它"));
        f->onModal([&](QDialog *dialog) {
            in(dialog, "TxtAccountName")->setText(QStringLiteral("招商银行"));
            in(dialog, "TxtRegDate")->setText(QStringLiteral("2011-13-40"));
            search(dialog);
            QCOMPARE(f->env->messages.texts(),
                     QStringList{QStringLiteral("注册日期格式错误,请重新输入!")});
            QCOMPARE(f->env->messages.shown.first().title, QStringLiteral("提示"));
            // After the prompt, focus is back on the date field and the other fields keep their
            // values, here the address prefix.
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->focusWidget(), in(dialog, "TxtRegDate"));
            QCOMPARE(in(dialog, "TxtURL")->text(), QStringLiteral("http://"));
            // Cancelling after the refused date leaves the list as the node click made it: the two
            // records of 其它.
            QTest::mouseClick(in<QPushButton>(dialog, "CmdCancel"), Qt::LeftButton);
        });
        f->click("CmdFind");
        QVERIFY(f->modalDone());
        QCOMPARE(f->names(), QStringList({"100%好评", "O'Reilly's"}));
    }

    // A cancelled search leaves the quick-search result in place: typing zs already narrowed the
    // list to one record, and Escape in the dialog changes nothing.
    void cancelKeepsTheList() {
        f->open(f->alice);
        QTest::keyClicks(f->child<QLineEdit>("TxtFindData"), QStringLiteral("zs"));
        f->onModal([](QDialog *dialog) {
            in(dialog, "TxtAccountName")->setText(QStringLiteral("Gmail"));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        f->click("CmdFind");
        QVERIFY(f->modalDone());
        QCOMPARE(f->names(), QStringList{"招商银行"});
    }

    // A search result lasts only until a node is clicked, which lists that node's records again.
    void nodeClickEndsTheSearch() {
        f->open(f->alice);
        f->onModal([](QDialog *dialog) {
            in(dialog, "TxtAccountName")->setText(QStringLiteral("Gmail"));
            search(dialog);
        });
        f->click("CmdFind");
        QVERIFY(f->modalDone());
        QCOMPARE(f->names(), QStringList{"Gmail"});
        f->clickNode(QStringLiteral("其它"));
        QCOMPARE(f->names(), QStringList({"100%好评", "O'Reilly's"}));
    }
};

QTEST_MAIN(TstFrmFind)
#include "tst_frmfind.moc"
