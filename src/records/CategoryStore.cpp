/*
 * Keeps one user's categories in two places: the database rows, and the cached UserData that
 * userdata::opened returns for this session. Each change writes the rows first, inside a
 * transaction. The cache is changed only after commit, so a statement that throws leaves the cache
 * showing the old state. Names match exactly. When several categories share a name, firstNamed
 * picks one row, but rename and remove still act on every cached record with that name.
 */
#include "records/CategoryStore.h"

#include "records/UserData.h"
#include "storage/Database.h"
#include "users/Session.h"

#include <algorithm>

namespace {

// The category of that name that comes first in tree order.
std::vector<StoredCategory>::iterator firstNamed(std::vector<StoredCategory> &categories,
                                                 const QString &name) {
    // Starts at end, and end is returned when no category has the name. Each caller tests for end
    // before using the result. With icon numbers 5, 3, 3 under one name, the strict less-than
    // keeps the first 3, the second element.
    auto first = categories.end();
    for (auto it = categories.begin(); it != categories.end(); ++it)
        if (it->category.TypeName == name &&
            (first == categories.end() || it->category.icoIndex < first->category.icoIndex))
            first = it;
    return first;
}

} // namespace

std::vector<Category> CategoryStore::list() {
    const UserData &data = userdata::opened(m_database, m_session);
    std::vector<Category> result;
    result.reserve(data.categories.size());
    for (const StoredCategory &stored : data.categories)
        result.push_back(stored.category);
    // Stable, so categories with equal icon numbers stay in cache order, and add appends to that
    // order.
    std::stable_sort(result.begin(), result.end(),
                     [](const Category &a, const Category &b) { return a.icoIndex < b.icoIndex; });
    return result;
}

bool CategoryStore::exists(const QString &typeName) {
    const UserData &data = userdata::opened(m_database, m_session);
    return std::any_of(data.categories.begin(), data.categories.end(),
                       [&](const StoredCategory &c) { return c.category.TypeName == typeName; });
}

void CategoryStore::add(const Category &category) {
    UserData &data = userdata::opened(m_database, m_session);
    // The database insert runs before push_back, so a failed insert adds nothing to the cache.
    const StoredCategory stored{userdata::newRowId(), category};
    userdata::insertCategory(m_database.connection(), m_session, stored);
    data.categories.push_back(stored);
}

void CategoryStore::rename(const QString &oldName, const QString &newName) {
    UserData &data = userdata::opened(m_database, m_session);
    const auto category = firstNamed(data.categories, oldName);
    sql::Connection &db = m_database.connection();
    // The category row and every moved record are written in this one transaction. The cache is
    // touched only after commit.
    sql::Transaction transaction(db);
    if (category != data.categories.end()) {
        // The new nonce and the seal of the new name come from a Row made for this category's id.
        // The WHERE clause also matches UserName, so only this user's row changes.
        const Session::Row row = m_session.newRow(category->typeId);
        sql::Statement update = db.prepare("UPDATE AccountType SET TypeNonce = ?1, TypeName = ?2"
                                           " WHERE TypeId = ?3 AND UserName = ?4");
        update.bind(1, row.nonce())
            .bind(2, row.seal(newName, kCategoryName))
            .bind(3, category->typeId)
            .bind(4, m_session.userName());
        update.run();
    }
    // A row is sealed whole under a new nonce each time it is written: the records moved are
    // opened and sealed again with the new name.
    std::vector<std::pair<ListEntry *, SealedRecord>> moved;
    // Prepared once and reset for each record. It asks whether another row already holds the key
    // the new seal gives.
    sql::Statement taken =
        db.prepare("SELECT 1 FROM AccountData WHERE RecordKey = ?1 AND RecordId <> ?2");
    // Records are moved even when no category row had the old name.
    for (ListEntry &entry : data.records) {
        if (entry.TypeName != oldName)
            continue;
        // A record with a value that no longer opens keeps its row as it is: sealing it again
        // would turn the damage into a value.
        bool whole = false;
        std::optional<PlainRecord> record =
            userdata::readRecord(db, m_session, entry.recordId, &whole);
        // Skipped records keep the old name, both in their row and in the cache.
        if (!record || !whole)
            continue;
        record->TypeName = newName;
        SealedRecord sealed = userdata::seal(m_session, *record);
        taken.reset();
        taken.bind(1, sealed.key).bind(2, record->recordId);
        if (taken.step()) // twins of an older file keep a key of their own row
            sealed.key = userdata::ownKey(m_session, record->recordId);
        // Done only after sealing. The rewrite is given the separate sealed values.
        crypto::wipe(record->Password);
        userdata::rewrite(db, m_session, *record, sealed);
        moved.emplace_back(&entry, std::move(sealed));
    }
    transaction.commit();
    if (category != data.categories.end())
        category->category.TypeName = newName;
    // Each moved cache entry takes the new nonce and sealed password of its rewritten row. Without
    // this, the cached value would no longer open against that row.
    for (auto &[entry, sealed] : moved) {
        entry->TypeName = newName;
        entry->nonce = sealed.nonce;
        entry->AccountPassword = sealed.values[4];
    }
}

void CategoryStore::remove(const QString &typeName) {
    UserData &data = userdata::opened(m_database, m_session);
    // When two categories share the name, only the first in tree order loses its row. Every record
    // with the name is still deleted below.
    const auto category = firstNamed(data.categories, typeName);
    sql::Connection &db = m_database.connection();
    sql::Transaction transaction(db);
    if (category != data.categories.end()) {
        sql::Statement remove =
            db.prepare("DELETE FROM AccountType WHERE TypeId = ?1 AND UserName = ?2");
        remove.bind(1, category->typeId).bind(2, m_session.userName());
        remove.run();
    }
    sql::Statement records =
        db.prepare("DELETE FROM AccountData WHERE RecordId = ?1 AND UserName = ?2");
    // Records are found through the cache, not by name in SQL, so only rows the cache knows are
    // deleted.
    for (const ListEntry &entry : data.records) {
        if (entry.TypeName != typeName)
            continue;
        records.reset();
        records.bind(1, entry.recordId).bind(2, m_session.userName());
        records.run();
    }
    transaction.commit();
    if (category != data.categories.end())
        data.categories.erase(category);
    std::erase_if(data.records, [&](const ListEntry &e) { return e.TypeName == typeName; });
}
