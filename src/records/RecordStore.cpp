/*
 * Keeps a session's opened records (UserData) in step with the AccountData table: each add or
 * change is sealed through userdata, written to the database and then mirrored into the in-memory
 * entries the list shows. Plain passwords are wiped as soon as they are sealed, and Records handed
 * out carry only the sealed password, opened through password(). setSearchText builds the byte
 * string RecordModel::showMatching searches: lowered name, lowered AccountPY and the readings,
 * split by a separator. Database rows are addressed by their RecordId; the list uses its own ids
 * from nextId.
 */
#include "records/RecordStore.h"

#include "core/SearchKeys.h"
#include "records/UserData.h"
#include "storage/Database.h"
#include "users/Session.h"

#include <QScopeGuard>
#include <algorithm>
#include <unordered_set>

namespace {

// Separates the name, AccountPY and readings parts of the search text, so a literal match of typed
// letters cannot span two parts.
constexpr char kSeparator = '\x1f';

// What the editor typed, with the pinyin keys the store computes.
PlainRecord plainOf(qint64 recordId, const RecordInput &in) {
    PlainRecord r;
    r.recordId = recordId;
    r.TypeName = in.TypeName;
    r.AccountName = in.AccountName;
    r.AccountPY = GetAccountPY(in.AccountName);
    r.AccountID = in.AccountID;
    r.Password = in.Password;
    r.RegDate = in.RegDate;
    r.URL = in.URL;
    r.Remarks = in.Remarks;
    SearchKeys keys = searchKeysFor(in.AccountName);
    r.SearchPinyin = std::move(keys.pinyin);
    r.SearchInitials = std::move(keys.initials);
    r.SearchReadings = std::move(keys.readings);
    return r;
}

ListEntry entryOf(qint64 id, const PlainRecord &r, const SealedRecord &sealed) {
    ListEntry entry{id,          r.recordId, sealed.nonce,     r.TypeName, r.AccountName,
                    r.AccountID, r.URL,      sealed.values[4], {}};
    setSearchText(entry, r.AccountName, r.AccountPY.toUtf8(), r.SearchReadings.toUtf8());
    return entry;
}

} // namespace

void setSearchText(ListEntry &entry, const QString &accountName, QByteArrayView accountPY,
                   QByteArrayView readings) {
    const QByteArray name = accountName.toLower().toUtf8();
    QByteArray text;
    // Two more bytes for the two separators.
    text.reserve(name.size() + accountPY.size() + readings.size() + 2);
    text.append(name).append(kSeparator);
    // The initials are Latin letters but for what GB2312 has no initial for: those few are
    // lowered as text.
    const bool latin = std::all_of(accountPY.begin(), accountPY.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // ASCII-only initials are lowered byte by byte in place; any other byte sends the whole part
    // through QString so non-ASCII letters are lowered too. Example: "ZS" becomes "zs".
    if (latin) {
        const qsizetype at = text.size();
        text.append(accountPY);
        for (qsizetype i = at; i < text.size(); ++i)
            if (text[i] >= 'A' && text[i] <= 'Z')
                text[i] = char(text[i] - 'A' + 'a');
    } else {
        text.append(QString::fromUtf8(accountPY).toLower().toUtf8());
    }
    text.append(kSeparator);
    // Where the readings start, the split showMatching relies on. Example: name "ab", AccountPY
    // "AB": text is "ab", separator, "ab", separator, six bytes, so readingsAt is 6.
    entry.readingsAt = quint32(text.size());
    text.append(readings);
    // The mask covers the whole text, separators included, and is what showMatching tests before
    // searching.
    entry.present = bytesPresentIn(text);
    entry.searchText = std::move(text);
}

UserData &RecordStore::data() {
    return userdata::opened(m_database, m_session);
}

qint64 RecordStore::add(const RecordInput &in) {
    UserData &opened = data();
    PlainRecord record = plainOf(userdata::newRowId(), in);
    const SealedRecord sealed = userdata::seal(m_session, record);
    // The plain password goes before the database write; the sealed copy is what is stored.
    crypto::wipe(record.Password);
    userdata::insert(m_database.connection(), m_session, record.recordId, sealed, sealed.key);
    // The in-memory entry is added only after insert returns, so an insert that throws leaves the
    // list without it; list ids count up from nextId and differ from RecordId.
    const qint64 id = opened.nextId++;
    opened.records.push_back(entryOf(id, record, sealed));
    return id;
}

void RecordStore::addAll(const std::vector<Category> &categories,
                         const std::vector<RecordInput> &records,
                         const std::function<void(int, int)> &progress) {
    data(); // opened before anything is written, so that they join what the list holds
    std::vector<PlainRecord> plain;
    plain.reserve(records.size());
    for (const RecordInput &in : records)
        plain.push_back(plainOf(userdata::newRowId(), in));
    // Wipes every plain password on every way out of this function, exceptions included.
    const auto wipe = qScopeGuard([&plain] {
        for (PlainRecord &r : plain)
            crypto::wipe(r.Password);
    });
    // All records are sealed before the transaction opens, so the transaction only writes.
    const std::vector<SealedRecord> sealed = userdata::sealAll(m_session, plain);
    std::vector<StoredCategory> made;
    sql::Connection &db = m_database.connection();
    {
        // Categories and records are committed together, only after every insert has run.
        sql::Transaction transaction(db);
        for (const Category &category : categories) {
            made.push_back({userdata::newRowId(), category});
            userdata::insertCategory(db, m_session, made.back());
        }
        const int total = int(plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            userdata::insert(db, m_session, plain[i].recordId, sealed[i], sealed[i].key);
            // Reports after every 512 records and after the last. Example: 1000 records report at
            // 512 and 1000.
            if (progress && (i % 512 == 511 || i + 1 == plain.size()))
                progress(int(i + 1), total);
        }
        transaction.commit();
    }
    // Taken again: whatever `progress` did, the opened records are those of the session now
    // (none when it was locked meanwhile; the unlock reads them from the file).
    UserData *opened = m_session.data();
    if (!opened)
        return;
    // Memory is extended only after the commit, with the same sealed values that were written.
    opened->categories.insert(opened->categories.end(), made.begin(), made.end());
    for (std::size_t i = 0; i < plain.size(); ++i)
        opened->records.push_back(entryOf(opened->nextId++, plain[i], sealed[i]));
}

void RecordStore::update(qint64 id, const RecordInput &in) {
    // An unknown id is ignored; the entry's RecordId is kept so the same database row is
    // rewritten.
    ListEntry *entry = data().find(id);
    if (!entry)
        return;
    PlainRecord record = plainOf(entry->recordId, in);
    const SealedRecord sealed = userdata::seal(m_session, record);
    crypto::wipe(record.Password);
    userdata::rewrite(m_database.connection(), m_session, record, sealed);
    *entry = entryOf(id, record, sealed);
}

bool RecordStore::remove(qint64 id) {
    UserData &opened = data();
    const ListEntry *entry = opened.find(id);
    if (!entry)
        return false;
    sql::Statement remove = m_database.connection().prepare(
        "DELETE FROM AccountData WHERE RecordId = ?1 AND UserName = ?2");
    remove.bind(1, entry->recordId).bind(2, m_session.userName());
    remove.run();
    // The entry leaves memory whatever happened in the file; the result tells whether exactly one
    // database row was deleted.
    const bool removed = m_database.connection().changes() == 1;
    opened.records.erase(opened.records.begin() + (entry - opened.records.data()));
    return removed;
}

std::optional<Record> RecordStore::get(qint64 id) {
    const ListEntry *entry = data().find(id);
    if (!entry)
        return std::nullopt;
    std::optional<PlainRecord> plain =
        userdata::readRecord(m_database.connection(), m_session, entry->recordId);
    if (!plain)
        return std::nullopt;
    // The returned Record carries the sealed password from the entry instead of the plain one.
    crypto::wipe(plain->Password); // opened again only where it is shown
    return Record{id,
                  entry->recordId,
                  entry->nonce,
                  plain->TypeName,
                  plain->AccountName,
                  plain->AccountPY,
                  plain->AccountID,
                  entry->AccountPassword,
                  plain->RegDate,
                  plain->URL,
                  plain->Remarks};
}

bool RecordStore::keyTaken(const QString &typeName, const QString &accountName,
                           const QString &accountId, qint64 exceptId) {
    const UserData &opened = data();
    return std::any_of(opened.records.begin(), opened.records.end(), [&](const ListEntry &e) {
        // A record counts as taken with the same category exactly and the same name and account id
        // ignoring case; exceptId keeps an edited record from matching itself.
        return e.id != exceptId && e.TypeName == typeName &&
               userdata::sameNoCase(e.AccountName, accountName) &&
               userdata::sameNoCase(e.AccountID, accountId);
    });
}

std::vector<ListEntry> RecordStore::list() {
    // The caller gets a copy, not the opened records.
    return data().records;
}

int RecordStore::count() {
    return int(data().records.size());
}

std::vector<Record> RecordStore::all() {
    std::vector<Record> result;
    const UserData &opened = data();
    result.reserve(opened.records.size());
    // One database read per record through get(); records whose row can't be read are left out.
    for (const ListEntry &entry : opened.records)
        if (std::optional<Record> record = get(entry.id))
            result.push_back(std::move(*record));
    return result;
}

std::vector<qint64> RecordStore::find(const FindCriteria &c) {
    const UserData &opened = data();
    // The registration date is not kept open: it is read for this search only.
    std::unordered_set<qint64> dated;
    if (!c.RegDate.isEmpty()) {
        sql::Statement select = m_database.connection().prepare(
            "SELECT RecordId, RecordNonce, RegDate FROM AccountData WHERE UserName = ?1");
        select.bind(1, m_session.userName());
        QString date;
        // Each row's date is opened with its own row key; rows that fail to open never match.
        while (select.step())
            if (m_session.row(select.integer(0), select.blob(1))
                    .open(select.blob(2), "RegDate", date) &&
                date == c.RegDate)
                dated.insert(select.integer(0));
    }
    // Each criterion is either empty (not compared) or must equal the whole stored value.
    const auto matches = [](const QString &criterion, const QString &value, bool exact) {
        return criterion.isEmpty() ||
               (exact ? criterion == value : userdata::sameNoCase(criterion, value));
    };
    std::vector<qint64> ids;
    for (const ListEntry &e : opened.records)
        if (matches(c.TypeName, e.TypeName, true) && matches(c.AccountName, e.AccountName, false) &&
            matches(c.AccountID, e.AccountID, false) && matches(c.URL, e.URL, false) &&
            (c.RegDate.isEmpty() || dated.contains(e.recordId)))
            ids.push_back(e.id);
    return ids;
}

QString RecordStore::password(const ListEntry &entry) const {
    // The row's RecordId and nonce are needed next to the sealed password to decrypt it.
    return m_session.decryptPassword(entry.AccountPassword, entry.recordId, entry.nonce);
}

QString RecordStore::password(const Record &record) const {
    return m_session.decryptPassword(record.AccountPassword, record.recordId, record.nonce);
}
