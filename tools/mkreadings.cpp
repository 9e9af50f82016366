// Builds the pinyin tables of the quick search from Debian's data, at build time:
//   mkreadings UNIHAN_READINGS_BZ2 RIME_DICT OVERRIDES OUTPUT_CPP
// - every Mandarin reading of every character, from Unihan (kMandarin first, then kHanyuPinyin,
//   kXHC1983 and kTGHZ2013), tone marks dropped and ü written v as pinyin keyboards type it;
// - the words of Rime's phrase dictionary whose reading is not what their characters read first
//   on their own (行 is xing, 银行 yin hang), and those that begin with a character read otherwise
//   as a surname: the others add nothing the characters do not give;
// - the overrides: words the dictionary lacks and the surname readings of a name's first
//   character;
// - the password generator's pass-phrase words, from the same dictionary.
// Only the C++ standard library, so that it builds before anything else.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string &why) {
    std::cerr << "mkreadings: " << why << '\n';
    std::exit(1);
}

std::vector<char32_t> decode(const std::string &text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        if (i + std::size_t(extra) >= text.size() && extra > 0)
            fail("cut UTF-8 in \"" + text + "\"");
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += std::size_t(extra) + 1;
    }
    return out;
}

// A toned syllable as a pinyin keyboard types it: "lǚ" → "lv", "zhāo" → "zhao". Empty for
// anything that is not a syllable.
std::string fold(const std::string &toned) {
    static const std::map<char32_t, char> kLetters = {
        {U'à', 'a'}, {U'á', 'a'}, {U'â', 'a'}, {U'ā', 'a'}, {U'ǎ', 'a'}, {U'è', 'e'}, {U'é', 'e'},
        {U'ê', 'e'}, {U'ē', 'e'}, {U'ě', 'e'}, {U'ế', 'e'}, {U'ề', 'e'}, {U'ì', 'i'}, {U'í', 'i'},
        {U'ī', 'i'}, {U'ǐ', 'i'}, {U'ò', 'o'}, {U'ó', 'o'}, {U'ō', 'o'}, {U'ǒ', 'o'}, {U'ù', 'u'},
        {U'ú', 'u'}, {U'ū', 'u'}, {U'ǔ', 'u'}, {U'ü', 'v'}, {U'ǖ', 'v'}, {U'ǘ', 'v'}, {U'ǚ', 'v'},
        {U'ǜ', 'v'}, {U'ń', 'n'}, {U'ň', 'n'}, {U'ǹ', 'n'}, {U'ḿ', 'm'}};
    std::string out;
    const std::vector<char32_t> cps = decode(toned);
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        if (c >= U'a' && c <= U'z') {
            // u followed by a combining diaeresis is ü.
            if (c == U'u' && i + 1 < cps.size() && cps[i + 1] == 0x0308) {
                out += 'v';
                ++i;
            } else {
                out += char(c);
            }
        } else if (c >= U'A' && c <= U'Z') {
            out += char(c - U'A' + U'a');
        } else if (c >= 0x0300 && c <= 0x036F) {
            continue; // a combining tone mark
        } else if (const auto it = kLetters.find(c); it != kLetters.end()) {
            out += it->second;
        } else {
            return {};
        }
    }
    // Rime spells lüe and nüe with a u, as keyboards accept it too.
    if (out == "lue" || out == "nue")
        out[1] = 'v';
    return out;
}

std::vector<std::string> split(const std::string &text, char by) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, by))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

struct Char {
    std::vector<std::string> byField[4];
};

// The fields read, in the order their readings come.
int fieldRank(const std::string &field) {
    if (field == "kMandarin")
        return 0;
    if (field == "kHanyuPinyin")
        return 1;
    if (field == "kXHC1983")
        return 2;
    if (field == "kTGHZ2013")
        return 3;
    return -1;
}

std::map<char32_t, std::vector<std::string>> readUnihan(const std::string &path) {
    const std::string command = "bzcat '" + path + "'";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        fail("cannot run bzcat on " + path);
    std::map<char32_t, Char> chars;
    std::string line;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        line = buffer;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        if (line.rfind("U+", 0) != 0)
            continue;
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() != 3)
            continue;
        const int rank = fieldRank(fields[1]);
        if (rank < 0)
            continue;
        const char32_t cp = char32_t(std::stoul(fields[0].substr(2), nullptr, 16));
        for (const std::string &entry : split(fields[2], ' ')) {
            // "63925.100:jiě,jiè,xiè" or "0874.060:piáo" or, in kMandarin, the reading alone.
            const std::size_t colon = entry.find(':');
            const std::string readings =
                colon == std::string::npos ? entry : entry.substr(colon + 1);
            for (const std::string &reading : split(readings, ','))
                chars[cp].byField[rank].push_back(reading);
        }
    }
    if (pclose(pipe) != 0)
        fail("bzcat failed on " + path);
    std::map<char32_t, std::vector<std::string>> out;
    for (const auto &[cp, c] : chars) {
        std::vector<std::string> syllables;
        for (const auto &field : c.byField)
            for (const std::string &toned : field) {
                const std::string s = fold(toned);
                if (!s.empty() &&
                    std::find(syllables.begin(), syllables.end(), s) == syllables.end())
                    syllables.push_back(s);
            }
        // lüe is typed lve or lue.
        for (const char *ve : {"lve", "nve"})
            if (std::find(syllables.begin(), syllables.end(), ve) != syllables.end())
                syllables.push_back(std::string(1, ve[0]) + "ue");
        if (!syllables.empty())
            out[cp] = syllables;
    }
    return out;
}

struct Word {
    std::vector<char32_t> text;
    std::vector<std::string> syllables;
    long weight = 0;
};

// A word's syllables, or nothing when they do not fit its characters one to one.
std::vector<std::string> syllablesOf(const std::string &spaced, std::size_t characters) {
    std::vector<std::string> syllables;
    for (const std::string &s : split(spaced, ' ')) {
        const std::string folded = fold(s);
        if (folded.empty())
            return {};
        syllables.push_back(folded);
    }
    if (syllables.size() != characters)
        return {};
    return syllables;
}

bool differs(const Word &word, const std::map<char32_t, std::vector<std::string>> &chars) {
    for (std::size_t i = 0; i < word.text.size(); ++i) {
        const auto it = chars.find(word.text[i]);
        if (it == chars.end() || it->second.front() != word.syllables[i])
            return true;
    }
    return false;
}

// The pass-phrase words: the pinyin of the commonest two-character words, 4 or 5 letters
// without ü, each spelling once; exactly 4096, so that each word is 12 bits.
constexpr std::size_t kPassphraseWords = 4096;

std::vector<Word> readRime(const std::string &path,
                           const std::map<char32_t, std::vector<std::string>> &chars,
                           const std::map<char32_t, std::string> &surnames,
                           std::vector<std::string> &passphraseWords) {
    std::map<std::string, long> spellings;
    std::ifstream in(path);
    if (!in)
        fail("cannot read " + path);
    std::string line;
    bool body = false;
    std::vector<Word> words;
    while (std::getline(in, line)) {
        if (!body) {
            body = line == "...";
            continue;
        }
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() < 2 || fields[0].front() == '#')
            continue;
        Word word{decode(fields[0]), {}, fields.size() > 2 ? std::stol(fields[2]) : 0};
        // Single characters come from Unihan; longer runs than a name holds are of no use.
        if (word.text.size() < 2 || word.text.size() > 8)
            continue;
        word.syllables = syllablesOf(fields[1], word.text.size());
        if (word.text.size() == 2 && word.syllables.size() == 2) {
            const std::string spelling = word.syllables[0] + word.syllables[1];
            if (spelling.size() >= 4 && spelling.size() <= 5 &&
                spelling.find('v') == std::string::npos) {
                long &weight = spellings[spelling];
                weight = std::max(weight, word.weight);
            }
        }
        // A word that begins with a surname keeps its reading there even when it is the
        // character's first: 单车 is dan che, not shan che.
        if (!word.syllables.empty() &&
            (differs(word, chars) || surnames.count(word.text.front()) != 0))
            words.push_back(std::move(word));
    }
    if (!body)
        fail("no entries in " + path);
    std::vector<std::pair<std::string, long>> ranked(spellings.begin(), spellings.end());
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    if (ranked.size() < kPassphraseWords)
        fail("too few pass-phrase words in " + path);
    for (std::size_t i = 0; i < kPassphraseWords; ++i)
        passphraseWords.push_back(ranked[i].first);
    std::sort(passphraseWords.begin(), passphraseWords.end());
    return words;
}

struct Overrides {
    std::vector<Word> words;
    std::map<char32_t, std::string> surnames;
};

// Lines "word<TAB>text<TAB>syllables<TAB># reason" and "surname<TAB>character<TAB>syllable<TAB>
// # reason"; # starts a comment line.
Overrides readOverrides(const std::string &path) {
    std::ifstream in(path);
    if (!in)
        fail("cannot read " + path);
    Overrides out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#')
            continue;
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() < 4 || fields[3].front() != '#')
            fail("an override without its reason: " + line);
        Word word{decode(fields[1]), {}, 1L << 30};
        word.syllables = syllablesOf(fields[2], word.text.size());
        if (word.syllables.empty())
            fail("an override whose syllables do not fit: " + line);
        if (fields[0] == "word" && word.text.size() >= 2)
            out.words.push_back(std::move(word));
        else if (fields[0] == "surname" && word.text.size() == 1)
            out.surnames[word.text.front()] = word.syllables.front();
        else
            fail("an override of no known kind: " + line);
    }
    return out;
}

// Strings one after another, string i at text[at[i], at[i + 1]).
struct Packed {
    std::vector<std::uint8_t> text;
    std::vector<std::uint32_t> at{0};
};

Packed pack(const std::vector<std::string> &strings) {
    Packed packed;
    for (const std::string &s : strings) {
        packed.text.insert(packed.text.end(), s.begin(), s.end());
        packed.at.push_back(std::uint32_t(packed.text.size()));
    }
    return packed;
}

class Emitter {
public:
    explicit Emitter(std::ostream &out) : m_out(out) {}
    template <typename T>
    void array(const char *type, const char *name, const std::vector<T> &values) {
        m_out << "const " << type << ' ' << name << "[] = {";
        for (std::size_t i = 0; i < values.size(); ++i)
            m_out << (i % 16 == 0 ? "\n    " : " ") << std::uint64_t(values[i]) << ',';
        if (values.empty())
            m_out << "0";
        m_out << "\n};\n";
    }

private:
    std::ostream &m_out;
};

} // namespace

int main(int argc, char **argv) {
    if (argc != 5)
        fail("usage: mkreadings UNIHAN_READINGS_BZ2 RIME_DICT OVERRIDES OUTPUT_CPP");
    const auto chars = readUnihan(argv[1]);
    const Overrides overrides = readOverrides(argv[3]);
    std::vector<std::string> passphraseWords;
    std::vector<Word> words = readRime(argv[2], chars, overrides.surnames, passphraseWords);
    words.insert(words.end(), overrides.words.begin(), overrides.words.end());

    // The same word with several readings: the most common first.
    std::stable_sort(words.begin(), words.end(), [](const Word &a, const Word &b) {
        return a.text != b.text ? a.text < b.text : a.weight > b.weight;
    });
    words.erase(std::unique(words.begin(), words.end(),
                            [](const Word &a, const Word &b) {
                                return a.text == b.text && a.syllables == b.syllables;
                            }),
                words.end());

    std::set<std::string> syllableSet;
    for (const auto &[cp, syllables] : chars)
        syllableSet.insert(syllables.begin(), syllables.end());
    for (const Word &word : words)
        syllableSet.insert(word.syllables.begin(), word.syllables.end());
    for (const auto &[cp, syllable] : overrides.surnames)
        syllableSet.insert(syllable);
    const std::vector<std::string> syllables(syllableSet.begin(), syllableSet.end());
    if (syllables.size() > 0xFFFF)
        fail("too many syllables");
    const auto idOf = [&](const std::string &s) {
        return std::uint16_t(std::lower_bound(syllables.begin(), syllables.end(), s) -
                             syllables.begin());
    };

    const Packed syllableText = pack(syllables);

    std::vector<std::uint32_t> charCode, charReadingAt{0};
    std::vector<std::uint16_t> charReading;
    for (const auto &[cp, list] : chars) {
        charCode.push_back(std::uint32_t(cp));
        for (const std::string &s : list)
            charReading.push_back(idOf(s));
        charReadingAt.push_back(std::uint32_t(charReading.size()));
    }

    std::vector<std::uint32_t> wordText, wordAt{0};
    std::vector<std::uint16_t> wordReading;
    for (const Word &word : words) {
        for (std::size_t i = 0; i < word.text.size(); ++i) {
            wordText.push_back(std::uint32_t(word.text[i]));
            wordReading.push_back(idOf(word.syllables[i]));
        }
        wordAt.push_back(std::uint32_t(wordText.size()));
    }

    std::vector<std::uint32_t> surnameCode;
    std::vector<std::uint16_t> surnameReading;
    for (const auto &[cp, syllable] : overrides.surnames) {
        surnameCode.push_back(std::uint32_t(cp));
        surnameReading.push_back(idOf(syllable));
    }

    const Packed passphraseText = pack(passphraseWords);

    std::ofstream out(argv[4]);
    out << "// Generated by mkreadings from Unihan, Rime's pinyin_simp and the overrides. Do not "
           "edit.\n#include \"core/ReadingsData.h\"\nnamespace readingsdata {\n";
    Emitter emit(out);
    emit.array("std::uint8_t", "kSyllableText", syllableText.text);
    emit.array("std::uint32_t", "kSyllableAt", syllableText.at);
    emit.array("std::uint32_t", "kCharCode", charCode);
    emit.array("std::uint32_t", "kCharReadingAt", charReadingAt);
    emit.array("std::uint16_t", "kCharReading", charReading);
    emit.array("std::uint32_t", "kWordText", wordText);
    emit.array("std::uint32_t", "kWordAt", wordAt);
    emit.array("std::uint16_t", "kWordReading", wordReading);
    emit.array("std::uint32_t", "kSurnameCode", surnameCode);
    emit.array("std::uint16_t", "kSurnameReading", surnameReading);
    emit.array("std::uint8_t", "kPassphraseText", passphraseText.text);
    emit.array("std::uint32_t", "kPassphraseAt", passphraseText.at);
    out << "const std::uint32_t kPassphraseCount = " << passphraseWords.size() << ";\n"
        << "const std::uint32_t kSyllableCount = " << syllables.size() << ";\n"
        << "const std::uint32_t kCharCount = " << charCode.size() << ";\n"
        << "const std::uint32_t kWordCount = " << words.size() << ";\n"
        << "const std::uint32_t kSurnameCount = " << surnameCode.size() << ";\n"
        << "} // namespace readingsdata\n";
    out.close();
    if (!out)
        fail(std::string("cannot write ") + argv[4]);
    std::cout << "mkreadings: " << syllables.size() << " syllables, " << charCode.size()
              << " characters, " << words.size() << " words, " << surnameCode.size()
              << " surnames\n";
    return 0;
}
