#pragma once

#include <QObject>

// The desktop's screen lock and the machine going to sleep, as the freedesktop ScreenSaver
// interface (session bus) and logind (system bus) announce them over D-Bus, where they are
// present: `screenLocked` is emitted for either.
class ScreenLockWatch : public QObject {
    Q_OBJECT
public:
    explicit ScreenLockWatch(QObject *parent = nullptr);

signals:
    void screenLocked();

private slots:
    void activeChanged(bool active);
    void prepareForSleep(bool sleeping);
    void sessionLocked();
};
