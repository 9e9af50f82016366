#include "records/UserData.h"

#include "core/SearchKeys.h"
#include "storage/Database.h"
#include "users/Session.h"
#include "users/UserStore.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <sodium.h>
#include <span>
#include <sqlite3.h>
#include <thread>
#include <unordered_map>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Opening and sealing are pure work on independent rows: the cores share it for a large vault.
// What a worker throws is thrown again here, once every worker has ended.
template <typename Work> void inParallel(std::size_t count, Work work) {
    const std::size_t threads =
        count < 1024 ? 1 : std::max<std::size_t>(2, std::thread::hardware_concurrency());
    if (threads == 1) {
        work(std::size_t(0), count);
        return;
    }
    std::mutex failed;
    std::exception_ptr failure;
    const auto guarded = [&](std::size_t from, std::size_t to) {
        try {
            work(from, to);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failed);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    const std::size_t chunk = (count + threads - 1) / threads;
    for (std::size_t from = chunk; from < count; from += chunk)
        pool.emplace_back(guarded, from, std::min(count, from + chunk));
    guarded(std::size_t(0), std::min(count, chunk));
    for (std::thread &thread : pool)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

// The sealed columns of a record, in the order the statements below read and write them.
constexpr const char *kColumns[] = {
    "TypeName", "AccountName", "AccountPY",    "AccountID",      "AccountPassword", "RegDate",
    "URL",      "Remarks",     "SearchPinyin", "SearchInitials", "SearchReadings"};
constexpr int kColumnCount = 11;
constexpr int kPasswordColumn = 4;
constexpr int kReadingsColumn = 10;

// The columns opened at login, as indices into kColumns; the readings last.
constexpr int kListed[] = {0, 1, 2, 3, 6, 10};
constexpr int kListedCount = 6;

// Rows are read and opened a batch at a time, so that the sealed bytes of a large vault are
// never all in memory at once.
constexpr std::size_t kBatch = 8192;

// One opened value as the UTF-8 it is sealed in: in room of its own for the usual short value,
// so that opening many costs no allocation each, in memory of its own (`m_large`, empty
// otherwise) for a long one. Wiped when it is opened again or goes.
class PlainText {
public:
    PlainText() = default;
    PlainText(const PlainText &) = delete;
    PlainText &operator=(const PlainText &) = delete;
    ~PlainText() { wipe(); }

    // Room for a value to be written to, emptied first; opened() then tells its length.
    unsigned char *room() {
        wipe();
        return m_small;
    }
    static constexpr std::size_t capacity() { return sizeof m_small; }
    // After `length` plain bytes of `sealed` were written to room(), when they fit: a value
    // longer than the room is opened again on its own.
    void opened(qsizetype length, const Session::Row &row, QByteArrayView sealed,
                const char *column) {
        if (std::size_t(length) <= capacity())
            m_length = std::max<qsizetype>(length, 0);
        else
            row.openUtf8(sealed, column, m_large);
    }
    // Opens `sealed`; false (and empty) when it does not open.
    bool open(const Session::Row &row, QByteArrayView sealed, const char *column) {
        wipe();
        if (std::size_t(sealed.size()) > capacity())
            return row.openUtf8(sealed, column, m_large);
        const qsizetype length = row.openInto(sealed, column, m_small, capacity());
        m_length = std::max<qsizetype>(length, 0);
        return length >= 0;
    }
    QByteArrayView utf8() const {
        if (!m_large.isEmpty())
            return m_large;
        return {reinterpret_cast<const char *>(m_small), m_length};
    }

private:
    void wipe() {
        crypto::wipe(m_large);
        sodium_memzero(m_small, std::size_t(m_length));
        m_length = 0;
    }
    unsigned char m_small[512];
    qsizetype m_length = 0; // of the value in m_small
    QByteArray m_large;
};

} // namespace

namespace userdata {

// A batch of rows as read: the row's nonce, the sealed values of the listed columns and the
// sealed password lie one after another in one buffer, so that reading a row costs no
// allocation of its own.
// A batch read for a password change holds every sealed column instead, in the order of
// kColumns, and each row's rowid.
struct SealedRow {
    qint64 recordId = 0;
    qint64 rowid = 0;                           // read for a password change only
    std::size_t offsets[kColumnCount + 2] = {}; // nonce, values, end
};
struct SealedBatch {
    std::vector<SealedRow> rows;
    QByteArray bytes;
    QByteArrayView part(const SealedRow &row, int i) const {
        return QByteArrayView(bytes).sliced(qsizetype(row.offsets[i]),
                                            qsizetype(row.offsets[i + 1] - row.offsets[i]));
    }
    QByteArrayView nonce(const SealedRow &row) const { return part(row, 0); }
    QByteArrayView value(const SealedRow &row, int c) const { return part(row, c + 1); }
    QByteArrayView password(const SealedRow &row) const { return part(row, kListedCount + 1); }
};

struct SealedCategory {
    qint64 typeId = 0;
    QByteArray nonce, name;
    int icon = 0;
};

} // namespace userdata

namespace {

using userdata::SealedBatch;
using userdata::SealedCategory;
using userdata::SealedRow;

constexpr const char *kSelectCategories = "SELECT TypeId, TypeNonce, TypeName, icoIndex FROM"
                                          " AccountType WHERE UserName = ?1 ORDER BY rowid";
constexpr const char *kSelectRecords =
    "SELECT RecordId, RecordNonce, TypeName, AccountName, AccountPY, AccountID, URL,"
    " SearchReadings, AccountPassword FROM AccountData WHERE UserName = ?1 ORDER BY rowid";
constexpr const char *kSelectWholeRecords =
    "SELECT RecordId, RecordNonce, TypeName, AccountName, AccountPY, AccountID,"
    " AccountPassword, RegDate, URL, Remarks, SearchPinyin, SearchInitials, SearchReadings,"
    " rowid FROM AccountData WHERE UserName = ?1 ORDER BY rowid";

std::vector<SealedCategory> readCategories(sql::Connection &db, const QString &userName) {
    std::vector<SealedCategory> categories;
    sql::Statement types = db.prepare(kSelectCategories);
    types.bind(1, userName);
    while (types.step())
        categories.push_back(
            {types.integer(0), types.blob(1), types.blob(2), int(types.integer(3))});
    return categories;
}

using userdata::Layout;

// Reads up to `size` rows of `select` into `batch`; false once the rows are at an end. The
// statement gives the record id, the nonce, the sealed columns of the layout and, for the whole
// layout, the rowid.
bool readBatch(sql::Statement &select, SealedBatch &batch, Layout layout,
               std::size_t size = kBatch) {
    const int parts = layout == Layout::Whole ? kColumnCount + 1 : kListedCount + 2;
    batch.rows.clear();
    batch.bytes.clear();
    batch.rows.reserve(size);
    while (batch.rows.size() < size) {
        if (!select.step())
            return false;
        SealedRow row;
        row.recordId = select.integer(0);
        for (int i = 0; i < parts; ++i) {
            row.offsets[i] = std::size_t(batch.bytes.size());
            batch.bytes.append(select.blobView(i + 1));
        }
        row.offsets[parts] = std::size_t(batch.bytes.size());
        if (layout == Layout::Whole)
            row.rowid = select.integer(parts + 1);
        batch.rows.push_back(row);
        // Room for the batch after its first row, so that the buffer is not copied as it grows.
        if (batch.rows.size() == 1)
            batch.bytes.reserve(batch.bytes.size() * qsizetype(size + size / 4));
    }
    return true;
}

} // namespace

namespace userdata {

// The sealed rows of one user's categories and records as they lie in the data file, and the
// connection's count of changed rows when they were read: with any change since, they are read
// again.
struct SealedRows {
    QString userName;
    Layout layout = Layout::Listed;
    qint64 changes = 0;
    std::vector<SealedCategory> categories;
    std::vector<SealedBatch> batches;
};

} // namespace userdata

namespace {

qint64 totalChanges(sql::Connection &db) {
    return sqlite3_total_changes(db.handle());
}

} // namespace

const ListEntry *UserData::find(qint64 id) const {
    const auto it = std::lower_bound(records.begin(), records.end(), id,
                                     [](const ListEntry &e, qint64 value) { return e.id < value; });
    return it != records.end() && it->id == id ? &*it : nullptr;
}

ListEntry *UserData::find(qint64 id) {
    return const_cast<ListEntry *>(std::as_const(*this).find(id));
}

UserDump::~UserDump() {
    for (PlainRecord &record : records)
        crypto::wipe(record.Password);
}

namespace userdata {

QString unreadable() {
    return QCoreApplication::translate("RecordModel", "(无法解密)");
}

UserData &opened(Database &database, const Session &session) {
    if (session.isLocked())
        throw crypto::CryptoError("the session is locked");
    if (!session.data()) {
        session.setData(load(database.connection(), session));
        storeComputedReadings(database.connection(), session, *session.data());
    }
    return *session.data();
}

bool sameNoCase(const QString &a, const QString &b) {
    if (a.size() != b.size())
        return false;
    const auto fold = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
    };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(a[i].unicode()) != fold(b[i].unicode()))
            return false;
    return true;
}

qint64 newRowId() {
    crypto::init();
    quint64 id = 0;
    while (id == 0) {
        randombytes_buf(&id, sizeof id);
        id &= 0x7fffffffffffffffULL;
    }
    return qint64(id);
}

namespace {

// The user's categories as the list shares them: each record of one takes its string.
struct SharedCategories {
    explicit SharedCategories(const std::vector<StoredCategory> &categories) : list(categories) {
        for (const StoredCategory &category : categories)
            utf8.push_back(category.category.TypeName.toUtf8());
    }
    QString of(QByteArrayView name) const {
        for (std::size_t i = 0; i < utf8.size(); ++i)
            if (utf8[i] == name)
                return list[i].category.TypeName;
        return QString::fromUtf8(name);
    }
    const std::vector<StoredCategory> &list;
    std::vector<QByteArray> utf8;
};

// Opens rows [from, to) of a batch into out[first + from...]; unkeyed[first + i] tells whether
// the row's pinyin readings were not in the file and were computed now.
void openRows(const Session &session, const SealedBatch &batch, std::size_t from, std::size_t to,
              const SharedCategories &categories, std::vector<ListEntry> &out,
              std::vector<char> &unkeyed, std::size_t first) {
    PlainText type, initials, readings;
    QString opened[kColumnCount];
    QByteArray computed;
    for (std::size_t i = from; i < to; ++i) {
        const SealedRow &sealed = batch.rows[i];
        const QByteArray nonce = batch.nonce(sealed).toByteArray();
        const Session::Row row = session.row(sealed.recordId, nonce);
        ListEntry &entry = out[first + i];
        // Shown, so that the user sees it and can delete it.
        entry.TypeName = type.open(row, batch.value(sealed, 0), kColumns[0])
                             ? categories.of(type.utf8())
                             : unreadable();
        bool nameOpened = true;
        for (const int c : {1, 3, 4}) {
            const int column = kListed[c];
            if (!row.open(batch.value(sealed, c), kColumns[column], opened[column])) {
                opened[column] = unreadable();
                nameOpened &= column != 1;
            }
        }
        initials.open(row, batch.value(sealed, 2), kColumns[kListed[2]]);
        readings.open(row, batch.value(sealed, kListedCount - 1), kColumns[kReadingsColumn]);
        QByteArrayView keys = readings.utf8();
        // A row written before the readings were kept has none: they are computed from its
        // name, and stored after the login.
        if (batch.value(sealed, kListedCount - 1).isEmpty() && nameOpened) {
            computed = searchKeysFor(opened[1]).readings.toUtf8();
            keys = computed;
            unkeyed[first + i] = 1;
        }
        entry.recordId = sealed.recordId;
        entry.nonce = nonce;
        entry.AccountName = opened[1];
        entry.AccountID = opened[3];
        entry.URL = opened[6];
        entry.AccountPassword = batch.password(sealed).toByteArray();
        setSearchText(entry, opened[1], initials.utf8(), keys);
    }
}

// Opens the rows of `batches` after the records `data` holds, all of them shared out over the
// cores at once.
void openBatches(const Session &session, std::span<const SealedBatch> batches,
                 const SharedCategories &categories, UserData &data, std::vector<char> &unkeyed) {
    std::vector<std::size_t> starts; // each batch's first row among them
    std::size_t count = 0;
    for (const SealedBatch &batch : batches) {
        starts.push_back(count);
        count += batch.rows.size();
    }
    const std::size_t first = data.records.size();
    data.records.resize(first + count);
    unkeyed.resize(data.records.size());
    inParallel(count, [&](std::size_t from, std::size_t to) {
        for (std::size_t b = 0; b < batches.size(); ++b) {
            const std::size_t start = starts[b];
            const std::size_t end = start + batches[b].rows.size();
            if (end > from && start < to)
                openRows(session, batches[b], std::max(from, start) - start,
                         std::min(to, end) - start, categories, data.records, unkeyed,
                         first + start);
        }
    });
}

} // namespace

std::shared_ptr<SealedRows> readSealed(sql::Connection &db, const QString &userName,
                                       Layout layout) {
    auto rows = std::make_shared<SealedRows>();
    rows->userName = userName;
    rows->layout = layout;
    rows->changes = totalChanges(db);
    rows->categories = readCategories(db, userName);
    sql::Statement select =
        db.prepare(layout == Layout::Whole ? kSelectWholeRecords : kSelectRecords);
    select.bind(1, userName);
    // A password change hands smaller batches to its workers, so that the writing can start
    // soon after them.
    const std::size_t size = layout == Layout::Whole ? kBatch / 8 : kBatch;
    bool more = true;
    while (more) {
        SealedBatch batch;
        more = readBatch(select, batch, layout, size);
        if (!batch.rows.empty())
            rows->batches.push_back(std::move(batch));
    }
    return rows;
}

ReadAhead::ReadAhead(sql::Connection &db, const QString &userName, Layout layout) {
    m_thread = std::thread([this, &db, userName, layout] {
        try {
            m_rows = readSealed(db, userName, layout);
        } catch (const std::exception &) {
            m_rows.reset(); // read again, where a failure is reported
        }
    });
}

ReadAhead::~ReadAhead() {
    if (m_thread.joinable())
        m_thread.join();
}

std::shared_ptr<SealedRows> ReadAhead::take() {
    if (m_thread.joinable())
        m_thread.join();
    return std::move(m_rows);
}

std::unique_ptr<UserData> load(sql::Connection &db, const Session &session) {
    auto data = std::make_unique<UserData>();
    std::shared_ptr<SealedRows> ahead = session.takeSealed();
    if (ahead && (ahead->userName != session.userName() || ahead->layout != Layout::Listed ||
                  ahead->changes != totalChanges(db)))
        ahead.reset();

    std::vector<char> unkeyed;
    const std::vector<SealedCategory> categories =
        ahead ? std::move(ahead->categories) : readCategories(db, session.userName());
    for (const SealedCategory &sealed : categories) {
        StoredCategory category{sealed.typeId, {{}, sealed.icon}};
        if (!session.row(sealed.typeId, sealed.nonce)
                 .open(sealed.name, kCategoryName, category.category.TypeName))
            category.category.TypeName = unreadable();
        data->categories.push_back(std::move(category));
    }

    const SharedCategories shared(data->categories);
    if (ahead) {
        openBatches(session, ahead->batches, shared, *data, unkeyed);
        ahead.reset();
    } else {
        // Read and opened a batch at a time, so that the sealed bytes of a large vault are
        // never all in memory at once.
        sql::Statement select = db.prepare(kSelectRecords);
        select.bind(1, session.userName());
        SealedBatch batch;
        bool more = true;
        while (more) {
            more = readBatch(select, batch, Layout::Listed);
            openBatches(session, std::span(&batch, 1), shared, *data, unkeyed);
        }
    }

    // Handles as before a lock where the records are the same; new ones after them.
    qint64 nextId = session.rememberedNextId();
    bool ascending = true;
    for (std::size_t i = 0; i < data->records.size(); ++i) {
        ListEntry &entry = data->records[i];
        const qint64 known = session.rememberedId(entry.recordId);
        entry.id = known ? known : nextId++;
        ascending &= i == 0 || entry.id > data->records[i - 1].id;
    }
    if (!ascending)
        for (ListEntry &entry : data->records)
            entry.id = nextId++;
    data->nextId = nextId;
    for (std::size_t i = 0; i < unkeyed.size(); ++i)
        if (unkeyed[i])
            data->unkeyed.push_back(i);

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    // The batches and the threads' arenas are free again: their memory goes back to the system
    // on a thread of its own, a second after, once the window is up: the trimming holds each
    // arena while it runs (25-30 ms at 100,000 records), and would hold up the window's
    // allocations. Under AddressSanitizer the memory is its allocator's: there is nothing to
    // give back here.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        malloc_trim(0);
    }).detach();
#endif
    return data;
}

namespace {

UserDump readLegacy(sql::Connection &db, const Session &session) {
    UserDump dump;
    dump.settings = usersettings::read(db, session);
    sql::Statement types = db.prepare(
        "SELECT TypeName, icoIndex FROM AccountType WHERE UserName = ?1 ORDER BY icoIndex, rowid");
    types.bind(1, session.userName());
    while (types.step())
        dump.categories.push_back({newRowId(), {types.text(0), int(types.integer(1))}});
    sql::Statement records = db.prepare(
        "SELECT TypeName, AccountName, AccountPY, AccountID, AccountPassword, RegDate, URL,"
        " Remarks, SearchPinyin, SearchInitials FROM AccountData WHERE UserName = ?1"
        " ORDER BY rowid");
    records.bind(1, session.userName());
    while (records.step()) {
        PlainRecord r;
        r.recordId = newRowId();
        r.TypeName = records.text(0);
        r.AccountName = records.text(1);
        r.AccountPY = records.text(2);
        r.AccountID = records.text(3);
        try {
            r.Password = session.decryptPassword(records.blob(4), 0, {});
        } catch (const crypto::CryptoError &) {
            // Did not open before either: kept as it is, and shown as unreadable as before.
            r.keptPassword = records.blob(4);
        }
        r.RegDate = records.text(5);
        r.URL = records.text(6);
        r.Remarks = records.text(7);
        if (!records.isNull(8) && !records.isNull(9)) {
            r.SearchPinyin = records.text(8);
            r.SearchInitials = records.text(9);
        }
        dump.records.push_back(std::move(r));
    }
    return dump;
}

QString *fieldOf(PlainRecord &r, int column) {
    QString *fields[] = {&r.TypeName,     &r.AccountName,    &r.AccountPY,     &r.AccountID,
                         &r.Password,     &r.RegDate,        &r.URL,           &r.Remarks,
                         &r.SearchPinyin, &r.SearchInitials, &r.SearchReadings};
    return fields[column];
}
const QString &fieldOf(const PlainRecord &r, int column) {
    return *fieldOf(const_cast<PlainRecord &>(r), column);
}

// Opens every sealed value of a row into `r`: readings that were never computed stay null, and a
// password that does not open is kept as it is when `keepUnopenedPasswords`. False when any other
// value does not open.
bool openValues(const Session::Row &row, const QByteArray (&values)[kColumnCount], PlainRecord &r,
                bool keepUnopenedPasswords) {
    bool whole = true;
    for (int c = 0; c < kColumnCount; ++c) {
        if (c == kReadingsColumn && values[c].isEmpty()) {
            r.SearchReadings = QString(); // not computed yet
            continue;
        }
        if (row.open(values[c], kColumns[c], *fieldOf(r, c)))
            continue;
        if (c == kPasswordColumn && keepUnopenedPasswords)
            r.keptPassword = values[c];
        else
            whole = false;
    }
    return whole;
}

} // namespace

UserDump read(sql::Connection &db, const Session &session, bool keepUnopenedPasswords) {
    if (session.isLegacy())
        return readLegacy(db, session);
    UserDump dump;
    dump.settings = usersettings::read(db, session);
    sql::Statement types = db.prepare("SELECT TypeId, TypeNonce, TypeName, icoIndex FROM"
                                      " AccountType WHERE UserName = ?1 ORDER BY rowid");
    types.bind(1, session.userName());
    while (types.step())
        dump.categories.push_back(
            {types.integer(0),
             {session.row(types.integer(0), types.blob(1)).open(types.blob(2), kCategoryName),
              int(types.integer(3))}});
    sql::Statement records = db.prepare(kSelectWholeRecords);
    records.bind(1, session.userName());
    struct Sealed {
        qint64 id;
        QByteArray nonce;
        QByteArray values[kColumnCount];
        qint64 rowid;
    };
    std::vector<Sealed> rows;
    while (records.step()) {
        Sealed row{records.integer(0), records.blob(1), {}, records.integer(13)};
        for (int i = 0; i < kColumnCount; ++i)
            row.values[i] = records.blob(i + 2);
        rows.push_back(std::move(row));
    }
    dump.records.resize(rows.size());
    std::atomic<bool> failed = false;
    inParallel(rows.size(), [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            PlainRecord &r = dump.records[i];
            r.recordId = rows[i].id;
            r.rowid = rows[i].rowid;
            if (!openValues(session.row(r.recordId, rows[i].nonce), rows[i].values, r,
                            keepUnopenedPasswords))
                failed = true;
        }
    });
    if (failed)
        throw crypto::CryptoError("a value of the user does not open");
    return dump;
}

SealedRecord seal(const Session &session, const PlainRecord &record) {
    const Session::Row row = session.newRow(record.recordId);
    SealedRecord sealed;
    sealed.nonce = row.nonce();
    // Pinyin keys missing from the record (a record of an older form) are computed.
    const bool keyed = !record.SearchPinyin.isNull() && !record.SearchInitials.isNull() &&
                       !record.SearchReadings.isNull();
    const SearchKeys keys = keyed ? SearchKeys{} : searchKeysFor(record.AccountName);
    for (int c = 0; c < kColumnCount; ++c) {
        const QString *value = &fieldOf(record, c);
        if (!keyed && c == 8)
            value = &keys.pinyin;
        else if (!keyed && c == 9)
            value = &keys.initials;
        else if (!keyed && c == kReadingsColumn)
            value = &keys.readings;
        sealed.values[c] = row.seal(*value, kColumns[c]);
    }
    if (!record.keptPassword.isEmpty())
        sealed.values[kPasswordColumn] = record.keptPassword;
    sealed.key = session.recordKey(record.TypeName, record.AccountName, record.AccountID);
    return sealed;
}

std::vector<SealedRecord> sealAll(const Session &session, std::span<const PlainRecord> records) {
    std::vector<SealedRecord> sealed(records.size());
    inParallel(records.size(), [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            sealed[i] = seal(session, records[i]);
    });
    return sealed;
}

void insertCategory(sql::Connection &db, const Session &session, const StoredCategory &category) {
    const Session::Row row = session.newRow(category.typeId);
    sql::Statement insert =
        db.prepare("INSERT INTO AccountType (TypeId, TypeNonce, TypeName, UserName, icoIndex)"
                   " VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.bind(1, category.typeId)
        .bind(2, row.nonce())
        .bind(3, row.seal(category.category.TypeName, kCategoryName))
        .bind(4, session.userName())
        .bind(5, category.category.icoIndex);
    insert.run();
}

void insert(sql::Connection &db, const Session &session, qint64 recordId,
            const SealedRecord &sealed, const QByteArray &key) {
    sql::Statement statement = db.prepare(
        "INSERT INTO AccountData (UserName, RecordId, RecordNonce, RecordKey, TypeName,"
        " AccountName, AccountPY, AccountID, AccountPassword, RegDate, URL, Remarks, SearchPinyin,"
        " SearchInitials, SearchReadings) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11,"
        " ?12, ?13, ?14, ?15)");
    statement.bind(1, session.userName()).bind(2, recordId).bind(3, sealed.nonce).bind(4, key);
    for (int c = 0; c < kColumnCount; ++c)
        statement.bind(5 + c, sealed.values[c]);
    statement.run();
}

void rewrite(sql::Connection &db, const Session &session, const PlainRecord &record,
             const SealedRecord &sealed) {
    sql::Statement statement = db.prepare(
        "UPDATE AccountData SET RecordNonce = ?1, RecordKey = ?2, TypeName = ?3,"
        " AccountName = ?4, AccountPY = ?5, AccountID = ?6, AccountPassword = ?7, RegDate = ?8,"
        " URL = ?9, Remarks = ?10, SearchPinyin = ?11, SearchInitials = ?12,"
        " SearchReadings = ?13 WHERE RecordId = ?14 AND UserName = ?15");
    statement.bind(1, sealed.nonce).bind(2, sealed.key);
    for (int c = 0; c < kColumnCount; ++c)
        statement.bind(3 + c, sealed.values[c]);
    statement.bind(14, record.recordId).bind(15, session.userName());
    statement.run();
    if (db.changes() != 1)
        throw sql::Error(SQLITE_NOTFOUND, QStringLiteral("the record is no longer in the file"));
}

std::optional<PlainRecord> readRecord(sql::Connection &db, const Session &session, qint64 recordId,
                                      bool *whole) {
    sql::Statement select = db.prepare(
        "SELECT RecordNonce, TypeName, AccountName, AccountPY, AccountID, AccountPassword,"
        " RegDate, URL, Remarks, SearchPinyin, SearchInitials, SearchReadings FROM AccountData"
        " WHERE RecordId = ?1 AND UserName = ?2");
    select.bind(1, recordId).bind(2, session.userName());
    if (!select.step())
        return std::nullopt;
    PlainRecord r;
    r.recordId = recordId;
    const Session::Row row = session.row(recordId, select.blob(0));
    if (whole)
        *whole = true;
    for (int c = 0; c < kColumnCount; ++c) {
        if (c == kReadingsColumn && select.blob(c + 1).isEmpty())
            continue; // not computed yet (NULL), as load() tells it
        if (row.open(select.blob(c + 1), kColumns[c], *fieldOf(r, c)))
            continue;
        if (c == kPasswordColumn) {
            // Never shown as text: it goes on as it is, as unreadable as it was.
            r.keptPassword = select.blob(c + 1);
            continue;
        }
        if (whole)
            *whole = false;
        *fieldOf(r, c) = unreadable();
    }
    return r;
}

QByteArray ownKey(const Session &session, qint64 recordId) {
    return session.recordKey(QString::number(recordId), QStringLiteral("\x01"), QString());
}

namespace {

// A bulk write touches every page of the user's rows and of the indexes, in no useful order:
// for its length the page cache holds them all instead of reading and decrypting each again.
qint64 enlargeCache(sql::Connection &db) {
    const qint64 before = db.scalarText("PRAGMA cache_size").toLongLong();
    db.exec("PRAGMA cache_size = -131072");
    return before;
}

void restoreCache(sql::Connection &db, qint64 before) noexcept {
    try {
        db.exec(QByteArray("PRAGMA cache_size = " + QByteArray::number(before)).constData());
        db.exec("PRAGMA shrink_memory");
    } catch (...) {
    }
}

class LargeCache {
public:
    explicit LargeCache(sql::Connection &db) : m_db(db), m_before(enlargeCache(db)) {}
    ~LargeCache() { restoreCache(m_db, m_before); }

private:
    sql::Connection &m_db;
    qint64 m_before = 0;
};

// A batch of records carried to a new key: the values where the read batch has them, and
// each row's new nonce, keyed hash and (for a row written before they were kept) readings.
struct CarriedRow {
    QByteArray nonce, key, readings;
};
struct CarriedBatch {
    QByteArray bytes;
    std::vector<CarriedRow> rows;
};

// Carries every value of a batch read in the whole layout from `from`'s key to `to`'s (the same
// user): each row under a new nonce, the values opened and sealed again in place. A password
// that does not open goes over as it is; any other value that does not open throws.
CarriedBatch carryBatch(const Session &from, const Session &to, const SealedBatch &batch) {
    CarriedBatch out;
    out.bytes = QByteArray(batch.bytes.size(), Qt::Uninitialized);
    out.rows.resize(batch.rows.size());
    auto *bytes = reinterpret_cast<unsigned char *>(out.bytes.data());
    for (std::size_t i = 0; i < batch.rows.size(); ++i) {
        const SealedRow &sealed = batch.rows[i];
        const Session::Row old = from.row(sealed.recordId, batch.nonce(sealed).toByteArray());
        const Session::Row row = to.newRow(sealed.recordId);
        PlainText plain[3]; // what the keyed hash is made of: category, name and ID
        bool unkeyed = false;
        for (int c = 0; c < kColumnCount; ++c) {
            const QByteArrayView value = batch.value(sealed, c);
            unsigned char *target = bytes + sealed.offsets[c + 1];
            if (c == kReadingsColumn && value.isEmpty()) {
                unkeyed = true; // not computed yet
                continue;
            }
            const int slot = c == 0 ? 0 : c == 1 ? 1 : c == 3 ? 2 : -1;
            const qsizetype length =
                old.reseal(value, kColumns[c], row, target, slot < 0 ? nullptr : plain[slot].room(),
                           PlainText::capacity());
            if (length < 0 && c == kPasswordColumn) {
                std::memcpy(target, value.data(), std::size_t(value.size()));
                continue;
            }
            if (length < 0)
                throw crypto::CryptoError("a value of the user does not open");
            if (slot >= 0)
                plain[slot].opened(length, old, value, kColumns[c]);
        }
        CarriedRow &carried = out.rows[i];
        carried.nonce = row.nonce();
        carried.key = to.recordKey(plain[0].utf8(), plain[1].utf8(), plain[2].utf8());
        if (unkeyed)
            carried.readings = row.seal(searchKeysFor(QString::fromUtf8(plain[1].utf8())).readings,
                                        kColumns[kReadingsColumn]);
    }
    return out;
}

} // namespace

Rotation::Rotation(sql::Connection &db, const Session &session, bool readAhead)
    : m_db(db), m_from(session), m_cacheBefore(enlargeCache(db)) {
    if (session.isLegacy())
        throw crypto::CryptoError("a user of the older form has no key to carry from");
    if (readAhead)
        m_ahead.emplace(db, session.userName(), Layout::Whole);
}

Rotation::~Rotation() {
    m_ahead.reset();
    restoreCache(m_db, m_cacheBefore);
}

void Rotation::finishReading() {
    m_rows = m_ahead ? m_ahead->take() : nullptr;
    m_ahead.reset();
    if (!m_rows || m_rows->changes != totalChanges(m_db))
        m_rows = readSealed(m_db, m_from.userName(), Layout::Whole);
}

void Rotation::carry(const Session &to) {
    if (!m_rows)
        finishReading();
    SealedRows &rows = *m_rows;
    usersettings::write(m_db, to, usersettings::read(m_db, m_from));
    sql::Statement updateType = m_db.prepare("UPDATE AccountType SET TypeNonce = ?1,"
                                             " TypeName = ?2 WHERE TypeId = ?3 AND UserName = ?4");
    for (const SealedCategory &sealed : rows.categories) {
        const Session::Row row = to.newRow(sealed.typeId);
        QByteArray name(sealed.name.size(), Qt::Uninitialized);
        if (m_from.row(sealed.typeId, sealed.nonce)
                .reseal(sealed.name, kCategoryName, row,
                        reinterpret_cast<unsigned char *>(name.data())) < 0)
            throw crypto::CryptoError("a category of the user does not open");
        updateType.reset();
        updateType.bind(1, row.nonce()).bind(2, name).bind(3, sealed.typeId).bind(4, to.userName());
        updateType.run();
    }

    // The batches are carried on every core while this thread writes those already carried,
    // in their order.
    const std::size_t count = rows.batches.size();
    std::vector<CarriedBatch> carried(count);
    std::vector<char> ready(count, 0);
    std::mutex mutex;
    std::condition_variable done;
    std::exception_ptr failure;
    std::atomic<std::size_t> next = 0;
    std::atomic<bool> stop = false;
    const auto work = [&] {
        for (std::size_t i = next++; i < count && !stop; i = next++) {
            try {
                CarriedBatch batch = carryBatch(m_from, to, rows.batches[i]);
                const std::lock_guard<std::mutex> lock(mutex);
                carried[i] = std::move(batch);
                ready[i] = 1;
            } catch (...) {
                const std::lock_guard<std::mutex> lock(mutex);
                if (!failure)
                    failure = std::current_exception();
                stop = true;
            }
            done.notify_all();
        }
    };
    std::vector<std::thread> workers;
    const auto joinWorkers = qScopeGuard([&] {
        stop = true;
        for (std::thread &worker : workers)
            worker.join();
    });
    const std::size_t threads =
        std::min<std::size_t>(count, std::max(1U, std::thread::hardware_concurrency()));
    for (std::size_t t = 0; t < threads; ++t)
        workers.emplace_back(work);

    // The keyed-hash index is built again in one pass after the rows, not updated 100,000
    // times in random places.
    m_db.exec("DROP INDEX IF EXISTS AccountData_key");
    // In the order of the rows, each over itself: the table's pages are written once each.
    // Each statement changes one row (by its rowid), and the transaction is rolled back whole
    // on any failure: OR FAIL spares SQLite the statement journal, which would copy and encrypt
    // the row's page again for every row.
    sql::Statement update = m_db.prepare(
        "UPDATE OR FAIL AccountData SET RecordNonce = ?1, RecordKey = ?2, TypeName = ?3,"
        " AccountName = ?4, AccountPY = ?5, AccountID = ?6, AccountPassword = ?7, RegDate = ?8,"
        " URL = ?9, Remarks = ?10, SearchPinyin = ?11, SearchInitials = ?12,"
        " SearchReadings = ?13 WHERE rowid = ?14 AND RecordId = ?15");
    QSet<QByteArray> keys;
    std::size_t total = 0;
    for (const SealedBatch &batch : rows.batches)
        total += batch.rows.size();
    keys.reserve(qsizetype(total));
    for (std::size_t b = 0; b < count; ++b) {
        CarriedBatch batch;
        {
            std::unique_lock<std::mutex> lock(mutex);
            done.wait(lock, [&] { return ready[b] || failure; });
            if (!ready[b])
                std::rethrow_exception(failure);
            batch = std::move(carried[b]);
        }
        const SealedBatch &read = rows.batches[b];
        for (std::size_t i = 0; i < read.rows.size(); ++i) {
            const SealedRow &sealed = read.rows[i];
            CarriedRow &row = batch.rows[i];
            const qsizetype known = keys.size();
            keys.insert(row.key);
            if (keys.size() == known) { // the key of an earlier record: a twin of the older form
                row.key = ownKey(to, sealed.recordId);
                keys.insert(row.key);
            }
            update.reset();
            update.bindStatic(1, row.nonce).bindStatic(2, row.key);
            for (int c = 0; c < kColumnCount; ++c) {
                const std::size_t at = sealed.offsets[c + 1];
                const QByteArrayView value =
                    QByteArrayView(batch.bytes)
                        .sliced(qsizetype(at), qsizetype(sealed.offsets[c + 2] - at));
                update.bindStatic(3 + c, c == kReadingsColumn && value.isEmpty()
                                             ? QByteArrayView(row.readings)
                                             : value);
            }
            update.bind(14, sealed.rowid).bind(15, sealed.recordId);
            update.run();
            if (m_db.changes() != 1)
                throw sql::Error(SQLITE_MISMATCH, QStringLiteral("a record changed under the key"));
        }
        rows.batches[b] = {};
    }
    m_db.exec("CREATE UNIQUE INDEX AccountData_key ON AccountData (RecordKey)");
    m_rows.reset();
}

void storeComputedReadings(sql::Connection &db, const Session &session, UserData &data) {
    std::vector<std::size_t> unkeyed;
    unkeyed.swap(data.unkeyed);
    // Inside another's transaction they wait for the next login.
    if (unkeyed.empty() || !sqlite3_get_autocommit(db.handle()))
        return;
    std::unordered_map<qint64, std::size_t> indexOf; // by RecordId
    for (const std::size_t index : unkeyed)
        indexOf.emplace(data.records[index].recordId, index);

    // Each such row is sealed whole again under a new nonce, as any change of a record is: a
    // value sealed later under the row's old nonce could be set against another sealed under it
    // before (by anyone who empties the column and keeps the old value). Read in one pass,
    // opened and sealed on every core, written in the order of the rows; the indexed columns
    // stay as they are.
    struct Row {
        qint64 rowid = 0;
        std::size_t index = 0;
        QByteArray nonce;
        QByteArray values[kColumnCount];
        SealedRecord sealed;
        bool whole = false;
    };
    std::vector<Row> rows;
    try {
        sql::Statement select = db.prepare(
            "SELECT rowid, RecordId, RecordNonce, TypeName, AccountName, AccountPY, AccountID,"
            " AccountPassword, RegDate, URL, Remarks, SearchPinyin, SearchInitials, SearchReadings"
            " FROM AccountData WHERE UserName = ?1 AND SearchReadings IS NULL ORDER BY rowid");
        select.bind(1, session.userName());
        while (select.step()) {
            const auto it = indexOf.find(select.integer(1));
            if (it == indexOf.end())
                continue;
            Row row;
            row.rowid = select.integer(0);
            row.index = it->second;
            row.nonce = select.blob(2);
            for (int c = 0; c < kColumnCount; ++c)
                row.values[c] = select.blob(c + 3);
            rows.push_back(std::move(row));
        }
    } catch (const std::exception &) {
        return; // computed again at the next login
    }
    inParallel(rows.size(), [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            Row &row = rows[i];
            const ListEntry &entry = data.records[row.index];
            PlainRecord record;
            record.recordId = entry.recordId;
            // A password that does not open goes on as unreadable as it was; a row with any
            // other value that does not open is left as it is.
            row.whole =
                openValues(session.row(entry.recordId, row.nonce), row.values, record, true);
            if (row.whole) {
                record.SearchReadings = QString::fromUtf8(
                    QByteArrayView(entry.searchText).sliced(qsizetype(entry.readingsAt)));
                row.sealed = seal(session, record);
            }
            crypto::wipe(record.Password);
        }
    });
    try {
        const LargeCache cache(db);
        sql::Transaction transaction(db);
        // One row each, in one transaction: no statement journal (see Rotation::carry).
        sql::Statement update = db.prepare(
            "UPDATE OR FAIL AccountData SET RecordNonce = ?1, TypeName = ?2, AccountName = ?3,"
            " AccountPY = ?4, AccountID = ?5, AccountPassword = ?6, RegDate = ?7, URL = ?8,"
            " Remarks = ?9, SearchPinyin = ?10, SearchInitials = ?11, SearchReadings = ?12"
            " WHERE rowid = ?13 AND RecordId = ?14 AND SearchReadings IS NULL");
        for (const Row &row : rows) {
            if (!row.whole)
                continue;
            update.reset();
            update.bind(1, row.sealed.nonce);
            for (int c = 0; c < kColumnCount; ++c)
                update.bind(2 + c, row.sealed.values[c]);
            update.bind(13, row.rowid).bind(14, data.records[row.index].recordId);
            update.run();
        }
        transaction.commit();
    } catch (const std::exception &) {
        return; // a file that cannot be written now: computed again at the next login
    }
    for (const Row &row : rows)
        if (row.whole) {
            data.records[row.index].nonce = row.sealed.nonce;
            data.records[row.index].AccountPassword = row.sealed.values[kPasswordColumn];
        }
}

void write(sql::Connection &db, const Session &session, const UserDump &dump, bool withSettings) {
    const LargeCache cache(db);
    if (withSettings)
        usersettings::write(db, session, dump.settings);
    for (const char *remove : {"DELETE FROM AccountType WHERE UserName = ?1",
                               "DELETE FROM AccountData WHERE UserName = ?1"}) {
        sql::Statement statement = db.prepare(remove);
        statement.bind(1, session.userName());
        statement.run();
    }
    for (const StoredCategory &category : dump.categories)
        insertCategory(db, session, category);

    // Sealing is the work here: a batch at a time in parallel, then written in order.
    sql::Statement taken = db.prepare("SELECT 1 FROM AccountData WHERE RecordKey = ?1");
    for (std::size_t first = 0; first < dump.records.size(); first += kBatch) {
        const std::size_t count = std::min(kBatch, dump.records.size() - first);
        const std::vector<SealedRecord> sealed =
            sealAll(session, std::span(dump.records).subspan(first, count));
        for (std::size_t i = 0; i < count; ++i) {
            const PlainRecord &r = dump.records[first + i];
            QByteArray key = sealed[i].key;
            taken.reset();
            taken.bind(1, key);
            if (taken.step())
                key = ownKey(session, r.recordId);
            insert(db, session, r.recordId, sealed[i], key);
        }
    }
}

} // namespace userdata
