#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Pinyin search keys of an account name. Every Chinese character is read with every Mandarin
// reading it has (Unihan), its reading in the word it stands in first (Rime's phrase dictionary:
// 行 in 银行 is hang), and as a surname where it begins the name (单田芳: shan); a traditional
// character is folded to simplified first (OpenCC). Every other character stands for itself, in
// lower case.
struct SearchKeys {
    QString pinyin;   // 招商银行 → "zhaoshangyinhang": each character's first reading
    QString initials; // 招商银行 → "zsyh"
    // What the quick search matches a typed text against: per character (kUnit between two), its
    // alternatives (kAlternative between two): its readings, itself, and for a traditional
    // character the simplified one.
    QString readings;
};

inline constexpr char16_t kUnit = u'\x1f';
inline constexpr char16_t kAlternative = u'\x1e';

SearchKeys searchKeysFor(const QString &name);

// One pinyin initial per character of `text`, as the AccountPY column keeps them.
QString GetAccountPY(const QString &text);

// A typed quick-search text matched against a name's readings (their UTF-8): it is found when,
// from any character of the name on, each character in turn gives a whole syllable of any of its
// readings, any beginning of one, or itself, until the text is used up: "zhaosyh", "zsyinhang",
// "yinh" and "ZSYH" all find 招商银行. A text longer than 63 bytes matches nothing here.
class PinyinQuery {
public:
    explicit PinyinQuery(const QString &typed);
    bool matches(QByteArrayView readings) const;
    // The lower-case UTF-8 text typed, as the name and AccountPY are searched for it.
    const QByteArray &typed() const { return m_typed; }
    // What the readings are matched with: full-width forms folded (NFKC) too.
    const QByteArray &readingsTyped() const { return m_readingsTyped; }

private:
    QByteArray m_typed;
    QByteArray m_readingsTyped;
};

// Which letters, digits and other bytes occur in `text`, one bit each (other bytes share 28
// bits): a text can only be found in another whose bits include all of its own.
quint64 bytesPresentIn(QByteArrayView text);
