#include "storage/Schema.h"

#include "storage/Sqlite.h"

#include <QMap>
#include <QSet>
#include <vector>

namespace schema {

QStringList defaultCategories() {
    return QString::fromUtf8(kDefaultCategories).split(QLatin1Char(','));
}

// User names compare without regard to letter case (COLLATE NOCASE), as the login lookup does.
// Every other value of a user's (his settings, category names, every field of every record) is
// sealed under his data key and stored as a blob in its column, whatever the column's declared
// type: the declared types and defaults are those of the older, unsealed form, which an upgraded
// file keeps. Readable stay the user name, his random id (UserId), the cost and salt of his key
// derivation and his wrapped data key (KeySalt, KeyOpsLimit, KeyMemLimit, WrappedKey). Rows of
// categories and records carry a random id that their sealed values are bound to (TypeId,
// RecordId), and each row the nonce its values were last sealed under (SettingsNonce, TypeNonce,
// RecordNonce: a row is sealed whole under a new one each time it is written); RecordKey is a keyed
// hash of a record's category, name and ID that keeps the record key unique without showing it. A
// user row without UserId is of the older form: it is sealed at the user's next login. SearchPinyin
// and SearchInitials are the quick search's pinyin keys of AccountName, SearchReadings every
// reading of its characters that the quick search matches (NULL in rows written before it was
// kept: computed and stored at the next login).
static const char *const kCreate = R"(
CREATE TABLE sysuser (
    UserName TEXT NOT NULL COLLATE NOCASE,
    UserPassword TEXT NOT NULL,
    AutoBackup REAL NOT NULL DEFAULT 0,
    PriorBackupDate TEXT,
    AutoBackupPath TEXT NOT NULL DEFAULT '',
    AutoCompress INTEGER NOT NULL DEFAULT 1,
    MinLockTime REAL NOT NULL DEFAULT 5,
    ShowPassword INTEGER NOT NULL DEFAULT 1,
    ClearClipboard INTEGER NOT NULL DEFAULT 1,
    ShortcutUser TEXT NOT NULL DEFAULT '4|49',
    ShortcutPassword TEXT NOT NULL DEFAULT '4|50',
    ShortcutURL TEXT NOT NULL DEFAULT '4|51',
    WinRun INTEGER NOT NULL DEFAULT 0,
    TypeNameWidth REAL NOT NULL DEFAULT 1440,
    AccountNameWidth REAL NOT NULL DEFAULT 1440,
    AccountIDWidth REAL NOT NULL DEFAULT 1440,
    AccountPasswordWidth REAL NOT NULL DEFAULT 1440,
    URLWidth REAL NOT NULL DEFAULT 1440,
    Custom1 TEXT NOT NULL DEFAULT '4|83',
    Custom2 INTEGER NOT NULL DEFAULT 1,
    KeySalt BLOB NOT NULL,
    KeyOpsLimit INTEGER NOT NULL,
    KeyMemLimit INTEGER NOT NULL,
    WrappedKey BLOB NOT NULL,
    UserId BLOB,
    SettingsNonce BLOB,
    ClipboardSeconds INTEGER NOT NULL DEFAULT 10,
    LockOnScreenLock INTEGER NOT NULL DEFAULT 1,
    GeneratorOptions TEXT NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX sysuser_name ON sysuser (UserName);
CREATE TABLE AccountType (
    TypeName TEXT NOT NULL COLLATE NOCASE,
    UserName TEXT NOT NULL COLLATE NOCASE,
    icoIndex INTEGER NOT NULL,
    TypeId INTEGER,
    TypeNonce BLOB
);
CREATE INDEX AccountType_owner ON AccountType (UserName);
CREATE TABLE AccountData (
    UserName TEXT NOT NULL COLLATE NOCASE,
    TypeName TEXT NOT NULL COLLATE NOCASE,
    AccountName TEXT NOT NULL COLLATE NOCASE,
    AccountPY TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    AccountID TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    AccountPassword BLOB,
    RegDate TEXT NOT NULL DEFAULT '',
    URL TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    Remarks TEXT NOT NULL DEFAULT '',
    SearchPinyin TEXT,
    SearchInitials TEXT,
    RecordId INTEGER,
    RecordKey BLOB,
    RecordNonce BLOB,
    SearchReadings TEXT
);
)";

// What the sealed form adds; run on new files and on older ones alike.
// The older indexes ordered rows by sealed values, which are random: a user's rows are found by
// his name alone, in the order they were written.
static const char *const kSealedIndexes = R"(
DROP INDEX IF EXISTS AccountType_user;
DROP INDEX IF EXISTS AccountData_user;
CREATE INDEX IF NOT EXISTS AccountType_owner ON AccountType (UserName);
CREATE INDEX IF NOT EXISTS AccountData_owner ON AccountData (UserName);
CREATE UNIQUE INDEX IF NOT EXISTS sysuser_id ON sysuser (UserId);
CREATE INDEX IF NOT EXISTS AccountData_id ON AccountData (RecordId);
CREATE UNIQUE INDEX IF NOT EXISTS AccountData_key ON AccountData (RecordKey);
PRAGMA user_version = 3;
)";

static bool hasColumn(sql::Connection &db, const char *table, const char *column) {
    sql::Statement columns =
        db.prepare((QByteArray("PRAGMA table_info(") + table + ")").constData());
    while (columns.step())
        if (columns.text(1) == QLatin1String(column))
            return true;
    return false;
}

void create(sql::Connection &db) {
    sql::Transaction transaction(db);
    db.exec(kCreate);
    db.exec(kSealedIndexes);
    transaction.commit();
}

namespace {

// The columns added to the older form's tables since, in the order they were added.
struct Added {
    const char *table, *column, *type;
};
constexpr Added kAdded[] = {
    {"AccountData", "SearchPinyin", "TEXT"},
    {"AccountData", "SearchInitials", "TEXT"},
    {"sysuser", "UserId", "BLOB"},
    {"AccountType", "TypeId", "INTEGER"},
    {"AccountData", "RecordId", "INTEGER"},
    {"AccountData", "RecordKey", "BLOB"},
    {"sysuser", "SettingsNonce", "BLOB"},
    {"AccountType", "TypeNonce", "BLOB"},
    {"AccountData", "RecordNonce", "BLOB"},
    {"sysuser", "ClipboardSeconds", "INTEGER NOT NULL DEFAULT 10"},
    {"sysuser", "LockOnScreenLock", "INTEGER NOT NULL DEFAULT 1"},
    {"AccountData", "SearchReadings", "TEXT"},
    {"sysuser", "GeneratorOptions", "TEXT NOT NULL DEFAULT ''"},
};

} // namespace

void viewAsCurrent(sql::Connection &db) {
    for (const char *table : {"sysuser", "AccountType", "AccountData"}) {
        QByteArray missing;
        for (const Added &added : kAdded)
            if (QByteArrayView(added.table) == QByteArrayView(table) &&
                !hasColumn(db, added.table, added.column))
                missing += QByteArray(", NULL AS ") + added.column;
        // A temporary view of the table's name comes first when a statement names the table.
        if (!missing.isEmpty())
            db.exec((QByteArray("CREATE TEMP VIEW ") + table + " AS SELECT rowid AS rowid, *" +
                     missing + " FROM main." + table)
                        .constData());
    }
}

bool upgrade(sql::Connection &db) {
    std::vector<const Added *> missing;
    for (const Added &added : kAdded)
        if (!hasColumn(db, added.table, added.column))
            missing.push_back(&added);
    if (missing.empty() && db.scalarText("PRAGMA user_version").toInt() >= 3)
        return false;
    sql::Transaction transaction(db);
    for (const Added *added : missing)
        db.exec((QByteArray("ALTER TABLE ") + added->table + " ADD COLUMN " + added->column + " " +
                 added->type)
                    .constData());
    db.exec(kSealedIndexes);
    transaction.commit();
    return true;
}

std::optional<QString> foreignShape(sql::Connection &db) {
    static const QSet<QString> kTables = {QStringLiteral("sysuser"), QStringLiteral("AccountType"),
                                          QStringLiteral("AccountData")};
    static const QSet<QString> kIndexes = {
        QStringLiteral("sysuser_name"),      QStringLiteral("sysuser_id"),
        QStringLiteral("AccountType_owner"), QStringLiteral("AccountType_user"),
        QStringLiteral("AccountData_owner"), QStringLiteral("AccountData_user"),
        QStringLiteral("AccountData_id"),    QStringLiteral("AccountData_key")};
    // Every column this program's tables have had: the current ones.
    static const QMap<QString, QSet<QString>> kColumns = [] {
        QMap<QString, QSet<QString>> columns;
        QString table;
        for (const QString &line : QString::fromLatin1(kCreate).split(QLatin1Char('\n'))) {
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith(QLatin1String("CREATE TABLE ")))
                table = trimmed.section(QLatin1Char(' '), 2, 2);
            else if (!table.isEmpty() && !trimmed.isEmpty() && trimmed.front().isLetter() &&
                     !trimmed.startsWith(QLatin1String("CREATE")))
                columns[table].insert(trimmed.section(QLatin1Char(' '), 0, 0));
        }
        return columns;
    }();

    QStringList indexes;
    sql::Statement objects = db.prepare("SELECT type, name, tbl_name, sql FROM sqlite_master");
    QSet<QString> tables;
    while (objects.step()) {
        const QString type = objects.text(0), name = objects.text(1), table = objects.text(2);
        // An ordinary table of one of our names; never a virtual one, whose module would run
        // as it is read.
        if (type == QLatin1String("table") && kTables.contains(name) &&
            objects.text(3).trimmed().startsWith(QLatin1String("CREATE TABLE "),
                                                 Qt::CaseInsensitive)) {
            tables.insert(name);
            continue;
        }
        // An index of ours, or one SQLite made for a UNIQUE constraint; never a view, a
        // trigger or a table of anything else.
        if (type == QLatin1String("index") && kTables.contains(table) &&
            (kIndexes.contains(name) ||
             (objects.isNull(3) && name.startsWith(QLatin1String("sqlite_autoindex_"))))) {
            indexes << name;
            continue;
        }
        return QStringLiteral("it holds the %1 %2").arg(type, name);
    }
    if (tables.size() != kTables.size())
        return QStringLiteral("a table is missing");
    for (const QString &table : kTables) {
        sql::Statement columns =
            db.prepare((QByteArray("PRAGMA table_info(") + table.toUtf8() + ")").constData());
        while (columns.step())
            if (!kColumns.value(table).contains(columns.text(1)))
                return QStringLiteral("%1 has a column %2").arg(table, columns.text(1));
    }
    // Whole indexes only: a partial one's condition would be run as the index is used.
    for (const QString &table : kTables) {
        sql::Statement list =
            db.prepare((QByteArray("PRAGMA index_list(") + table.toUtf8() + ")").constData());
        while (list.step())
            if (list.integer(4) != 0)
                return QStringLiteral("the index %1 is partial").arg(list.text(1));
    }
    // Indexes over plain columns only: an expression would be run as the index is used.
    for (const QString &index : indexes) {
        sql::Statement parts =
            db.prepare((QByteArray("PRAGMA index_xinfo(\"") + index.toUtf8() + "\")").constData());
        while (parts.step())
            if (parts.integer(5) == 1 && parts.integer(1) < 0)
                return QStringLiteral("the index %1 is on an expression").arg(index);
    }
    return std::nullopt;
}

bool isPresent(sql::Connection &db) {
    sql::Statement query =
        db.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                   "('sysuser', 'AccountType', 'AccountData')");
    return query.step() && query.integer(0) == 3;
}

} // namespace schema
