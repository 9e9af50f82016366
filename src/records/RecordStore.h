#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class Database;
class Session;

// One account record. The password stays sealed under the user's data key; the session
// decrypts it only when it is shown, copied or typed.
struct Record {
    qint64 id = 0;       // this session's handle of the record: ascending in the order made
    qint64 recordId = 0; // the row's stable random id in the data file
    QByteArray nonce;    // the nonce its values are sealed under
    QString TypeName;
    QString AccountName;
    QString AccountPY;
    QString AccountID;
    QByteArray AccountPassword;
    QString RegDate; // "yyyy-mm-dd" or empty
    QString URL;
    QString Remarks;
};

// What the record editor writes; the store computes the pinyin columns and seals every value.
struct RecordInput {
    QString TypeName;
    QString AccountName;
    QString AccountID;
    QString Password;
    QString RegDate;
    QString URL;
    QString Remarks;
};

// The few columns the record list shows, plus the text the quick search looks in.
struct ListEntry {
    qint64 id = 0;
    qint64 recordId = 0;
    QByteArray nonce;
    QString TypeName;
    QString AccountName;
    QString AccountID;
    QString URL;
    QByteArray AccountPassword;
    // Lower-case name and AccountPY, separated by a character nobody types, so that a typed
    // text never matches across the two; from `readingsAt` on, the name's pinyin readings
    // (SearchKeys::readings). In UTF-8: a typed text (itself UTF-8) matches only whole
    // characters of it, and the mostly Latin keys take half the memory the filter runs through
    // at each keystroke.
    QByteArray searchText;
    quint32 readingsAt = 0;
    quint64 present = 0; // bytesPresentIn(searchText): what most texts typed are not found by
};

// Exact-match search over several fields; empty fields are not compared.
struct FindCriteria {
    QString TypeName;
    QString AccountName;
    QString AccountID;
    QString RegDate; // already in the stored form
    QString URL;
};

// The records of the session's user. They are read and opened once, at the first use after a
// login or unlock, and kept with the session; every change goes to the data file first, sealed,
// and then to the opened copy.
class RecordStore {
public:
    RecordStore(Database &database, const Session &session)
        : m_database(database), m_session(session) {}

    qint64 add(const RecordInput &input);
    // Adds `categories` (new ones) and `records` in one transaction: all or nothing. The
    // caller has checked them as the editor does; a record key taken makes it fail whole.
    // `progress` hears how many records are written, now and then.
    void addAll(const std::vector<struct Category> &categories,
                const std::vector<RecordInput> &records,
                const std::function<void(int done, int total)> &progress = {});
    void update(qint64 id, const RecordInput &input);
    // Removes exactly that record of this user.
    bool remove(qint64 id);
    std::optional<Record> get(qint64 id);

    // Whether another record of this user (not `exceptId`) has this category, name and ID: the
    // category exactly, the name and the ID without regard to Latin letter case.
    bool keyTaken(const QString &typeName, const QString &accountName, const QString &accountId,
                  qint64 exceptId = 0);

    std::vector<ListEntry> list();
    std::vector<Record> all();
    std::vector<qint64> find(const FindCriteria &criteria);
    int count();

    QString password(const ListEntry &entry) const;
    QString password(const Record &record) const;

private:
    struct UserData &data();
    Database &m_database;
    const Session &m_session;
};

// Fills the quick search's keys of `entry`; `accountPY` and `readings` in UTF-8.
void setSearchText(ListEntry &entry, const QString &accountName, QByteArrayView accountPY,
                   QByteArrayView readings);
