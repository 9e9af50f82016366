#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3_file;

// The data file and every backup lie on disk scrambled with the data-file key of clsSimpleXOR,
// at all times. This SQLite VFS, a thin layer over the default one, applies the key at each
// byte's offset on every read and write of a database and of its journal, so the bytes on disk
// are the scrambled form while the program runs, after a crash and after a kill, and nothing is
// ever unscrambled or scrambled as a whole. SQLCipher's pages are encrypted above it.
namespace scramblevfs {

// The key the files are scrambled with.
constexpr char kKey[] = "tarnwick";

// The VFS's name for sqlite3_open_v2; registered at the first call.
const char *name();

// Under a file this VFS opened, the default VFS's file: its bytes as they lie on disk.
// Null for a file of another VFS.
sqlite3_file *diskFile(sqlite3_file *file);

// Scrambles (or unscrambles: the same) bytes that lie at `offset` of a file.
void transform(char *bytes, qsizetype size, qint64 offset);
QByteArray transformed(QByteArray bytes, qint64 offset = 0);

} // namespace scramblevfs
