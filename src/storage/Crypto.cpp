/*
 * Wraps libsodium. SecureBytes owns guarded memory that starts zeroed and is wiped on free, and
 * KdfParams picks Argon2id costs, fixed or timed once per process. seal and open encrypt whole
 * values with XChaCha20-Poly1305 behind a version byte and a random nonce. RowCipher derives one
 * HChaCha20 subkey per row nonce and seals each padded value of the row with ChaCha20-Poly1305
 * under a nonce built from its index. subkey, keyedHash and wipe serve key splitting, keyed
 * hashing and erasing.
 */
#include "storage/Crypto.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sodium.h>
#include <utility>

namespace crypto {

namespace {
// First byte of every value from seal; open refuses any other.
constexpr unsigned char kFormatVersion = 1;
// RowCipher pads values to multiples of 32 bytes, so lengths show only to the block.
constexpr std::size_t kPadBlock = 32;
constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
static_assert(kKeySize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
static_assert(kSaltSize == crypto_pwhash_SALTBYTES);
} // namespace

void init() {
    if (sodium_init() < 0)
        throw CryptoError("libsodium could not be initialised");
}

SecureBytes::SecureBytes(std::size_t size) : m_size(size) {
    init();
    // A zero size still allocates one byte, since m_data must be non-null; m_size stays 0.
    m_data = static_cast<unsigned char *>(sodium_malloc(size ? size : 1));
    if (!m_data)
        throw std::bad_alloc();
    sodium_memzero(m_data, size ? size : 1);
}

SecureBytes SecureBytes::fromUtf8(const QString &text) {
    QByteArray utf8 = text.toUtf8();
    SecureBytes bytes(std::size_t(utf8.size()));
    if (!utf8.isEmpty())
        std::memcpy(bytes.data(), utf8.constData(), std::size_t(utf8.size()));
    // The UTF-8 copy is ordinary heap memory, so it is wiped once copied into guarded memory.
    wipe(utf8);
    return bytes;
}

SecureBytes::SecureBytes(SecureBytes &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

SecureBytes &SecureBytes::operator=(SecureBytes &&other) noexcept {
    if (this != &other) {
        // The old buffer is wiped and freed before taking the other's; the moved-from object is
        // left empty with size 0.
        clear();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

SecureBytes::~SecureBytes() {
    clear();
}

void SecureBytes::clear() {
    if (m_data)
        sodium_free(m_data); // wipes before it frees
    m_data = nullptr;
    m_size = 0;
}

KdfParams KdfParams::interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

KdfParams KdfParams::minimal() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

namespace {
constexpr quint64 kMiB = 1024 * 1024;
constexpr quint64 kCalibratedMemory = 64 * kMiB;
constexpr quint64 kMaxMemory = 1024 * kMiB;
constexpr quint64 kMaxOps = 64;
// Passes times MiB: 64 passes over 64 MiB, or 4 over 1 GiB, a few seconds at the most.
constexpr quint64 kMaxWork = 64 * 64;
constexpr double kTargetSeconds = 0.5;
} // namespace

KdfParams KdfParams::calibrated() {
    // A function-local static: the timing runs once per process on first call, and concurrent
    // callers wait for it.
    static const KdfParams measured = [] {
        init();
        const unsigned char salt[crypto_pwhash_SALTBYTES] = {};
        unsigned char out[kKeySize];
        const char probe[] = "calibration";
        // One pass and three: their difference is the cost of a pass, the rest the cost of
        // mapping the memory, which every derivation pays once.
        double seconds[2] = {};
        const quint64 passes[2] = {1, 3};
        for (int i = 0; i < 2; ++i) {
            QElapsedTimer timer;
            timer.start();
            if (crypto_pwhash(out, sizeof out, probe, sizeof probe - 1, salt, passes[i],
                              std::size_t(kCalibratedMemory), crypto_pwhash_ALG_ARGON2ID13) != 0)
                return interactive();
            seconds[i] = double(timer.nsecsElapsed()) / 1e9;
        }
        // Example: 1 pass takes 0.15 s and 3 take 0.35 s, so a pass costs 0.1 s and set-up 0.05 s;
        // (0.5 − 0.05) / 0.1 = 4.5 rounds to 5 passes. The 1 ms floor keeps the division finite
        // when the timings tie.
        const double onePass = std::max((seconds[1] - seconds[0]) / 2, 1e-3);
        const double setUp = std::max(seconds[0] - onePass, 0.0);
        sodium_memzero(out, sizeof out);
        const auto chosen = quint64(std::lround(std::max((kTargetSeconds - setUp) / onePass, 1.0)));
        // Capped at kMaxWork / 64 = 64 passes at 64 MiB, and at least one.
        return KdfParams{std::clamp<quint64>(chosen, 1, kMaxWork / (kCalibratedMemory / kMiB)),
                         kCalibratedMemory};
    }();
    return measured;
}

// Each limit is bounded alone, then passes shrink so passes × MiB stays within 4096: 1024 MiB
// allows 4 passes, and a limit under 1 MiB counts as 1 MiB.
KdfParams KdfParams::clamped() const {
    KdfParams p{std::clamp<quint64>(opsLimit, crypto_pwhash_OPSLIMIT_MIN, kMaxOps),
                std::clamp<quint64>(memLimit, crypto_pwhash_MEMLIMIT_MIN, kMaxMemory)};
    const quint64 mebibytes = std::max<quint64>(p.memLimit / kMiB, 1);
    p.opsLimit = std::max<quint64>(std::min(p.opsLimit, kMaxWork / mebibytes), 1);
    return p;
}

QByteArray randomBytes(std::size_t size) {
    init();
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    randombytes_buf(bytes.data(), size);
    return bytes;
}

SecureBytes randomKey() {
    SecureBytes key(kKeySize);
    crypto_aead_xchacha20poly1305_ietf_keygen(key.data());
    return key;
}

QString hashPassword(const QString &password, const KdfParams &params) {
    init();
    const SecureBytes secret = SecureBytes::fromUtf8(password);
    // The encoded string carries algorithm, costs and salt, so verifyPassword takes no parameters.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, reinterpret_cast<const char *>(secret.data()), secret.size(),
                              params.opsLimit, std::size_t(params.memLimit),
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw CryptoError("not enough memory to hash the password");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &verifier, const QString &password) {
    init();
    const QByteArray stored = verifier.toLatin1();
    // Empty text, or text too long for libsodium's buffer with its terminator, is refused without
    // hashing.
    if (stored.isEmpty() || stored.size() >= qsizetype(crypto_pwhash_STRBYTES))
        return false;
    const SecureBytes secret = SecureBytes::fromUtf8(password);
    return crypto_pwhash_str_verify(stored.constData(),
                                    reinterpret_cast<const char *>(secret.data()),
                                    secret.size()) == 0;
}

SecureBytes deriveKey(const QString &password, const QByteArray &salt, const KdfParams &params) {
    if (salt.size() != qsizetype(kSaltSize))
        throw CryptoError("the key salt has the wrong size");
    const SecureBytes secret = SecureBytes::fromUtf8(password);
    SecureBytes key(kKeySize);
    if (crypto_pwhash(key.data(), key.size(), reinterpret_cast<const char *>(secret.data()),
                      secret.size(), reinterpret_cast<const unsigned char *>(salt.constData()),
                      params.opsLimit, std::size_t(params.memLimit),
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw CryptoError("not enough memory to derive the key");
    return key;
}

QByteArray seal(const SecureBytes &key, const unsigned char *plain, std::size_t size,
                QByteArrayView context) {
    if (key.size() != kKeySize)
        throw CryptoError("no key to encrypt with");
    // Version byte, 24-byte nonce, ciphertext, 16-byte tag: 10 plain bytes seal to 1 + 24 + 10 +
    // 16 = 51.
    QByteArray out(qsizetype(1 + kNonceSize + size + kTagSize), Qt::Uninitialized);
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    bytes[0] = kFormatVersion;
    randombytes_buf(bytes + 1, kNonceSize);
    unsigned long long written = 0;
    // context is authenticated but not stored, so open must be given the same context or fail.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        bytes + 1 + kNonceSize, &written, plain, size,
        reinterpret_cast<const unsigned char *>(context.data()), std::size_t(context.size()),
        nullptr, bytes + 1, key.data());
    out.resize(qsizetype(1 + kNonceSize + written));
    return out;
}

SecureBytes open(const SecureBytes &key, const QByteArray &sealed, QByteArrayView context) {
    if (key.size() != kKeySize)
        throw CryptoError("no key to decrypt with");
    const auto *bytes = reinterpret_cast<const unsigned char *>(sealed.constData());
    const std::size_t size = std::size_t(sealed.size());
    // Anything shorter than header plus tag, or of another version, fails before decryption.
    if (size < 1 + kNonceSize + kTagSize || bytes[0] != kFormatVersion)
        throw CryptoError("the encrypted value is damaged");
    SecureBytes plain(size - 1 - kNonceSize - kTagSize);
    unsigned long long written = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            plain.data(), &written, nullptr, bytes + 1 + kNonceSize, size - 1 - kNonceSize,
            reinterpret_cast<const unsigned char *>(context.data()), std::size_t(context.size()),
            bytes + 1, key.data()) != 0)
        throw CryptoError("the encrypted value is damaged or the key is wrong");
    return plain;
}

QByteArray RowCipher::newNonce() {
    return randomBytes(kNonceSize);
}

// HChaCha20 turns the key and the nonce's first 16 bytes into the row subkey; the last 8 are kept
// in m_tail for per-value nonces.
RowCipher::RowCipher(const SecureBytes &key, QByteArrayView nonce) {
    if (key.size() != kKeySize || std::size_t(nonce.size()) != kNonceSize)
        throw CryptoError("no key or no nonce for the row");
    static_assert(crypto_core_hchacha20_INPUTBYTES == 16 &&
                  crypto_core_hchacha20_OUTPUTBYTES == 32);
    const auto *bytes = reinterpret_cast<const unsigned char *>(nonce.data());
    crypto_core_hchacha20(m_subkey, bytes, key.data(), nullptr);
    std::memcpy(m_tail, bytes + 16, 8);
}

// The subkey is zeroed when the cipher ends.
RowCipher::~RowCipher() {
    sodium_memzero(m_subkey, sizeof m_subkey);
}

namespace {
// The ChaCha20-Poly1305 (IETF) nonce of one value of the row: what XChaCha20 derives from the
// row's nonce XORed with the index.
void valueNonce(const unsigned char (&tail)[8], quint64 index,
                unsigned char (&nonce)[crypto_aead_chacha20poly1305_IETF_NPUBBYTES]) {
    static_assert(crypto_aead_chacha20poly1305_IETF_NPUBBYTES == 12);
    // Four zero bytes, then the tail XORed with the index in little-endian order: index 1 flips
    // the lowest bit of the first tail byte, so each index of a row gets its own nonce.
    std::memset(nonce, 0, 4);
    for (int i = 0; i < 8; ++i)
        nonce[4 + i] = tail[i] ^ static_cast<unsigned char>(index >> (8 * i));
}
constexpr unsigned char kRowVersion = 3;

// The length of a value padded as sodium_pad pads (0x80, then zeros, within the last block);
// false when the padding is not so. The value has opened, so it is authentic, and its length is
// no secret from whoever opens it: the padding is read back from the end instead of in constant
// time over the whole block.
bool unpad(const unsigned char *padded, std::size_t size, std::size_t &length) {
    if (size < kPadBlock)
        return false;
    std::size_t i = size;
    const std::size_t blockStart = size - kPadBlock;
    // Example: 32 bytes of "abc", 0x80 and 28 zeros: the loop stops at i = 4, padded[3] is 0x80,
    // so length is 3.
    while (i > blockStart && padded[i - 1] == 0)
        --i;
    // A block of all zeros, or one whose last nonzero byte is not 0x80, is not this padding.
    if (i == blockStart || padded[i - 1] != 0x80)
        return false;
    length = i - 1;
    return true;
}
} // namespace

QByteArray RowCipher::seal(QByteArrayView plain, QByteArrayView context, quint64 index) const {
    const std::size_t size = std::size_t(plain.size());
    // At least one padding byte: 0 or 31 bytes pad to 32, and 32 bytes to 64.
    const std::size_t padded = (size / kPadBlock + 1) * kPadBlock;
    // Version byte, padded ciphertext, 16-byte tag; the zero fill covers the padding area before
    // sodium_pad runs.
    QByteArray out(qsizetype(1 + padded + kTagSize), '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    bytes[0] = kRowVersion;
    if (size)
        std::memcpy(bytes + 1, plain.data(), size);
    std::size_t paddedSize = 0;
    // Writes 0x80 after the value and zeros up to the block end, in place after the version byte.
    sodium_pad(&paddedSize, bytes + 1, size, kPadBlock, padded);
    unsigned char nonce[crypto_aead_chacha20poly1305_IETF_NPUBBYTES];
    valueNonce(m_tail, index, nonce);
    // Encrypts in place and puts the detached tag right after the padded ciphertext.
    crypto_aead_chacha20poly1305_ietf_encrypt_detached(
        bytes + 1, bytes + 1 + paddedSize, nullptr, bytes + 1, paddedSize,
        reinterpret_cast<const unsigned char *>(context.data()), std::size_t(context.size()),
        nullptr, nonce, m_subkey);
    return out;
}

qsizetype RowCipher::open(QByteArrayView sealed, QByteArrayView context, quint64 index,
                          unsigned char *out, std::size_t capacity) const {
    const auto *bytes = reinterpret_cast<const unsigned char *>(sealed.data());
    const std::size_t size = std::size_t(sealed.size());
    // Needs at least one padded block and a tag, the row version, and room in out for the whole
    // padded text, not just the value.
    if (size < 1 + kPadBlock + kTagSize || bytes[0] != kRowVersion ||
        size - 1 - kTagSize > capacity)
        return -1;
    const std::size_t cipherSize = size - 1 - kTagSize;
    unsigned char nonce[crypto_aead_chacha20poly1305_IETF_NPUBBYTES];
    valueNonce(m_tail, index, nonce);
    std::size_t unpadded = 0;
    if (crypto_aead_chacha20poly1305_ietf_decrypt_detached(
            out, nullptr, bytes + 1, cipherSize, bytes + 1 + cipherSize,
            reinterpret_cast<const unsigned char *>(context.data()), std::size_t(context.size()),
            nonce, m_subkey) != 0 ||
        !unpad(out, cipherSize, unpadded)) {
        // Whatever the decryption wrote to out is zeroed before failing.
        sodium_memzero(out, cipherSize);
        return -1;
    }
    return qsizetype(unpadded);
}

bool RowCipher::open(QByteArrayView sealed, QByteArrayView context, quint64 index,
                     QByteArray &plain) const {
    // Room for the padded plain text: the sealed value less its version byte and tag.
    const qsizetype room = std::max<qsizetype>(sealed.size() - 1 - qsizetype(kTagSize), 0);
    // Resizing first lets open write straight into the array's buffer.
    plain.resize(room);
    const qsizetype length = open(
        sealed, context, index, reinterpret_cast<unsigned char *>(plain.data()), std::size_t(room));
    if (length < 0) {
        plain.clear();
        return false;
    }
    // The padding bytes past the value are zeroed before truncate hides them.
    sodium_memzero(plain.data() + length, std::size_t(room - length));
    plain.truncate(length);
    return true;
}

// Decrypts under this cipher and re-encrypts under to with the same context and index, all inside
// out, which must hold the sealed size. The plain value lies only in out, where it is encrypted
// over in place, and in the optional plain copy.
qsizetype RowCipher::reseal(QByteArrayView sealed, QByteArrayView context, quint64 index,
                            const RowCipher &to, unsigned char *out, unsigned char *plain,
                            std::size_t capacity) const {
    const std::size_t size = std::size_t(sealed.size());
    // Decrypting into out + 1 puts the padded text where the new ciphertext goes; size - 1 gives
    // open the room it checks for.
    const qsizetype length = open(sealed, context, index, out + 1, size - 1);
    if (length < 0)
        return -1;
    const std::size_t cipherSize = size - 1 - kTagSize;
    // The plain copy is made only when a buffer is given and the value fits; otherwise it is
    // skipped and the reseal still happens.
    if (plain && std::size_t(length) <= capacity)
        std::memcpy(plain, out + 1, std::size_t(length));
    out[0] = kRowVersion;
    unsigned char nonce[crypto_aead_chacha20poly1305_IETF_NPUBBYTES];
    valueNonce(to.m_tail, index, nonce);
    // The whole padded block is re-encrypted, so the output is as long as the input.
    crypto_aead_chacha20poly1305_ietf_encrypt_detached(
        out + 1, out + 1 + cipherSize, nullptr, out + 1, cipherSize,
        reinterpret_cast<const unsigned char *>(context.data()), std::size_t(context.size()),
        nullptr, nonce, to.m_subkey);
    return length;
}

// libsodium's KDF: each id under one key and an 8-character context gives its own subkey; the 9th
// char is the literal's terminator.
SecureBytes subkey(const SecureBytes &key, quint64 id, const char (&context)[9]) {
    static_assert(crypto_kdf_KEYBYTES == kKeySize);
    if (key.size() != kKeySize)
        throw CryptoError("no key to derive from");
    SecureBytes out(kKeySize);
    crypto_kdf_derive_from_key(out.data(), out.size(), id, context, key.data());
    return out;
}

QByteArray keyedHash(const SecureBytes &key, QByteArrayView data) {
    if (key.size() != kKeySize)
        throw CryptoError("no key to hash with");
    // A 32-byte BLAKE2b hash keyed with the 32-byte key.
    QByteArray out(32, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(out.data()), std::size_t(out.size()),
                       reinterpret_cast<const unsigned char *>(data.data()),
                       std::size_t(data.size()), key.data(), key.size());
    return out;
}

// The buffer is zeroed where it lies when this string is its only holder: detaching would zero a
// fresh copy and leave the secret where it was. A buffer still shared is left to its other
// holders (a text box still showing it, say), whose own wipe or end clears it; a buffer the
// string does not own (a literal) is never written.
void wipe(QString &text) {
    QString::DataPointer &data = text.data_ptr();
    if (!text.isEmpty() && !data.isShared())
        sodium_memzero(data.data(), std::size_t(text.size()) * sizeof(QChar));
    text.clear();
}

void wipe(QByteArray &bytes) {
    QByteArray::DataPointer &data = bytes.data_ptr();
    // As for QString: only an unshared, owned buffer is zeroed in place.
    if (!bytes.isEmpty() && !data.isShared())
        sodium_memzero(data.data(), std::size_t(bytes.size()));
    bytes.clear();
}

} // namespace crypto
