/*
 * Tests how the application ends a session in this process. prepareDataFile leaves a data file at
 * rest holding alice, one record and her clipboard settings; logIn then starts an Application on
 * the environment's services and logs her in through its login window. Each test ends the session
 * by the quit button, the tray's quit item, or Application::quit for the session end, and waits
 * for the finished signal. It then checks the environment's clipboard, the questions the message
 * service recorded, and that the data file is scrambled and still readable. init builds a fresh
 * environment per test, and cleanup drops app before env because app was built from env's
 * services.
 */
#include "TestServices.h"
#include "TestWidgets.h"

#include "app/Application.h"
#include "records/RecordStore.h"
#include "tray/FrmTrayMenu.h"
#include "users/UserStore.h"
#include "vault/DataFile.h"
#include "vault/Vault.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>

// The orderly end of a session in this process: what it does to the clipboard and the data file.
using testwidgets::child;

class TstShutdown : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Null until logIn or a test creates it; cleanup resets it before the environment it depends
    // on.
    std::unique_ptr<Application> app;

    // A data file at rest holding alice with one record and her ClearClipboard choice.
    void prepareDataFile(bool clearClipboard, int clipboardSeconds = 0) {
        // The inner braces end this Vault before any Application starts, so the Application opens
        // the file on its own.
        Vault::create(env->dataFile());
        {
            std::unique_ptr<Vault> vault = Vault::open(env->dataFile());
            vault->setKdfParams(crypto::KdfParams::minimal());
            UserStore users = vault->users();
            users.registerUser(QStringLiteral("alice"), QStringLiteral("Secret1"),
                               env->clock.today(), env->folder.path());
            std::optional<Session> session =
                users.login(QStringLiteral("alice"), QStringLiteral("Secret1"));
            // QVERIFY returns only from this helper on failure; the calling test goes on, and its
            // later checks fail instead.
            QVERIFY(session);
            UserSettings settings = users.settings(*session);
            settings.ClearClipboard = clearClipboard;
            // With the default of 0 no timed clear is expected; aPendingPasswordLeavesAtTheExit
            // passes 10 so that a copied password waits for its time.
            settings.ClipboardSeconds = clipboardSeconds;
            users.saveSettings(*session, settings);
            // Fields in RecordInput order: type, account name, account ID, password, empty date,
            // web address, remarks. "gm-pass" is what the tray's copy-password item puts on the
            // clipboard in the tests below.
            vault->records(*session).add(
                {"网站帐号", "Gmail", "alice", "gm-pass", "", "https://mail.example", {}});
        }
    }
    void logIn() {
        app = std::make_unique<Application>(env->services());
        QVERIFY(app->start());
        FrmLogin *login = app->loginWindow();
        auto *users = child<QComboBox>(login, "CbUser");
        // findText gives -1 if alice is missing, which selects nothing, and the wait below then
        // times out.
        users->setCurrentIndex(users->findText(QStringLiteral("alice")));
        QTest::keyClicks(child<QLineEdit>(login, "TxtPass"), QStringLiteral("Secret1"));
        // Return in the password box submits the login; QTRY_VERIFY spins the event loop until the
        // main window is shown, or fails at its timeout.
        QTest::keyClick(child<QLineEdit>(login, "TxtPass"), Qt::Key_Return);
        QTRY_VERIFY(app->mainWindow() && app->mainWindow()->isVisible());
    }

private slots:
    void init() { env = std::make_unique<TestEnvironment>(); }
    void cleanup() {
        app.reset();
        env.reset();
    }

    // A copied password still waiting for its time leaves at the exit, whatever the exit
    // setting says; what the user copied since stays.
    void aPendingPasswordLeavesAtTheExit_data() {
        QTest::addColumn<bool>("userCopiesSince");
        QTest::newRow("still there") << false;
        QTest::newRow("the user copied since") << true;
    }
    void aPendingPasswordLeavesAtTheExit() {
        QFETCH(bool, userCopiesSince);
        // The exit setting is off, so the only thing that can empty the clipboard at the exit is
        // the pending 10-second clear.
        prepareDataFile(false, 10);
        logIn();
        FrmMain *window = app->mainWindow();
        window->trayMenu()->item("mnuCopyPwd")->trigger();
        QCOMPARE(env->clipboard.text(), QStringLiteral("gm-pass"));
        QVERIFY(env->clipboard.secretPending());
        if (userCopiesSince)
            env->clipboard.setText(QStringLiteral("mine"));
        QSignalSpy finished(app.get(), &Application::finished);
        app->quit();
        // The exit can finish after quit returns, so the count is polled while events run.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(env->clipboard.text(), userCopiesSince ? QStringLiteral("mine") : QString());
    }

    void exitEmptiesTheClipboardWhenAsked_data() {
        QTest::addColumn<bool>("ClearClipboard");
        QTest::addColumn<QString>("route");
        QTest::newRow("on, quit button") << true << "quit button";
        QTest::newRow("off, quit button") << false << "quit button";
        QTest::newRow("on, tray quit item") << true << "tray quit item";
        QTest::newRow("on, session end") << true << "session end";
        QTest::newRow("off, session end") << false << "session end";
    }
    // ClearClipboard is decided by each row, and the route chooses which of three exits is taken.
    // The off case is tried only with the quit button and the session end.
    void exitEmptiesTheClipboardWhenAsked() {
        QFETCH(bool, ClearClipboard);
        QFETCH(QString, route);
        prepareDataFile(ClearClipboard);
        logIn();
        FrmMain *window = app->mainWindow();
        window->trayMenu()->item("mnuCopyPwd")->trigger();
        QCOMPARE(env->clipboard.text(), QStringLiteral("gm-pass"));

        QSignalSpy finished(app.get(), &Application::finished);
        if (route == QLatin1String("quit button"))
            QTest::mouseClick(child<QPushButton>(window, "CmdQuit"), Qt::LeftButton);
        else if (route == QLatin1String("tray quit item"))
            window->trayMenu()->item("mnuQuit")->trigger();
        else
            app->quit();
        QTRY_COMPARE(finished.count(), 1);
        // The first argument of finished is the exit code, which must be 0 on every route.
        QCOMPARE(finished.first().first().toInt(), 0);
        QCOMPARE(env->clipboard.text(), ClearClipboard ? QString() : QStringLiteral("gm-pass"));
        // The session end asks nothing; the other two ask once, answered Yes.
        QCOMPARE(env->messages.texts(), route == QLatin1String("session end")
                                            ? QStringList()
                                            : QStringList{QStringLiteral("是否退出系统？")});

        // Whichever way it ended, the file is at rest again: scrambled and whole.
        QVERIFY_THROWS_EXCEPTION(VaultError,
                                 Database::open(env->dataFile(), Database::Form::Plain));
        // VaultError from the plain open shows the file is scrambled again; reading alice back
        // through datafile::open shows it is whole.
        std::unique_ptr<Vault> vault = datafile::open(env->dataFile(), {});
        QCOMPARE(vault->users().names(), QStringList{QStringLiteral("alice")});
    }

    // The tray's quit item and the session's end while a dialog of the main window is open,
    // one dialog deep and two: the dialogs close first, then the exit runs whole, once.
    void endWithADialogOpen_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("path"); // buttons pressed, each opening a dialog
        const QStringList settings{"CmdSet"};
        const QStringList tools{"CmdTool"};
        const QStringList userWindow{"CmdTool", "CmdEditUserName"};
        QTest::newRow("tray quit, settings") << "tray quit item" << settings;
        QTest::newRow("tray quit, tools") << "tray quit item" << tools;
        QTest::newRow("tray quit, tools > user") << "tray quit item" << userWindow;
        QTest::newRow("session end, settings") << "session end" << settings;
        QTest::newRow("session end, tools > user") << "session end" << userWindow;
        // A message box of the main window itself, outside any of its dialogs.
        const QStringList lockMessage{"mnuLock"};
        QTest::newRow("tray quit, lock message") << "tray quit item" << lockMessage;
        QTest::newRow("session end, lock message") << "session end" << lockMessage;
    }
    void endWithADialogOpen() {
        QFETCH(QString, route);
        QFETCH(QStringList, path);
        prepareDataFile(true);
        logIn();
        FrmMain *window = app->mainWindow();
        QSignalSpy finished(app.get(), &Application::finished);
        // The message boxes wait as real ones do, in a loop of their own, until answered.
        env->messages.onShow = [](const RecordingMessageService::Shown &shown) {
            // The exit question returns at once, and the recording service gives its answer.
            if (shown.text == QStringLiteral("是否退出系统？"))
                return;
            QDialog box;
            box.setObjectName(QStringLiteral("message"));
            box.setModal(true);
            box.exec();
        };
        QStringList opened;
        // Each step runs inside the dialog the step before opened.
        std::function<void(int)> step = [&](int depth) {
            QWidget *parent =
                depth == 0 ? static_cast<QWidget *>(window) : QApplication::activeModalWidget();
            QVERIFY(parent);
            if (depth == path.size()) {
                if (route == QLatin1String("tray quit item"))
                    window->trayMenu()->item("mnuQuit")->trigger();
                else
                    app->quit();
                return;
            }
            QTimer::singleShot(0, [&, depth] {
                if (QWidget *dialog = QApplication::activeModalWidget())
                    opened << dialog->objectName();
                step(depth + 1);
            });
            if (path[depth].startsWith(QLatin1String("mnu")))
                window->trayMenu()->item(qPrintable(path[depth]))->trigger();
            else
                QTest::mouseClick(child<QPushButton>(parent, qPrintable(path[depth])),
                                  Qt::LeftButton);
        };
        step(0);
        QTRY_COMPARE(finished.count(), 1);
        // Each pressed button opened exactly one modal dialog. For example, the "tools > user" row
        // records two names.
        QCOMPARE(opened.size(), path.size());
        // Every dialog, and every blocking message box, was closed by the exit.
        QVERIFY(!QApplication::activeModalWidget());
        QStringList asked = env->messages.texts();
        // Only the lock rows show the lock message, and it is dropped here so that every row is
        // judged by the exit question alone.
        asked.removeAll(QStringLiteral("Qolani密码管理器已处锁定锁定状态!"));
        QCOMPARE(asked, route == QLatin1String("session end")
                            ? QStringList()
                            : QStringList{QStringLiteral("是否退出系统？")});
        QVERIFY_THROWS_EXCEPTION(VaultError,
                                 Database::open(env->dataFile(), Database::Form::Plain));
        std::unique_ptr<Vault> vault = datafile::open(env->dataFile(), {});
        QCOMPARE(vault->users().names(), QStringList{QStringLiteral("alice")});
    }

    // The session ends while the registration window is open over the login window: it closes,
    // and the data file is at rest again.
    void sessionEndWithTheRegistrationOpen() {
        prepareDataFile(true);
        app = std::make_unique<Application>(env->services());
        QVERIFY(app->start());
        QSignalSpy finished(app.get(), &Application::finished);
        QString opened;
        // This runs inside the registration window's own loop: it records that window and ends the
        // session from there.
        QTimer::singleShot(0, [&] {
            if (QWidget *dialog = QApplication::activeModalWidget())
                opened = dialog->objectName();
            app->quit();
        });
        QTest::mouseClick(child<QPushButton>(app->loginWindow(), "CmdRegNewUser"), Qt::LeftButton);
        QTRY_COMPARE(finished.count(), 1);
        // The registration window's object name.
        QCOMPARE(opened, QStringLiteral("FrmNewUser"));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY_THROWS_EXCEPTION(VaultError,
                                 Database::open(env->dataFile(), Database::Form::Plain));
        std::unique_ptr<Vault> vault = datafile::open(env->dataFile(), {});
        QCOMPARE(vault->users().names(), QStringList{QStringLiteral("alice")});
    }

    void declinedExitKeepsEverything() {
        prepareDataFile(true);
        logIn();
        env->clipboard.setText(QStringLiteral("kept"));
        QSignalSpy finished(app.get(), &Application::finished);
        // The queued No answers the exit question that the quit button asks.
        env->messages.answers.push_back(MessageService::Answer::No);
        QTest::mouseClick(child<QPushButton>(app->mainWindow(), "CmdQuit"), Qt::LeftButton);
        // A single pass of the event loop gives a queued exit the chance to emit finished, which
        // must not happen.
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0);
        QVERIFY(app->mainWindow() && app->mainWindow()->isVisible());
        QCOMPARE(env->clipboard.text(), QStringLiteral("kept"));
        // Still in use: held open and unscrambled.
        QVERIFY_THROWS_EXCEPTION(VaultError,
                                 Database::open(env->dataFile(), Database::Form::Plain));
        // The Application's own vault is still open and still usable.
        QCOMPARE(app->vault()->users().names(), QStringList{QStringLiteral("alice")});
    }
};

QTEST_MAIN(TstShutdown)
#include "tst_shutdown.moc"
