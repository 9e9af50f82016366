/*
 * Checks the password generator and its stored options with GoogleTest. Parameterised option sets
 * are each drawn 2000 times and checked for length, character classes, excluded characters and
 * spread. Passphrases are checked against the 4096-word list at every allowed word count.
 * GeneratorOptions::fromText is checked on malformed and out-of-range text, which must be clamped
 * to the limits or fall back to defaults, and on round trips through toText. The helpers chars()
 * and words() build the expected option sets.
 */
#include "core/PasswordGenerator.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

namespace {

struct OptionsCase {
    const char *name;
    GeneratorOptions options;
};

// GoogleTest finds this overload by argument-dependent lookup, so failing cases print their name
// instead of raw bytes.
void PrintTo(const OptionsCase &c, std::ostream *os) {
    *os << c.name;
}

GeneratorOptions chars(int length, bool lower, bool upper, bool digits, bool symbols, bool avoid) {
    GeneratorOptions o;
    o.length = length;
    o.lower = lower;
    o.upper = upper;
    o.digits = digits;
    o.symbols = symbols;
    o.avoidLookAlikes = avoid;
    return o;
}

class Generate : public testing::TestWithParam<OptionsCase> {};

// Over many draws: the length asked for, only the classes chosen, each of them at least once,
// no look-alike where they are left out, and hardly ever the same password twice.
TEST_P(Generate, EveryDrawKeepsTheOptions) {
    const GeneratorOptions &o = GetParam().options;
    QSet<QString> drawn;
    QSet<QChar> used;
    for (int draw = 0; draw < 2000; ++draw) {
        const QString p = generatePassword(o);
        // Every draw must be exactly the requested length, even at the limits of 8 and 50.
        ASSERT_EQ(p.size(), o.length) << p.toStdString();
        bool lower = false, upper = false, digit = false, symbol = false;
        for (const QChar c : p) {
            used.insert(c);
            lower |= c >= QLatin1Char('a') && c <= QLatin1Char('z');
            upper |= c >= QLatin1Char('A') && c <= QLatin1Char('Z');
            digit |= c.isDigit();
            symbol |= !c.isLetterOrNumber();
            // Only printable ASCII from 0x21 to 0x7E, so a space never appears.
            ASSERT_TRUE(c.unicode() > 0x20 && c.unicode() < 0x7F) << p.toStdString();
            // Double quote, backslash and apostrophe are never drawn, whatever the options.
            ASSERT_FALSE(c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('\''));
            if (o.avoidLookAlikes) {
                ASSERT_FALSE(QStringLiteral("0O1lI").contains(c)) << p.toStdString();
            }
        }
        // These are equalities, so a chosen class must appear in every single password, including
        // the 8-character one with all four classes.
        ASSERT_EQ(lower, o.lower) << p.toStdString();
        ASSERT_EQ(upper, o.upper) << p.toStdString();
        ASSERT_EQ(digit, o.digits) << p.toStdString();
        ASSERT_EQ(symbol, o.symbols) << p.toStdString();
        drawn.insert(p);
    }
    // At least 1991 of the 2000 draws must be distinct, which allows only a few repeats.
    EXPECT_GT(drawn.size(), 1990);
    // Every character of the classes turns up: the draw reaches all of them.
    int expected = (o.lower ? 26 : 0) + (o.upper ? 26 : 0) + (o.digits ? 10 : 0) +
                   (o.symbols ? 28 : 0) - (o.avoidLookAlikes ? 5 : 0);
    if (o.avoidLookAlikes && !o.lower)
        expected += 1; // l
    if (o.avoidLookAlikes && !o.upper)
        expected += 2; // O I
    if (o.avoidLookAlikes && !o.digits)
        expected += 2; // 0 1
    EXPECT_EQ(used.size(), expected);
}

// The cases cover the defaults, the shortest and longest lengths, a single class, and two classes
// with look-alikes allowed.
INSTANTIATE_TEST_SUITE_P(
    Options, Generate,
    testing::Values(OptionsCase{"defaults", GeneratorOptions()},
                    OptionsCase{"shortest_all_classes", chars(8, true, true, true, true, true)},
                    OptionsCase{"longest_with_lookalikes",
                                chars(50, true, true, true, true, false)},
                    OptionsCase{"digits_only", chars(12, false, false, true, false, true)},
                    OptionsCase{"upper_and_symbols", chars(20, false, true, false, true, false)}));

TEST(Generate, PassPhrasesAreWordsOfTheList) {
    const int count = passphraseWordCount();
    ASSERT_EQ(count, 4096);
    QSet<QString> list;
    for (int i = 0; i < count; ++i)
        list.insert(passphraseWord(i));
    EXPECT_EQ(list.size(), count); // each spelling once: 12 bits a word
    // Every word count from kMinWords to kMaxWords is drawn 200 times, and the words must be
    // joined by hyphens.
    for (int words = GeneratorOptions::kMinWords; words <= GeneratorOptions::kMaxWords; ++words) {
        GeneratorOptions o;
        o.passphrase = true;
        o.words = words;
        for (int draw = 0; draw < 200; ++draw) {
            const QString p = generatePassword(o);
            const QStringList parts = p.split(QLatin1Char('-'));
            ASSERT_EQ(parts.size(), words) << p.toStdString();
            for (const QString &part : parts)
                ASSERT_TRUE(list.contains(part)) << p.toStdString();
            // The record editor takes it whole.
            ASSERT_LE(p.size(), GeneratorOptions::kMaxLength);
        }
    }
}

struct TextCase {
    const char *text;
    GeneratorOptions options;
};

void PrintTo(const TextCase &c, std::ostream *os) {
    *os << '"' << c.text << '"';
}

class OptionsText : public testing::TestWithParam<TextCase> {};

// Whatever the stored text says, the options stay within their limits.
TEST_P(OptionsText, IsReadWithinTheLimits) {
    // GeneratorOptions compares by value, so every field of the parsed text must equal the
    // expected set.
    EXPECT_EQ(GeneratorOptions::fromText(QString::fromUtf8(GetParam().text)), GetParam().options);
}

GeneratorOptions words(int count) {
    GeneratorOptions o;
    o.passphrase = true;
    o.words = count;
    return o;
}

// The fields run kind|length|classes|avoid|words. Empty, garbage and the default text give the
// defaults. A length of 3 or −5 rises to 8 and 99999 falls to 50. No classes gives lower only.
// Word counts of 1 and 80 clamp to 4 and 8, and a non-number gives 5.
INSTANTIATE_TEST_SUITE_P(
    Texts, OptionsText,
    testing::Values(TextCase{"", GeneratorOptions()}, TextCase{"garbage", GeneratorOptions()},
                    TextCase{"chars|16|lud|a|5", GeneratorOptions()},
                    TextCase{"chars|3|d||5", chars(8, false, false, true, false, false)},
                    TextCase{"chars|99999|luds||5", chars(50, true, true, true, true, false)},
                    TextCase{"chars|-5||a|5", chars(8, true, false, false, false, true)},
                    TextCase{"words|16|lud|a|1", words(4)}, TextCase{"words|16|lud|a|80", words(8)},
                    TextCase{"words|16|lud|a|x", words(5)}));

// toText must keep every field that fromText reads, for the defaults, a character set and a
// passphrase alike.
TEST(OptionsText, RoundTrips) {
    for (const GeneratorOptions &o :
         {GeneratorOptions(), chars(33, false, true, true, true, false), words(7)})
        EXPECT_EQ(GeneratorOptions::fromText(o.toText()), o);
}

} // namespace
