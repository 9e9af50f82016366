#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class RecordStore;
class CategoryStore;

// A user's records written for another password manager to read. The files hold every value in
// plain text: the window that writes them warns before.
namespace exchange {

struct ExportRecord {
    QString category, name, userId, password, regDate, url, remarks;
};

// The group above the categories in both forms: KeePassXC reads it as the database's own.
inline constexpr char kRootGroup[] = "Ombrivo";

// KeePassXC's CSV: "Group","Title","Username","Password","URL","Notes","TOTP","Icon",
// "Last Modified","Created", a category as the group "Ombrivo/<category>". UTF-8.
QByteArray keepassXcCsv(const std::vector<ExportRecord> &records);

// KeePass 2 XML, as KeePassXC imports it: the categories as groups (in `categories`' order,
// then any other a record names) in the root group "Ombrivo". UTF-8.
QByteArray keepassXml(const std::vector<ExportRecord> &records, const QStringList &categories);

enum class ExportFormat { KeePassXcCsv, KeePassXml };

struct ExportCount {
    int written = 0;
    int unreadable = 0; // records with a value that does not open: left out
};

// Writes every record of the store's user to `path` in plain text, atomically and readable by
// its owner alone (0600), but for records of which a value does not open. Throws
// std::runtime_error.
ExportCount writeExport(const QString &path, ExportFormat format, RecordStore &records,
                        CategoryStore &categories);

} // namespace exchange
