/*
 * Drives the whole start-up in-process through the real windows, with a fresh TestEnvironment per
 * test that supplies the data file, its folder, the settings and a message service that records
 * what it shows. Each test calls start(), which builds an Application over env->services(), makes
 * key derivation cheap and starts it. Widgets are then found by object name and typed into or
 * clicked. The checks cover registering and logging in, quitting from either window, the lock file
 * and the single running instance, and the data file on disk: scrambled yet readable through
 * Vault::open, or left byte for byte as it was when damaged.
 */
#include "TestFiles.h"
#include "TestServices.h"
#include "TestWidgets.h"

#include "app/Application.h"
#include "storage/clsSimpleXOR.h"
#include "users/UserStore.h"
#include "vault/DataFile.h"
#include "vault/Vault.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTimer>
#include <QtTest>

using testfiles::readAll;

// The whole start-up sequence in this process, with the windows driven as a user would.
using testwidgets::child;

class TstStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Replaced by each start(), so a test that starts twice gets a new Application, built before
    // the previous one is released.
    std::unique_ptr<Application> app;

    // Returns the Application's own verdict: the tests expect false for a refused second instance
    // and for a damaged data file.
    bool start() {
        app = std::make_unique<Application>(env->services());
        // Minimal KDF parameters keep registering and logging in fast, and they are set before
        // start() opens anything.
        app->setKdfParams(crypto::KdfParams::minimal());
        return app->start();
    }
    // The registration dialog is modal, so the click below blocks in the dialog's event loop. The
    // zero-delay timer fires inside that loop, fills in the active modal dialog and submits it
    // with Return, after which the click returns.
    void registerThroughTheWindow(const QString &name, const QString &password) {
        FrmLogin *login = app->loginWindow();
        QTimer::singleShot(0, this, [=, this] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            child<QLineEdit>(dialog, "TxtUser")->setText(name);
            child<QLineEdit>(dialog, "TxtPass")->setText(password);
            child<QLineEdit>(dialog, "TxtVerifyPass")->setText(password);
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        QTest::mouseClick(child<QPushButton>(login, "CmdRegNewUser"), Qt::LeftButton);
    }
    // The data file lies scrambled: it does not open as it is, but through the VFS it does.
    void verifyScrambledAndWhole(const QStringList &users) {
        // The plain form must fail: a file that opened without the scrambled form would mean the
        // scrambling was lost.
        QVERIFY_THROWS_EXCEPTION(VaultError,
                                 Database::open(env->dataFile(), Database::Form::Plain));
        // The user names must match the list exactly, in order, so an empty list also proves that
        // no user was added.
        QCOMPARE(Vault::open(env->dataFile())->users().names(), users);
    }

private slots:
    void init() { env = std::make_unique<TestEnvironment>(); }
    // The Application is released first because it was built over the environment's services.
    void cleanup() {
        app.reset();
        env.reset();
    }

    void firstStartRegisterLoginQuit() {
        QVERIFY(start());
        QVERIFY(QFile::exists(env->dataFile()));
        FrmLogin *login = app->loginWindow();
        QVERIFY(login && login->isVisible());
        // A first run has no registered users, so the user box starts empty.
        QCOMPARE(child<QComboBox>(login, "CbUser")->count(), 0);

        registerThroughTheWindow(QStringLiteral("alice"), QStringLiteral("Secret1"));
        // Exactly one message is shown, the success notice from registering.
        QCOMPARE(env->messages.texts(), QStringList{QStringLiteral("注册成功,请登录!")});
        child<QLineEdit>(login, "TxtPass")->setText(QStringLiteral("Secret1"));
        QTest::keyClick(child<QLineEdit>(login, "TxtPass"), Qt::Key_Return);

        // The main window appears only after the event loop runs, hence the retrying check.
        QTRY_VERIFY(app->mainWindow() && app->mainWindow()->isVisible());
        QCOMPARE(app->mainWindow()->windowTitle(),
                 QStringLiteral("Ombrivo2011 beta  --- 当前用户:alice"));
        // The last user is saved in the settings, and the second start below preselects it from
        // there.
        QCOMPARE(env->settings.lastUser(), QStringLiteral("alice"));
        // While it runs the file is held open, and on disk it stays scrambled.
        QVERIFY_THROWS_EXCEPTION(VaultError,
                                 Database::open(env->dataFile(), Database::Form::Plain));
        {
            QTemporaryDir scratch;
            const QString copy = scratch.filePath(QStringLiteral("copy.dat"));
            // The copy shows that the bytes themselves are scrambled, and not just that the
            // held-open file blocks the plain open.
            QVERIFY(QFile::copy(env->dataFile(), copy));
            QVERIFY_THROWS_EXCEPTION(VaultError, Database::open(copy, Database::Form::Plain));
        }

        // The spy is attached before closing so that it cannot miss the finished signal.
        QSignalSpy finished(app.get(), &Application::finished);
        app->mainWindow()->close();
        QTRY_COMPARE(finished.count(), 1);
        // The first argument of finished is the exit code: 0 for an ordinary quit.
        QCOMPARE(finished.first().first().toInt(), 0);
        verifyScrambledAndWhole({QStringLiteral("alice")});
        // An orderly exit removes the lock file.
        QVERIFY(!QFile::exists(env->folder.filePath(QStringLiteral("SystemData.lock"))));

        // The next start finds the user remembered and the password box waiting.
        QVERIFY(start());
        QCOMPARE(child<QComboBox>(app->loginWindow(), "CbUser")->currentText(),
                 QStringLiteral("alice"));
    }

    void closingTheLoginWindowScramblesTheFile() {
        QVERIFY(start());
        QSignalSpy finished(app.get(), &Application::finished);
        // Escape on the login window ends the program before anyone logs in, and the file is
        // scrambled with no users.
        QTest::keyClick(app->loginWindow(), Qt::Key_Escape);
        QTRY_COMPARE(finished.count(), 1);
        verifyScrambledAndWhole({});
    }

    void threeWrongPasswordsEndWithTheFileScrambled() {
        QVERIFY(start());
        registerThroughTheWindow(QStringLiteral("alice"), QStringLiteral("Secret1"));
        QSignalSpy finished(app.get(), &Application::finished);
        FrmLogin *login = app->loginWindow();
        // Three failed attempts end the run: finished is emitted and no main window is ever made.
        for (int i = 0; i < 3; ++i) {
            child<QLineEdit>(login, "TxtPass")->setText(QStringLiteral("wrong"));
            QTest::mouseClick(child<QPushButton>(login, "CmdLogin"), Qt::LeftButton);
        }
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!app->mainWindow());
        verifyScrambledAndWhole({QStringLiteral("alice")});
    }

    void secondInstanceIsRefused() {
        QVERIFY(start());
        const QByteArray before = readAll(env->dataFile());
        // Built over the same services, it meets the lock the first instance holds.
        Application second(env->services());
        QVERIFY(!second.start());
        // A refused second start still exits with 0 and shows only an information message.
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(env->messages.texts(), QStringList{QStringLiteral("程序已运行!")});
        QCOMPARE(env->messages.shown.first().icon, MessageService::Icon::Information);
        // The refused instance must not touch the data file at all.
        QCOMPARE(readAll(env->dataFile()), before);
        // The first instance is unaffected.
        QVERIFY(app->loginWindow()->isVisible());
        QVERIFY(app->vault()->users().names().isEmpty());
    }

    void staleLockOfACrashedRunIsTakenOver() {
        // A lock left by a process that no longer exists.
        QFile lock(env->folder.filePath(QStringLiteral("SystemData.lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The host name matches this machine, so QLockFile judges the lock by its recorded process
        // rather than treating it as held from another host.
        lock.write("999999\nOmbrivo\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        QVERIFY(start());
        // The stale lock is taken over silently, with no message.
        QVERIFY(env->messages.shown.isEmpty());
    }

    void unscrambledFileOfAnEarlierVersionOpens() {
        QVERIFY(start());
        registerThroughTheWindow(QStringLiteral("alice"), QStringLiteral("Secret1"));
        // Quitting scrambles the file. The in-place DecryptFile below then unscrambles it with the
        // program's own key.
        app->quit();
        // A run of an earlier version that died left the file unscrambled.
        clsSimpleXOR().DecryptFile(env->dataFile(), env->dataFile(),
                                   QString::fromLatin1(datafile::kScrambleKey));
        QVERIFY(start());
        // The unscrambled file still yields the one registered user, and the next quit scrambles
        // it again.
        QCOMPARE(child<QComboBox>(app->loginWindow(), "CbUser")->count(), 1);
        app->quit();
        verifyScrambledAndWhole({QStringLiteral("alice")});
    }

    void damagedFileIsReportedAndKept_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("x");
        // Three damaged shapes: no bytes, a single byte, and 5000 copies of one byte value.
        QTest::newRow("garbage") << QByteArray(5000, '\x5a');
    }
    // A file that cannot be opened ends the start with exit code 1 and exactly one message. The
    // file keeps its bytes and the lock is released.
    void damagedFileIsReportedAndKept() {
        QFETCH(QByteArray, bytes);
        QFile file(env->dataFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QVERIFY(!start());
        QCOMPARE(app->exitCode(), 1);
        QCOMPARE(env->messages.shown.size(), 1);
        QVERIFY(env->messages.last().contains(QStringLiteral("无法打开")));
        QCOMPARE(readAll(env->dataFile()), bytes);
        QVERIFY(!QFile::exists(env->folder.filePath(QStringLiteral("SystemData.lock"))));
    }
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
