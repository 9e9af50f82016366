// What every window does alike. Enter and Esc: Enter on a focused button presses that button,
// Enter anywhere else presses the window's default button (the settings and tools windows have
// none), Esc cancels. Password boxes show a "*" for each character.
#include "../maintenance/RestoreFixture.h"
#include "../records/MainWindowFixture.h"
#include "TestServices.h"
#include "TestWidgets.h"

#include "exchange/Import.h"
#include "maintenance/FrmImport.h"
#include "maintenance/FrmResumeData.h"
#include "maintenance/FrmTool.h"
#include "records/FrmAbout.h"
#include "records/FrmData.h"
#include "records/FrmFind.h"
#include "records/FrmGenerate.h"
#include "settings/FrmSetting.h"
#include "ui/FrmPassword.h"
#include "users/FrmLogin.h"
#include "users/FrmLoosenLock.h"
#include "users/FrmNewUser.h"
#include "users/FrmUser.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace restore;

using testwidgets::child;

// Each test function and each data row gets a fresh environment, data fixture and logged-in alice
// from init(); create() builds one window by name into a member that owns it, and cleanup() tears
// everything down before the next row.
class TstDialogKeys : public QObject {
    Q_OBJECT

    // alice is logged in; the windows of the main window's fixture are opened on their own.
    std::unique_ptr<TestEnvironment> env;
    // The fixture gives the vault, its backup file and data folder, and logs users in and reads
    // their records.
    std::unique_ptr<RestoreFixture> data;
    // alice's session, taken in init() with the password the fixture keeps for her.
    std::unique_ptr<Session> alice;
    // Only FrmResumeData uses it; the member keeps the backup alive while the window built on it
    // is open.
    std::unique_ptr<BackupFile> backup;
    // Owns the window for every name but FrmMain.
    std::unique_ptr<QWidget> dialog;
    // FrmMain is built on its own fixture, with its own data, session and services rather than
    // data and alice.
    std::unique_ptr<MainWindowFixture> main;
    // Reset in init(), so each row starts from an empty plan before create() adds its lines.
    exchange::ImportPlan importPlan;

    // The edit and look modes need an existing record; this takes the id of the first one all()
    // returns, so alice must have at least one record.
    qint64 aliceRecord() { return data->vault->records(*alice).all().front().id; }

    // The name is a class name, followed by a mode after a space where the window has several
    // ("FrmUser logout"); an unknown name stops the whole run through qFatal rather than failing
    // one row.
    QWidget *create(const QString &name) {
        const Services services = env->services();
        Vault &vault = *data->vault;
        // Returns early because this window lives in main, not in dialog.
        if (name == "FrmMain") {
            main = std::make_unique<MainWindowFixture>();
            main->window =
                std::make_unique<FrmMain>(*main->data->vault, main->alice, main->env->services());
            return main->window.get();
        }
        if (name == "FrmLogin")
            dialog = std::make_unique<FrmLogin>(vault, services);
        else if (name == "FrmNewUser")
            dialog = std::make_unique<FrmNewUser>(vault, services);
        else if (name == "FrmLoosenLock")
            dialog = std::make_unique<FrmLoosenLock>(vault, *alice, services);
        else if (name == "FrmUser edituser")
            dialog = std::make_unique<FrmUser>(vault, *alice, services, FrmUser::Mode::EditUser);
        else if (name == "FrmUser editpassword")
            dialog =
                std::make_unique<FrmUser>(vault, *alice, services, FrmUser::Mode::EditPassword);
        else if (name == "FrmUser logout")
            dialog = std::make_unique<FrmUser>(vault, *alice, services, FrmUser::Mode::Logout);
        else if (name == "FrmData add")
            dialog = std::make_unique<FrmData>(vault, *alice, services, FrmData::Mode::Add, 0,
                                               QString());
        else if (name == "FrmData edit")
            dialog = std::make_unique<FrmData>(vault, *alice, services, FrmData::Mode::Edit,
                                               aliceRecord(), QString());
        else if (name == "FrmData look")
            dialog = std::make_unique<FrmData>(vault, *alice, services, FrmData::Mode::Look,
                                               aliceRecord(), QString());
        else if (name == "FrmFind")
            dialog = std::make_unique<FrmFind>(QStringList{QStringLiteral("其它")}, services);
        else if (name == "FrmSetting")
            dialog = std::make_unique<FrmSetting>(vault, *alice, services);
        else if (name == "FrmTool")
            dialog = std::make_unique<FrmTool>(vault, *alice, services, nullptr);
        else if (name == "FrmResumeData") {
            // Opened from the fixture's backup path and data folder, and kept in a member because
            // the window is given a reference to it.
            backup = BackupFile::open(data->backupPath, data->dataFolder);
            dialog = std::make_unique<FrmResumeData>(*backup, vault, *alice, services);
        } else if (name == "FrmGenerate")
            dialog = std::make_unique<FrmGenerate>(GeneratorOptions());
        else if (name == "FrmImport") {
            // One record to import, so the plan the window shows is not empty.
            importPlan.records.push_back({QStringLiteral("其它"),
                                          QStringLiteral("A"),
                                          QStringLiteral("a"),
                                          QStringLiteral("p"),
                                          {},
                                          {},
                                          {}});
            // And one refused line, so the window also has a refusal to show.
            importPlan.refused.push_back({QStringLiteral("第 3 行"), QStringLiteral("B"),
                                          QStringLiteral("用户名或密码为空")});
            dialog = std::make_unique<FrmImport>(importPlan, QStringLiteral("a.csv"));
        } else if (name == "FrmPassword")
            dialog = std::make_unique<ui::FrmPassword>(QStringLiteral("导出数据"),
                                                       QStringLiteral("请再次输入登录密码(&P):"));
        else if (name == "FrmAbout")
            dialog = std::make_unique<FrmAbout>();
        else
            qFatal("no window %s", qPrintable(name));
        // Every branch above has filled dialog, since qFatal does not return.
        return dialog.get();
    }
    // Keys go to the focused widget of the active window, so the window must be active before any
    // focus or key is set; one that never becomes active stops the run.
    QWidget *open(const QString &name) {
        QWidget *window = create(name);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            qFatal("%s is not active", qPrintable(name));
        return window;
    }

private slots:
    // Runs before every test function and every data row, so no row sees what an earlier one
    // changed.
    void init() {
        importPlan = exchange::ImportPlan();
        env = std::make_unique<TestEnvironment>();
        data = std::make_unique<RestoreFixture>();
        alice = std::make_unique<Session>(data->login(kAlice, passwordOf(kAlice)));
    }
    // Everything goes in the reverse of the order it was made: the windows first, then the backup,
    // alice's session, the fixture and last the environment.
    void cleanup() {
        dialog.reset();
        main.reset();
        backup.reset();
        alice.reset();
        data.reset();
        env.reset();
    }

    // One row per window, focused widget and key: pressed is the objectName of the single button
    // the key must click, empty when none may be clicked, and closes is whether the window is
    // hidden afterwards.
    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("pressed"); // the button the key pressed, empty: none
        QTest::addColumn<bool>("closes");

        // Key_Return is the main Enter key and Key_Enter the keypad's; both are expected to act
        // alike.
        const int enter = Qt::Key_Return;
        const int keypadEnter = Qt::Key_Enter;
        const int esc = Qt::Key_Escape;
        struct Case {
            const char *window;
            const char *focus;
            int key;
            const char *pressed;
            bool closes;
        };
        // Buttons that open another window or act in place leave theirs open (CmdRegNewUser,
        // CmdGenerate, CmdAddType). FrmData edit closes on saving while add stays open for the
        // next record. FrmSetting's TxtDay shows the window has no default button: Enter there
        // presses nothing and closes nothing. FrmMain's Esc in TxtFindData presses CmdQuit and
        // closes the window.
        const Case cases[] = {
            {"FrmLogin", "CmdLogin", enter, "CmdLogin", false},
            {"FrmLogin", "CmdRegNewUser", enter, "CmdRegNewUser", false},
            {"FrmLogin", "CmdCancel", enter, "CmdCancel", true},
            {"FrmLogin", "CmdCancel", keypadEnter, "CmdCancel", true},
            {"FrmLogin", "TxtPass", enter, "CmdLogin", false},
            {"FrmLogin", "TxtPass", esc, "", true},
            {"FrmNewUser", "CmdOK", enter, "CmdOK", false},
            {"FrmNewUser", "CmdCancel", enter, "CmdCancel", true},
            {"FrmNewUser", "TxtUser", enter, "CmdOK", false},
            {"FrmNewUser", "TxtUser", esc, "", true},
            {"FrmLoosenLock", "CmdUntie", enter, "CmdUntie", false},
            {"FrmLoosenLock", "CmdCancel", enter, "CmdCancel", true},
            {"FrmLoosenLock", "TxtPwd", enter, "CmdUntie", false},
            {"FrmLoosenLock", "TxtPwd", esc, "", true},
            {"FrmUser edituser", "CmdOK", enter, "CmdOK", false},
            {"FrmUser edituser", "CmdCancel", enter, "CmdCancel", true},
            {"FrmUser edituser", "TxtNewUser", enter, "CmdOK", false},
            {"FrmUser edituser", "TxtNewUser", esc, "", true},
            {"FrmUser editpassword", "CmdOK", enter, "CmdOK", false},
            {"FrmUser editpassword", "CmdCancel", enter, "CmdCancel", true},
            {"FrmUser editpassword", "TxtoldPwd", enter, "CmdOK", false},
            {"FrmUser editpassword", "TxtoldPwd", esc, "", true},
            {"FrmUser logout", "CmdOK", enter, "CmdOK", false},
            {"FrmUser logout", "CmdCancel", enter, "CmdCancel", true},
            {"FrmUser logout", "TxtLogoutPwd", enter, "CmdOK", false},
            {"FrmUser logout", "TxtLogoutPwd", esc, "", true},
            {"FrmData add", "CmdSave", enter, "CmdSave", false},
            {"FrmData add", "CmdCancel", enter, "CmdCancel", true},
            {"FrmData add", "TxtAccountName", enter, "CmdSave", false},
            {"FrmData add", "TxtAccountName", esc, "", true},
            {"FrmData edit", "CmdSave", enter, "CmdSave", true},
            {"FrmData edit", "CmdCancel", enter, "CmdCancel", true},
            {"FrmData edit", "TxtAccountName", enter, "CmdSave", true},
            {"FrmData edit", "TxtAccountName", esc, "", true},
            {"FrmData look", "CmdEdit", enter, "CmdEdit", false},
            {"FrmData look", "CmdCancel", enter, "CmdCancel", true},
            {"FrmData look", "CmdCancel", esc, "", true},
            {"FrmFind", "CmdSave", enter, "CmdSave", true},
            {"FrmFind", "CmdCancel", enter, "CmdCancel", true},
            {"FrmFind", "TxtAccountName", enter, "CmdSave", true},
            {"FrmFind", "TxtAccountName", esc, "", true},
            {"FrmSetting", "CmdOK", enter, "CmdOK", true},
            {"FrmSetting", "CmdCancel", enter, "CmdCancel", true},
            {"FrmSetting", "TxtDay", enter, "", false},
            {"FrmSetting", "TxtDay", esc, "", true},
            {"FrmSetting", "CmdAddType", enter, "CmdAddType", false},
            {"FrmSetting", "CmdEditType", enter, "CmdEditType", false},
            {"FrmSetting", "CmdDeleteType", enter, "CmdDeleteType", false},
            {"FrmTool", "CmdBackup", enter, "CmdBackup", false},
            {"FrmTool", "CmdEditUserName", enter, "CmdEditUserName", false},
            {"FrmTool", "CmdEmpty", enter, "CmdEmpty", false},
            {"FrmTool", "CmdClose", enter, "CmdClose", true},
            {"FrmTool", "CmdClose", esc, "", true},
            {"FrmResumeData", "CmdResume", enter, "CmdResume", false},
            {"FrmResumeData", "CmdCancel", enter, "CmdCancel", true},
            {"FrmResumeData", "TxtPass", enter, "CmdResume", false},
            {"FrmResumeData", "TxtPass", esc, "", true},
            {"FrmData add", "CmdGenerate", enter, "CmdGenerate", false},
            {"FrmTool", "CmdImport", enter, "CmdImport", false},
            {"FrmTool", "CmdExport", enter, "CmdExport", false},
            {"FrmGenerate", "CmdUse", enter, "CmdUse", true},
            {"FrmGenerate", "CmdRegenerate", enter, "CmdRegenerate", false},
            {"FrmGenerate", "TxtLength", enter, "CmdUse", true},
            {"FrmGenerate", "CmdCancel", esc, "", true},
            {"FrmImport", "CmdImport", enter, "CmdImport", true},
            {"FrmImport", "LstDetails", enter, "CmdImport", true},
            {"FrmImport", "CmdCancel", esc, "", true},
            {"FrmPassword", "TxtPassword", enter, "CmdOk", true},
            {"FrmPassword", "CmdCancel", enter, "CmdCancel", true},
            {"FrmPassword", "TxtPassword", esc, "", true},
            {"FrmAbout", "CmdReturn", enter, "CmdReturn", true},
            {"FrmAbout", "CmdReturn", esc, "", true},
            {"FrmMain", "CmdAdd", enter, "CmdAdd", false},
            {"FrmMain", "CmdLook", enter, "CmdLook", false},
            {"FrmMain", "CmdAbout", enter, "CmdAbout", false},
            {"FrmMain", "CmdQuit", enter, "CmdQuit", true},
            {"FrmMain", "CmdFind", enter, "CmdFind", false},
            {"FrmMain", "TxtFindData", enter, "CmdFind", false},
            {"FrmMain", "TreeViewType", enter, "CmdFind", false},
            {"FrmMain", "TxtFindData", esc, "CmdQuit", true},
        };
        // Row names read like "FrmLogin: Enter on CmdLogin"; any key other than enter and esc is
        // named keypad Enter, the only other key used.
        for (const Case &c : cases) {
            const char *keyName = c.key == enter ? "Enter" : c.key == esc ? "Esc" : "keypad Enter";
            QTest::addRow("%s: %s on %s", c.window, keyName, c.focus)
                << QString::fromLatin1(c.window) << QString::fromLatin1(c.focus) << c.key
                << QString::fromLatin1(c.pressed) << c.closes;
        }
    }
    // Opens the window, focuses the row's widget, presses the key once and checks which buttons it
    // clicked and whether the window closed.
    void enterPressesTheFocusedButton() {
        QFETCH(QString, window);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, pressed);
        QFETCH(bool, closes);

        QWidget *w = open(window);
        QWidget *target = child(w, focus);
        // The category buttons lie on a page not shown at first; a hidden widget cannot take
        // focus, so PicSelect3 is clicked to bring that page up first.
        if (window == "FrmSetting" && !target->isVisible()) // on the category page
            QTest::mouseClick(child(w, QStringLiteral("PicSelect3")), Qt::LeftButton);
        // Connected after the window is open, so only clicks caused by the key are counted, each
        // by its button's objectName.
        QStringList clicked;
        for (QPushButton *b : w->findChildren<QPushButton *>())
            connect(b, &QPushButton::clicked, this, [&clicked, b] { clicked << b->objectName(); });
        // The QCOMPARE makes sure the key will reach the widget the row names and not whatever had
        // focus before.
        target->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), target);

        // A window the key opens is closed again at once, so that the test goes on.
        QTimer closer;
        // A 0 ms timer fires each time the event loop runs, including the nested loop of a modal
        // window the key opens; any modal dialog other than w is rejected so keyClick returns,
        // while w itself is spared and checked below.
        connect(&closer, &QTimer::timeout, [w] {
            if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                modal && modal != w)
                modal->reject();
        });
        // Started just before the key, so it can only close windows the key opened.
        closer.start(0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // Stopped once keyClick has returned, so the checks below are not affected by it.
        closer.stop();

        // Exactly one click of the expected button passes; a second click or a click on any other
        // button fails.
        QCOMPARE(clicked, pressed.isEmpty() ? QStringList() : QStringList{pressed});
        // A window that closed is no longer visible, so closing is read from isVisible().
        QCOMPARE(w->isVisible(), !closes);
    }

    // Each row names a window and one password box in it.
    void passwordBoxesShowStars_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::newRow("login") << "FrmLogin"
                               << "TxtPass";
        QTest::newRow("registration") << "FrmNewUser"
                                      << "TxtVerifyPass";
        QTest::newRow("unlock") << "FrmLoosenLock"
                                << "TxtPwd";
        QTest::newRow("new password") << "FrmUser editpassword"
                                      << "TxtNewPwd";
        QTest::newRow("logout") << "FrmUser logout"
                                << "TxtLogoutPwd";
        QTest::newRow("record") << "FrmData add"
                                << "TxtAccountPassword";
        QTest::newRow("restore") << "FrmResumeData"
                                 << "TxtPass";
    }
    // Four characters typed must show as four stars, and the box must be in Password echo mode.
    void passwordBoxesShowStars() {
        QFETCH(QString, window);
        QFETCH(QString, box);
        auto *edit = child<QLineEdit>(open(window), box);
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, QStringLiteral("pa55"));
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(edit->displayText(), QStringLiteral("****"));
    }

    // The deletion of a user asked for in error is left by Tab to 取消 and Enter: the user and
    // his data stay.
    void logoutLeftByTabAndEnterKeepsTheUser() {
        // alice's records are read first, to be compared with what is left after the window
        // closes.
        const QList<QStringList> records = data->records(kAlice, passwordOf(kAlice));
        QWidget *w = open(QStringLiteral("FrmUser logout"));
        auto *password = child<QLineEdit>(w, QStringLiteral("TxtLogoutPwd"));
        password->setFocus(Qt::TabFocusReason);
        // alice's real password is typed, so pressing OK instead of 取消 would delete her; only the
        // button chosen keeps her.
        QTest::keyClicks(password, passwordOf(kAlice));
        QWidget *cancel = child(w, QStringLiteral("CmdCancel"));
        // Tab moves focus at most five times; the QCOMPARE below fails when 取消 is not reached by
        // then.
        for (int tabs = 0; QApplication::focusWidget() != cancel && tabs < 5; ++tabs)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), cancel);

        // Enter on 取消 presses it, as checked in enterPressesTheFocusedButton.
        QTest::keyClick(cancel, Qt::Key_Return);
        // A second Enter goes to whatever has focus afterwards, so a window still open or newly
        // opened also receives it; the checks below must hold in either case.
        if (QApplication::focusWidget())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        QVERIFY(!w->isVisible());
        // No message may have been shown, neither a question nor a report of a deletion.
        QVERIFY(env->messages.shown.isEmpty());
        // alice is still listed, and her records read back exactly as they were before the window
        // opened.
        QVERIFY(data->vault->users().names().contains(kAlice));
        QCOMPARE(data->records(kAlice, passwordOf(kAlice)), records);
    }
};

// Makes the application object and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstDialogKeys)
#include "tst_dialogkeys.moc"
