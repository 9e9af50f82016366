#include "users/Session.h"

#include "records/UserData.h"

#include <QtEndian>
#include <cstring>

namespace {
constexpr char kLegacyPasswordContext[] = "ombrivo.account-password.v1";
constexpr char kValueContext[] = "ombrivo.value.v2";
constexpr char kHashContext[] = "recordky";

QByteArray asciiFolded(const QString &text) {
    QByteArray utf8 = text.toUtf8();
    for (char &c : utf8)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return utf8;
}
} // namespace

Session::Session(QString userName, QByteArray userId, crypto::SecureBytes dataKey)
    : m_userName(std::move(userName)), m_userId(std::move(userId)) {
    unlock(std::move(dataKey));
}

Session::Session(Session &&) noexcept = default;
Session &Session::operator=(Session &&) noexcept = default;
Session::~Session() = default;

QByteArray Session::context(qint64 row, const char *column) const {
    QByteArray aad;
    aad.reserve(64);
    aad.append(kValueContext, sizeof kValueContext);
    aad.append(m_userId);
    char bytes[8];
    qToLittleEndian<qint64>(row, bytes);
    aad.append(bytes, 8);
    aad.append(column);
    return aad;
}

QByteArray Session::seal(const QString &text, qint64 row, const char *column) const {
    QByteArray plain = text.toUtf8();
    QByteArray sealed = crypto::sealPadded(m_dataKey, plain, context(row, column));
    crypto::wipe(plain);
    return sealed;
}

bool Session::tryOpen(QByteArrayView sealed, qint64 row, const char *column,
                      QString &text) const {
    QByteArray plain;
    if (!crypto::openPadded(m_dataKey, sealed, context(row, column), plain)) {
        text.clear();
        return false;
    }
    text = QString::fromUtf8(plain);
    crypto::wipe(plain);
    return true;
}

QString Session::open(const QByteArray &sealed, qint64 row, const char *column) const {
    QString text;
    if (!tryOpen(sealed, row, column, text))
        throw crypto::CryptoError("the encrypted value is damaged or the key is wrong");
    return text;
}

QByteArray Session::recordKey(const QString &typeName, const QString &accountName,
                              const QString &accountId) const {
    QByteArray key = typeName.toUtf8();
    key.append('\0').append(asciiFolded(accountName)).append('\0').append(asciiFolded(accountId));
    QByteArray hash = crypto::keyedHash(m_hashKey, key);
    crypto::wipe(key);
    return hash;
}

QByteArray Session::encryptPassword(const QString &password, qint64 recordId) const {
    return seal(password, recordId, "AccountPassword");
}

QString Session::decryptPassword(const QByteArray &sealed, qint64 recordId) const {
    if (!isLegacy())
        return open(sealed, recordId, "AccountPassword");
    const crypto::SecureBytes plain = crypto::open(m_dataKey, sealed, kLegacyPasswordContext);
    return QString::fromUtf8(reinterpret_cast<const char *>(plain.data()), qsizetype(plain.size()));
}

void Session::lock() {
    m_dataKey.clear();
    m_hashKey.clear();
    forgetData();
}

void Session::unlock(crypto::SecureBytes dataKey) {
    m_dataKey = std::move(dataKey);
    m_hashKey = isLegacy() || m_dataKey.isEmpty() ? crypto::SecureBytes()
                                                  : crypto::subkey(m_dataKey, 1, kHashContext);
}

crypto::SecureBytes Session::takeKey() {
    m_hashKey.clear();
    forgetData();
    return std::move(m_dataKey);
}

void Session::setData(std::unique_ptr<UserData> data) const {
    m_data = std::move(data);
}

void Session::forgetData() const {
    if (!m_data)
        return;
    m_ids.clear();
    for (const ListEntry &entry : m_data->records)
        m_ids.emplace(entry.recordId, entry.id);
    m_nextId = m_data->nextId;
    m_data.reset();
}

qint64 Session::rememberedId(qint64 recordId) const {
    const auto it = m_ids.find(recordId);
    return it == m_ids.end() ? 0 : it->second;
}
