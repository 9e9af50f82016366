/*
 * Opens an address only in the form webaddress::openable returns, fully encoded, through the
 * desktop service; an address it rejects is shown back to the user in a message instead.
 */
#include "ui/WebAddressOpener.h"

#include "core/Clipboard.h"
#include "core/MessageService.h"
#include "core/Services.h"
#include "core/WebAddress.h"

#include <QCoreApplication>

namespace ui {

void openWebAddress(const Services &services, QObject *parent, const QString &address) {
    if (const std::optional<QUrl> url = webaddress::openable(address)) {
        services.desktop.open(url->toString(QUrl::FullyEncoded));
        return;
    }
    services.messages.show(
        parent, MessageService::Icon::Exclamation, QCoreApplication::translate("ui", "提示"),
        QCoreApplication::translate("ui", "只能打开以 http:// 或 https:// 开头的网址:") +
            QLatin1Char('\n') + address,
        false);
}

} // namespace ui
