/*
 * Exercises FrmMain's life outside its record content: the auto-backup made at load, the tray icon
 * that exists only while minimised, the minute-counting auto-lock and its equality rule, the way a
 * lock closes open dialogs, and the exit question with column widths stored in twips. Each test
 * builds a fresh MainWindowFixture in init, and cleanup drops any unlock window before the fixture
 * goes. Settings are written to alice's stored settings before `f->open`, which loads them into
 * the window. Dialog interactions are scripted with `onModal` before the click that opens the
 * dialog, and `modalDone` then confirms the script ran.
 */
#include "TrayHelpers.h"

#include "vault/DataFile.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace tray;

// The main window's life apart from its content: the backup at load, the tray, the auto-lock
// and the exit.
class TstLifecycle : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;

    FrmMain *window() { return f->window.get(); }
    FakeTrayIcon &trayIcon() { return f->env->tray; }
    // Edits alice's stored settings. Call it before `f->open`, since tests rely on the window
    // picking the values up at load.
    void aliceSettings(const std::function<void(UserSettings &)> &change) {
        changeSettings(*f, QStringLiteral("alice"), change);
    }
    UserSettings aliceStored() { return storedSettings(*f, QStringLiteral("alice")); }
    // Checks every sign of the locked state together: the lock flag, the stopped timer, the
    // disabled settings and about items, the locked user and an empty list.
    void verifyLocked() {
        QVERIFY(window()->IsLock());
        QVERIFY(!window()->autoLock()->isRunning());
        QVERIFY(!item(window(), "mnuSet")->isEnabled());
        QVERIFY(!item(window(), "mnuAbout")->isEnabled());
        QVERIFY(f->alice->isLocked());
        QCOMPARE(f->model()->rowCount(), 0);
    }
    // The unlocked state includes the list showing alice's full set of names again.
    void verifyUnlocked() {
        QVERIFY(!window()->IsLock());
        QVERIFY(item(window(), "mnuAbout")->isEnabled());
        QVERIFY(!f->alice->isLocked());
        QCOMPARE(f->names(), MainWindowFixture::aliceNames());
    }

private slots:
    // The settings window also writes the desktop's autostart entry; keep it out of the home.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { f = std::make_unique<MainWindowFixture>(); }
    // The unlock window is dropped before the fixture is reset.
    void cleanup() {
        dropUnlockWindow(*f);
        f.reset();
    }

    // --- the backup at load ---

    void autoBackupAtLoad_data() {
        QTest::addColumn<double>("AutoBackup");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("AutoCompress");
        QTest::addColumn<bool>("made");
        // A backup is made when the days since the prior backup reach the interval. For example, 7
        // days against 7 gives a backup, 6 against 7 gives none, an interval of 0 never backs up,
        // and a date 8 days ahead gives none.
        QTest::newRow("weekly, a week ago") << 7.0 << 7 << true << true;
        QTest::newRow("weekly, six days ago") << 7.0 << 6 << true << false;
        QTest::newRow("weekly, a month ago") << 7.0 << 31 << true << true;
        QTest::newRow("weekly, a week ago, not compacted") << 7.0 << 7 << false << true;
        QTest::newRow("daily, yesterday") << 1.0 << 1 << true << true;
        QTest::newRow("daily, today") << 1.0 << 0 << true << false;
        QTest::newRow("never, ten years ago") << 0.0 << 3650 << true << false;
        QTest::newRow("weekly, dated in the future") << 7.0 << -8 << true << false;
    }
    void autoBackupAtLoad() {
        QFETCH(double, AutoBackup);
        QFETCH(int, daysAgo);
        QFETCH(bool, AutoCompress);
        QFETCH(bool, made);
        const QDate today = f->env->clock.today();
        // A negative `daysAgo` puts the prior backup date in the future; for example, -8 gives
        // today plus eight days.
        const QDate prior = today.addDays(-daysAgo);
        const QString target = f->env->folder.filePath(QStringLiteral("自动备份.dat"));
        aliceSettings([&](UserSettings &s) {
            s.AutoBackup = AutoBackup;
            s.PriorBackupDate = prior;
            s.AutoBackupPath = target;
            s.AutoCompress = AutoCompress;
        });
        f->open(f->alice);
        QVERIFY(f->env->messages.shown.isEmpty());
        QCOMPARE(QFile::exists(target), made);
        // The stored date moves to today only when a backup was made; otherwise it keeps the prior
        // date.
        QCOMPARE(aliceStored().PriorBackupDate, made ? today : prior);
        // The window goes on with the live file either way.
        QCOMPARE(f->names(), MainWindowFixture::aliceNames());
        if (!made)
            return;

        // The backup lies at rest like the data file: only unscrambled does it open.
        QVERIFY_THROWS_EXCEPTION(VaultError, Database::open(target, Database::Form::Plain));
        std::unique_ptr<Vault> backup = datafile::open(target, {});
        QCOMPARE(backup->users().names(), QStringList({"alice", "bob"}));
        std::optional<Session> session =
            backup->users().login(QStringLiteral("alice"), QStringLiteral("Secret1"));
        QVERIFY(session);
        QCOMPARE(backup->records(*session).list().size(), size_t(6));
    }

    void failedAutoBackupIsReportedAndRetriedAtTheNextStart() {
        const QDate prior = f->env->clock.today().addDays(-7);
        const QString folder = f->env->folder.filePath(QStringLiteral("备份"));
        // The 备份 folder is not created yet, so the first backup fails.
        const QString target = folder + QStringLiteral("/自动备份.dat");
        aliceSettings([&](UserSettings &s) {
            s.AutoBackup = 7;
            s.PriorBackupDate = prior;
            s.AutoBackupPath = target;
        });
        f->open(f->alice);
        QCOMPARE(f->env->messages.shown.size(), 1);
        const RecordingMessageService::Shown &shown = f->env->messages.shown.first();
        QCOMPARE(shown.icon, MessageService::Icon::Exclamation);
        QCOMPARE(shown.title, QStringLiteral("提示"));
        QCOMPARE(shown.text, QStringLiteral("自动备份数据失败,请手动备份!"));
        // After the failure the prior date is kept, so the backup is still owed at the next start.
        QCOMPARE(aliceStored().PriorBackupDate, prior);
        QVERIFY(!QFile::exists(target));
        QCOMPARE(f->names(), MainWindowFixture::aliceNames());

        // Once the folder is there, the next start makes the backup it still owes.
        QVERIFY(QDir().mkpath(folder));
        f->open(f->alice);
        // The count stays at one: the successful retry adds no message.
        QCOMPARE(f->env->messages.shown.size(), 1);
        QVERIFY(QFile::exists(target));
        QCOMPARE(aliceStored().PriorBackupDate, f->env->clock.today());
    }

    // Unlocking shows the list as it was locked: the same rows, order and selected record.
    void unlockKeepsTheList_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selected");
        // One row filters through a tree node and the other through the quick search; both then
        // sort descending by account name.
        QTest::newRow("node, sorted") << "网站帐号"
                                      << ""
                                      << "Gmail";
        QTest::newRow("quick search, sorted") << ""
                                              << "l"
                                              << "O'Reilly's";
    }
    void unlockKeepsTheList() {
        QFETCH(QString, node);
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        f->open(f->alice);
        if (!node.isEmpty())
            f->clickNode(node);
        if (!typed.isEmpty())
            QTest::keyClicks(f->child<QLineEdit>("TxtFindData"), typed);
        f->clickHeader(RecordModel::AccountNameColumn);
        // The first header click sorts ascending and the second flips the order to descending.
        f->clickHeader(RecordModel::AccountNameColumn); // descending
        f->selectRow(selected);
        const QStringList before = f->names();
        // At least two rows are needed, or the order check below would prove nothing.
        QVERIFY(before.size() > 1);

        // The list empties at lock. The tray click then opens the unlock window, and the password
        // entry with CmdUntie unlocks.
        minimise(window());
        window()->lock();
        QCOMPARE(f->model()->rowCount(), 0);
        trayIcon().click();
        FrmLoosenLock *unlock = window()->unlockWindow();
        QVERIFY(unlock);
        unlockPassword(unlock)->setText(QStringLiteral("Secret1"));
        QTest::mouseClick(unlock->findChild<QPushButton *>(QStringLiteral("CmdUntie")),
                          Qt::LeftButton);
        QVERIFY(!window()->IsLock());

        // After unlocking, the rows, the descending sort indicator and the current row all match
        // their state before the lock.
        QCOMPARE(f->names(), before);
        QHeaderView *header = f->list()->horizontalHeader();
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(f->names().value(f->list()->currentIndex().row()), selected);
    }

    // --- the tray and the auto-lock ---

    void iconExistsExactlyWhileMinimised() {
        f->open(f->alice);
        QVERIFY(!trayIcon().visible);
        // Maximising alone neither shows the icon nor starts the auto-lock timer.
        window()->showMaximized();
        QVERIFY(!trayIcon().visible);
        QVERIFY(!window()->autoLock()->isRunning());

        minimise(window());
        QVERIFY(!window()->isVisible());
        QVERIFY(trayIcon().visible);
        QCOMPARE(trayIcon().tip, QStringLiteral("Fennick密码管理器"));
        QCOMPARE(trayIcon().menu, window()->trayMenu()->mnuTray());

        // A tray click while unlocked restores a state that is neither minimised nor maximised,
        // hides the icon, stops the timer and opens no unlock window.
        trayIcon().click();
        QVERIFY(window()->isVisible());
        QCOMPARE(window()->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized),
                 Qt::WindowNoState);
        QVERIFY(!trayIcon().visible);
        QVERIFY(!window()->autoLock()->isRunning());
        QVERIFY(!window()->unlockWindow());

        // The tip is cleared so that the next check proves every minimise sets it again.
        trayIcon().tip.clear();
        minimise(window());
        QVERIFY(trayIcon().visible);
        QCOMPARE(trayIcon().tip, QStringLiteral("Fennick密码管理器"));
    }

    void locksAtTheFifthMinuteInTheTray() {
        aliceSettings([](UserSettings &s) { s.MinLockTime = 5; });
        f->open(f->alice);
        AutoLock *timer = window()->autoLock();
        QVERIFY(!timer->isRunning());
        // The timer fires every 60000 ms, once a minute, and runs only while the window is
        // minimised.
        QCOMPARE(timer->interval(), 60000);
        minimise(window());
        QVERIFY(timer->isRunning());

        // With a setting of 5, four ticks leave the window unlocked and the fifth locks.
        tick(window(), 4);
        verifyUnlocked();
        QVERIFY(timer->isRunning());

        tick(window());
        verifyLocked();
        // The window itself stays where it was, in the tray.
        QVERIFY(!window()->isVisible());
        QVERIFY(trayIcon().visible);
        QVERIFY(f->env->messages.shown.isEmpty());
    }

    // A lock closes the window of a record showing its password (the lock from the tray menu
    // while the record window is open), and the screen lock does the same when the setting
    // says so.
    void aLockClosesTheRecordWindow_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("LockOnScreenLock");
        QTest::addColumn<bool>("locks");
        QTest::newRow("lock") << "lock" << false << true;
        QTest::newRow("screen lock") << "screen" << true << true;
        QTest::newRow("screen lock, setting off") << "screen" << false << false;
    }
    void aLockClosesTheRecordWindow() {
        QFETCH(QString, how);
        QFETCH(bool, LockOnScreenLock);
        QFETCH(bool, locks);
        aliceSettings([&](UserSettings &s) { s.LockOnScreenLock = LockOnScreenLock; });
        f->open(f->alice);
        // A selected row is needed for CmdLook to open its record window.
        f->selectRow(f->names().first());
        QPointer<QDialog> record;
        // Runs inside the record window. When no lock is expected, the dialog is rejected here so
        // that the modal loop ends.
        f->onModal([&](QDialog *dialog) {
            record = dialog;
            if (how == QLatin1String("lock"))
                window()->lock();
            else
                window()->screenLocked();
            if (!locks)
                dialog->reject();
        });
        f->click("CmdLook");
        QVERIFY(f->modalDone());
        // The QPointer is null if the dialog was deleted, so the check holds whether the lock
        // deleted the dialog or only hid it.
        QVERIFY(!record || !record->isVisible());
        if (locks)
            verifyLocked();
        else
            verifyUnlocked();
    }

    // A lock that closes the settings window leaves the window's settings as they were: nothing
    // of the user's can be read without the key, and defaults must not take their place.
    void aLockInTheSettingsWindowKeepsTheSettings() {
        aliceSettings([](UserSettings &s) {
            s.MinLockTime = 7;
            s.ClipboardSeconds = 30;
        });
        f->open(f->alice);
        f->onModal([&](QDialog *) { window()->lock(); });
        f->click("CmdSet");
        QVERIFY(f->modalDone());
        verifyLocked();
        // The lock that closes the settings window leaves the stored 7 and 30 in place, not
        // defaults.
        QCOMPARE(window()->settings().MinLockTime, 7.0);
        QCOMPARE(window()->settings().ClipboardSeconds, 30);
        QVERIFY(f->env->messages.shown.isEmpty());
    }

    void restoringStartsTheCountAgain() {
        aliceSettings([](UserSettings &s) { s.MinLockTime = 5; });
        f->open(f->alice);
        minimise(window());
        // Restoring stops the timer, and after the next minimise four ticks still do not lock. The
        // count restarted from zero; had it kept its earlier four, the first new tick would have
        // locked.
        tick(window(), 4);
        window()->showNormal();
        QVERIFY(!window()->autoLock()->isRunning());
        minimise(window());
        tick(window(), 4);
        verifyUnlocked();
        tick(window());
        verifyLocked();
    }

    // Lowered through the settings window (the tray's settings item) while in the tray, to a
    // value the count has already passed: no lock in this period, as the rule is equality.
    void loweringTheSettingBelowTheCountLocksAtTheNextMinute() {
        aliceSettings([](UserSettings &s) { s.MinLockTime = 5; });
        f->open(f->alice);
        minimise(window());
        // After three ticks the setting is lowered to 2 through the settings window, opened by
        // calling CmdSet_Click directly while the window sits in the tray.
        tick(window(), 3);
        f->onModal([](QDialog *settings) {
            auto *minutes = settings->findChild<QLineEdit *>(QStringLiteral("TxtMinLock"));
            QVERIFY(minutes);
            minutes->setText(QStringLiteral("2"));
            QTest::mouseClick(settings->findChild<QPushButton *>(QStringLiteral("CmdOK")),
                              Qt::LeftButton);
        });
        window()->CmdSet_Click();
        QVERIFY(f->modalDone());
        QCOMPARE(aliceStored().MinLockTime, 2.0);
        QVERIFY(!window()->isVisible());

        // The count has passed the new setting: the next minute locks.
        verifyUnlocked();
        // The very next tick locks even though the count has already passed 2.
        tick(window());
        verifyLocked();
    }

    // The rule is equality: a setting that the count steps over never locks.
    void lockNeedsTheCountToReachTheSetting_data() {
        QTest::addColumn<double>("MinLockTime");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("locksAt"); // 0: never
        // A setting of 1 locks at minute 1, and 2 locks at minute 2. Settings of 0 or -2 never
        // lock in 120 minutes. A setting of 2.5 waits until minute 3 because 2 is below it, and
        // 0.4 locks at minute 1.
        QTest::newRow("one minute") << 1.0 << 2 << 1;
        QTest::newRow("two minutes") << 2.0 << 3 << 2;
        QTest::newRow("never") << 0.0 << 120 << 0;
        QTest::newRow("negative") << -2.0 << 120 << 0;
        // A fraction locks at the first whole minute that reaches it.
        QTest::newRow("between two minutes") << 2.5 << 10 << 3;
        QTest::newRow("below one minute") << 0.4 << 3 << 1;
    }
    void lockNeedsTheCountToReachTheSetting() {
        QFETCH(double, MinLockTime);
        QFETCH(int, minutes);
        QFETCH(int, locksAt);
        aliceSettings([&](UserSettings &s) { s.MinLockTime = MinLockTime; });
        f->open(f->alice);
        minimise(window());
        for (int minute = 1; minute <= minutes; ++minute) {
            tick(window());
            // Each minute the lock flag must equal `minute >= locksAt`, and the timer must stop
            // once locked.
            const bool locked = locksAt != 0 && minute >= locksAt;
            QVERIFY2(window()->IsLock() == locked, qPrintable(QString::number(minute)));
            QCOMPARE(window()->autoLock()->isRunning(), !locked);
        }
        if (locksAt)
            verifyLocked();
        else
            verifyUnlocked();
    }

    void withoutATrayTheWindowMinimisesAndSaysSoOnce() {
        // Without a tray, minimising leaves the window visible and minimised, and an information
        // message is shown.
        trayIcon().available = false;
        f->open(f->alice);
        minimise(window());
        QVERIFY(window()->isVisible());
        QVERIFY(window()->isMinimized());
        QVERIFY(!trayIcon().visible);
        QCOMPARE(f->env->messages.shown.size(), 1);
        QCOMPARE(f->env->messages.shown.first().icon, MessageService::Icon::Information);

        // A second minimise adds no second message.
        window()->showNormal();
        minimise(window());
        QVERIFY(window()->isVisible());
        QCOMPARE(f->env->messages.shown.size(), 1);
    }

    // Without a tray the taskbar brings the window back; it must not show a locked program as
    // if it were open, and it must leave a way to unlock.
    void withoutATrayRestoringALockedWindowAsksForThePassword() {
        trayIcon().available = false;
        aliceSettings([](UserSettings &s) { s.MinLockTime = 1; });
        f->open(f->alice);
        minimise(window());
        tick(window());
        verifyLocked();
        // Clearing the minimised flag stands for the taskbar restore. The unlock window appears
        // while the main window stays minimised.
        window()->setWindowState(window()->windowState() & ~Qt::WindowMinimized);
        QCoreApplication::processEvents();
        QTRY_VERIFY(window()->unlockWindow() && window()->unlockWindow()->isVisible());
        QVERIFY(window()->isMinimized());
    }

    // A window that was maximised comes back from the taskbar maximised; the count stops then
    // as it does for a normal window.
    void withoutATrayRestoringToMaximisedStopsTheCount() {
        trayIcon().available = false;
        f->open(f->alice);
        window()->showMaximized();
        minimise(window());
        QVERIFY(window()->autoLock()->isRunning());
        // Restoring straight to maximised stops the timer as a normal restore does.
        window()->setWindowState(Qt::WindowMaximized);
        QCoreApplication::processEvents();
        QVERIFY(window()->isVisible());
        QVERIFY(!window()->autoLock()->isRunning());
    }

    void trayClickWhileLockedOpensOneUnlockWindow() {
        f->open(f->alice);
        minimise(window());
        window()->lock();
        trayIcon().click();
        // The QPointer lets the second click be checked against the same instance, which must be
        // non-modal and titled with the user name.
        QPointer<FrmLoosenLock> unlock = window()->unlockWindow();
        QVERIFY(unlock && unlock->isVisible());
        QVERIFY(!unlock->isModal());
        QCOMPARE(unlock->windowTitle(), QStringLiteral("解锁 --- 当前用户:alice"));
        QVERIFY(!window()->isVisible());
        QVERIFY(window()->isMinimized());
        QVERIFY(trayIcon().visible);

        trayIcon().click();
        QCOMPARE(window()->unlockWindow(), unlock.data());
        int shown = 0;
        // Counts the visible unlock windows among all top-level widgets, proving the second tray
        // click reused the first one.
        for (QWidget *widget : QApplication::topLevelWidgets())
            shown += qobject_cast<FrmLoosenLock *>(widget) && widget->isVisible();
        QCOMPARE(shown, 1);
        QVERIFY(!window()->isVisible());
    }

    // --- closing and the exit ---

    void exitQuestion_data() {
        QTest::addColumn<MessageService::Answer>("answer");
        QTest::addColumn<bool>("userDeleted");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("exits");
        // Declining keeps the window open and accepting exits. With a deleted user the question is
        // skipped and the window exits even though the queued answer is No.
        QTest::newRow("declined") << MessageService::Answer::No << false << true << false;
        QTest::newRow("accepted") << MessageService::Answer::Yes << false << true << true;
        QTest::newRow("user deleted") << MessageService::Answer::No << true << false << true;
    }
    void exitQuestion() {
        QFETCH(MessageService::Answer, answer);
        QFETCH(bool, userDeleted);
        QFETCH(bool, asked);
        QFETCH(bool, exits);
        f->open(f->alice);
        QSignalSpy unloaded(window(), &FrmMain::unloaded);
        // 200 pixels at 15 twips each gives the 3000 twips stored on exit. Without an exit the
        // stored width stays 1440 twips, which is 96 pixels.
        f->list()->setColumnWidth(RecordModel::AccountNameColumn, 200);
        window()->setLoggingOut(userDeleted);
        f->env->messages.answers.push_back(answer);
        f->click("CmdQuit");
        if (asked) {
            QCOMPARE(f->env->messages.shown.size(), 1);
            const RecordingMessageService::Shown &shown = f->env->messages.shown.first();
            QCOMPARE(shown.icon, MessageService::Icon::Question);
            QCOMPARE(shown.title, QStringLiteral("提示"));
            QCOMPARE(shown.text, QStringLiteral("是否退出系统？"));
        } else {
            QVERIFY(f->env->messages.shown.isEmpty());
        }
        // The unloaded signal is emitted once on exit, and not at all when the window stays open.
        QCOMPARE(unloaded.count(), exits ? 1 : 0);
        QCOMPARE(window()->isVisible(), !exits);
        QCOMPARE(aliceStored().AccountNameWidth, exits ? 3000.0 : 1440.0);
    }

    void columnWidthsAreStoredInTwips() {
        f->open(f->alice);
        // The pixels below are at 96 dots per inch: 15 twips to the pixel. Nobody can drag a
        // column below the header's minimum, which is wider than 100 twips; lowered here so
        // that narrower columns can be seen.
        QCOMPARE(window()->logicalDpiX(), 96);
        // The minimum section size is lowered to 1 so that the 1, 6 and 7 pixel widths really take
        // effect.
        f->list()->horizontalHeader()->setMinimumSectionSize(1);
        // These widths give 15, 90, 105, 3000 and 3750 twips. The first two are stored as 100, so
        // any width under 100 twips is raised to 100.
        const QList<int> pixels{1, 6, 7, 200, 250};
        for (int column = 0; column < RecordModel::kColumns; ++column) {
            f->list()->setColumnWidth(column, pixels[column]);
            QCOMPARE(f->list()->columnWidth(column), pixels[column]);
        }
        f->click("CmdQuit");
        const UserSettings s = aliceStored();
        QCOMPARE(QList<double>({s.TypeNameWidth, s.AccountNameWidth, s.AccountIDWidth,
                                s.AccountPasswordWidth, s.URLWidth}),
                 QList<double>({100, 100, 105, 3000, 3750}));

        // The next login shows the stored widths; 100 twips is 7 pixels, or the header's
        // minimum.
        f->open(f->alice);
        // 100 twips and 105 twips both come back as 7 pixels, or the header minimum if that is
        // wider.
        const int narrow = qMax(7, f->list()->horizontalHeader()->minimumSectionSize());
        QList<int> shown;
        for (int column = 0; column < RecordModel::kColumns; ++column)
            shown << f->list()->columnWidth(column);
        QCOMPARE(shown, QList<int>({narrow, narrow, narrow, 200, 250}));
    }

    void closeBox_data() {
        QTest::addColumn<int>("Custom2");
        QTest::addColumn<bool>("closeBox"); // else the quit button
        QTest::addColumn<bool>("toTray");
        // Only the close box with Custom2 at 1 sends the window to the tray. Custom2 at 0 or 2
        // asks the exit question instead, and the quit button asks even when Custom2 is 1.
        QTest::newRow("close box, Custom2 1") << 1 << true << true;
        QTest::newRow("close box, Custom2 0") << 0 << true << false;
        QTest::newRow("close box, Custom2 2") << 2 << true << false;
        QTest::newRow("quit button, Custom2 1") << 1 << false << false;
    }
    void closeBox() {
        QFETCH(int, Custom2);
        QFETCH(bool, closeBox);
        QFETCH(bool, toTray);
        aliceSettings([&](UserSettings &s) { s.Custom2 = Custom2; });
        f->open(f->alice);
        QSignalSpy unloaded(window(), &FrmMain::unloaded);
        // The queued No keeps the window open whenever the question is asked.
        f->env->messages.answers.push_back(MessageService::Answer::No);
        if (closeBox)
            tray::closeBox(window());
        else
            f->click("CmdQuit");
        // Pending events are processed so that close handling has completed before the checks.
        QCoreApplication::processEvents();
        QCOMPARE(unloaded.count(), 0);
        if (toTray) {
            QVERIFY(f->env->messages.shown.isEmpty());
            QVERIFY(window()->isMinimized());
            QVERIFY(!window()->isVisible());
            QVERIFY(trayIcon().visible);
            // Going to the tray through the close box also starts the auto-lock timer.
            QVERIFY(window()->autoLock()->isRunning());
        } else {
            QCOMPARE(f->env->messages.texts(), QStringList{QStringLiteral("是否退出系统？")});
            QVERIFY(window()->isVisible());
            QVERIFY(!window()->isMinimized());
        }
    }
};

QTEST_MAIN(TstLifecycle)
#include "tst_lifecycle.moc"
