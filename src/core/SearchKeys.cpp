#include "core/SearchKeys.h"

#include "core/PinYin.h"
#include "core/ReadingsData.h"

#include <QList>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <opencc.h>
#include <vector>

namespace {

using namespace readingsdata;

constexpr int kNone = -1;

QLatin1StringView syllable(int id) {
    return QLatin1StringView(reinterpret_cast<const char *>(kSyllableText) + kSyllableAt[id],
                             qsizetype(kSyllableAt[id + 1] - kSyllableAt[id]));
}

// The index of a character in the table, or kNone for one without a Mandarin reading.
int charIndex(char32_t c) {
    const std::uint32_t *end = kCharCode + kCharCount;
    const std::uint32_t *it = std::lower_bound(kCharCode, end, std::uint32_t(c));
    return it != end && *it == c ? int(it - kCharCode) : kNone;
}

int surnameReading(char32_t c) {
    const std::uint32_t *end = kSurnameCode + kSurnameCount;
    const std::uint32_t *it = std::lower_bound(kSurnameCode, end, std::uint32_t(c));
    return it != end && *it == c ? kSurnameReading[it - kSurnameCode] : kNone;
}

// The words of the table that begin with `c`: a run of indices, sorted by their text.
std::pair<std::uint32_t, std::uint32_t> wordsStartingWith(char32_t c) {
    std::uint32_t low = 0, high = kWordCount;
    while (low < high) {
        const std::uint32_t mid = (low + high) / 2;
        if (kWordText[kWordAt[mid]] < c)
            low = mid + 1;
        else
            high = mid;
    }
    std::uint32_t last = low;
    while (last < kWordCount && kWordText[kWordAt[last]] == c)
        ++last;
    return {low, last};
}

// OpenCC's converter from traditional to simplified, opened at the first use. It is shared by
// every thread that builds keys and used by one at a time.
class Simplifier {
public:
    static Simplifier &instance() {
        static Simplifier simplifier;
        return simplifier;
    }
    // `text` with traditional characters made simplified; unchanged when OpenCC is missing.
    std::u32string simplified(const std::u32string &text) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_converter)
            return text;
        const QByteArray utf8 = QString::fromUcs4(text.data(), qsizetype(text.size())).toUtf8();
        char *converted = opencc_convert_utf8(m_converter, utf8.constData(), std::size_t(-1));
        if (!converted)
            return text;
        const QList<uint> out = QString::fromUtf8(converted).toUcs4();
        opencc_convert_utf8_free(converted);
        return std::u32string(out.begin(), out.end());
    }
    ~Simplifier() {
        if (m_converter)
            opencc_close(m_converter);
    }

private:
    Simplifier() {
        opencc_t converter = opencc_open(OPENCC_DEFAULT_CONFIG_TRAD_TO_SIMP);
        if (converter != reinterpret_cast<opencc_t>(-1))
            m_converter = converter;
    }
    std::mutex m_mutex;
    opencc_t m_converter = nullptr;
};

void addOnce(std::vector<int> &ids, int id) {
    if (id != kNone && std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

void addReadingsOf(std::vector<int> &ids, int index) {
    if (index == kNone)
        return;
    for (std::uint32_t r = kCharReadingAt[index]; r < kCharReadingAt[index + 1]; ++r)
        addOnce(ids, kCharReading[r]);
}

// Each character's readings in context: from the longest word of the table that starts at
// each place, taken from left to right. Every reading of a word goes in, its most common first.
std::vector<std::vector<int>> wordReadings(const std::u32string &text) {
    std::vector<std::vector<int>> readings(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto [first, last] = wordsStartingWith(text[i]);
        std::size_t longest = 0;
        for (std::uint32_t w = first; w < last; ++w) {
            const std::size_t length = kWordAt[w + 1] - kWordAt[w];
            if (length > longest && i + length <= text.size() &&
                std::equal(kWordText + kWordAt[w], kWordText + kWordAt[w + 1], text.begin() + i))
                longest = length;
        }
        if (longest == 0) {
            ++i;
            continue;
        }
        for (std::uint32_t w = first; w < last; ++w) {
            if (kWordAt[w + 1] - kWordAt[w] != longest ||
                !std::equal(kWordText + kWordAt[w], kWordText + kWordAt[w + 1], text.begin() + i))
                continue;
            for (std::size_t k = 0; k < longest; ++k)
                addOnce(readings[i + k], kWordReading[kWordAt[w] + k]);
        }
        i += longest;
    }
    return readings;
}

} // namespace

SearchKeys searchKeysFor(const QString &name) {
    const QList<uint> ucs4 = name.toUcs4();
    const std::u32string original(ucs4.begin(), ucs4.end());
    std::vector<int> index(original.size());
    bool chinese = false;
    for (std::size_t i = 0; i < original.size(); ++i) {
        index[i] = charIndex(original[i]);
        chinese |= index[i] != kNone;
    }

    // Traditional characters fold to simplified one for one; where OpenCC makes a different
    // number of characters of the name, each is folded alone.
    std::u32string simple = original;
    if (chinese) {
        Simplifier &simplifier = Simplifier::instance();
        simple = simplifier.simplified(original);
        if (simple.size() != original.size()) {
            simple = original;
            for (std::size_t i = 0; i < original.size(); ++i)
                if (index[i] != kNone) {
                    const std::u32string one = simplifier.simplified(original.substr(i, 1));
                    if (one.size() == 1)
                        simple[i] = one.front();
                }
        }
    }

    const std::vector<std::vector<int>> inWords =
        chinese ? wordReadings(simple) : std::vector<std::vector<int>>(original.size());
    SearchKeys keys;
    keys.pinyin.reserve(name.size() * 4);
    keys.readings.reserve(name.size() * 8);
    std::vector<int> ids;
    for (std::size_t i = 0; i < original.size(); ++i) {
        if (i > 0)
            keys.readings += QChar(kUnit);
        const int simpleIndex = simple[i] == original[i] ? index[i] : charIndex(simple[i]);
        if (index[i] == kNone && simpleIndex == kNone) {
            char32_t c = original[i];
            if (c < 0x20 || c == 0x7F)
                c = 0xFFFD; // never the separators of the readings
            const QString same = QString::fromUcs4(&c, 1).toLower();
            keys.pinyin += same;
            keys.initials += same;
            keys.readings += same;
            continue;
        }
        ids = inWords[i];
        if (i == 0 && ids.empty())
            addOnce(ids, surnameReading(simple[i]));
        addReadingsOf(ids, simpleIndex);
        addReadingsOf(ids, index[i]);
        if (i == 0)
            addOnce(ids, surnameReading(simple[i]));
        keys.pinyin += syllable(ids.front());
        keys.initials += syllable(ids.front()).front();
        for (std::size_t r = 0; r < ids.size(); ++r) {
            if (r > 0)
                keys.readings += QChar(kAlternative);
            keys.readings += syllable(ids[r]);
        }
        // The character itself, and its simplified form: "招商yh" and 招商银行 typed for
        // 招商銀行 are found too.
        keys.readings += QChar(kAlternative);
        keys.readings += QString::fromUcs4(&original[i], 1);
        if (simple[i] != original[i]) {
            keys.readings += QChar(kAlternative);
            keys.readings += QString::fromUcs4(&simple[i], 1);
        }
    }
    return keys;
}

QString GetAccountPY(const QString &text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        result += GetPYInitial(QString(text.at(i)));
    return result;
}

namespace {

constexpr int kLongestQuery = 63; // a position past each byte, and one before, in 64 bits

int bitOf(unsigned char c) {
    if (c >= 'a' && c <= 'z')
        return c - 'a';
    if (c >= '0' && c <= '9')
        return 26 + (c - '0');
    return 36 + c % 28;
}

} // namespace

quint64 bytesPresentIn(QByteArrayView text) {
    quint64 bits = 0;
    for (const char c : text)
        bits |= quint64(1) << bitOf(static_cast<unsigned char>(c));
    return bits;
}

PinyinQuery::PinyinQuery(const QString &typed)
    : m_typed(typed.toLower().toUtf8()),
      // Full-width letters and digits of an input method in full-width mode are the letters.
      m_readingsTyped(typed.normalized(QString::NormalizationForm_KC).toLower().toUtf8()) {}

bool PinyinQuery::matches(QByteArrayView readings) const {
    const int length = int(m_readingsTyped.size());
    if (length == 0 || length > kLongestQuery)
        return false;
    const char *typed = m_readingsTyped.constData();
    const quint64 done = quint64(1) << length;
    // Bit i: the first i bytes of the typed text are matched by the characters before.
    quint64 reached = 0;
    const char *p = readings.data();
    const char *const end = p + readings.size();
    while (p < end) {
        const quint64 from = reached | 1; // a match may also begin at this character
        quint64 next = 0;
        for (;;) {
            const char *alternative = p;
            while (p < end && *p != char(kUnit) && *p != char(kAlternative))
                ++p;
            const int size = int(p - alternative);
            if (size > 0 && static_cast<unsigned char>(*alternative) < 0x80) {
                // A syllable or a Latin character: any beginning of it.
                for (quint64 bits = from; bits; bits &= bits - 1) {
                    const int at = std::countr_zero(bits);
                    for (int k = 0; k < size && at + k < length && typed[at + k] == alternative[k];
                         ++k)
                        next |= quint64(1) << (at + k + 1);
                }
            } else if (size > 0) {
                // Any other character: all of it.
                for (quint64 bits = from; bits; bits &= bits - 1) {
                    const int at = std::countr_zero(bits);
                    if (at + size <= length && std::memcmp(typed + at, alternative, size) == 0)
                        next |= quint64(1) << (at + size);
                }
            }
            if (p >= end || *p == char(kUnit))
                break;
            ++p;
        }
        if (next & done)
            return true;
        reached = next;
        if (p < end)
            ++p;
    }
    return false;
}
