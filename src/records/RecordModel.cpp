/*
 * Keeps the user's entries sorted by id in m_records and maps each shown row to an entry index
 * through m_rows, so filtering and sorting only rearrange m_rows and never move entries. The show
 * functions reset the model and rebuild m_rows by a predicate, in id order. sort permutes m_rows
 * and carries the view's persistent indexes along, and removeRecord shifts the indices above the
 * dropped entry down. Cell text comes from text(), which asks the decrypt function for a password
 * only when masking is off.
 */
#include "records/RecordModel.h"

#include "core/SearchKeys.h"
#include "storage/Crypto.h"

#include <algorithm>

RecordModel::RecordModel(Decrypt decrypt, QObject *parent)
    : QAbstractTableModel(parent), m_decrypt(std::move(decrypt)) {}

void RecordModel::setRecords(std::vector<ListEntry> records) {
    beginResetModel();
    m_records = std::move(records);
    // record() and removeRecord find entries with lower_bound on id, so m_records must stay sorted
    // by id.
    const auto byId = [](const ListEntry &a, const ListEntry &b) { return a.id < b.id; };
    // The store lists them in this order already.
    if (!std::is_sorted(m_records.begin(), m_records.end(), byId))
        std::sort(m_records.begin(), m_records.end(), byId);
    // Identity mapping: row i shows entry i until a filter or sort changes it.
    m_rows.resize(m_records.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i] = i;
    endResetModel();
}

void RecordModel::setMaskPasswords(bool mask) {
    if (mask == m_mask)
        return;
    m_mask = mask;
    // Only the password column repaints; skipped on no rows, where rowCount() - 1 would give an
    // invalid index.
    if (!m_rows.empty())
        emit dataChanged(index(0, PasswordColumn), index(rowCount() - 1, PasswordColumn));
}

template <typename Keep> void RecordModel::showWhere(Keep keep) {
    beginResetModel();
    m_rows.clear();
    for (std::size_t i = 0; i < m_records.size(); ++i)
        if (keep(m_records[i]))
            m_rows.push_back(i);
    endResetModel();
}

void RecordModel::showAll() {
    showWhere([](const ListEntry &) { return true; });
}

void RecordModel::showCategory(const QString &typeName) {
    showWhere([&](const ListEntry &e) { return e.TypeName == typeName; });
}

void RecordModel::showMatching(const QString &text) {
    if (text.isEmpty()) {
        showAll();
        return;
    }
    const PinyinQuery query(text);
    const QByteArray &needle = query.typed();
    // A byte set in both masks is needed by either way of matching, so an entry whose present mask
    // lacks one is dropped without any substring search.
    const quint64 needed = bytesPresentIn(needle) & bytesPresentIn(query.readingsTyped());
    showWhere([&](const ListEntry &e) {
        if (needed & ~e.present)
            return false;
        const QByteArrayView all(e.searchText);
        // Up to readingsAt the search text holds the lowered name and AccountPY, searched
        // literally; the rest holds the readings, which only the query's own matcher compares.
        return all.first(e.readingsAt).contains(needle) || query.matches(all.sliced(e.readingsAt));
    });
}

void RecordModel::showIds(const std::vector<qint64> &ids) {
    // binary_search needs `ids` sorted ascending; an unsorted vector can hide matching records.
    showWhere([&](const ListEntry &e) { return std::binary_search(ids.begin(), ids.end(), e.id); });
}

QString RecordModel::text(std::size_t record, int column) const {
    const ListEntry &e = m_records[record];
    switch (column) {
    case TypeNameColumn:
        return e.TypeName;
    case AccountNameColumn:
        return e.AccountName;
    case AccountIDColumn:
        return e.AccountID;
    case PasswordColumn:
        if (m_mask)
            return QString::fromLatin1(kMask);
        // A failing decrypt shows a placeholder in the cell instead of letting the exception leave
        // data().
        try {
            return m_decrypt(e);
        } catch (const std::exception &) {
            return tr("(无法解密)");
        }
    case URLColumn:
        return e.URL;
    default:
        return {};
    }
}

void RecordModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kColumns)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The view's persistent indexes (selection, current cell) are turned into entry indexes first,
    // so they can be found again after the rows move.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::size_t> records;
    for (const QModelIndex &index : before)
        records.push_back(m_rows[std::size_t(index.row())]);
    // One key per shown entry, computed once, so each password is decrypted once rather than on
    // every comparison; the stable sort keeps id order among equal keys.
    std::vector<QString> keys(m_records.size());
    for (std::size_t record : m_rows)
        keys[record] = text(record, column);
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](std::size_t a, std::size_t b) {
        const int c = keys[a].compare(keys[b], Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    // Shown passwords were opened to sort by: they go before their memory is given back.
    if (column == PasswordColumn)
        for (QString &key : keys)
            crypto::wipe(key);
    QModelIndexList after;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Linear search for each persistent index, so the cost grows with rows times persistent
        // indexes.
        const auto it = std::find(m_rows.begin(), m_rows.end(), records[i]);
        after << index(int(it - m_rows.begin()), before[int(i)].column());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void RecordModel::removeRecord(qint64 id) {
    const auto it = std::lower_bound(m_records.begin(), m_records.end(), id,
                                     [](const ListEntry &e, qint64 value) { return e.id < value; });
    if (it == m_records.end() || it->id != id)
        return;
    const std::size_t record = std::size_t(it - m_records.begin());
    const int row = rowOf(id);
    // A filtered-out record has no row; it leaves m_records without row signals.
    if (row >= 0)
        beginRemoveRows({}, row, row);
    m_records.erase(it);
    if (row >= 0)
        m_rows.erase(m_rows.begin() + row);
    // Entries after the erased one moved down by one. Example: rows [4, 2, 0], removing entry 2
    // erases row 1 giving [4, 0], then 4 becomes 3: [3, 0].
    for (std::size_t &r : m_rows)
        if (r > record)
            --r;
    if (row >= 0)
        endRemoveRows();
}

QString RecordModel::password(int row) const {
    return m_decrypt(entry(row));
}

const ListEntry *RecordModel::record(qint64 id) const {
    const auto it = std::lower_bound(m_records.begin(), m_records.end(), id,
                                     [](const ListEntry &e, qint64 value) { return e.id < value; });
    return it != m_records.end() && it->id == id ? &*it : nullptr;
}

QString RecordModel::password(const ListEntry &entry) const {
    return m_decrypt(entry);
}

int RecordModel::rowOf(qint64 id) const {
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_records[m_rows[i]].id == id)
            return int(i);
    return -1;
}

int RecordModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant RecordModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    // The password column gets no tooltip, so the plain password never appears in one.
    if (role == Qt::ToolTipRole && index.column() == PasswordColumn)
        return {};
    return text(m_rows[std::size_t(index.row())], index.column());
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case TypeNameColumn:
        return tr("帐号分类");
    case AccountNameColumn:
        return tr("帐号名称");
    case AccountIDColumn:
        return tr("用户名");
    case PasswordColumn:
        return tr("密码");
    case URLColumn:
        return tr("网址");
    default:
        return {};
    }
}
