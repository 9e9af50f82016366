#include "core/WebAddress.h"

#include <QRegularExpression>

namespace webaddress {

std::optional<QUrl> openable(const QString &text) {
    const QString address = text.trimmed();
    if (address.isEmpty())
        return std::nullopt;
    // "name:" begins a scheme, unless the name has a dot or what follows is a port: then it
    // is a host ("example.com:8080", "localhost:80/x").
    static const QRegularExpression schemed(
        QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d+(?:[/?#]|$))"));
    const QRegularExpressionMatch match = schemed.match(address);
    const bool hasScheme = match.hasMatch() && !match.captured(1).contains(QLatin1Char('.'));
    const QUrl url(hasScheme ? address : QStringLiteral("http://") + address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace webaddress
