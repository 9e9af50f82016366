#pragma once

#include "records/RecordStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

class CategoryStore;

// Account records exported by a browser or another password manager, read and checked before
// anything is written.
namespace exchange {

enum class Format { ChromeCsv, FirefoxCsv, KeePassXcCsv, KeePassXml, BitwardenCsv, BitwardenJson };
QString formatName(Format format);

// A file that is none of the formats, or is damaged; `what` is the message for the user.
class ImportError : public std::runtime_error {
public:
    explicit ImportError(const QString &what)
        : std::runtime_error(what.toStdString()), m_what(what) {}
    const QString &message() const { return m_what; }

private:
    QString m_what;
};

// One entry as the file has it.
struct Entry {
    QString where; // "第 3 行" or "第 3 项": where the user finds it in the file
    QString group; // the category path; empty: the format's own category
    QString title, username, password, url, notes;
    QString created; // "yyyy-mm-dd", or empty
    QString refused; // not empty: an entry of a kind that is no account (a card, a note)
};

// The text of a file: UTF-8 with or without a byte-order mark, UTF-16 with one, or GB18030 when
// the bytes are not UTF-8.
QString decodeText(const QByteArray &bytes);

// The format of `bytes`, recognised by their content, and its entries. Throws ImportError.
std::vector<Entry> read(const QByteArray &bytes, Format &format);

struct Refused {
    QString where, name, reason;
};

// What an import would do.
struct ImportPlan {
    Format format = Format::ChromeCsv;
    std::vector<RecordInput> records; // new, in the file's order
    QStringList newCategories;        // made with icon 11, in the order first used
    std::vector<Refused> present;     // already there by the record key (or twice in the file)
    std::vector<Refused> refused;     // over a limit, missing a required field, no account

    ImportPlan() = default;
    ImportPlan(ImportPlan &&) = default;
    ImportPlan &operator=(ImportPlan &&) = default;
    ~ImportPlan(); // wipes the passwords
};

// The record key (category exactly, name and user ID without regard to Latin letter case)
// already taken by a record of the user.
using KeyTaken = std::function<bool(const QString &typeName, const QString &accountName,
                                    const QString &accountId)>;
using CategoryExists = std::function<bool(const QString &typeName)>;

ImportPlan plan(const std::vector<Entry> &entries, Format format, const KeyTaken &taken,
                const CategoryExists &exists);

// The plan for the file `bytes` against the user's records and categories. Throws ImportError.
ImportPlan planImport(const QByteArray &bytes, RecordStore &records, CategoryStore &categories);

// Writes what a plan holds: its new categories (icon 11) and new records, in one transaction; a
// failure writes nothing.
void applyImport(const ImportPlan &plan, RecordStore &records,
                 const std::function<void(int done, int total)> &progress = {});

// The category of an entry without one: "网站帐号", where browsers' and most accounts belong.
QString defaultCategory();

} // namespace exchange
