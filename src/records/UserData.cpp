#include "records/UserData.h"

#include "core/SearchKeys.h"
#include "storage/Database.h"
#include "users/Session.h"
#include "users/UserStore.h"

#include <QCoreApplication>
#include <algorithm>
#include <sodium.h>
#include <thread>

namespace {

// Opening is pure work on independent values: two threads halve it for a large vault.
template <typename Work> void inParallel(std::size_t count, Work work) {
    const std::size_t threads = count < 4096 ? 1 : std::max(2u, std::thread::hardware_concurrency());
    if (threads == 1) {
        work(std::size_t(0), count);
        return;
    }
    std::vector<std::thread> pool;
    const std::size_t chunk = (count + threads - 1) / threads;
    for (std::size_t from = chunk; from < count; from += chunk)
        pool.emplace_back(work, from, std::min(count, from + chunk));
    work(std::size_t(0), std::min(count, chunk));
    for (std::thread &thread : pool)
        thread.join();
}

struct SealedRow {
    qint64 recordId = 0;
    QByteArray values[7];
    QByteArray password;
};

// The columns opened at login, in the order of SealedRow::values.
constexpr const char *kListed[] = {"TypeName",   "AccountName",  "AccountPY",     "AccountID",
                                   "URL",        "SearchPinyin", "SearchInitials"};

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
    if (!session.data())
        session.setData(load(database.connection(), session));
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

std::unique_ptr<UserData> load(sql::Connection &db, const Session &session) {
    auto data = std::make_unique<UserData>();
    sql::Statement types = db.prepare(
        "SELECT TypeId, TypeName, icoIndex FROM AccountType WHERE UserName = ?1 ORDER BY rowid");
    types.bind(1, session.userName());
    while (types.step()) {
        StoredCategory category{types.integer(0), {{}, int(types.integer(2))}};
        if (!session.tryOpen(types.blob(1), category.typeId, "TypeName", category.category.TypeName))
            category.category.TypeName = unreadable();
        data->categories.push_back(std::move(category));
    }

    sql::Statement select = db.prepare(
        "SELECT RecordId, TypeName, AccountName, AccountPY, AccountID, URL, SearchPinyin,"
        " SearchInitials, AccountPassword FROM AccountData WHERE UserName = ?1 ORDER BY rowid");
    select.bind(1, session.userName());
    std::vector<SealedRow> rows;
    while (select.step()) {
        SealedRow row;
        row.recordId = select.integer(0);
        for (int i = 0; i < 7; ++i)
            row.values[i] = select.blob(i + 1);
        row.password = select.blob(8);
        rows.push_back(std::move(row));
    }

    // Handles as before a lock where the records are the same; new ones after them.
    std::vector<qint64> ids(rows.size());
    qint64 nextId = session.rememberedNextId();
    bool ascending = true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const qint64 known = session.rememberedId(rows[i].recordId);
        ids[i] = known ? known : nextId++;
        ascending &= i == 0 || ids[i] > ids[i - 1];
    }
    if (!ascending)
        for (std::size_t i = 0; i < rows.size(); ++i)
            ids[i] = nextId++;
    data->nextId = nextId;

    data->records.resize(rows.size());
    inParallel(rows.size(), [&](std::size_t from, std::size_t to) {
        QString opened[7];
        for (std::size_t i = from; i < to; ++i) {
            const SealedRow &row = rows[i];
            for (int c = 0; c < 7; ++c)
                if (!session.tryOpen(row.values[c], row.recordId, kListed[c], opened[c]) &&
                    (c == 0 || c == 1 || c == 3 || c == 4))
                    opened[c] = unreadable(); // shown, so that the user sees it and can delete it
            ListEntry &entry = data->records[i];
            entry.id = ids[i];
            entry.recordId = row.recordId;
            entry.TypeName = opened[0];
            entry.AccountName = opened[1];
            entry.AccountID = opened[3];
            entry.URL = opened[4];
            entry.AccountPassword = row.password;
            entry.searchText = searchTextOf(opened[1], opened[2], opened[6], opened[5]);
        }
    });
    // Records of one category share one string.
    for (ListEntry &entry : data->records)
        for (const StoredCategory &category : data->categories)
            if (category.category.TypeName == entry.TypeName) {
                entry.TypeName = category.category.TypeName;
                break;
            }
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
        r.Password = session.decryptPassword(records.blob(4), 0);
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

} // namespace

UserDump read(sql::Connection &db, const Session &session) {
    if (session.isLegacy())
        return readLegacy(db, session);
    UserDump dump;
    dump.settings = usersettings::read(db, session);
    sql::Statement types = db.prepare(
        "SELECT TypeId, TypeName, icoIndex FROM AccountType WHERE UserName = ?1 ORDER BY rowid");
    types.bind(1, session.userName());
    while (types.step())
        dump.categories.push_back({types.integer(0),
                                   {session.open(types.blob(1), types.integer(0), "TypeName"),
                                    int(types.integer(2))}});
    sql::Statement records = db.prepare(
        "SELECT RecordId, TypeName, AccountName, AccountPY, AccountID, AccountPassword, RegDate,"
        " URL, Remarks, SearchPinyin, SearchInitials FROM AccountData WHERE UserName = ?1"
        " ORDER BY rowid");
    records.bind(1, session.userName());
    struct Sealed {
        qint64 id;
        QByteArray values[10];
    };
    std::vector<Sealed> rows;
    while (records.step()) {
        Sealed row{records.integer(0), {}};
        for (int i = 0; i < 10; ++i)
            row.values[i] = records.blob(i + 1);
        rows.push_back(std::move(row));
    }
    static constexpr const char *kColumns[] = {
        "TypeName", "AccountName", "AccountPY", "AccountID",    "AccountPassword",
        "RegDate",  "URL",         "Remarks",  "SearchPinyin", "SearchInitials"};
    dump.records.resize(rows.size());
    std::atomic<bool> failed = false;
    inParallel(rows.size(), [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            PlainRecord &r = dump.records[i];
            r.recordId = rows[i].id;
            QString *fields[] = {&r.TypeName, &r.AccountName, &r.AccountPY, &r.AccountID,
                                 &r.Password, &r.RegDate,     &r.URL,       &r.Remarks,
                                 &r.SearchPinyin, &r.SearchInitials};
            for (int c = 0; c < 10; ++c)
                if (!session.tryOpen(rows[i].values[c], r.recordId, kColumns[c], *fields[c]))
                    failed = true;
        }
    });
    if (failed)
        throw crypto::CryptoError("a value of the user does not open");
    return dump;
}

void write(sql::Connection &db, const Session &session, const UserDump &dump, bool withSettings) {
    if (withSettings)
        usersettings::write(db, session, dump.settings);
    for (const char *remove : {"DELETE FROM AccountType WHERE UserName = ?1",
                               "DELETE FROM AccountData WHERE UserName = ?1"}) {
        sql::Statement statement = db.prepare(remove);
        statement.bind(1, session.userName());
        statement.run();
    }
    sql::Statement insertType = db.prepare(
        "INSERT INTO AccountType (TypeId, TypeName, UserName, icoIndex) VALUES (?1, ?2, ?3, ?4)");
    for (const StoredCategory &category : dump.categories) {
        insertType.reset();
        insertType.bind(1, category.typeId)
            .bind(2, session.seal(category.category.TypeName, category.typeId, "TypeName"))
            .bind(3, session.userName())
            .bind(4, category.category.icoIndex);
        insertType.run();
    }

    // Sealing is the work here: done in parallel, then written in order.
    struct Row {
        QByteArray values[10];
        QByteArray key;
    };
    std::vector<Row> rows(dump.records.size());
    // The transliterator is not for two threads at once: missing keys are computed here.
    std::vector<SearchKeys> missing(dump.records.size());
    for (std::size_t i = 0; i < dump.records.size(); ++i)
        if (dump.records[i].SearchPinyin.isNull() || dump.records[i].SearchInitials.isNull())
            missing[i] = searchKeysFor(dump.records[i].AccountName);
    inParallel(rows.size(), [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const PlainRecord &r = dump.records[i];
            SearchKeys keys{r.SearchPinyin, r.SearchInitials};
            if (r.SearchPinyin.isNull() || r.SearchInitials.isNull())
                keys = missing[i];
            const QString *fields[] = {&r.TypeName, &r.AccountName,  &r.AccountPY, &r.AccountID,
                                       &r.Password, &r.RegDate,      &r.URL,       &r.Remarks,
                                       &keys.pinyin, &keys.initials};
            static constexpr const char *kColumns[] = {
                "TypeName", "AccountName", "AccountPY", "AccountID",    "AccountPassword",
                "RegDate",  "URL",         "Remarks",  "SearchPinyin", "SearchInitials"};
            for (int c = 0; c < 10; ++c)
                rows[i].values[c] = session.seal(*fields[c], r.recordId, kColumns[c]);
            rows[i].key = session.recordKey(r.TypeName, r.AccountName, r.AccountID);
        }
    });
    sql::Statement insert = db.prepare(
        "INSERT INTO AccountData (UserName, RecordId, RecordKey, TypeName, AccountName, AccountPY,"
        " AccountID, AccountPassword, RegDate, URL, Remarks, SearchPinyin, SearchInitials)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    sql::Statement taken = db.prepare("SELECT 1 FROM AccountData WHERE RecordKey = ?1");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QByteArray key = rows[i].key;
        taken.reset();
        taken.bind(1, key);
        if (taken.step()) {
            // Files from before the key was enforced may hold two records with one key; both
            // are kept, the later one under a key of its own row.
            key = session.recordKey(QString::number(dump.records[i].recordId),
                                    QStringLiteral("\x01"), QString());
        }
        insert.reset();
        insert.bind(1, session.userName()).bind(2, dump.records[i].recordId).bind(3, key);
        for (int c = 0; c < 10; ++c)
            insert.bind(4 + c, rows[i].values[c]);
        insert.run();
    }
}

} // namespace userdata
