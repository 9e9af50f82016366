/*
 * Turns three D-Bus announcements into the one screenLocked signal: a screen saver's
 * ActiveChanged(true) on the session bus, and logind's PrepareForSleep(true) or a session's Lock
 * on the system bus.
 */
#include "ui/ScreenLockWatch.h"

#include <QDBusConnection>

ScreenLockWatch::ScreenLockWatch(QObject *parent) : QObject(parent) {
    // The empty service and path match ActiveChanged from any sender and any object under either
    // interface name.
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        // KDE, Xfce and others; GNOME's own name for the same signal.
        for (const char *name : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"})
            session.connect(QString(), QString(), QString::fromLatin1(name),
                            QStringLiteral("ActiveChanged"), this, SLOT(activeChanged(bool)));
    }
    QDBusConnection system = QDBusConnection::systemBus();
    // A bus that is not connected leaves its signals unwatched; the Lock match has an empty path,
    // so a Lock sent for any logind session object emits screenLocked.
    if (system.isConnected()) {
        system.connect(QStringLiteral("org.freedesktop.login1"),
                       QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"),
                       QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
        // loginctl lock-session and the desktops that lock through logind.
        system.connect(QStringLiteral("org.freedesktop.login1"), QString(),
                       QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"),
                       this, SLOT(sessionLocked()));
    }
}

void ScreenLockWatch::activeChanged(bool active) {
    // Deactivation (false) emits nothing.
    if (active)
        emit screenLocked();
}

void ScreenLockWatch::prepareForSleep(bool sleeping) {
    // The announcement on waking (false) emits nothing.
    if (sleeping)
        emit screenLocked();
}

void ScreenLockWatch::sessionLocked() {
    emit screenLocked();
}
