#include "storage/Database.h"

#include "storage/AtomicFile.h"
#include "storage/CipherKey.h"
#include "storage/Schema.h"
#include "storage/ScrambleVfs.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

VaultError::VaultError(Kind kind, const QString &message)
    : std::runtime_error(message.toStdString()), m_kind(kind) {}

namespace {

// The key for a file with this salt; the plain password for a file too short to hold one (it
// is no data file, and fails to open as one).
crypto::SecureBytes databaseKey(const QByteArray &salt) {
    const QByteArrayView password(Database::kDatabaseKey);
    if (salt.isEmpty()) {
        crypto::SecureBytes plain(std::size_t(password.size()));
        std::copy(password.begin(), password.end(), plain.data());
        return plain;
    }
    return cipherkey::keyText(password, salt);
}

QByteArrayView view(const crypto::SecureBytes &bytes) {
    return {reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())};
}

// The first bytes of the journal beside `path` as SQLite wrote them (unscrambled when the file
// lies scrambled), or nothing when there is no journal whose header starts with SQLite's magic
// in that form.
QByteArray journalHeader(const QString &path, Database::Form form) {
    QFile journal(path + QStringLiteral("-journal"));
    if (!journal.open(QIODevice::ReadOnly))
        return {};
    QByteArray header = journal.read(28);
    if (form == Database::Form::Scrambled)
        header = scramblevfs::transformed(header);
    static const char kMagic[] = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
    return header.startsWith(QByteArrayView(kMagic, 8)) ? header : QByteArray();
}

// The page size a journal beside `path` was written with (its header is not encrypted, only
// scrambled with the file), or 0 when there is no journal of one of our page sizes.
int journalPageSize(const QString &path, Database::Form form) {
    const QByteArray header = journalHeader(path, form);
    if (header.size() < 28)
        return 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(header.constData()) + 24;
    const int size = int(bytes[0]) << 24 | int(bytes[1]) << 16 | int(bytes[2]) << 8 | int(bytes[3]);
    return std::find(std::begin(Database::kPageSizes), std::end(Database::kPageSizes), size) !=
                   std::end(Database::kPageSizes)
               ? size
               : 0;
}

VaultError translate(const sql::Error &error, const QString &path) {
    switch (error.code() & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return VaultError(VaultError::Kind::NotOurs,
                          QStringLiteral("%1 is not an Ombrivo data file").arg(path));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return VaultError(VaultError::Kind::Locked,
                          QStringLiteral("%1 is in use by another program").arg(path));
    default:
        return VaultError(
            VaultError::Kind::Io,
            QStringLiteral("%1 cannot be opened: %2").arg(path, QString::fromUtf8(error.what())));
    }
}

// Limits for a file that did not come from this program's own start: no value, statement or
// expression beyond what this program's own files ever need, nothing attached.
void limitForeign(sql::Connection &db) {
    sqlite3 *handle = db.handle();
    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, 4 << 20);
    sqlite3_limit(handle, SQLITE_LIMIT_SQL_LENGTH, 64 << 10);
    sqlite3_limit(handle, SQLITE_LIMIT_COLUMN, 64);
    sqlite3_limit(handle, SQLITE_LIMIT_EXPR_DEPTH, 64);
    sqlite3_limit(handle, SQLITE_LIMIT_COMPOUND_SELECT, 4);
    sqlite3_limit(handle, SQLITE_LIMIT_VDBE_OP, 25000);
    sqlite3_limit(handle, SQLITE_LIMIT_FUNCTION_ARG, 8);
    sqlite3_limit(handle, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(handle, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 256);
    sqlite3_limit(handle, SQLITE_LIMIT_VARIABLE_NUMBER, 32);
    sqlite3_limit(handle, SQLITE_LIMIT_TRIGGER_DEPTH, 1);
}

// An encrypting build answers with its version; plain SQLite ignores the pragma.
void requireCipher(sql::Connection &db) {
    if (db.scalarText("PRAGMA cipher_version").isEmpty())
        throw VaultError(VaultError::Kind::NoCipher,
                         QStringLiteral("the database library does not encrypt; refusing to "
                                        "open the data file"));
}

} // namespace

Database::Database(QString path, sql::Connection db, QByteArray salt)
    : m_path(std::move(path)), m_db(std::move(db)), m_salt(std::move(salt)) {}

Database::~Database() = default;

bool Database::hasJournal(const QString &path, Form form) {
    return !journalHeader(path, form).isEmpty();
}

std::unique_ptr<Database> Database::open(const QString &path, Form form) {
    return open(path, form, false);
}

std::unique_ptr<Database> Database::openReadOnly(const QString &path) {
    return open(path, Form::Scrambled, true);
}

std::unique_ptr<Database> Database::open(const QString &path, Form form, bool readOnly) {
    const QFileInfo info(path);
    if (info.isDir())
        throw VaultError(VaultError::Kind::Io,
                         QStringLiteral("%1 is a folder, not a data file").arg(path));
    if (!info.exists() || !info.isFile())
        throw VaultError(VaultError::Kind::Io, QStringLiteral("%1 does not exist").arg(path));
    if (info.size() == 0)
        throw VaultError(VaultError::Kind::NotOurs, QStringLiteral("%1 is empty").arg(path));
    if (!info.isReadable() || (!readOnly && !info.isWritable()))
        throw VaultError(VaultError::Kind::Io,
                         QStringLiteral("%1 cannot be read and written").arg(path));
    try {
        const bool scrambled = form == Form::Scrambled;
        QByteArray salt = cipherkey::saltOf(path, scrambled);
        const crypto::SecureBytes key = databaseKey(salt);
        sql::Connection db;
        bool ours = false;
        // Look before writing: a write transaction on a file that is not a database (an empty
        // one, say) would turn it into one. The read fails if the key or the page size does
        // not open the file: this program's page size first, then the earlier ones.
        // A hot journal left by a crash is played back at the first read, with the page size
        // it names: the file is opened with that one, never another.
        const int journaled = journalPageSize(path, form);
        std::vector<int> pageSizes(std::begin(kPageSizes), std::end(kPageSizes));
        if (journaled)
            pageSizes = {journaled};
        for (const int pageSize : pageSizes) {
            db.close(); // a failed first look may hold the file's lock
            db = sql::Connection::open(
                path, readOnly ? sql::Connection::Mode::ReadOnly : sql::Connection::Mode::ReadWrite,
                view(key), pageSize, scrambled ? scramblevfs::name() : nullptr);
            requireCipher(db);
            if (readOnly)
                limitForeign(db);
            // Keep temporary tables and indexes in memory: nothing unencrypted goes beside the
            // file.
            db.exec("PRAGMA temp_store = MEMORY");
            db.exec("PRAGMA locking_mode = EXCLUSIVE");
            try {
                ours = schema::isPresent(db);
                break;
            } catch (const sql::Error &error) {
                if ((error.code() & 0xff) != SQLITE_NOTADB || pageSize == pageSizes.back())
                    throw;
            }
        }
        // Read, and done with, before anything writes: a statement still open would keep the
        // schema from changing.
        const qint64 pageCount = db.scalarText("PRAGMA page_count").toLongLong();
        const qint64 size = db.scalarText("PRAGMA page_size").toLongLong();
        if (!ours)
            throw VaultError(VaultError::Kind::NotOurs,
                             QStringLiteral("%1 is not an Ombrivo data file").arg(path));
        if (pageCount * size > info.size())
            throw VaultError(VaultError::Kind::Damaged,
                             QStringLiteral("%1 is truncated").arg(path));
        // Freed content is overwritten, and the journal is emptied after each transaction:
        // the key of the pages is no secret, so what a change replaced (unsealed rows of the
        // older form, a wrapped key and values before a password change) must not stay
        // behind in free pages or in the journal.
        db.exec("PRAGMA secure_delete = ON");
        db.exec("PRAGMA journal_size_limit = 0");
        if (readOnly) {
            // A file anyone may have made (the database password is no secret): its schema
            // must be one this program wrote and its pages whole before anything is read.
            if (const std::optional<QString> why = schema::foreignShape(db))
                throw VaultError(
                    VaultError::Kind::NotOurs,
                    QStringLiteral("%1 is not an Ombrivo data file: %2").arg(path, *why));
            if (db.scalarText("PRAGMA quick_check(1)") != QLatin1String("ok"))
                throw VaultError(VaultError::Kind::Damaged,
                                 QStringLiteral("%1 is damaged").arg(path));
            schema::viewAsCurrent(db);
        } else {
            // The first write transaction takes the exclusive lock, and exclusive mode keeps it.
            db.exec("BEGIN EXCLUSIVE");
            db.exec("COMMIT");
            schema::upgrade(db);
        }
        return std::unique_ptr<Database>(new Database(path, std::move(db), std::move(salt)));
    } catch (const sql::Error &error) {
        throw translate(error, path);
    }
}

void Database::create(const QString &path) {
    try {
        sql::Connection db = sql::Connection::open(path, sql::Connection::Mode::Create,
                                                   view(databaseKey(cipherkey::newSalt())),
                                                   kPageSize, scramblevfs::name());
        requireCipher(db);
        schema::create(db);
        // Its user's alone; SQLite gives its journal the same mode.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } catch (const sql::Error &error) {
        throw translate(error, path);
    }
}

void Database::close() {
    m_db.close();
}

void Database::exportTo(const QString &target) {
    sql::Statement attach = m_db.prepare("ATTACH DATABASE ?1 AS export KEY ?2");
    // The copy takes the live file's salt, and so its key: nothing is stretched again.
    const crypto::SecureBytes key = databaseKey(m_salt);
    const QByteArrayView text = view(key);
    attach.bind(1, target).bind(2, QByteArray::fromRawData(text.constData(), text.size()));
    attach.run();
    try {
        m_db.exec(QByteArray("PRAGMA export.cipher_page_size = " + QByteArray::number(kPageSize))
                      .constData());
        m_db.exec("SELECT sqlcipher_export('export')");
        m_db.exec(QByteArray("PRAGMA export.user_version = " +
                             m_db.scalarText("PRAGMA main.user_version").toUtf8())
                      .constData());
    } catch (...) {
        m_db.exec("DETACH DATABASE export");
        throw;
    }
    m_db.exec("DETACH DATABASE export");
}

void Database::compact(const QString &temporary) {
    // The live connection may not create files, and an attached database inherits that: the
    // copy starts as an empty file, made here as its user's alone and never through a link.
    try {
        atomicfile::createPrivate(temporary);
    } catch (const std::runtime_error &error) {
        throw VaultError(VaultError::Kind::Io, QString::fromUtf8(error.what()));
    }
    try {
        exportTo(temporary);
        // The copy must open as a whole data file before it may take the live file's place.
        Database::open(temporary)->close();
    } catch (const std::exception &) {
        QFile::remove(temporary);
        throw;
    }
#ifdef Q_OS_UNIX
    // The live connection stays open until the compacted file has opened in its place. A second
    // name for the live file keeps it while the copy takes the name, so that if the copy will
    // not open the live file goes back to its name and its connection carries on. Should a
    // crash come in between, the second name is a leftover that the next start removes.
    const QString kept = QFileInfo(m_path).absolutePath() + QLatin1Char('/') +
                         QFileInfo(m_path).fileName() + QStringLiteral(".compac.tmp");
    QFile::remove(kept);
    // The compacted file's connection uses the same journal name; this one, closed later, must
    // not remove that journal, so for its last moments it journals in memory.
    m_db.exec("PRAGMA journal_mode = MEMORY");
    if (::link(QFile::encodeName(m_path).constData(), QFile::encodeName(kept).constData()) != 0) {
        QFile::remove(temporary);
        m_db.exec("PRAGMA journal_mode = DELETE");
        throw VaultError(VaultError::Kind::Io,
                         QStringLiteral("cannot keep %1 while it is compacted").arg(m_path));
    }
    try {
        atomicfile::replace(temporary, m_path);
    } catch (const std::exception &) {
        QFile::remove(kept);
        m_db.exec("PRAGMA journal_mode = DELETE");
        throw;
    }
    try {
        if (beforeReopenForTests)
            beforeReopenForTests(m_path);
        sql::Connection compacted = std::move(Database::open(m_path)->m_db);
        m_db.close();
        m_db = std::move(compacted);
        QFile::remove(kept);
    } catch (const std::exception &error) {
        std::error_code renamed;
        std::filesystem::rename(std::filesystem::path(kept.toStdU16String()),
                                std::filesystem::path(m_path.toStdU16String()), renamed);
        m_db.exec("PRAGMA journal_mode = DELETE");
        if (renamed)
            throw VaultError(VaultError::Kind::Io,
                             QStringLiteral("%1 was compacted but cannot be opened (%2); this "
                                            "session goes on with %3")
                                 .arg(m_path, QString::fromUtf8(error.what()), kept));
        throw VaultError(VaultError::Kind::Io,
                         QStringLiteral("the compacted copy of %1 cannot be opened: %2")
                             .arg(m_path, QString::fromUtf8(error.what())));
    }
#else
    // Windows renames no open file: the live connection is given up first, and the database
    // opens again from whichever file holds the name.
    m_db.close();
    try {
        atomicfile::replace(temporary, m_path);
    } catch (const std::exception &) {
        m_db = std::move(Database::open(m_path)->m_db);
        throw;
    }
    if (beforeReopenForTests)
        beforeReopenForTests(m_path);
    m_db = std::move(Database::open(m_path)->m_db);
#endif
}
