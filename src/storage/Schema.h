#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace sql {
class Connection;
}

namespace schema {

constexpr int kVersion = 2;

// The nine categories every new user receives, in icon order; also the names that category
// maintenance protects.
inline constexpr char kDefaultCategories[] =
    "FTP帐号,博客帐号,聊天帐号,论坛帐号,网站帐号,银行帐号,邮箱帐号,游戏帐号,其它";
QStringList defaultCategories();

// Creates the three tables and their indexes in an empty database.
void create(sql::Connection &db);
// Brings an older database up to this version; true when something changed.
bool upgrade(sql::Connection &db);
// For a database opened read only: its tables as this version reads them, the columns an older
// one lacks given as empty, without changing the file.
void viewAsCurrent(sql::Connection &db);
// For a database that did not come from this program's own start (a backup a restore reads):
// why its schema is not one this program wrote (a table, view or trigger of something else, a
// column no version had, an index that is partial or on an expression), or none.
std::optional<QString> foreignShape(sql::Connection &db);
// Whether the database holds the three tables (any version we can read).
bool isPresent(sql::Connection &db);

} // namespace schema
