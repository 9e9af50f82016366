#include "ui/KeyDerivation.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <exception>
#include <thread>

namespace ui {

crypto::SecureBytes deriveKeyResponsively(const QString &password, const QByteArray &salt,
                                          const crypto::KdfParams &params) {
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
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QGuiApplication::restoreOverrideCursor();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return key;
}

} // namespace ui
