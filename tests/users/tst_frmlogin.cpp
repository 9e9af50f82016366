/*
 * Tests the login window over a new vault and a fake service environment for every test. init
 * creates the vault file, opens it and lowers the key-derivation cost so that registering and
 * logging in stay quick. The helpers add users who all share the password "Secret1", build and
 * show the window, and log in by filling the password field and clicking CmdLogin. Tests set up
 * users and the remembered last user before calling open, and then check the results through
 * message texts, settings, focus and the signals loggedIn and closedWithoutLogin.
 */
#include "TestServices.h"

#include "ui/KeyDerivation.h"
#include "users/FrmLogin.h"
#include "users/FrmNewUser.h"
#include "users/Session.h"
#include "users/UserStore.h"
#include "vault/Vault.h"

#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

class TstFrmLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // cleanup destroys the members in reverse order of their dependencies: the window first,
    // because it is built over *vault, then the vault, then the environment that holds its file.
    std::unique_ptr<Vault> vault;
    std::unique_ptr<FrmLogin> window;

    QComboBox *users() { return window->findChild<QComboBox *>("CbUser"); }
    QLineEdit *pass() { return window->findChild<QLineEdit *>("TxtPass"); }
    // Every user gets the same password, "Secret1", and a fixed date, so the tests differ only in
    // the names.
    void addUser(const QString &name) {
        vault->users().registerUser(name, QStringLiteral("Secret1"), QDate(2026, 1, 1),
                                    env->folder.path());
    }
    // qWaitForWindowExposed makes focus and visibility checks meaningful, since they depend on the
    // window actually being mapped.
    void open() {
        window = std::make_unique<FrmLogin>(*vault, env->services());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // setText replaces the field's contents without simulated typing; the click then goes through
    // the login button's normal path.
    void login(const QString &password) {
        pass()->setText(password);
        QTest::mouseClick(window->findChild<QPushButton *>("CmdLogin"), Qt::LeftButton);
    }

private slots:
    void init() {
        env = std::make_unique<TestEnvironment>();
        // The vault is created on disk and then reopened from the same file. The minimal KDF
        // parameters apply to every later registration and login.
        Vault::create(env->dataFile());
        vault = Vault::open(env->dataFile());
        vault->setKdfParams(crypto::KdfParams::minimal());
    }
    void cleanup() {
        window.reset();
        vault.reset();
        env.reset();
    }

    void controls() {
        open();
        QCOMPARE(window->windowTitle(), QStringLiteral("登录"));
        QVERIFY(!users()->isEditable());
        QCOMPARE(pass()->echoMode(), QLineEdit::Password);
        QCOMPARE(pass()->maxLength(), 50);
        QVERIFY(window->findChild<QPushButton *>("CmdLogin")->isDefault());
        QCOMPARE(window->findChild<QPushButton *>("CmdRegNewUser")->text(),
                 QStringLiteral("注册新用户(&N)"));
        QVERIFY(window->findChild<QWidget *>("PicLogo"));
        QVERIFY(window->findChild<QWidget *>("PicOther"));
    }

    void noUsersAsksForARegistration() {
        open();
        QCOMPARE(users()->count(), 0);
        login(QStringLiteral("x"));
        QCOMPARE(env->messages.texts(), QStringList{QStringLiteral("请注册新用户!")});
    }

    void forgottenNameSelectsNothing() {
        addUser(QStringLiteral("alice"));
        env->settings.setLastUser(QStringLiteral("gone"));
        open();
        // The remembered name "gone" matches no user, so the combo box selects nothing, and even
        // the right password gets the select-a-user message.
        QCOMPARE(users()->currentIndex(), -1);
        login(QStringLiteral("Secret1"));
        QCOMPARE(env->messages.texts(), QStringList{QStringLiteral("请选择用户!")});
    }

    void rememberedNameIsSelectedAndPasswordFocused() {
        addUser(QStringLiteral("alice"));
        addUser(QStringLiteral("bob"));
        env->settings.setLastUser(QStringLiteral("bob"));
        open();
        QCOMPARE(users()->currentText(), QStringLiteral("bob"));
        // Focus moves to the password field only after the show events are processed, so the
        // comparison is retried until it holds.
        QTRY_COMPARE(QApplication::focusWidget(), pass());
    }

    void emptyPassword() {
        addUser(QStringLiteral("alice"));
        env->settings.setLastUser(QStringLiteral("alice"));
        open();
        // Focus starts on the login button, so finding it back on the password field afterwards
        // proves that the empty-password branch moved it there.
        window->findChild<QPushButton *>("CmdLogin")->setFocus();
        login(QString());
        QCOMPARE(env->messages.texts(), QStringList{QStringLiteral("请输入密码!")});
        QCOMPARE(QApplication::focusWidget(), pass());
    }

    // The key derivation runs off the window's thread: the window keeps receiving its events
    // (a timer of its own here) under a wait cursor, and the login completes after it.
    void keyDerivationKeepsTheWindowResponsive() {
        // These parameters are set before addUser, so the registration also derives with them. The
        // responsive deriver is installed only afterwards, for the login.
        vault->setKdfParams({3, 32u * 1024 * 1024}); // long enough to be seen waiting
        addUser(QStringLiteral("alice"));
        vault->setKeyDeriver(ui::deriveKeyResponsively);
        env->settings.setLastUser(QStringLiteral("alice"));
        open();
        int ticks = 0;
        bool waitCursor = false;
        QTimer timer;
        // The 1 ms timer can fire only while the event loop turns during the login. ticks > 0
        // therefore shows that the window kept processing events while the key was derived.
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, [&] {
            ++ticks;
            const QCursor *cursor = QGuiApplication::overrideCursor();
            waitCursor |= cursor && cursor->shape() == Qt::WaitCursor;
        });
        QSignalSpy loggedIn(window.get(), &FrmLogin::loggedIn);
        timer.start();
        login(QStringLiteral("Secret1"));
        timer.stop();
        QCOMPARE(loggedIn.count(), 1);
        QVERIFY(ticks > 0);
        QVERIFY(waitCursor);
        // The override cursor must be gone once the login ends, not merely switched to another
        // shape.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void successfulLogin_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "alice";
        // The names include a quote character and non-ASCII text, both of which must survive
        // storage in the user store and in the settings.
        QTest::newRow("apostrophe") << "o'brien";
        QTest::newRow("chinese") << "张三";
    }
    void successfulLogin() {
        QFETCH(QString, name);
        // A first user is added ahead of the remembered one, so the selection has to come from the
        // remembered name rather than from being the only entry.
        addUser(QStringLiteral("first"));
        addUser(name);
        env->settings.setLastUser(name);
        open();
        QSignalSpy loggedIn(window.get(), &FrmLogin::loggedIn);
        QSignalSpy ended(window.get(), &FrmLogin::closedWithoutLogin);
        login(QStringLiteral("Secret1"));
        QVERIFY(env->messages.shown.isEmpty());
        QCOMPARE(loggedIn.count(), 1);
        // The signal's first argument carries the session as a shared_ptr inside the QVariant.
        const auto session = loggedIn.first().first().value<std::shared_ptr<Session>>();
        QCOMPARE(session->userName(), name);
        QCOMPARE(env->settings.lastUser(), name);
        QVERIFY(!window->isVisible());
        QCOMPARE(ended.count(), 0);
        QVERIFY(pass()->text().isEmpty());
    }

    void threeWrongPasswordsEnd() {
        addUser(QStringLiteral("alice"));
        addUser(QStringLiteral("bob"));
        open();
        QSignalSpy ended(window.get(), &FrmLogin::closedWithoutLogin);
        users()->setCurrentIndex(0);
        // "secret1" differs from "Secret1" only in the case of its first letter.
        login(QStringLiteral("secret1")); // case matters
        QCOMPARE(env->messages.last(), QStringLiteral("用户密码错误,请重新输入!"));
        // A wrong password stays in the field, with focus returned to it, so it can be corrected.
        QCOMPARE(pass()->text(), QStringLiteral("secret1"));
        QCOMPARE(QApplication::focusWidget(), pass());
        login(QStringLiteral("wrong"));
        QVERIFY(window->isVisible());
        // The count runs over all users.
        users()->setCurrentIndex(1);
        // The third failure counts across users, so the limit of three is reached. That failure
        // shows only the closing notice, not a third wrong-password message, which gives three
        // texts in all.
        login(QStringLiteral("Secret11"));
        QCOMPARE(env->messages.texts(),
                 QStringList({QStringLiteral("用户密码错误,请重新输入!"),
                              QStringLiteral("用户密码错误,请重新输入!"),
                              QStringLiteral("登录密码错误次数已超过3次,软件将自动关闭!")}));
        QVERIFY(!window->isVisible());
        // Ending after too many failures emits closedWithoutLogin exactly once and hides the
        // window.
        QCOMPARE(ended.count(), 1);
    }

    void escapeEndsWithoutLogin() {
        open();
        QSignalSpy ended(window.get(), &FrmLogin::closedWithoutLogin);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(ended.count(), 1);
        QVERIFY(!window->isVisible());
    }

    void cancelButtonEndsWithoutLogin() {
        open();
        QSignalSpy ended(window.get(), &FrmLogin::closedWithoutLogin);
        QTest::mouseClick(window->findChild<QPushButton *>("CmdCancel"), Qt::LeftButton);
        QCOMPARE(ended.count(), 1);
    }

    void registrationSelectsTheNewUser() {
        addUser(QStringLiteral("alice"));
        env->settings.setLastUser(QStringLiteral("alice"));
        open();
        pass()->setText(QStringLiteral("typed"));
        // Clicking CmdRegNewUser opens the dialog modally and does not return until it closes. The
        // zero-delay timer therefore runs inside the dialog's event loop, where it fills in and
        // confirms the dialog.
        QTimer::singleShot(0, this, [] {
            auto *dialog = qobject_cast<FrmNewUser *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->findChild<QLineEdit *>("TxtUser")->setText(QStringLiteral("bob"));
            dialog->findChild<QLineEdit *>("TxtPass")->setText(QStringLiteral("abcdef"));
            dialog->findChild<QLineEdit *>("TxtVerifyPass")->setText(QStringLiteral("abcdef"));
            QTest::mouseClick(dialog->findChild<QPushButton *>("CmdOK"), Qt::LeftButton);
        });
        QTest::mouseClick(window->findChild<QPushButton *>("CmdRegNewUser"), Qt::LeftButton);
        QCOMPARE(users()->count(), 2);
        QCOMPARE(users()->currentText(), QStringLiteral("bob"));
        // After registering, the new user is selected and the password typed earlier is cleared,
        // so it cannot be submitted for the wrong user.
        QVERIFY(pass()->text().isEmpty());
        QCOMPARE(window->focusWidget(), pass());
        login(QStringLiteral("abcdef"));
        // Logging in as the new user stores it as the remembered last user.
        QCOMPARE(env->settings.lastUser(), QStringLiteral("bob"));
    }
};

QTEST_MAIN(TstFrmLogin)
#include "tst_frmlogin.moc"
