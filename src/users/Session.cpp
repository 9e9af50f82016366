/*
 * Holds a logged-in user's keys and binds every sealed value to its place: a Row joins a purpose
 * text, the user id, the row id and the column name into the associated data, and uses a hash of
 * the column name as the nonce index under the row's nonce. Record keys are hashed from a
 * case-folded text with a subkey of the data key, so they stay unique without being shown. lock
 * and takeKey drop the opened data first, keeping record handles for a list read after unlock.
 */
#include "users/Session.h"

#include "records/UserData.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <sodium.h>

namespace {
constexpr char kLegacyPasswordContext[] = "ombrivo.account-password.v1";
constexpr char kValueContext[] = "ombrivo.value.v2";
constexpr char kHashContext[] = "recordky";

// The UTF-8 of a name or ID with its Latin capitals made small, appended to `out`.
void appendAsciiFolded(QByteArray &out, QByteArrayView utf8) {
    const qsizetype from = out.size();
    out.append(utf8);
    for (qsizetype i = from; i < out.size(); ++i)
        if (out[i] >= 'A' && out[i] <= 'Z')
            out[i] = char(out[i] - 'A' + 'a');
}

// Zero bytes separate the parts: "Mail", "Bob", "X1" gives the eleven bytes "Mail\0bob\0x1", so
// "BOB" and "bob" make the same key while the category keeps its case.
QByteArray recordKeyOf(QByteArrayView typeName, QByteArrayView accountName,
                       QByteArrayView accountId) {
    QByteArray key;
    key.reserve(typeName.size() + accountName.size() + accountId.size() + 2);
    key.append(typeName).append('\0');
    appendAsciiFolded(key, accountName);
    key.append('\0');
    appendAsciiFolded(key, accountId);
    return key;
}
} // namespace

Session::Session(QString userName, QByteArray userId, crypto::SecureBytes dataKey)
    : m_userName(std::move(userName)), m_userId(std::move(userId)) {
    unlock(std::move(dataKey));
}

Session::Session(Session &&) noexcept = default;
Session &Session::operator=(Session &&) noexcept = default;
Session::~Session() = default;

namespace {
// Each column's place among the row's values (the nonce's index), from its name.
quint64 columnIndex(const char *column) {
    // The same column name always gives the same index, so seal and open of a column agree without
    // storing the index.
    quint64 hash = 14695981039346656037ULL; // FNV-1a
    for (const char *c = column; *c; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211ULL;
    return hash;
}
// A nonce that opens nothing stands for a missing or damaged one.
QByteArray usableNonce(const QByteArray &nonce) {
    // A stored nonce of any other length is replaced by one of the right length, so the row's
    // cipher can always be built.
    return nonce.size() == qsizetype(crypto::RowCipher::kNonceSize)
               ? nonce
               : QByteArray(qsizetype(crypto::RowCipher::kNonceSize), '\0');
}
// A locked session seals and opens nothing (Row checks); its rows still need a key to be made.
const crypto::SecureBytes &keyOrNone(const Session &session) {
    // The Row's cipher is built with this key while the session is locked; every Row method checks
    // isLocked before using the cipher.
    static const crypto::SecureBytes none(crypto::kKeySize);
    return session.isLocked() ? none : session.dataKey();
}
} // namespace

Session::Row::Row(const Session &session, qint64 row, QByteArray nonce)
    : m_session(session), m_nonce(std::move(nonce)), m_cipher(keyOrNone(session), m_nonce) {
    // The purpose text with its terminating zero, the user's id, the row: at most 17 + 16 + 8.
    const QByteArray &userId = session.m_userId;
    // The id is cut at 32 bytes, so with the 17 bytes of purpose text and zero and the 8 of the
    // row the prefix stays within m_prefix's 64; a 16-byte id gives 41.
    const std::size_t idSize = std::min<std::size_t>(std::size_t(userId.size()), 32);
    std::memcpy(m_prefix, kValueContext, sizeof kValueContext);
    std::memcpy(m_prefix + sizeof kValueContext, userId.constData(), idSize);
    qToLittleEndian<qint64>(row, m_prefix + sizeof kValueContext + idSize);
    m_prefixSize = sizeof kValueContext + idSize + 8;
}

QByteArrayView Session::Row::context(const char *column, char (&buffer)[128]) const {
    // The column name is cut so that prefix and name fit the 128-byte buffer; the view returned
    // points into that buffer and is used only while the caller's buffer lives.
    const std::size_t length = std::min(std::strlen(column), sizeof buffer - m_prefixSize);
    std::memcpy(buffer, m_prefix, m_prefixSize);
    std::memcpy(buffer + m_prefixSize, column, length);
    return {buffer, qsizetype(m_prefixSize + length)};
}

QByteArray Session::Row::seal(const QString &text, const char *column) const {
    // Sealing needs the real key, so a locked session throws rather than seal under the key from
    // keyOrNone.
    if (m_session.isLocked())
        throw crypto::CryptoError("no key to encrypt with");
    char buffer[128];
    QByteArray plain = text.toUtf8();
    QByteArray sealed = m_cipher.seal(plain, context(column, buffer), columnIndex(column));
    crypto::wipe(plain);
    return sealed;
}

bool Session::Row::open(QByteArrayView sealed, const char *column, QString &text) const {
    text.clear();
    if (m_session.isLocked())
        return false;
    char buffer[128];
    const QByteArrayView aad = context(column, buffer);
    // Short values open on the stack; the rare long one (remarks) in a buffer of its own.
    unsigned char small[512];
    // A value of up to 512 sealed bytes opens into the stack buffer, and only the bytes written
    // are wiped once the text is copied out.
    if (std::size_t(sealed.size()) <= sizeof small) {
        const qsizetype length =
            m_cipher.open(sealed, aad, columnIndex(column), small, sizeof small);
        if (length < 0)
            return false;
        text = QString::fromUtf8(reinterpret_cast<const char *>(small), length);
        sodium_memzero(small, std::size_t(length));
        return true;
    }
    QByteArray plain;
    if (!m_cipher.open(sealed, aad, columnIndex(column), plain))
        return false;
    text = QString::fromUtf8(plain);
    crypto::wipe(plain);
    return true;
}

bool Session::Row::openUtf8(QByteArrayView sealed, const char *column, QByteArray &utf8) const {
    utf8.clear();
    if (m_session.isLocked())
        return false;
    char buffer[128];
    return m_cipher.open(sealed, context(column, buffer), columnIndex(column), utf8);
}

qsizetype Session::Row::reseal(QByteArrayView sealed, const char *column, const Row &to,
                               unsigned char *out, unsigned char *plain,
                               std::size_t capacity) const {
    if (m_session.isLocked() || to.m_session.isLocked())
        return -1;
    // The associated data must be the same on both sides: same user, same row.
    if (m_prefixSize != to.m_prefixSize || std::memcmp(m_prefix, to.m_prefix, m_prefixSize) != 0)
        throw crypto::CryptoError("a value can only be carried to its own row");
    char buffer[128];
    return m_cipher.reseal(sealed, context(column, buffer), columnIndex(column), to.m_cipher, out,
                           plain, capacity);
}

qsizetype Session::Row::openInto(QByteArrayView sealed, const char *column, unsigned char *out,
                                 std::size_t capacity) const {
    if (m_session.isLocked())
        return -1;
    char buffer[128];
    return m_cipher.open(sealed, context(column, buffer), columnIndex(column), out, capacity);
}

QString Session::Row::open(QByteArrayView sealed, const char *column) const {
    QString text;
    if (!open(sealed, column, text))
        throw crypto::CryptoError("the encrypted value is damaged or the key is wrong");
    return text;
}

// Each call draws a new nonce, so a rewrite of a row never reuses the nonce it was read with.
Session::Row Session::newRow(qint64 row) const {
    return Row(*this, row, crypto::RowCipher::newNonce());
}

Session::Row Session::row(qint64 row, const QByteArray &nonce) const {
    return Row(*this, row, usableNonce(nonce));
}

QByteArray Session::recordKey(const QString &typeName, const QString &accountName,
                              const QString &accountId) const {
    // The QString overload converts to UTF-8 through recordKeyText; both overloads hash the same
    // bytes with m_hashKey and so give the same key for the same values, and the plain key text is
    // wiped.
    QByteArray key = recordKeyText(typeName, accountName, accountId);
    QByteArray hash = crypto::keyedHash(m_hashKey, key);
    crypto::wipe(key);
    return hash;
}

QByteArray Session::recordKey(QByteArrayView typeName, QByteArrayView accountName,
                              QByteArrayView accountId) const {
    QByteArray key = recordKeyOf(typeName, accountName, accountId);
    QByteArray hash = crypto::keyedHash(m_hashKey, key);
    crypto::wipe(key);
    return hash;
}

QByteArray Session::recordKeyText(const QString &typeName, const QString &accountName,
                                  const QString &accountId) {
    QByteArray type = typeName.toUtf8();
    QByteArray name = accountName.toUtf8();
    QByteArray id = accountId.toUtf8();
    QByteArray key = recordKeyOf(type, name, id);
    crypto::wipe(type);
    crypto::wipe(name);
    crypto::wipe(id);
    return key;
}

QString Session::decryptPassword(const QByteArray &sealed, qint64 recordId,
                                 const QByteArray &nonce) const {
    // Sealed rows open through their row and the AccountPassword column; legacy rows open under
    // the old purpose text alone, with no row or user bound in.
    if (!isLegacy())
        return row(recordId, nonce).open(sealed, "AccountPassword");
    const crypto::SecureBytes plain = crypto::open(m_dataKey, sealed, kLegacyPasswordContext);
    return QString::fromUtf8(reinterpret_cast<const char *>(plain.data()), qsizetype(plain.size()));
}

void Session::lock() {
    // forgetData notes the record handles and next id before the opened data goes; the keys
    // follow.
    forgetData();
    forgetKeys();
}

void Session::forgetKeys() {
    m_dataKey.clear();
    m_hashKey.clear();
}

void Session::unlock(crypto::SecureBytes dataKey) {
    m_dataKey = std::move(dataKey);
    // No hash key is made for a legacy session or an empty data key; otherwise it is subkey 1 of
    // the data key under kHashContext.
    m_hashKey = isLegacy() || m_dataKey.isEmpty() ? crypto::SecureBytes()
                                                  : crypto::subkey(m_dataKey, 1, kHashContext);
}

crypto::SecureBytes Session::takeKey() {
    // The data key is moved out to the caller; UserStore::unlock moves a freshly opened key into
    // the live session this way.
    m_hashKey.clear();
    forgetData();
    return std::move(m_dataKey);
}

void Session::setData(std::unique_ptr<UserData> data) const {
    m_data = std::move(data);
}

void Session::forgetData() const {
    // The kept sealed rows go every time; with no opened data, the handle map and next id from an
    // earlier call stay as they were.
    m_sealed.reset();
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
