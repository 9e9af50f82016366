// The main window's global shortcuts, fed by a backend that needs no desktop.
#include "MainWindowFixture.h"

#include "tray/GlobalKeys.h"
#include "tray/VirtualKeys.h"
#include "users/FrmLoosenLock.h"
#include "users/UserStore.h"

#include <QLineEdit>
#include <QMenu>

class TstGlobalKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;
    // The fake backend in the fixture's environment: `combos` lists the combinations currently
    // grabbed, `typed` collects the texts it was asked to type, and `handler` is set while a
    // handler is installed.
    FakeGlobalKeys &keys() { return f->env->globalKeys; }
    // Presses the key together with left Alt. It returns true when a grabbed combination took the
    // press, and false when the press passes through to the focused application.
    bool press(int key) { return keys().press(vk::LMenu, key); }
    // Selects the named row and triggers the list menu's copy-for-shortcuts action. A failed
    // QVERIFY here returns only from this helper: the test is marked failed, but the caller goes
    // on running.
    void copyForShortcuts(const QString &name) {
        f->selectRow(name);
        QAction *item =
            f->window->listMenu()->findChild<QAction *>(QStringLiteral("mnuCopyShortcut"));
        QVERIFY(item);
        item->trigger();
    }

private slots:
    // Each test gets a fresh fixture logged in as alice, so no grabbed combinations carry over
    // from an earlier test.
    void init() {
        f = std::make_unique<MainWindowFixture>();
        f->open(f->alice);
    }
    void cleanup() { f.reset(); }

    void nothingToTypeUntilARecordIsChosen() {
        // Only the boss key acts; the paste keys reach the focused application.
        QCOMPARE(keys().combos, (std::vector<KeyCombo>{{4, 83}}));
        QVERIFY(!press('1'));
        QVERIFY(keys().typed.isEmpty());
    }

    void pasteKeysTypeTheChosenRecord() {
        const QString clipboard = QStringLiteral("untouched");
        // The clipboard is set beforehand to prove that copying for shortcuts stores the texts in
        // the global keys and leaves the clipboard alone.
        f->env->clipboard.setText(clipboard);
        copyForShortcuts(QStringLiteral("招商银行"));
        QCOMPARE(f->env->clipboard.text(), clipboard);
        // After the copy, the three paste combinations are grabbed ahead of the boss key, in this
        // order.
        QCOMPARE(keys().combos, (std::vector<KeyCombo>{{4, 49}, {4, 50}, {4, 51}, {4, 83}}));
        QVERIFY(press('1'));
        QVERIFY(press('2'));
        QVERIFY(press('3'));
        // Typed texts arrive in the order of the keys: user id for 1, password for 2, web address
        // for 3.
        QCOMPARE(keys().typed, QStringList({QStringLiteral("alice01"), QStringLiteral("zs-pass"),
                                            QStringLiteral("https://cmb.example")}));
        // A record without web address: Alt+3 passes through again.
        copyForShortcuts(QStringLiteral("QQ邮箱"));
        // The second record has no web address, so its third combination is not grabbed and
        // `typed` stays at three entries.
        QVERIFY(!press('3'));
        QCOMPARE(keys().typed.size(), 3);
    }

    void settingsChangeTheKeys() {
        copyForShortcuts(QStringLiteral("招商银行"));
        // The new keys are written straight to the store. Opening the settings window and
        // rejecting it is still enough for the window to regrab from the stored settings, as the
        // presses below show.
        UserSettings s = f->data->vault->users().settings(*f->alice);
        s.ShortcutUser = QStringLiteral("2|116"); // Ctrl+F5
        s.ShortcutPassword.clear();
        f->data->vault->users().saveSettings(*f->alice, s);
        f->onModal([](QDialog *settings) { settings->reject(); });
        f->click("CmdSet");
        QVERIFY(f->modalDone());
        // The left Control plus the fifth function key matches the stored Ctrl+F5 shortcut.
        QVERIFY(keys().press(vk::LControl, vk::F1 + 4));
        QCOMPARE(keys().typed, QStringList{QStringLiteral("alice01")});
        // The cleared password shortcut means the second combination is no longer grabbed.
        QVERIFY(!press('2')); // no password shortcut any more
        // The paste texts survived the new keys.
        QCOMPARE(f->window->globalKeys()->pasteText(ShortcutTable::kPastePassword),
                 QStringLiteral("zs-pass"));
    }

    void lockingForgetsThePasteTexts() {
        copyForShortcuts(QStringLiteral("招商银行"));
        // A lock must empty both the shortcut table's texts and the paste texts, and it ungrabs
        // the paste keys.
        f->window->lock();
        QVERIFY(!press('2'));
        QVERIFY(keys().typed.isEmpty());
        // Indices 0 to 2 cover the three paste shortcuts.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(f->window->globalKeys()->table().Shortcuts[std::size_t(i)].Text.isEmpty());
            QVERIFY(f->window->globalKeys()->pasteText(i).isEmpty());
        }
    }

    void bossKeyHidesAndBrings() {
        // QTRY_VERIFY is used because minimising and hiding may complete only after further
        // events. The first press sends the window to the tray, the second brings it back and
        // hides the icon.
        QVERIFY(press('S'));
        QTRY_VERIFY(f->window->isMinimized());
        QTRY_VERIFY(!f->window->isVisible());
        QVERIFY(f->env->tray.visible);
        QVERIFY(press('S'));
        QTRY_VERIFY(f->window->isVisible() && !f->window->isMinimized());
        QVERIFY(!f->env->tray.visible);
    }

    void bossKeyWhileLockedOpensTheUnlockWindow() {
        QVERIFY(press('S'));
        QTRY_VERIFY(!f->window->isVisible());
        f->window->lock();
        // While locked and hidden, the boss key opens the unlock window instead of showing the
        // main window.
        QVERIFY(press('S'));
        QVERIFY(f->window->unlockWindow() && f->window->unlockWindow()->isVisible());
        QVERIFY(!f->window->isVisible());
    }

    // While a dialog is open its own Alt+S (保存, 设置) must reach it: the boss key lets go of
    // the key until the dialog has closed.
    void bossKeyLeavesABusyWindowAlone() {
        const KeyCombo boss{vk::MaskAlt, 'S'};
        bool withheld = true;
        bool grabbed = true;
        // Inside the About dialog, this records whether the boss combination is grabbed and
        // whether a press was taken. Both start as true so that a callback that never ran fails
        // the checks.
        f->onModal([&](QDialog *about) {
            grabbed = std::count(keys().combos.begin(), keys().combos.end(), boss) > 0;
            withheld = press('S');
            about->reject();
        });
        f->click("CmdAbout");
        QVERIFY(f->modalDone());
        QVERIFY(!grabbed);
        QVERIFY(!withheld);
        QVERIFY(f->window->isVisible() && !f->window->isMinimized());
        // After the dialog closes, the boss combination is grabbed again exactly once, with no
        // duplicate, and it works.
        QCOMPARE(std::count(keys().combos.begin(), keys().combos.end(), boss), 1);
        QVERIFY(press('S'));
    }

    // The keys are installed at the very end of the window's load: nothing is grabbed while the
    // load still reports a failed backup.
    void keysAreInstalledLast() {
        // The window is destroyed so that the next open runs the whole load again under the
        // changed backup settings.
        f->window.reset();
        UserStore users = f->data->vault->users();
        UserSettings settings = users.settings(*f->alice);
        settings.AutoBackup = 1;
        settings.PriorBackupDate = f->env->clock.today().addDays(-1);
        // A path in a folder that does not exist makes the backup fail and show its message.
        settings.AutoBackupPath = f->env->folder.filePath(QStringLiteral("missing/backup.dat"));
        users.saveSettings(*f->alice, settings);
        bool handlerAtMessage = true;
        std::size_t grabbedAtMessage = 1;
        // Captures the key state at the moment the failure message is shown. The starting values
        // are chosen so that a callback that never ran fails the checks.
        f->env->messages.onShow = [&](const RecordingMessageService::Shown &) {
            handlerAtMessage = bool(keys().handler);
            grabbedAtMessage = keys().combos.size();
        };
        f->open(f->alice);
        QCOMPARE(f->env->messages.texts(),
                 QStringList{QStringLiteral("自动备份数据失败,请手动备份!")});
        QVERIFY(!handlerAtMessage);
        QCOMPARE(grabbedAtMessage, std::size_t(0));
        QVERIFY(keys().handler);
        QCOMPARE(keys().combos, (std::vector<KeyCombo>{{4, 83}}));
    }

    void exitReleasesTheKeys() {
        f->env->messages.answers = {MessageService::Answer::Yes};
        f->click("CmdQuit");
        // Confirming the exit releases every combination and removes the handler.
        QVERIFY(keys().combos.empty());
        QVERIFY(!keys().handler);
    }
};

QTEST_MAIN(TstGlobalKeys)
#include "tst_globalkeys.moc"
