#pragma once

#include "storage/Crypto.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <unordered_map>

struct UserData;
namespace userdata {
struct SealedRows;
}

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

    // The values of one row of this user's (a record's or category's id; 0 for his settings),
    // sealed under the row's nonce, each bound to his id, the row and its column.
    class Row {
    public:
        QByteArray seal(const QString &text, const char *column) const;
        // False (and `text` empty) when the value was changed, moved or belongs to another key
        // or row.
        bool open(QByteArrayView sealed, const char *column, QString &text) const;
        // The same, the value left as the UTF-8 it is sealed in.
        bool openUtf8(QByteArrayView sealed, const char *column, QByteArray &utf8) const;
        // The same into `out`, room for `capacity` bytes: the plain length, or -1 when the
        // value does not open or does not fit (the caller wipes what it was given).
        qsizetype openInto(QByteArrayView sealed, const char *column, unsigned char *out,
                           std::size_t capacity) const;
        // Throws crypto::CryptoError where open() says false.
        QString open(QByteArrayView sealed, const char *column) const;
        // Carries a value of this row to `to`, the same row of the same user under another key
        // or nonce, without taking it apart: into `out`, room for sealed.size() bytes, and its
        // plain UTF-8 also into `plain` when given and it fits in `capacity`. The plain length,
        // or -1 when the value does not open.
        qsizetype reseal(QByteArrayView sealed, const char *column, const Row &to,
                         unsigned char *out, unsigned char *plain = nullptr,
                         std::size_t capacity = 0) const;
        const QByteArray &nonce() const { return m_nonce; }

    private:
        friend class Session;
        Row(const Session &session, qint64 row, QByteArray nonce);
        // The associated data of one column, in `buffer`.
        QByteArrayView context(const char *column, char (&buffer)[128]) const;
        const Session &m_session;
        QByteArray m_nonce;
        crypto::RowCipher m_cipher;
        char m_prefix[64]; // purpose, user id and row: the associated data before the column
        std::size_t m_prefixSize = 0;
    };
    // A row about to be written: a new nonce, never used before.
    Row newRow(qint64 row) const;
    // A row as it was written. A nonce of the wrong size opens nothing.
    Row row(qint64 row, const QByteArray &nonce) const;

    // The keyed hash that makes a record key unique in the data file without showing it:
    // the category as it is, the name and the ID without regard to Latin letter case.
    QByteArray recordKey(const QString &typeName, const QString &accountName,
                         const QString &accountId) const;
    // The same of the three values as the UTF-8 they are sealed in.
    QByteArray recordKey(QByteArrayView typeName, QByteArrayView accountName,
                         QByteArrayView accountId) const;
    // What that hash is taken of: equal for two records exactly when their keys are the same.
    static QByteArray recordKeyText(const QString &typeName, const QString &accountName,
                                    const QString &accountId);

    // A record's password, sealed in its row (older rows: under the old purpose text alone).
    // Throws crypto::CryptoError when the value was changed or belongs to another key or row.
    QString decryptPassword(const QByteArray &sealed, qint64 recordId,
                            const QByteArray &nonce) const;

    const crypto::SecureBytes &dataKey() const { return m_dataKey; }

    // A locked session holds no key and no opened value: nothing can be read until the user
    // unlocks it with his login password (UserStore::unlock).
    void lock();
    bool isLocked() const { return m_dataKey.isEmpty(); }
    // The keys go, as at a lock; what was opened stays until the session itself ends (the
    // program's end, where the process gives that memory back whole).
    void forgetKeys();
    void unlock(crypto::SecureBytes dataKey);
    crypto::SecureBytes takeKey();

    // The user's categories and records as opened at login (RecordStore, CategoryStore); null
    // until they are first read, and again after a lock or a change that replaced them.
    UserData *data() const { return m_data.get(); }
    void setData(std::unique_ptr<UserData> data) const;
    void forgetData() const;
    // The sealed rows read while the key was derived, kept for the first reading after a login
    // or unlock.
    void keepSealed(std::shared_ptr<userdata::SealedRows> rows) const {
        m_sealed = std::move(rows);
    }
    std::shared_ptr<userdata::SealedRows> takeSealed() const { return std::move(m_sealed); }
    // The handle a record had before its opened copy was forgotten (0: none), so that a list
    // read again after an unlock finds the same records under the same handles.
    qint64 rememberedId(qint64 recordId) const;
    qint64 rememberedNextId() const { return m_nextId; }

private:
    QString m_userName;
    QByteArray m_userId;
    crypto::SecureBytes m_dataKey;
    crypto::SecureBytes m_hashKey;
    mutable std::unique_ptr<UserData> m_data;
    mutable std::shared_ptr<userdata::SealedRows> m_sealed;
    mutable std::unordered_map<qint64, qint64> m_ids; // record id → handle
    mutable qint64 m_nextId = 1;
};
