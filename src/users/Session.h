#pragma once

#include "storage/Crypto.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <unordered_map>

struct UserData;

// A logged-in user: his name, his stable random id and his unwrapped data key, the only way to
// read or write anything of his. Every value he typed or chose is sealed under that key, bound
// to his id, its row and its column, so it opens nowhere else. The key lives in locked memory
// and is wiped when the session is locked or ends.
//
// A session of a row in the older, unsealed form has no id: only the account passwords are
// sealed there (under the old purpose text), and the rest is read as it stands.
class Session {
public:
    Session(QString userName, QByteArray userId, crypto::SecureBytes dataKey);
    Session(Session &&) noexcept;
    Session &operator=(Session &&) noexcept;
    ~Session();

    const QString &userName() const { return m_userName; }
    void setUserName(const QString &name) { m_userName = name; }
    const QByteArray &userId() const { return m_userId; }
    bool isLegacy() const { return m_userId.isEmpty(); }

    // A value of this user's for one row (a record's or category's id; 0 for his settings) and
    // one column.
    QByteArray seal(const QString &text, qint64 row, const char *column) const;
    // Throws crypto::CryptoError when the value was changed, moved or belongs to another key.
    QString open(const QByteArray &sealed, qint64 row, const char *column) const;
    bool tryOpen(QByteArrayView sealed, qint64 row, const char *column, QString &text) const;

    // The keyed hash that makes a record key unique in the data file without showing it:
    // the category as it is, the name and the ID without regard to Latin letter case.
    QByteArray recordKey(const QString &typeName, const QString &accountName,
                         const QString &accountId) const;

    QByteArray encryptPassword(const QString &password, qint64 recordId) const;
    // Throws crypto::CryptoError when the value was changed or belongs to another key.
    QString decryptPassword(const QByteArray &sealed, qint64 recordId) const;

    const crypto::SecureBytes &dataKey() const { return m_dataKey; }

    // A locked session holds no key and no opened value: nothing can be read until the user
    // unlocks it with his login password (UserStore::unlock).
    void lock();
    bool isLocked() const { return m_dataKey.isEmpty(); }
    void unlock(crypto::SecureBytes dataKey);
    crypto::SecureBytes takeKey();

    // The user's categories and records as opened at login (RecordStore, CategoryStore); null
    // until they are first read, and again after a lock or a change that replaced them.
    UserData *data() const { return m_data.get(); }
    void setData(std::unique_ptr<UserData> data) const;
    void forgetData() const;
    // The handle a record had before its opened copy was forgotten (0: none), so that a list
    // read again after an unlock finds the same records under the same handles.
    qint64 rememberedId(qint64 recordId) const;
    qint64 rememberedNextId() const { return m_nextId; }

private:
    QByteArray context(qint64 row, const char *column) const;

    QString m_userName;
    QByteArray m_userId;
    crypto::SecureBytes m_dataKey;
    crypto::SecureBytes m_hashKey;
    mutable std::unique_ptr<UserData> m_data;
    mutable std::unordered_map<qint64, qint64> m_ids; // record id → handle
    mutable qint64 m_nextId = 1;
};
