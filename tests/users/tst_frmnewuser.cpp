/*
 * Drives the new-user registration dialog through its widgets and checks what reaches the vault.
 * Each test gets a fresh TestEnvironment and an empty vault created and opened on its data file.
 * It also gets a shown FrmNewUser built over that vault and the environment's services, and
 * cleanup tears these down in reverse order. Tests fill the three boxes, press OK, Escape or
 * Return, and then read back the recorded messages, the box contents, the focus, the dialog result
 * and the vault's user list. The refusal cases are table-driven against a vault that already holds
 * alice.
 */
#include "TestServices.h"

#include "records/CategoryStore.h"
#include "ui/StrengthMeter.h"
#include "users/FrmNewUser.h"
#include "users/UserStore.h"
#include "vault/Vault.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TstFrmNewUser : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // The window is built over *vault, so cleanup resets the window before the vault and the vault
    // before the environment that owns its data file.
    std::unique_ptr<Vault> vault;
    std::unique_ptr<FrmNewUser> window;

    // Boxes are found by object name, so these tests depend on the dialog's widget names rather
    // than on any member pointers.
    QLineEdit *edit(const char *name) { return window->findChild<QLineEdit *>(name); }
    // Uses setText rather than simulated typing, so exact strings reach the boxes, including an
    // empty name and a name of spaces only.
    void fill(const QString &user, const QString &pass, const QString &verify) {
        edit("TxtUser")->setText(user);
        edit("TxtPass")->setText(pass);
        edit("TxtVerifyPass")->setText(verify);
    }
    // Clicks the real OK button instead of calling accept, so the dialog's own checks run in the
    // order it applies them.
    void ok() { QTest::mouseClick(window->findChild<QPushButton *>("CmdOK"), Qt::LeftButton); }

private slots:
    void init() {
        env = std::make_unique<TestEnvironment>();
        Vault::create(env->dataFile());
        vault = Vault::open(env->dataFile());
        // The cost is lowered before the window gets the vault, so each registration and login in
        // the many rows stays cheap.
        vault->setKdfParams(crypto::KdfParams::minimal());
        window = std::make_unique<FrmNewUser>(*vault, env->services());
        window->show();
        // Waiting for exposure lets later mouse clicks, key clicks and focus checks act on a
        // window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        window.reset();
        vault.reset();
        env.reset();
    }

    void controlsAndCaptions() {
        QCOMPARE(window->windowTitle(), QStringLiteral("注册新用户"));
        for (const char *name : {"TxtUser", "TxtPass", "TxtVerifyPass"})
            QCOMPARE(edit(name)->maxLength(), 50);
        QCOMPARE(edit("TxtPass")->echoMode(), QLineEdit::Password);
        QCOMPARE(edit("TxtVerifyPass")->echoMode(), QLineEdit::Password);
        QCOMPARE(window->findChild<QLabel *>("lblTip")->text(),
                 QStringLiteral("提示:请牢记密码.如果密码丢失将不能进入系统."));
        // With the password box still empty, the meter already shows its lowest level.
        QCOMPARE(window->findChild<QLabel *>("lblStrength")->text(), QStringLiteral("弱"));
        QVERIFY(window->findChild<QPushButton *>("CmdOK")->isDefault());
        QVERIFY(window->findChild<QWidget *>("ShapePass"));
    }

    // userAfter and passAfter are the expected box contents after the refusal. An empty focus
    // means the focus is not checked for that row.
    void refusals_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("verify");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("userAfter");
        QTest::addColumn<QString>("passAfter");
        QTest::addColumn<QString>("focus");
        QTest::newRow("empty name") << ""
                                    << "secret1"
                                    << "secret1"
                                    << "请输入用户名!"
                                    << ""
                                    << "secret1"
                                    << "";
        // A name of spaces only is refused like an empty one, yet the box keeps the spaces as
        // typed.
        QTest::newRow("spaces only") << "   "
                                     << "secret1"
                                     << "secret1"
                                     << "请输入用户名!"
                                     << "   "
                                     << "secret1"
                                     << "";
        // A mismatch empties the password box and puts the focus back in TxtPass, while the name
        // stays.
        QTest::newRow("mismatch") << "bob"
                                  << "secret1"
                                  << "secret2"
                                  << "两次输入的密码不一致,请重新输入!"
                                  << "bob"
                                  << ""
                                  << "TxtPass";
        // One-character passwords that differ get the mismatch message, not the length message, so
        // equality is checked before length.
        QTest::newRow("short mismatch") << "bob"
                                        << "a"
                                        << "b"
                                        << "两次输入的密码不一致,请重新输入!"
                                        << "bob"
                                        << ""
                                        << "TxtPass";
        // Two empty passwords pass the equality check and are then refused for length.
        QTest::newRow("both empty") << "bob"
                                    << ""
                                    << ""
                                    << "密码长度不能小于6位."
                                    << "bob"
                                    << ""
                                    << "";
        // Five equal characters are refused for length and, unlike a mismatch, are left in the
        // box.
        QTest::newRow("five") << "bob"
                              << "12345"
                              << "12345"
                              << "密码长度不能小于6位."
                              << "bob"
                              << "12345"
                              << "";
        // A taken name empties the name box and focuses it, but keeps the password.
        QTest::newRow("existing") << "alice"
                                  << "secret1"
                                  << "secret1"
                                  << "该用户已存在.请重新输入!"
                                  << ""
                                  << "secret1"
                                  << "TxtUser";
        // ALICE collides with alice, so the existing-name check ignores case.
        QTest::newRow("existing, other case") << "ALICE"
                                              << "secret1"
                                              << "secret1"
                                              << "该用户已存在.请重新输入!"
                                              << ""
                                              << "secret1"
                                              << "TxtUser";
    }
    void refusals() {
        QFETCH(QString, user);
        QFETCH(QString, pass);
        QFETCH(QString, verify);
        QFETCH(QString, message);
        QFETCH(QString, userAfter);
        QFETCH(QString, passAfter);
        QFETCH(QString, focus);
        // alice is registered before each row, so the existing-name rows have a collision and the
        // final names check shows the refusal added no one.
        vault->users().registerUser(QStringLiteral("alice"), QStringLiteral("secret1"),
                                    QDate(2026, 1, 1), env->folder.path());
        fill(user, pass, verify);
        ok();
        // Exactly one message is allowed, so a refusal must stop at its first failed check.
        QCOMPARE(env->messages.texts(), QStringList{message});
        QCOMPARE(env->messages.shown.first().title, QStringLiteral("提示"));
        QCOMPARE(edit("TxtUser")->text(), userAfter);
        QCOMPARE(edit("TxtPass")->text(), passAfter);
        // toLatin1 turns the stored name into the const char* that edit expects.
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget(), edit(focus.toLatin1().constData()));
        QVERIFY(window->isVisible());
        // A refused dialog leaves newUserName empty, so a caller cannot mistake it for a
        // registration.
        QVERIFY(window->newUserName().isEmpty());
        QCOMPARE(vault->users().names(), QStringList{QStringLiteral("alice")});
    }

    void registersWithDefaults() {
        const QString name = QStringLiteral(" o'brien ");
        fill(name, QStringLiteral("123456"), QStringLiteral("123456"));
        ok();
        QCOMPARE(env->messages.texts(), QStringList{QStringLiteral("注册成功,请登录!")});
        QCOMPARE(window->result(), int(QDialog::Accepted));
        // The name is stored with its leading and trailing spaces, and the apostrophe passes
        // through unchanged.
        QCOMPARE(window->newUserName(), name);
        QCOMPARE(vault->users().names(), QStringList{name}); // spaces kept as typed
        const std::optional<Session> session = vault->users().login(name, QStringLiteral("123456"));
        QVERIFY(session.has_value());
        // Registration gives the new user nine categories, which can be seen only after logging in
        // with the new password.
        QCOMPARE(vault->categories(*session).list().size(), std::size_t(9));
        const UserSettings settings = vault->users().settings(*session);
        // The prior-backup date is set from the environment's clock, which the test controls.
        QCOMPARE(settings.PriorBackupDate, env->clock.today());
    }

    void cancelWritesNothing() {
        fill(QStringLiteral("carol"), QStringLiteral("123456"), QStringLiteral("123456"));
        // Escape rejects the dialog even though the entries are valid, and the checks below show
        // that nothing reached the vault or the message service.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(window->result(), int(QDialog::Rejected));
        QVERIFY(window->newUserName().isEmpty());
        QVERIFY(vault->users().names().isEmpty());
        QVERIFY(env->messages.shown.isEmpty());
    }

    void enterRegisters() {
        fill(QStringLiteral("dave"), QStringLiteral("123456"), QStringLiteral("123456"));
        // Return in the last box triggers CmdOK, which controlsAndCaptions shows is the default
        // button.
        QTest::keyClick(edit("TxtVerifyPass"), Qt::Key_Return);
        QCOMPARE(window->newUserName(), QStringLiteral("dave"));
    }

    void meterFollowsThePasswordBox() {
        // keyClicks appends to the box, so after this line it holds abc123 and after the next it
        // holds abc123!, which moves the meter from medium to strong.
        QTest::keyClicks(edit("TxtPass"), QStringLiteral("abc123"));
        QCOMPARE(window->findChild<QLabel *>("lblStrength")->text(), QStringLiteral("中"));
        QTest::keyClicks(edit("TxtPass"), QStringLiteral("!"));
        QCOMPARE(window->findChild<QLabel *>("lblStrength")->text(), QStringLiteral("强"));
        // The confirmation box has no meter.
        edit("TxtVerifyPass")->setText(QStringLiteral("a"));
        QCOMPARE(window->findChild<QLabel *>("lblStrength")->text(), QStringLiteral("强"));
    }
};

// QTEST_MAIN supplies main and the application object, and runs init before and cleanup after
// every private slot.
QTEST_MAIN(TstFrmNewUser)
#include "tst_frmnewuser.moc"
