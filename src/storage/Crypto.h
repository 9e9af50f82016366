#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <stdexcept>

namespace crypto {

// A secret could not be opened: wrong key, or the ciphertext was changed.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Initialises libsodium once; throws CryptoError when it cannot.
void init();

// Bytes in libsodium's guarded, locked memory; wiped and freed on destruction. Move-only.
class SecureBytes {
public:
    SecureBytes() = default;
    explicit SecureBytes(std::size_t size);
    static SecureBytes fromUtf8(const QString &text);
    SecureBytes(SecureBytes &&other) noexcept;
    SecureBytes &operator=(SecureBytes &&other) noexcept;
    SecureBytes(const SecureBytes &) = delete;
    SecureBytes &operator=(const SecureBytes &) = delete;
    ~SecureBytes();

    unsigned char *data() { return m_data; }
    const unsigned char *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    void clear();

private:
    unsigned char *m_data = nullptr;
    std::size_t m_size = 0;
};

// Cost of the password hashing (Argon2id). Stored with each user so that it can be raised later.
struct KdfParams {
    quint64 opsLimit;
    quint64 memLimit;
    static KdfParams interactive();
    static KdfParams minimal(); // for tests only: fast and weak
    // About half a second on this machine with at least 64 MiB, measured once per process.
    static KdfParams calibrated();
    // Within what this program ever writes, so that parameters read from a crafted file can
    // neither hang the program nor exhaust its memory.
    KdfParams clamped() const;
    bool operator==(const KdfParams &) const = default;
};

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kSaltSize = 16;

QByteArray randomBytes(std::size_t size);
SecureBytes randomKey();

// Argon2id verifier text of a login password, and its check (exact comparison of passwords).
QString hashPassword(const QString &password, const KdfParams &params);
bool verifyPassword(const QString &verifier, const QString &password);

// Key-encryption key derived from a login password with Argon2id.
SecureBytes deriveKey(const QString &password, const QByteArray &salt, const KdfParams &params);

// XChaCha20-Poly1305: version byte, 24-byte random nonce, ciphertext with tag.
// `context` is bound as associated data, so a secret sealed for one purpose opens for no other.
QByteArray seal(const SecureBytes &key, const unsigned char *plain, std::size_t size,
                QByteArrayView context);
SecureBytes open(const SecureBytes &key, const QByteArray &sealed, QByteArrayView context);

// The values of one row under one random 24-byte nonce: value `index` is XChaCha20-Poly1305
// under the nonce with its last 8 bytes XORed with `index`, padded to whole blocks first, so
// HChaCha20 runs once for the row and no value carries a nonce of its own. A row written again
// takes a new nonce: no nonce is ever used twice with one key.
class RowCipher {
public:
    static constexpr std::size_t kNonceSize = 24;
    static QByteArray newNonce();
    // Throws CryptoError when the key or the nonce has the wrong size.
    RowCipher(const SecureBytes &key, QByteArrayView nonce);
    RowCipher(const RowCipher &) = delete;
    RowCipher &operator=(const RowCipher &) = delete;
    ~RowCipher();

    QByteArray seal(QByteArrayView plain, QByteArrayView context, quint64 index) const;
    // The plain bytes into `plain` (ordinary memory, the caller's to wipe); false (and `plain`
    // empty) when the value does not open.
    bool open(QByteArrayView sealed, QByteArrayView context, quint64 index,
              QByteArray &plain) const;
    // The same into `out`, which has room for `capacity` bytes (the caller wipes it); the
    // plain length, or -1 when the value does not open or does not fit.
    qsizetype open(QByteArrayView sealed, QByteArrayView context, quint64 index, unsigned char *out,
                   std::size_t capacity) const;
    // Opens `sealed` and seals the same padded bytes under `to`, with the same context and
    // index, into `out`, which has room for sealed.size() bytes: a value carried to a new key
    // without being taken apart. When `plain` is given, the unpadded plain bytes are also
    // copied there, if they fit in `capacity` (the caller wipes them). The plain length, or -1
    // when the value does not open (and nothing was written).
    qsizetype reseal(QByteArrayView sealed, QByteArrayView context, quint64 index,
                     const RowCipher &to, unsigned char *out, unsigned char *plain = nullptr,
                     std::size_t capacity = 0) const;

private:
    unsigned char m_subkey[32];
    unsigned char m_tail[8];
};

// A subkey of `key` for one purpose (libsodium's key derivation, 8-character context).
SecureBytes subkey(const SecureBytes &key, quint64 id, const char (&context)[9]);
// A keyed hash (BLAKE2b, 32 bytes): equal inputs give equal hashes only under the same key.
QByteArray keyedHash(const SecureBytes &key, QByteArrayView data);

// Overwrites the characters of a string that held a secret.
void wipe(QString &text);
void wipe(QByteArray &bytes);

} // namespace crypto
