/*
 * Makes random passwords or pass-phrases with libsodium's generator, and turns generator options
 * to and from a "|"-separated text. generatePassword first sends the options through toText and
 * fromText, so whatever the caller passes is brought within the limits before any character is
 * drawn. Characters come from up to four classes, optionally without look-alike characters;
 * pass-phrase words come from the built-in word table.
 */
#include "core/PasswordGenerator.h"

#include "core/ReadingsData.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sodium.h>

namespace {

constexpr char kLower[] = "abcdefghijklmnopqrstuvwxyz";
constexpr char kUpper[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kDigits[] = "0123456789";
// Symbols that every keyboard layout types and no shell or form mangles: no quote, backslash or
// space.
constexpr char kSymbols[] = "!#$%&()*+,-./:;<=>?@[]^_{|}~";
constexpr char kLookAlikes[] = "0O1lI";

// Example: with avoidLookAlikes, the digits become the 8 from 2 to 9 and the capitals lose O and
// I, leaving 24.
QByteArray classOf(const char *characters, bool avoidLookAlikes) {
    QByteArray set;
    for (const char *c = characters; *c; ++c)
        if (!avoidLookAlikes || !std::strchr(kLookAlikes, *c))
            set += *c;
    return set;
}

// Gives a value in [0, bound) with no modulo bias; bound must fit in 32 bits.
std::uint32_t uniform(std::size_t bound) {
    return randombytes_uniform(std::uint32_t(bound));
}

} // namespace

// Example: the default options give "chars|16|lud|a|5".
QString GeneratorOptions::toText() const {
    QString classes;
    if (lower)
        classes += QLatin1Char('l');
    if (upper)
        classes += QLatin1Char('u');
    if (digits)
        classes += QLatin1Char('d');
    if (symbols)
        classes += QLatin1Char('s');
    return QStringList{passphrase ? QStringLiteral("words") : QStringLiteral("chars"),
                       QString::number(length), classes,
                       avoidLookAlikes ? QStringLiteral("a") : QString(), QString::number(words)}
        .join(QLatin1Char('|'));
}

GeneratorOptions GeneratorOptions::fromText(const QString &text) {
    GeneratorOptions options;
    const QStringList parts = text.split(QLatin1Char('|'));
    // A wrong number of fields gives all the defaults, not a partial read.
    if (parts.size() != 5)
        return options;
    options.passphrase = parts[0] == QLatin1String("words");
    bool ok = false;
    // An unreadable number keeps the default; "99" becomes 50 and "3" becomes 8.
    const int length = parts[1].toInt(&ok);
    if (ok)
        options.length = std::clamp(length, kMinLength, kMaxLength);
    options.lower = parts[2].contains(QLatin1Char('l'));
    options.upper = parts[2].contains(QLatin1Char('u'));
    options.digits = parts[2].contains(QLatin1Char('d'));
    options.symbols = parts[2].contains(QLatin1Char('s'));
    // Choosing no class falls back to lower case, so the pool of characters is never empty.
    if (!options.lower && !options.upper && !options.digits && !options.symbols)
        options.lower = true;
    options.avoidLookAlikes = parts[3] == QLatin1String("a");
    const int words = parts[4].toInt(&ok);
    if (ok)
        options.words = std::clamp(words, kMinWords, kMaxWords);
    return options;
}

int passphraseWordCount() {
    return int(readingsdata::kPassphraseCount);
}

QString passphraseWord(int index) {
    using namespace readingsdata;
    // Word i is the bytes from kPassphraseAt[i] up to kPassphraseAt[i + 1]; index must lie in [0,
    // passphraseWordCount()).
    return QString::fromLatin1(reinterpret_cast<const char *>(kPassphraseText) +
                                   kPassphraseAt[index],
                               qsizetype(kPassphraseAt[index + 1] - kPassphraseAt[index]));
}

QString generatePassword(const GeneratorOptions &chosen) {
    // If libsodium cannot start, the result is an empty string and no password.
    if (sodium_init() < 0)
        return {};
    // The round trip clamps the values and fills in a class, so a requested length of 100 yields
    // 50 characters.
    const GeneratorOptions options = GeneratorOptions::fromText(chosen.toText());
    if (options.passphrase) {
        QStringList words;
        for (int i = 0; i < options.words; ++i)
            words << passphraseWord(int(uniform(std::size_t(passphraseWordCount()))));
        return words.join(QLatin1Char('-'));
    }
    std::vector<QByteArray> classes;
    if (options.lower)
        classes.push_back(classOf(kLower, options.avoidLookAlikes));
    if (options.upper)
        classes.push_back(classOf(kUpper, options.avoidLookAlikes));
    if (options.digits)
        classes.push_back(classOf(kDigits, options.avoidLookAlikes));
    if (options.symbols)
        classes.push_back(classOf(kSymbols, options.avoidLookAlikes));
    QByteArray all;
    for (const QByteArray &set : classes)
        all += set;
    // One of each class chosen, the rest from all of them, then shuffled (Fisher-Yates) so that
    // the guaranteed ones stand anywhere.
    QByteArray password;
    // At most 4 classes and at least 8 characters, so the guaranteed characters always fit.
    // Example: the defaults draw one lower-case letter, one capital and one digit, then 13 more
    // from the 57 characters of the combined pool.
    for (const QByteArray &set : classes)
        password += set[qsizetype(uniform(std::size_t(set.size())))];
    while (password.size() < options.length)
        password += all[qsizetype(uniform(std::size_t(all.size())))];
    // Each position from the last down to 1 swaps with a uniformly chosen position at or before
    // it, which gives every order the same chance.
    for (qsizetype i = password.size() - 1; i > 0; --i)
        std::swap(password[i], password[qsizetype(uniform(std::size_t(i + 1)))]);
    const QString text = QString::fromLatin1(password);
    // This clears the byte buffer only; the returned QString still holds the password.
    sodium_memzero(password.data(), std::size_t(password.size()));
    return text;
}
