#include "records/RecordStore.h"

#include "core/SearchKeys.h"
#include "records/UserData.h"
#include "storage/Database.h"
#include "users/Session.h"

#include <algorithm>
#include <unordered_set>

namespace {

constexpr char16_t kSeparator = u'\x1f';

// Every column of a record with what the editor typed, sealed for this row.
struct SealedInput {
    QByteArray values[10];
    QByteArray key;
    QString accountPY;
    SearchKeys keys;
};

constexpr const char *kColumns[] = {"TypeName", "AccountName", "AccountPY",    "AccountID",
                                    "AccountPassword", "RegDate", "URL", "Remarks",
                                    "SearchPinyin", "SearchInitials"};

SealedInput sealInput(const Session &session, qint64 recordId, const RecordInput &in) {
    SealedInput sealed;
    sealed.accountPY = GetAccountPY(in.AccountName);
    sealed.keys = searchKeysFor(in.AccountName);
    const QString *fields[] = {&in.TypeName, &in.AccountName, &sealed.accountPY,
                               &in.AccountID, &in.Password,   &in.RegDate,
                               &in.URL,       &in.Remarks,    &sealed.keys.pinyin,
                               &sealed.keys.initials};
    for (int c = 0; c < 10; ++c)
        sealed.values[c] = session.seal(*fields[c], recordId, kColumns[c]);
    sealed.key = session.recordKey(in.TypeName, in.AccountName, in.AccountID);
    return sealed;
}

ListEntry entryOf(qint64 id, qint64 recordId, const RecordInput &in, const SealedInput &sealed) {
    return {id,
            recordId,
            in.TypeName,
            in.AccountName,
            in.AccountID,
            in.URL,
            sealed.values[4],
            searchTextOf(in.AccountName, sealed.accountPY, sealed.keys.initials,
                         sealed.keys.pinyin)};
}

} // namespace

QString searchTextOf(const QString &accountName, const QString &accountPY, const QString &initials,
                     const QString &pinyin) {
    return accountName.toLower() + kSeparator + accountPY.toLower() + kSeparator + initials +
           kSeparator + pinyin;
}

UserData &RecordStore::data() {
    return userdata::opened(m_database, m_session);
}

qint64 RecordStore::add(const RecordInput &in) {
    UserData &opened = data();
    const qint64 recordId = userdata::newRowId();
    const SealedInput sealed = sealInput(m_session, recordId, in);
    sql::Statement insert = m_database.connection().prepare(
        "INSERT INTO AccountData (UserName, RecordId, RecordKey, TypeName, AccountName, AccountPY,"
        " AccountID, AccountPassword, RegDate, URL, Remarks, SearchPinyin, SearchInitials)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    insert.bind(1, m_session.userName()).bind(2, recordId).bind(3, sealed.key);
    for (int c = 0; c < 10; ++c)
        insert.bind(4 + c, sealed.values[c]);
    insert.run();
    const qint64 id = opened.nextId++;
    opened.records.push_back(entryOf(id, recordId, in, sealed));
    return id;
}

void RecordStore::update(qint64 id, const RecordInput &in) {
    ListEntry *entry = data().find(id);
    if (!entry)
        return;
    const SealedInput sealed = sealInput(m_session, entry->recordId, in);
    sql::Statement update = m_database.connection().prepare(
        "UPDATE AccountData SET RecordKey = ?1, TypeName = ?2, AccountName = ?3, AccountPY = ?4,"
        " AccountID = ?5, AccountPassword = ?6, RegDate = ?7, URL = ?8, Remarks = ?9,"
        " SearchPinyin = ?10, SearchInitials = ?11 WHERE RecordId = ?12 AND UserName = ?13");
    update.bind(1, sealed.key);
    for (int c = 0; c < 10; ++c)
        update.bind(2 + c, sealed.values[c]);
    update.bind(12, entry->recordId).bind(13, m_session.userName());
    update.run();
    *entry = entryOf(id, entry->recordId, in, sealed);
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
    const bool removed = m_database.connection().changes() == 1;
    opened.records.erase(opened.records.begin() + (entry - opened.records.data()));
    return removed;
}

std::optional<Record> RecordStore::get(qint64 id) {
    const ListEntry *entry = data().find(id);
    if (!entry)
        return std::nullopt;
    sql::Statement select = m_database.connection().prepare(
        "SELECT TypeName, AccountName, AccountPY, AccountID, AccountPassword, RegDate, URL,"
        " Remarks FROM AccountData WHERE RecordId = ?1 AND UserName = ?2");
    select.bind(1, entry->recordId).bind(2, m_session.userName());
    if (!select.step())
        return std::nullopt;
    Record record;
    record.id = id;
    record.recordId = entry->recordId;
    QString *fields[] = {&record.TypeName, &record.AccountName, &record.AccountPY,
                         &record.AccountID, nullptr,           &record.RegDate,
                         &record.URL,       &record.Remarks};
    for (int c = 0; c < 8; ++c) {
        if (!fields[c])
            continue;
        if (!m_session.tryOpen(select.blob(c), record.recordId, kColumns[c], *fields[c]))
            *fields[c] = userdata::unreadable();
    }
    record.AccountPassword = select.blob(4);
    return record;
}

bool RecordStore::keyTaken(const QString &typeName, const QString &accountName,
                           const QString &accountId, qint64 exceptId) {
    const UserData &opened = data();
    return std::any_of(opened.records.begin(), opened.records.end(), [&](const ListEntry &e) {
        return e.id != exceptId && e.TypeName == typeName &&
               userdata::sameNoCase(e.AccountName, accountName) &&
               userdata::sameNoCase(e.AccountID, accountId);
    });
}

std::vector<ListEntry> RecordStore::list() {
    return data().records;
}

int RecordStore::count() {
    return int(data().records.size());
}

std::vector<Record> RecordStore::all() {
    std::vector<Record> result;
    const UserData &opened = data();
    result.reserve(opened.records.size());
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
            "SELECT RecordId, RegDate FROM AccountData WHERE UserName = ?1");
        select.bind(1, m_session.userName());
        QString date;
        while (select.step())
            if (m_session.tryOpen(select.blob(1), select.integer(0), "RegDate", date) &&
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
    return m_session.decryptPassword(entry.AccountPassword, entry.recordId);
}

QString RecordStore::password(const Record &record) const {
    return m_session.decryptPassword(record.AccountPassword, record.recordId);
}
