#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace webaddress {

// The address a stored web address opens: http and https only. A bare host ("www.example.com",
// "example.com:8080/login") is taken as http. Anything else (a local file, a path, another
// scheme such as file:, javascript: or an application's own) opens nothing: none.
std::optional<QUrl> openable(const QString &text);

} // namespace webaddress
