/*
 * Tests the tray icon's menu and the record list's copy items against a main window that has user
 * alice open. init builds a new MainWindowFixture for every test function and every data row, so
 * state such as a lock, queued answers or clipboard contents never carries from one test to the
 * next. cleanup then releases the fixture. The fakes in f->env record what the window does: the
 * message boxes shown and the answers they return, the tray icon's state, the clipboard, and the
 * documents opened on the desktop.
 */
#include "../records/TrayHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

using namespace tray;

// The tray icon's menu and the record list's copy items, over alice's main window.
class TstTrayMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;

    // Valid only between init and cleanup, because the fixture owns the window and cleanup
    // destroys it.
    FrmMain *window() { return f->window.get(); }
    // Each separator shows as "-", so the comparison checks where the separators fall as well as
    // the item texts.
    static QStringList captions(QMenu *menu) {
        QStringList texts;
        for (QAction *action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }
    // Separators have object names too (the mnuline entries), so this list has one entry per
    // action, separators included.
    static QStringList names(QMenu *menu) {
        QStringList texts;
        for (QAction *action : menu->actions())
            texts << action->objectName();
        return texts;
    }

private slots:
    void init() {
        f = std::make_unique<MainWindowFixture>();
        f->open(f->alice);
    }
    // dropUnlockWindow takes the fixture, so it has to run while the fixture and its window still
    // exist, before f.reset().
    void cleanup() {
        dropUnlockWindow(*f);
        f.reset();
    }

    void trayMenuIsTheIconsRightClickMenu() {
        QMenu *menu = window()->trayMenu()->mnuTray();
        // The tray icon's right-click menu must be this exact QMenu object, not a copy with the
        // same entries.
        QCOMPARE(f->env->tray.menu, menu);
        QCOMPARE(menu->title(), QStringLiteral("托盘"));
        QCOMPARE(names(menu),
                 QStringList({"mnuShowmain", "mnuline1", "mnuLock", "mnuline4", "mnuSet",
                              "mnuline2", "mnuHelp", "mnuAbout", "mnuline3", "mnuQuit"}));
        QCOMPARE(captions(menu),
                 QStringList({"显示主界面(&S)", "-", "锁定密码管理器(&L)", "-", "设置(&S)", "-",
                              "帮助(&H)", "关于(&A)", "-", "退出(&Q)"}));
        // About is enabled while unlocked; lockItemLocksEveryTime checks that locking disables it.
        QVERIFY(item(window(), "mnuAbout")->isEnabled());
    }

    // The menus' carrier is never shown: nothing of it lies over the main window, where it would
    // take the clicks meant for the buttons beneath.
    void menuCarrierStaysOutOfSight() {
        FrmTrayMenu *carrier = window()->trayMenu();
        QCOMPARE(carrier->windowTitle(), QStringLiteral("系统托盘菜单"));
        auto *add = window()->findChild<QPushButton *>(QStringLiteral("CmdAdd"));
        QVERIFY(add);
        const QPoint centre = add->mapTo(window(), add->rect().center());
        QVERIFY(!carrier->isVisible());
        // childAt at the button's centre returns CmdAdd only if no widget, the hidden carrier
        // included, lies on top of that point.
        QCOMPARE(window()->childAt(centre), add);
    }

    void lockItemLocksEveryTime() {
        minimise(window());
        const QString locked = QStringLiteral("Qolani密码管理器已处锁定锁定状态!");
        for (int time = 1; time <= 2; ++time) {
            item(window(), "mnuLock")->trigger();
            // QStringList(time, locked) repeats the notice time times. After the second trigger it
            // expects two identical notices, so locking an already locked window still reports it.
            QCOMPARE(f->env->messages.texts(), QStringList(time, locked));
            QVERIFY(window()->IsLock());
            QVERIFY(!item(window(), "mnuSet")->isEnabled());
            QVERIFY(!item(window(), "mnuAbout")->isEnabled());
        }
        QCOMPARE(f->env->messages.shown.last().icon, MessageService::Icon::Information);
        QCOMPARE(f->env->messages.shown.last().title, QStringLiteral("提示"));
        QVERIFY(f->alice->isLocked());
        // Locking clears the record model, so no rows remain visible.
        QCOMPARE(f->model()->rowCount(), 0);
        // The window stays in the tray; the next minute of the auto-lock finds it locked and
        // stops counting.
        QVERIFY(!window()->isVisible());
        QVERIFY(f->env->tray.visible);
        // tick advances the auto-lock by one step. Once it finds the window already locked, the
        // auto-lock stops running instead of locking it again.
        tick(window());
        QVERIFY(!window()->autoLock()->isRunning());
        QVERIFY(window()->IsLock());
    }

    void showMainItem_data() {
        QTest::addColumn<bool>("locked");
        QTest::newRow("unlocked") << false;
        QTest::newRow("locked") << true;
    }
    void showMainItem() {
        QFETCH(bool, locked);
        minimise(window());
        if (locked)
            window()->lock();
        item(window(), "mnuShowmain")->trigger();
        // Unlocked, the item restores the window and hides the tray icon. Locked, the window stays
        // minimised, the tray icon stays, and an unlock window appears instead.
        QCOMPARE(window()->isVisible(), !locked);
        QCOMPARE(window()->isMinimized(), locked);
        QCOMPARE(f->env->tray.visible, locked);
        QCOMPARE(window()->unlockWindow() != nullptr, locked);
        if (locked)
            QVERIFY(window()->unlockWindow()->isVisible());
    }

    void helpItemWithoutTheDocument() {
        // Precondition: the help document must be absent from the application directory, or this
        // test would exercise the other branch.
        QVERIFY(
            !QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/帮助.doc")));
        item(window(), "mnuHelp")->trigger();
        QCOMPARE(f->env->messages.texts(), QStringList{QStringLiteral("帮助文档已丢失!")});
        QCOMPARE(f->env->messages.shown.first().icon, MessageService::Icon::Information);
        // Nothing is handed to the desktop to open when the document is missing.
        QVERIFY(f->env->desktop.opened.isEmpty());
    }

    void quitItemAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void quitItemAsksFirst() {
        QFETCH(bool, yes);
        minimise(window());
        QSignalSpy unloaded(window(), &FrmMain::unloaded);
        // The answer is queued before the trigger so that the fake message service has it ready
        // when the question is asked.
        f->env->messages.answers.push_back(yes ? MessageService::Answer::Yes
                                               : MessageService::Answer::No);
        item(window(), "mnuQuit")->trigger();
        QCOMPARE(f->env->messages.texts(), QStringList{QStringLiteral("是否退出系统？")});
        QCOMPARE(f->env->messages.shown.first().icon, MessageService::Icon::Question);
        // unloaded fires once on Yes. On No it never fires, and the window, tray icon and
        // auto-lock are left exactly as they were.
        QCOMPARE(unloaded.count(), yes ? 1 : 0);
        if (!yes) {
            // Declined, the window stays in the tray exactly as it was.
            QVERIFY(!window()->isVisible());
            QVERIFY(f->env->tray.visible);
            QVERIFY(window()->autoLock()->isRunning());
        }
    }

    // --- the record list's copy items ---

    void copyItems_data() {
        // Each row gives the object name of a copy item, the text expected on the clipboard, and
        // whether the clipboard marks that text as secret.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<bool>("secret");
        QTest::newRow("user id") << "mnuCopyUser"
                                 << "alice_bili" << false;
        QTest::newRow("password") << "mnuCopyPwd"
                                  << "bl-pass" << true;
        QTest::newRow("web address") << "mnuCopyUrl"
                                     << "https://bilibili.example" << false;
    }
    void copyItems() {
        QFETCH(QString, item);
        QFETCH(QString, copied);
        QFETCH(bool, secret);
        // The list masks the passwords; the clipboard gets the plain one.
        QCOMPARE(f->column(RecordModel::PasswordColumn)[1], QStringLiteral("********"));
        // Starting from a secret text shows that each copy replaces it and resets the secret flag,
        // which stays true only for the password row.
        f->env->clipboard.setSecretText(QStringLiteral("an earlier password"));
        f->selectRow(QStringLiteral("哔哩哔哩"));
        // The item is written with its namespace because the QString named item, fetched above,
        // hides the helper function.
        tray::item(window(), qPrintable(item))->trigger();
        QCOMPARE(f->env->clipboard.text(), copied);
        QCOMPARE(f->env->clipboard.secret, secret);
        // The copy items leave the paste-shortcut texts empty; only mnuCopyShortcut fills them.
        QVERIFY(pasteTexts(window()).join(QString()).isEmpty());
    }

    void copyForShortcutsLeavesTheClipboard() {
        f->env->clipboard.setText(QStringLiteral("copied before"));
        f->selectRow(QStringLiteral("O'Reilly's"));
        item(window(), "mnuCopyShortcut")->trigger();
        // Copying for shortcuts fills the paste texts but leaves the clipboard untouched.
        QCOMPARE(f->env->clipboard.text(), QStringLiteral("copied before"));
        QCOMPARE(pasteTexts(window()),
                 QStringList({"it's me", "or-pass", "https://oreilly.example"}));
        // The table holds which fields act, not their texts: the password is opened only as it
        // is typed.
        for (const QString &held : pasteTableTexts(window()))
            QVERIFY(!held.contains(QStringLiteral("or-pass")) &&
                    !held.contains(QStringLiteral("it's me")));

        // A record without a web address hands an empty one.
        f->selectRow(QStringLiteral("QQ邮箱"));
        item(window(), "mnuCopyShortcut")->trigger();
        // The third text is the web address, and it is empty for this record.
        QCOMPARE(pasteTexts(window()), QStringList({"10001", "qq-pass", ""}));

        // A locked program keeps none of them.
        window()->lock();
        // Locking clears all three paste texts but still leaves the clipboard alone.
        QCOMPARE(pasteTexts(window()), QStringList({"", "", ""}));
        QCOMPARE(f->env->clipboard.text(), QStringLiteral("copied before"));
    }
};

// Creates the application object that the widgets need and runs every private slot as a test.
QTEST_MAIN(TstTrayMenu)
#include "tst_traymenu.moc"
