#pragma once

#include "MainWindowFixture.h"

#include "records/AutoLock.h"

#include "tray/FrmTrayMenu.h"
#include "tray/GlobalKeys.h"
#include "users/FrmLoosenLock.h"
#include "users/UserStore.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

// Helpers for the main window's life in the notification area: stored settings, minimising,
// the auto-lock's minutes and the unlock window.
namespace tray {

// The settings are read and written under a session of their own, as another window would.
inline void changeSettings(MainWindowFixture &f, const QString &user,
                           const std::function<void(UserSettings &)> &change) {
    UserStore users = f.data->vault->users();
    const Session session = f.data->login(user, QStringLiteral("Secret1"));
    UserSettings settings = users.settings(session);
    change(settings);
    users.saveSettings(session, settings);
}

inline UserSettings storedSettings(MainWindowFixture &f, const QString &user) {
    return f.data->vault->users().settings(f.data->login(user, QStringLiteral("Secret1")));
}

// The title bar's minimise button, then whatever the window does once that has been handled.
inline void minimise(FrmMain *window) {
    window->showMinimized();
    QCoreApplication::processEvents();
}

// Minutes of the auto-lock timer. A stopped timer does not tick.
inline void tick(FrmMain *window, int minutes = 1) {
    for (int i = 0; i < minutes; ++i)
        window->autoLock()->tick();
}

// The title bar's close box: the window system's close request, which the window sees as a
// spontaneous close event.
inline void closeBox(QWidget *window) {
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::sendEvent(window->windowHandle(), &event);
}

// The user ID, password and web address the paste shortcuts would type now.
inline QStringList pasteTexts(FrmMain *window) {
    if (!window->globalKeys())
        return {};
    QStringList texts;
    for (int entry :
         {ShortcutTable::kPasteUser, ShortcutTable::kPastePassword, ShortcutTable::kPasteUrl})
        texts << window->globalKeys()->pasteText(entry);
    return texts;
}

// What the shortcut table itself holds for the paste entries: never a text of the record's.
inline QStringList pasteTableTexts(FrmMain *window) {
    QStringList texts;
    if (window->globalKeys())
        for (int entry = 0; entry < 3; ++entry)
            texts << window->globalKeys()->table().Shortcuts[std::size_t(entry)].Text;
    return texts;
}

inline QAction *item(FrmMain *window, const char *name) {
    QAction *action = window->trayMenu()->item(name);
    if (!action)
        qFatal("no menu item %s", name);
    return action;
}

inline QLineEdit *unlockPassword(FrmLoosenLock *unlock) {
    auto *box = unlock->findChild<QLineEdit *>(QStringLiteral("TxtPwd"));
    if (!box)
        qFatal("no TxtPwd");
    return box;
}

// The unlock window has no owner; a test that leaves it open closes it before the vault goes.
inline void dropUnlockWindow(MainWindowFixture &f) {
    if (f.window && f.window->unlockWindow())
        delete f.window->unlockWindow();
}

} // namespace tray
