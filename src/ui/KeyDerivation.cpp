/*
 * Runs crypto::deriveKey on a worker thread while a local event loop keeps the windows painting.
 * Meanwhile a filter drops input and a wait cursor is shown, and a counter tells derivingKey that
 * a run is under way.
 */
#include "ui/KeyDerivation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScopeGuard>
#include <exception>
#include <thread>

namespace ui {

namespace {
// Keyboard and mouse input while the key is derived is dropped, as a busy window drops it:
// held back instead, it reaches the windows late, under whatever has come up meanwhile.
class InputDropper : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }
};
} // namespace

static int g_deriving = 0;

bool derivingKey() {
    return g_deriving > 0;
}

crypto::SecureBytes deriveKeyResponsively(const QString &password, const QByteArray &salt,
                                          const crypto::KdfParams &params) {
    // Without a GUI application there are no windows to keep painting, so the key is derived on
    // the calling thread.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return crypto::deriveKey(password, salt, params);
    crypto::SecureBytes key;
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            key = crypto::deriveKey(password, salt, params);
        } catch (...) {
            failure = std::current_exception();
        }
        // Because it is queued, the quit is handled by the loop's own thread once exec runs, so a
        // derivation that ends before exec starts still ends the loop.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    InputDropper dropper;
    QCoreApplication::instance()->installEventFilter(&dropper);
    ++g_deriving;
    // The guard lowers the counter on any way out, including when the failure is rethrown.
    const auto done = qScopeGuard([] { --g_deriving; });
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    loop.exec();
    QGuiApplication::restoreOverrideCursor();
    QCoreApplication::instance()->removeEventFilter(&dropper);
    // Join waits for the worker's thread to end before key or failure is read.
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return key;
}

} // namespace ui
