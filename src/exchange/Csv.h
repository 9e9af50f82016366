#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Comma-separated values as RFC 4180 has them: a field in double quotes may hold commas, line
// breaks and doubled quotes; lines end in CRLF or LF.
namespace csv {

struct Row {
    int line = 0; // the line of the file it starts on, from 1
    QStringList fields;
};

// Every row of `text`; an empty line is no row. A quote left open runs to the end of the text.
std::vector<Row> parse(const QString &text);

// One row as a line: every field quoted, each quote doubled, CRLF at the end.
QString line(const QStringList &fields);

} // namespace csv
