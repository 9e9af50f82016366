#pragma once

#include <QString>

// What the password generator makes, as the user chose it; remembered per user (sealed with his
// settings) in the text form of toText().
struct GeneratorOptions {
    static constexpr int kMinLength = 8;
    // The record editor keeps passwords of at most 50 characters.
    static constexpr int kMaxLength = 50;
    static constexpr int kMinWords = 4;
    static constexpr int kMaxWords = 8;

    bool passphrase = false;
    int length = 16;
    bool lower = true, upper = true, digits = true, symbols = false;
    bool avoidLookAlikes = true; // no 0 O 1 l I
    int words = 5;

    // "chars|16|luds|a|5" style: mode, length, classes, look-alikes, words.
    QString toText() const;
    // Any text, a crafted one too, gives options within the limits; an unreadable one the
    // defaults.
    static GeneratorOptions fromText(const QString &text);
    bool operator==(const GeneratorOptions &) const = default;
};

// A new random password (libsodium's generator): `length` characters with at least one of each
// class chosen (lower case when none is), or `words` pass-phrase words (the pinyin of common
// two-character words, 12 bits each) joined by "-".
QString generatePassword(const GeneratorOptions &options);

// The pass-phrase word list: 4096 words.
int passphraseWordCount();
QString passphraseWord(int index);
