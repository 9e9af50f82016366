/*
 * Builds SQLCipher's raw-key text for a file's salt, stretching the program password with
 * OpenSSL's PBKDF2. It caches up to kKept recent password-and-salt keys under one mutex, dropping
 * the oldest first. saltOf reads the salt from a file's head, newSalt makes one and forget empties
 * the cache.
 */
#include "storage/CipherKey.h"

#include "storage/ScrambleVfs.h"

#include <QFile>
#include <deque>
#include <mutex>
#include <openssl/evp.h>
#include <sodium.h>
#include <stdexcept>
#include <utility>

namespace cipherkey {

namespace {

struct Stretched {
    QByteArray password; // the program's database password, not a user's
    QByteArray salt;
    crypto::SecureBytes key;
};

// The last few salts stretched. A process sees one or two: its data file and its backups share
// one; an older backup being restored brings its own.
constexpr std::size_t kKept = 8;
std::mutex guard;
std::deque<Stretched> kept;

crypto::SecureBytes stretch(QByteArrayView password, QByteArrayView salt) {
    crypto::SecureBytes key(kKeySize);
    if (PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                               reinterpret_cast<const unsigned char *>(salt.constData()),
                               int(salt.size()), kRounds, int(key.size()), key.data()) != 1)
        throw std::runtime_error("the database key could not be derived");
    return key;
}

// Two uppercase hex digits per byte, high nibble first; the caller's pointer advances so calls
// concatenate, e.g. 0xA7 becomes A7.
void appendHex(unsigned char *&out, const unsigned char *bytes, std::size_t size) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < size; ++i) {
        *out++ = static_cast<unsigned char>(digits[bytes[i] >> 4]);
        *out++ = static_cast<unsigned char>(digits[bytes[i] & 0xf]);
    }
}

} // namespace

crypto::SecureBytes keyText(QByteArrayView password, QByteArrayView salt) {
    if (salt.size() != kSaltSize)
        throw std::invalid_argument("a database salt has 16 bytes");
    crypto::init();
    // x', 64 hex digits of the 32-byte key, 32 of the 16-byte salt and the closing quote: 2 + 2 ×
    // (32 + 16) + 1 = 99 bytes, with no terminator.
    crypto::SecureBytes text(2 + 2 * (kKeySize + std::size_t(kSaltSize)) + 1);
    const auto write = [&](const crypto::SecureBytes &key) {
        unsigned char *out = text.data();
        *out++ = 'x';
        *out++ = '\'';
        appendHex(out, key.data(), key.size());
        appendHex(out, reinterpret_cast<const unsigned char *>(salt.constData()),
                  std::size_t(salt.size()));
        *out = '\'';
    };
    // The lock spans lookup and stretching, so two callers with the same new salt stretch it once;
    // others wait through the stretch.
    std::lock_guard lock(guard);
    for (const Stretched &s : kept)
        if (s.password == password && s.salt == salt) {
            write(s.key);
            return text;
        }
    crypto::SecureBytes key = stretch(password, salt);
    write(key);
    // With eight kept, the oldest goes before the new key is added.
    if (kept.size() == kKept)
        kept.pop_front();
    kept.push_back({password.toByteArray(), salt.toByteArray(), std::move(key)});
    return text;
}

QByteArray saltOf(const QString &path, bool scrambled) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray salt = file.read(kSaltSize);
    if (salt.size() != kSaltSize)
        return {};
    return scrambled ? scramblevfs::transformed(salt) : salt;
}

void forget() {
    std::lock_guard lock(guard);
    kept.clear();
}

QByteArray newSalt() {
    return crypto::randomBytes(std::size_t(kSaltSize));
}

} // namespace cipherkey
