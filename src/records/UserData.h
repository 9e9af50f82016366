#pragma once

#include "records/CategoryStore.h"
#include "records/RecordStore.h"
#include "users/UserSettings.h"

#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

class Database;
class Session;

namespace sql {
class Connection;
}

// A category with the random id its sealed name is bound to.
struct StoredCategory {
    qint64 typeId = 0;
    Category category;
};

// One user's categories and records as opened at login: what the tree, the list, the sorting,
// both searches and the duplicate test work on. Passwords stay sealed; the registration date
// and the remarks are opened from the file when a record is read whole.
struct UserData {
    std::vector<StoredCategory> categories; // in the order they were made
    std::vector<ListEntry> records;         // ascending id, the order they were made
    qint64 nextId = 1;
    // Records whose pinyin readings were not in the file and were computed at the login
    // (indices into records): stored once the login has opened them.
    std::vector<std::size_t> unkeyed;

    const ListEntry *find(qint64 id) const;
    ListEntry *find(qint64 id);
};

// Every value of one user's, opened: what a password change seals again under a new key, what an
// upgrade seals for the first time and what a restore carries from a backup.
struct PlainRecord {
    qint64 recordId = 0;
    qint64 rowid = 0; // where it was read from; 0 for a record of another file or form
    QString TypeName, AccountName, AccountPY, AccountID, Password, RegDate, URL, Remarks;
    QString SearchPinyin, SearchInitials, SearchReadings; // null: not computed yet
    QByteArray keptPassword; // a password of the older form that does not open, kept as it is
};

struct UserDump {
    UserSettings settings;
    std::vector<StoredCategory> categories;
    std::vector<PlainRecord> records;
    UserDump() = default;
    UserDump(UserDump &&) = default;
    UserDump &operator=(UserDump &&) = default;
    ~UserDump(); // wipes the passwords
};

// A record's values sealed in a new row nonce, and its keyed hash.
struct SealedRecord {
    QByteArray nonce;
    QByteArray values[11]; // in the order of PlainRecord's fields
    QByteArray key;
};

// The column a category's name is sealed for: named with its table, since a record has a
// TypeName of its own and the one must not open as the other.
inline constexpr char kCategoryName[] = "AccountType.TypeName";

namespace userdata {

// A new random id for a record or category row.
qint64 newRowId();

// The sealed rows of a user's categories and records, as read from the file without a key: the
// columns a login opens, or every column (what a password change carries to a new key).
enum class Layout { Listed, Whole };
struct SealedRows;
std::shared_ptr<SealedRows> readSealed(sql::Connection &db, const QString &userName,
                                       Layout layout = Layout::Listed);

// Reads a user's sealed rows on a thread of its own while the caller derives his key, which
// takes about as long: the login then only opens them. The caller leaves the connection to it
// until take() or the end of the object.
class ReadAhead {
public:
    ReadAhead(sql::Connection &db, const QString &userName, Layout layout = Layout::Listed);
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;
    // The rows, or null when they could not be read (they are read again where that is
    // reported).
    std::shared_ptr<SealedRows> take();

private:
    std::shared_ptr<SealedRows> m_rows;
    std::thread m_thread;
};

// Opens the session user's categories and records (sealed form only): the rows read ahead for
// the session when nothing was changed since, else read now. Values that do not open are shown
// as unreadable, never dropped.
std::unique_ptr<UserData> load(sql::Connection &db, const Session &session);

// Reads every value of the session user, in either form. Throws crypto::CryptoError when a
// value does not open; a password that does not open is instead kept as it is when
// `keepUnopenedPasswords` (it stays as unreadable as it was).
UserDump read(sql::Connection &db, const Session &session, bool keepUnopenedPasswords = false);

// A password change's work on the user's values. Made before the new key is derived, it reads
// every sealed row of the user, on a thread of its own meanwhile when `readAhead` (the caller
// then leaves the connection to it until finishReading()), into a page cache large enough to
// keep the pages for the writing. carry() then seals every value again under the new key, each
// row under a new nonce, in the rows they came from, without taking the values apart.
class Rotation {
public:
    // Throws crypto::CryptoError for a session of the older form (a login upgrades it first).
    Rotation(sql::Connection &db, const Session &session, bool readAhead);
    ~Rotation();
    Rotation(const Rotation &) = delete;
    Rotation &operator=(const Rotation &) = delete;
    // Waits for the reading; the rows are read again when anything was written since. Called
    // before the caller's transaction writes anything.
    void finishReading();
    // Carries the settings, categories and records of the session's user to `to` (the same
    // user under a new key), inside the caller's transaction. A password that does not open
    // goes over as it is; any other value that does not open throws crypto::CryptoError.
    void carry(const Session &to);

private:
    sql::Connection &m_db;
    const Session &m_from;
    qint64 m_cacheBefore = 0;
    std::optional<ReadAhead> m_ahead;
    std::shared_ptr<SealedRows> m_rows;
};

// Replaces the categories and records of `session`'s user (and his settings when
// `withSettings`) by `dump`, sealed under the session's key and ids. Runs inside the caller's
// transaction. Pinyin keys missing from the dump are computed (as seal() does).
void write(sql::Connection &db, const Session &session, const UserDump &dump, bool withSettings);

// Stores the pinyin readings that load() computed for records written before they were kept,
// each such row sealed again whole under a new nonce, in one transaction; a failure leaves them
// to be computed again at the next login.
void storeComputedReadings(sql::Connection &db, const Session &session, UserData &data);

// The session user's opened categories and records: read and opened at the first call after a
// login or unlock, then kept with the session. Throws crypto::CryptoError on a locked session.
UserData &opened(Database &database, const Session &session);

// Latin letters compared without regard to case, every other character exactly: how the data
// file has always compared names, IDs and addresses.
bool sameNoCase(const QString &a, const QString &b);

// Seals every value of `record` in a new nonce of its row.
SealedRecord seal(const Session &session, const PlainRecord &record);
// seal() of each record, on every core for many.
std::vector<SealedRecord> sealAll(const Session &session, std::span<const PlainRecord> records);
// Writes a category as a new row, its name sealed under a new nonce.
void insertCategory(sql::Connection &db, const Session &session, const StoredCategory &category);
// Writes a sealed record as a new row, or over its row.
void insert(sql::Connection &db, const Session &session, qint64 recordId,
            const SealedRecord &sealed, const QByteArray &key);
void rewrite(sql::Connection &db, const Session &session, const PlainRecord &record,
             const SealedRecord &sealed);
// Every value of one record of the session's user; a value that does not open reads as
// unreadable (a password is kept as it is), and `whole`, when given, says whether all the others
// opened.
std::optional<PlainRecord> readRecord(sql::Connection &db, const Session &session, qint64 recordId,
                                      bool *whole = nullptr);

// The key that keeps a record unique when its own key is taken by a record that files from
// before the key was enforced may hold twice: one of its own row.
QByteArray ownKey(const Session &session, qint64 recordId);

// The text shown for a value that does not open.
QString unreadable();

} // namespace userdata
