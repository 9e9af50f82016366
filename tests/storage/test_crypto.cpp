/*
 * Tests the vault's crypto layer: login rejects near-miss passwords and unknown users, the stored
 * wrapped key is the only password check, key-derivation costs are clamped, and values are sealed
 * per row and bound to a row number, a column name and a user's key. Each test builds a
 * VaultFixture, adds users and logs in to get a Session. That Session's Row objects seal, open and
 * reseal values. decryptPassword and Row::open must throw CryptoError on any tampered, truncated,
 * moved or foreign input, and the three-argument open returns false instead. The last tests cover
 * a password change, SecureBytes move and clear, and how wipe treats shared Qt buffers.
 */
#include "VaultFixture.h"

#include "records/RecordStore.h"
#include "storage/Crypto.h"

#include <gtest/gtest.h>

namespace {

const QString kName = QStringLiteral("alice");
const QString kPassword = QStringLiteral("Secret-1");

// Only the name and password vary; the first and third fields are fixed and the last three stay
// empty.
RecordInput record(const QString &name, const QString &password) {
    return {QStringLiteral("其它"), name, QStringLiteral("id"), password, {}, {}, {}};
}

TEST(Crypto, WrongPasswordsAreRejected) {
    VaultFixture f;
    f.addUser(kName, kPassword);
    // Each wrong value differs from kPassword by case, a trailing space or a missing last
    // character, or is empty; the streamed text names the case that passed by mistake.
    for (const QString &wrong : {QStringLiteral("secret-1"), QStringLiteral("Secret-1 "),
                                 QStringLiteral("Secret-"), QString()})
        EXPECT_FALSE(f.vault->users().login(kName, wrong).has_value()) << wrong.toStdString();
    // An unknown name fails even with the right password, and the last check shows the user does
    // log in, so the rejections above are not a blanket failure.
    EXPECT_FALSE(f.vault->users().login(QStringLiteral("nobody"), kPassword).has_value());
    EXPECT_TRUE(f.vault->users().login(kName, kPassword).has_value());
}

TEST(Crypto, TheWrappedKeyIsThePasswordCheck) {
    VaultFixture f;
    f.addUser(kName, kPassword);
    // UserPassword must be empty, so no separate verifier is stored, and the wrapped blob must not
    // hold the password's UTF-8 bytes.
    sql::Statement query =
        f.vault->connection().prepare("SELECT UserPassword, WrappedKey FROM sysuser");
    ASSERT_TRUE(query.step());
    EXPECT_TRUE(query.text(0).isEmpty()) << "no second Argon2id verifier";
    EXPECT_FALSE(query.blob(1).contains(kPassword.toUtf8()));
}

TEST(Crypto, KeyDerivationCostIsClampedWhenRead) {
    const quint64 GiB = 1024ull * 1024 * 1024;
    // Both inputs are far over the caps. Memory ends at most 1 GiB, and ops times memory in MiB
    // stays at most 4096: at 1 GiB, memLimit >> 20 is 1024, so opsLimit is at most 4, but still at
    // least 1.
    const crypto::KdfParams huge = crypto::KdfParams{1ull << 40, 64 * GiB}.clamped();
    EXPECT_LE(huge.memLimit, GiB);
    EXPECT_LE(huge.opsLimit * (huge.memLimit >> 20), 64u * 64u);
    EXPECT_GE(huge.opsLimit, 1u);
    // Zero costs are raised to minimal(), and minimal() is unchanged by clamping.
    const crypto::KdfParams zero = crypto::KdfParams{0, 0}.clamped();
    EXPECT_EQ(zero, crypto::KdfParams::minimal());
    EXPECT_EQ(crypto::KdfParams::minimal().clamped(), crypto::KdfParams::minimal());
    // calibrated() gives at least 64 MiB and needs no further clamping.
    const crypto::KdfParams measured = crypto::KdfParams::calibrated();
    EXPECT_GE(measured.memLimit, 64u << 20);
    EXPECT_EQ(measured.clamped(), measured);
}

TEST(Crypto, ValuesRoundTripAndAreSealedFreshInEachRow) {
    VaultFixture f;
    f.addUser(kName, kPassword);
    Session session = f.login(kName, kPassword);
    // Covers an empty value, one character, a multibyte string with quotes, percent, underscore
    // and backslash, and 50 CJK characters, which is 150 UTF-8 bytes and past the padding check
    // below.
    for (const QString &plain : {QString(), QStringLiteral("p"),
                                 QStringLiteral("密码🙂'\"%_\\"), QString(50, QChar(0x4e2d))}) {
        // Two rows with the same number still get different nonces, so the same value seals to
        // different bytes in each.
        const Session::Row first = session.newRow(7);
        const Session::Row second = session.newRow(7);
        const QByteArray a = first.seal(plain, "AccountPassword");
        EXPECT_NE(a, second.seal(plain, "AccountPassword"));
        EXPECT_NE(first.nonce(), second.nonce());
        EXPECT_EQ(session.decryptPassword(a, 7, first.nonce()), plain);
        // Padded to whole blocks: the length of a short value does not show.
        if (plain.toUtf8().size() < 32) {
            // Under 32 UTF-8 bytes, the sealed size equals that of a one-byte value in another
            // column.
            EXPECT_EQ(a.size(), first.seal(QStringLiteral("x"), "URL").size());
        }
    }
}

TEST(Crypto, TamperedOrMovedValueIsRejected) {
    VaultFixture f;
    f.addUser(kName, kPassword);
    Session session = f.login(kName, kPassword);
    const Session::Row row = session.newRow(3);
    const QByteArray sealed = row.seal(QStringLiteral("hunter22"), "AccountPassword");
    const QByteArray nonce = row.nonce();
    // Flips the low bit of each sealed byte in turn; every position must fail authentication.
    for (qsizetype i = 0; i < sealed.size(); ++i) {
        QByteArray changed = sealed;
        changed[i] = char(changed[i] ^ 0x01);
        EXPECT_THROW(session.decryptPassword(changed, 3, nonce), crypto::CryptoError)
            << "byte " << i;
    }
    for (qsizetype i = 0; i < nonce.size(); ++i) {
        QByteArray changed = nonce;
        changed[i] = char(changed[i] ^ 0x01);
        EXPECT_THROW(session.decryptPassword(sealed, 3, changed), crypto::CryptoError)
            << "nonce byte " << i;
    }
    // Truncating by one byte, an empty value and an empty nonce are each rejected by a throw.
    EXPECT_THROW(session.decryptPassword(sealed.left(sealed.size() - 1), 3, nonce),
                 crypto::CryptoError);
    EXPECT_THROW(session.decryptPassword(QByteArray(), 3, nonce), crypto::CryptoError);
    EXPECT_THROW(session.decryptPassword(sealed, 3, QByteArray()), crypto::CryptoError);
    // Bound to its row and its column.
    EXPECT_THROW(session.decryptPassword(sealed, 4, nonce), crypto::CryptoError);
    // With the same row and nonce, only the column the value was sealed under opens it.
    EXPECT_THROW(session.row(3, nonce).open(sealed, "AccountID"), crypto::CryptoError);
    EXPECT_EQ(session.row(3, nonce).open(sealed, "AccountPassword"), QStringLiteral("hunter22"));
    // A locked session opens nothing.
    session.lock();
    QString text;
    // The overload with an out-parameter reports failure by returning false; after lock() it fails
    // even for the correct column.
    EXPECT_FALSE(session.row(3, nonce).open(sealed, "AccountPassword", text));
}

// A value carried to a new key or nonce opens there as it was, and only there; its length stays.
TEST(Crypto, ACarriedValueOpensOnlyInItsNewRow) {
    VaultFixture f;
    f.addUser(kName, kPassword);
    f.addUser(QStringLiteral("bob"), kPassword);
    Session session = f.login(kName, kPassword);
    // Same user name and id as the logged-in session, but a fresh random key.
    const Session other(session.userName(), session.userId(), crypto::randomKey());
    for (const QString &plain :
         {QString(), QStringLiteral("密码🙂'\"%_\\"), QString(40, u'中')}) {
        const Session::Row from = session.newRow(5);
        const QByteArray sealed = from.seal(plain, "AccountID");
        const Session::Row to = other.newRow(5);
        // The output buffer is sized to the input, since resealing keeps the sealed length.
        QByteArray carried(sealed.size(), '\0');
        // reseal copies at most sizeof copy plain bytes here and returns the full UTF-8 length, so
        // the 120-byte CJK value is only checked through open.
        unsigned char copy[16] = {};
        const qsizetype length =
            from.reseal(sealed, "AccountID", to, reinterpret_cast<unsigned char *>(carried.data()),
                        copy, sizeof copy);
        const QByteArray utf8 = plain.toUtf8();
        ASSERT_EQ(length, utf8.size());
        // The plain bytes come along only where they fit.
        if (utf8.size() <= 16) {
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(copy), utf8.size()), utf8);
        }
        EXPECT_EQ(other.row(5, to.nonce()).open(carried, "AccountID"), plain);
        QString text;
        // The carried value no longer opens under the old key, nor in another column under the new
        // one.
        EXPECT_FALSE(session.row(5, from.nonce()).open(carried, "AccountID", text));
        EXPECT_FALSE(other.row(5, to.nonce()).open(carried, "URL", text));
    }
    const Session::Row from = session.newRow(5);
    QByteArray sealed = from.seal(QStringLiteral("x"), "URL");
    QByteArray out(sealed.size(), '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    // Flipping byte 3 damages the value: reseal returns -1 and leaves the output all zero.
    sealed[3] = char(sealed[3] ^ 0x01);
    EXPECT_EQ(from.reseal(sealed, "URL", other.newRow(5), bytes), -1);
    EXPECT_EQ(out, QByteArray(sealed.size(), '\0')) << "nothing of a damaged value is written";
    // Only to the same row of the same user: the associated data goes with the value.
    EXPECT_THROW(from.reseal(sealed, "URL", other.newRow(6), bytes), crypto::CryptoError);
    const Session bob = f.login(QStringLiteral("bob"), kPassword);
    EXPECT_THROW(from.reseal(sealed, "URL", bob.newRow(5), bytes), crypto::CryptoError);
}

TEST(Crypto, AnotherUsersKeyDoesNotOpenARecord) {
    VaultFixture f;
    f.addUser(kName, kPassword);
    f.addUser(QStringLiteral("bob"), kPassword);
    Session alice = f.login(kName, kPassword);
    Session bob = f.login(QStringLiteral("bob"), kPassword);
    const Session::Row row = alice.newRow(1);
    // Bob's key fails on Alice's value even with the matching row number and nonce.
    EXPECT_THROW(
        bob.decryptPassword(row.seal(QStringLiteral("x"), "AccountPassword"), 1, row.nonce()),
        crypto::CryptoError);
}

TEST(Crypto, TamperedWrappedKeyOpensNothing) {
    VaultFixture f;
    f.addUser(kName, kPassword);
    sql::Statement read = f.vault->connection().prepare("SELECT WrappedKey FROM sysuser");
    ASSERT_TRUE(read.step());
    QByteArray wrapped = read.blob(0);
    // Flips the top bit of the last stored byte; the correct password must then fail to log in.
    wrapped[wrapped.size() - 1] = char(wrapped[wrapped.size() - 1] ^ 0x80);
    sql::Statement write = f.vault->connection().prepare("UPDATE sysuser SET WrappedKey = ?1");
    write.bind(1, wrapped).run();
    EXPECT_FALSE(f.vault->users().login(kName, kPassword).has_value());
}

TEST(Crypto, PasswordChangeKeepsEveryRecordReadable) {
    VaultFixture f;
    f.addUser(kName, kPassword);
    const QString newPassword = QStringLiteral("n3w-passw0rd");
    {
        Session session = f.login(kName, kPassword);
        // The block scope ends this session before reopen, after 20 records are added under the
        // old password.
        for (int i = 0; i < 20; ++i)
            f.vault->records(session).add(
                record(QString::number(i), QStringLiteral("pw-%1").arg(i)));
        f.vault->users().changePassword(session, newPassword);
    }
    // After reopening, the old password fails, and every record password reads back under the new
    // one.
    f.reopen();
    EXPECT_FALSE(f.vault->users().login(kName, kPassword).has_value());
    Session session = f.login(kName, newPassword);
    const std::vector<Record> records = f.vault->records(session).all();
    ASSERT_EQ(records.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(f.vault->records(session).password(records[std::size_t(i)]),
                  QStringLiteral("pw-%1").arg(i));
}

TEST(Crypto, SecureBytesMoveAndWipe) {
    crypto::SecureBytes key = crypto::randomKey();
    ASSERT_EQ(key.size(), crypto::kKeySize);
    // A moved-from SecureBytes is left empty, and clear() empties it as well.
    crypto::SecureBytes moved = std::move(key);
    EXPECT_TRUE(key.isEmpty());
    EXPECT_EQ(moved.size(), crypto::kKeySize);
    moved.clear();
    EXPECT_TRUE(moved.isEmpty());

    QString secret = QStringLiteral("top secret");
    // wipe also takes a QString and leaves it empty.
    crypto::wipe(secret);
    EXPECT_TRUE(secret.isEmpty());
}

} // namespace

namespace {

// A wipe zeroes a buffer only where the string is its one holder: one still shared (a text box
// showing it) stays whole for its other holder, and a literal is never written.
TEST(Wipe, ABufferStillHeldElsewhereStaysWhole) {
    // Built at run time so it owns its buffer; shown shares that buffer and must still read the
    // full text after the wipe.
    QString secret = QStringLiteral("pass-word-") + QString::number(42);
    const QString shown = secret;
    crypto::wipe(secret);
    EXPECT_TRUE(secret.isEmpty());
    EXPECT_EQ(shown, QStringLiteral("pass-word-42"));

    // The same holds for QByteArray: kept keeps its bytes while bytes is emptied.
    QByteArray bytes = QByteArrayLiteral("sealed ") + QByteArray::number(7);
    const QByteArray kept = bytes;
    crypto::wipe(bytes);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(kept, QByteArray("sealed 7"));

    // The literal's static data is not written: the variable becomes empty while a fresh copy of
    // the literal still compares equal.
    QString literal = QStringLiteral("literal");
    crypto::wipe(literal);
    EXPECT_TRUE(literal.isEmpty());
    EXPECT_EQ(QStringLiteral("literal"), QString::fromLatin1("literal"));
}

} // namespace
