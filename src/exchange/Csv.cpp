/*
 * Reads and writes comma-separated text. parse walks the text one character at a time with a
 * quoted flag, gathering characters into a field, fields into a row and rows into the result, each
 * row with the line it starts on. line quotes every field of one row and ends it with CRLF.
 */
#include "exchange/Csv.h"

namespace csv {

std::vector<Row> parse(const QString &text) {
    std::vector<Row> rows;
    Row row;
    QString field;
    bool quoted = false;   // inside a quoted field
    bool anything = false; // the row has a character or a separator
    int line = 1;
    row.line = 1;
    const auto endField = [&] {
        row.fields << field;
        field.clear();
    };
    const auto endRow = [&] {
        // Only a line that held a character, a quote or a comma becomes a row: an empty line gives
        // none, while "," alone gives a row of two empty fields.
        if (anything) {
            endField();
            rows.push_back(std::move(row));
        }
        row = Row();
        field.clear();
        anything = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens quoting even in the middle of a field: ab"c,d"e reads as the one field
        // abc,de.
        if (c == QLatin1Char('"')) {
            quoted = true;
            anything = true;
            if (row.fields.isEmpty() && field.isEmpty())
                row.line = line;
        } else if (c == QLatin1Char(',')) {
            endField();
            anything = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR followed by LF ends one line, not two, so the line numbers of later rows count
            // each break once.
            if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRow();
            ++line;
            row.line = line;
        } else {
            if (!anything)
                row.line = line;
            field += c;
            anything = true;
        }
    }
    // The last row needs no line break after it.
    endRow();
    return rows;
}

QString line(const QStringList &fields) {
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        QString value = fields[i];
        value.replace(QLatin1Char('"'), QLatin1String("\"\""));
        out += QLatin1Char('"') + value + QLatin1Char('"');
    }
    return out + QLatin1String("\r\n");
}

} // namespace csv
