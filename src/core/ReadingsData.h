#pragma once

#include <cstdint>

// The tables mkreadings builds at build time from Unihan, Rime's phrase dictionary and the
// overrides (ReadingsData.cpp in the build folder).
namespace readingsdata {
// Every syllable, sorted: syllable i is kSyllableText[kSyllableAt[i], kSyllableAt[i + 1]).
extern const std::uint8_t kSyllableText[];
extern const std::uint32_t kSyllableAt[];
// Every character with a Mandarin reading, sorted, and its readings (syllable numbers), the most
// common first: those of character i are kCharReading[kCharReadingAt[i], kCharReadingAt[i + 1]).
extern const std::uint32_t kCharCode[];
extern const std::uint32_t kCharReadingAt[];
extern const std::uint16_t kCharReading[];
// The words read otherwise, sorted by their text, one syllable per character; a word of several
// readings comes once for each, the most common first.
extern const std::uint32_t kWordText[];
extern const std::uint32_t kWordAt[];
extern const std::uint16_t kWordReading[];
// Characters read otherwise as a surname, sorted, and that reading.
extern const std::uint32_t kSurnameCode[];
extern const std::uint16_t kSurnameReading[];
// The pass-phrase words, as the syllables are kept.
extern const std::uint8_t kPassphraseText[];
extern const std::uint32_t kPassphraseAt[];
extern const std::uint32_t kSyllableCount, kCharCount, kWordCount, kSurnameCount, kPassphraseCount;
} // namespace readingsdata
