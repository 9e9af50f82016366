// The restore window: one user of a backup chosen and proved, then restored into alice.
#include "RestoreFixture.h"
#include "TestServices.h"
#include "TestWidgets.h"

#include "maintenance/FrmResumeData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace restore;

// Each test gets its own environment, fixture, logged-in alice session, opened backup and shown
// restore window from init, and cleanup drops them all. Data-driven rows therefore never share
// queued answers, recorded messages or restored data.
class TstFrmResumeData : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<RestoreFixture> data;
    std::unique_ptr<Session> alice;
    std::unique_ptr<BackupFile> backup;
    std::unique_ptr<FrmResumeData> window;
    // Taken before the backup is opened, so that later checks show that neither a refusal nor a
    // restore changes the backup file.
    FileState backupBefore;
    // These three snapshots hold alice's categories, her decrypted records and every other user's
    // rows as they were before the window acted. verifyAliceUnchanged compares against them.
    QList<Category> categoriesBefore;
    QList<QStringList> recordsBefore;
    QStringList othersBefore;

    // Looks a widget up by its object name inside the restore window only.
    template <typename T> T *child(const char *name) {
        return testwidgets::child<T>(window.get(), name);
    }
    QComboBox *users() { return child<QComboBox>("CbUser"); }
    QLineEdit *password() { return child<QLineEdit>("TxtPass"); }
    QCheckBox *keepSettings() { return child<QCheckBox>("ChkUserSet"); }
    // findText gives -1 for the empty name or an unknown one, and setCurrentIndex(-1) leaves no
    // user chosen. The "no user chosen" row relies on this.
    void choose(const QString &user, const QString &typed) {
        users()->setCurrentIndex(users()->findText(user));
        password()->setText(typed);
    }
    // Clicks the button rather than calling a slot, so the default-button wiring and the click
    // path are both exercised.
    void resume() { QTest::mouseClick(child<QPushButton>("CmdResume"), Qt::LeftButton); }
    // Closes the window and the backup as the tools window does.
    void close() {
        // The window was built on a reference to *backup, so it is destroyed before the backup it
        // reads.
        window.reset();
        backup.reset();
    }

    // Settings are compared with settingsOf(kAlice) rather than a snapshot, because init takes no
    // settings snapshot.
    void verifyAliceUnchanged() {
        QCOMPARE(data->categories(kAlice), categoriesBefore);
        QCOMPARE(data->records(kAlice, passwordOf(kAlice)), recordsBefore);
        QCOMPARE(data->storedSettings(kAlice), settingsOf(kAlice));
        QCOMPARE(data->rowsExcept(kAlice), othersBefore);
    }
    void verifyQuestion(int at, const QString &text) {
        // The bound is checked first, so a missing message fails the test instead of asserting
        // inside at().
        QVERIFY(at < env->messages.shown.size());
        const RecordingMessageService::Shown &shown = env->messages.shown.at(at);
        QCOMPARE(shown.text, text);
        QCOMPARE(shown.title, QStringLiteral("提示"));
        QCOMPARE(shown.icon, MessageService::Icon::Question);
    }

private slots:
    void init() {
        env = std::make_unique<TestEnvironment>();
        data = std::make_unique<RestoreFixture>();
        // The session is made before the snapshots and before the window, which needs it as the
        // running user.
        alice = std::make_unique<Session>(data->login(kAlice, passwordOf(kAlice)));
        backupBefore = stateOf(data->backupPath);
        categoriesBefore = data->categories(kAlice);
        recordsBefore = data->records(kAlice, passwordOf(kAlice));
        othersBefore = data->rowsExcept(kAlice);
        // The backup's file state is recorded just before this open, so opening alone must not
        // alter it either.
        backup = BackupFile::open(data->backupPath, data->dataFolder);
        window = std::make_unique<FrmResumeData>(*backup, *data->vault, *alice, env->services());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        // Window and backup go first because they refer to the session and the fixture dropped
        // after them.
        close();
        alice.reset();
        data.reset();
        env.reset();
    }

    void showsTheBackupsUsersWithNoneChosen() {
        QCOMPARE(window->windowTitle(), QStringLiteral("恢复数据"));
        QStringList names;
        for (int i = 0; i < users()->count(); ++i)
            names << users()->itemText(i);
        QCOMPARE(names, QStringList({kAlice, kBob, kOBrien, kDArcy}));
        QCOMPARE(users()->currentIndex(), -1);
        // A non-editable combo box means only names read from the backup can be chosen.
        QVERIFY(!users()->isEditable());
        QCOMPARE(password()->echoMode(), QLineEdit::Password);
        QCOMPARE(password()->maxLength(), 50);
        QVERIFY(keepSettings()->isChecked());
        QCOMPARE(keepSettings()->text(), QStringLiteral("保留用户配置"));
        QCOMPARE(child<QLabel>("lblTips")->text(),
                 QStringLiteral("请选择备份文件中要恢复数据的用户名."));
        QVERIFY(child<QPushButton>("CmdResume")->isDefault());
    }

    // The queued answers are consumed by the questions in order. A row with no answers expects a
    // single Information notice; otherwise each shown text must be a Question. focusOnPassword is
    // true only for the password checks.
    void refused_data() {
        QTest::addColumn<QString>("user"); // empty: none chosen
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QList<MessageService::Answer>>("answers");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("focusOnPassword");
        using A = MessageService::Answer;
        const QString overwrite = QStringLiteral("恢复数据将会覆盖现有的数据,是否继续?");
        const QString wrong = QStringLiteral("用户密码错误,请重新输入!");
        // A correct password is typed, so the refusal comes from the missing choice alone.
        QTest::newRow("no user chosen")
            << "" << passwordOf(kBob) << true << QList<A>{} << QStringList{"请选择用户!"} << false;
        QTest::newRow("no password")
            << kBob << "" << true << QList<A>{} << QStringList{"请输入密码!"} << true;
        QTest::newRow("alice's own password")
            << kBob << passwordOf(kAlice) << true << QList<A>{} << QStringList{wrong} << true;
        // This is bob's current login password, not the one in the backup, so it proves the check
        // is made against the backup's copy of the user.
        QTest::newRow("bob's password of today")
            << kBob << kBobLivePassword << true << QList<A>{} << QStringList{wrong} << true;
        QTest::newRow("another backup user's password")
            << kOBrien << passwordOf(kBob) << true << QList<A>{} << QStringList{wrong} << true;
        QTest::newRow("overwrite declined") << kBob << passwordOf(kBob) << true << QList<A>{A::No}
                                            << QStringList{overwrite} << false;
        QTest::newRow("overwrite declined, settings not kept")
            << kBob << passwordOf(kBob) << false << QList<A>{A::No} << QStringList{overwrite}
            << false;
        // The second question comes only when settings are not kept. It is answered No after the
        // overwrite question's Yes.
        QTest::newRow("settings declined")
            << kOBrien << passwordOf(kOBrien) << false << QList<A>{A::Yes, A::No}
            << QStringList{overwrite, "确定覆盖用户配置吗?"} << false;
    }
    void refused() {
        QFETCH(QString, user);
        QFETCH(QString, typed);
        QFETCH(bool, keep);
        QFETCH(QList<MessageService::Answer>, answers);
        QFETCH(QStringList, shown);
        QFETCH(bool, focusOnPassword);
        choose(user, typed);
        keepSettings()->setChecked(keep);
        // Queued before the click, because the questions are asked while the click is handled.
        for (MessageService::Answer answer : answers)
            env->messages.answers.push_back(answer);
        resume();
        QCOMPARE(env->messages.texts(), shown);
        if (answers.isEmpty()) {
            QCOMPARE(env->messages.shown.first().icon, MessageService::Icon::Information);
            QCOMPARE(env->messages.shown.first().title, QStringLiteral("提示"));
        } else {
            for (int i = 0; i < shown.size(); ++i)
                verifyQuestion(i, shown.at(i));
        }
        // After a password error the cursor is back in the password field, ready for another try.
        if (focusOnPassword)
            QCOMPARE(window->focusWidget(), password());
        QVERIFY(window->isVisible());
        QVERIFY(!window->restored());
        verifyAliceUnchanged();
        QCOMPARE(stateOf(data->backupPath), backupBefore);

        // Cancelled afterwards: the backup is the file it was, and the private copy is gone.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        close();
        QCOMPARE(stateOf(data->backupPath), backupBefore);
        // The private work folder must not outlive the closed window and backup.
        QVERIFY(!QFileInfo::exists(data->workFolder));
        verifyAliceUnchanged();
    }

    void restored_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("keep");
        QTest::newRow("bob, settings kept") << kBob << true;
        QTest::newRow("bob, settings replaced") << kBob << false;
        QTest::newRow("o'brien, settings kept") << kOBrien << true;
        QTest::newRow("o'brien, settings replaced") << kOBrien << false;
    }
    void restored() {
        QFETCH(QString, user);
        QFETCH(bool, keep);
        choose(user, passwordOf(user));
        keepSettings()->setChecked(keep);
        resume();
        // For example, bob with keep false expects three texts: the overwrite question, the
        // settings question, then the success notice.
        QStringList expected{QStringLiteral("恢复数据将会覆盖现有的数据,是否继续?")};
        if (!keep)
            expected << QStringLiteral("确定覆盖用户配置吗?");
        expected << QStringLiteral("数据恢复成功!");
        QCOMPARE(env->messages.texts(), expected);
        QCOMPARE(env->messages.shown.last().icon, MessageService::Icon::Information);
        QVERIFY(window->restored());
        QCOMPARE(window->result(), int(QDialog::Accepted));

        // alice now has the chosen user's categories and records. Her settings are her own when
        // kept, otherwise restoredSettings of that user applied to alice.
        QCOMPARE(data->categories(kAlice), data->backupCategories(user));
        QCOMPARE(data->records(kAlice, passwordOf(kAlice)), data->backupRecords(user));
        QCOMPARE(data->storedSettings(kAlice),
                 keep ? settingsOf(kAlice) : restoredSettings(user, kAlice));
        QCOMPARE(data->rowsExcept(kAlice), othersBefore);
        // alice keeps her name and her login password, and her session reads the new records.
        QVERIFY(data->vault->users().checkPassword(kAlice, passwordOf(kAlice)));
        // A store built on the session opened before the restore must see the new records and
        // decrypt every password, so the running session needs no new login.
        RecordStore running(*data->vault, *alice);
        QCOMPARE(running.all().size(), size_t(data->backupRecords(user).size()));
        for (const Record &r : running.all())
            QVERIFY(!running.password(r).isNull());

        close();
        QCOMPARE(stateOf(data->backupPath), backupBefore);
        QVERIFY(!QFileInfo::exists(data->workFolder));
    }

    // The live file is copied before the restore, so a wrong restore can itself be undone.
    void aWrongRestoreIsUndoneFromTheCopyTakenBeforeIt() {
        choose(kBob, passwordOf(kBob));
        resume();
        QVERIFY(window->restored());
        close();
        // The pre-restore copy lies in the fixture's folder under a dated name.
        const QString before =
            data->folder.filePath(QStringLiteral("SystemDataBackup-2026-12-10-恢复前.dat"));
        QVERIFY(QFileInfo(before).isFile());
        // Masking with group and other permission bits must leave nothing, so only the owner can
        // read the copy.
        QCOMPARE(QFile(before).permissions() & 0x0077, QFileDevice::Permissions());
        auto undo = BackupFile::open(before, data->dataFolder);
        // Restoring alice from that copy, keeping settings, brings back exactly the state
        // snapshotted in init.
        undo->restoreInto(*data->vault, *alice, kAlice, passwordOf(kAlice), true);
        verifyAliceUnchanged();
    }

    void noRestoreWithoutTheCopyBeforeIt() {
        // A folder where the copy would go.
        QVERIFY(QDir().mkpath(
            data->folder.filePath(QStringLiteral("SystemDataBackup-2026-12-10-恢复前.dat"))));
        choose(kBob, passwordOf(kBob));
        resume();
        // Two messages: the overwrite question, then the Exclamation notice that nothing was
        // changed.
        QCOMPARE(env->messages.shown.size(), 2);
        QCOMPARE(env->messages.shown.last().icon, MessageService::Icon::Exclamation);
        QVERIFY(env->messages.last().startsWith(
            QStringLiteral("恢复前无法备份现有的数据,现有数据没有改动.")));
        QVERIFY(!window->restored());
        QVERIFY(window->isVisible());
        verifyAliceUnchanged();
    }

    // A wrong password leaves the window open for another try, which may succeed.
    void anotherTryAfterAWrongPassword() {
        choose(kBob, kBobLivePassword);
        resume();
        QCOMPARE(env->messages.texts(), QStringList{QStringLiteral("用户密码错误,请重新输入!")});
        // The wrong password stays in the field, so it can be corrected for the second try.
        QCOMPARE(password()->text(), kBobLivePassword);
        password()->setText(passwordOf(kBob));
        resume();
        QCOMPARE(env->messages.last(), QStringLiteral("数据恢复成功!"));
        QCOMPARE(data->records(kAlice, passwordOf(kAlice)), data->backupRecords(kBob));
    }
};

QTEST_MAIN(TstFrmResumeData)
#include "tst_frmresumedata.moc"
