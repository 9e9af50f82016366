/*
 * Wraps SQLite and SQLCipher's C calls in move-only owners. Connection owns the sqlite3 handle,
 * opens and keys it, and hands out Statements. Each Statement keeps that handle for error text and
 * finalizes itself. Transaction issues BEGIN IMMEDIATE and rolls back when destroyed without
 * commit(). Every failing call throws Error carrying SQLite's extended result code, so callers
 * test for success only where no exception was thrown.
 */
#include "storage/Sqlite.h"

#include <sqlite3.h>
#include <utility>

namespace sql {

namespace {
// The handle is null when open could not allocate one; then only the code's generic text is
// available.
QString messageOf(sqlite3 *db, int rc) {
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}
} // namespace

Error::Error(int code, const QString &message)
    : std::runtime_error(message.toStdString()), m_code(code) {}

Connection Connection::open(const QString &path, Mode mode, QByteArrayView key, int pageSize,
                            const char *vfs) {
    sqlite3 *db = nullptr;
    // NOMUTEX: SQLite takes no lock of its own, so a connection must not be used from two threads
    // at once.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == Mode::Create)
        flags |= SQLITE_OPEN_CREATE;
    // Replaces the flags entirely, dropping the read-write flag.
    if (mode == Mode::ReadOnly)
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, vfs);
    // Wrapped before checking rc: SQLite may return a handle even when the open fails, and this
    // way it is closed when the exception unwinds.
    Connection connection(db);
    if (rc != SQLITE_OK)
        throw Error(rc, messageOf(db, rc));
    // Makes Error::code carry extended codes such as SQLITE_IOERR_SHORT_READ rather than their
    // base codes.
    sqlite3_extended_result_codes(db, 1);
    const int keyRc = sqlite3_key(db, key.constData(), int(key.size()));
    if (keyRc != SQLITE_OK)
        throw Error(keyRc, messageOf(db, keyRc));
    // Zero keeps SQLCipher's default page size.
    if (pageSize)
        connection.exec(
            QByteArray("PRAGMA cipher_page_size = " + QByteArray::number(pageSize)).constData());
    return connection;
}

Connection::Connection(Connection &&other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}

Connection &Connection::operator=(Connection &&other) noexcept {
    if (this != &other) {
        // Closes this connection's own handle before taking the other's, so no handle leaks.
        close();
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

Connection::~Connection() {
    close();
}

void Connection::close() {
    if (m_db) {
        // The v2 form defers the actual close until every unfinalized Statement is gone, instead
        // of failing.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void Connection::exec(const char *sqlText) {
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sqlText, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // SQLite allocates the message, so it is copied into a QString before sqlite3_free
        // releases it.
        const QString text = message ? QString::fromUtf8(message) : messageOf(m_db, rc);
        sqlite3_free(message);
        throw Error(rc, text);
    }
}

Statement Connection::prepare(const char *sqlText) {
    sqlite3_stmt *stmt = nullptr;
    // Length -1 reads up to the terminating NUL; with no tail pointer, any statement after the
    // first is ignored.
    const int rc = sqlite3_prepare_v2(m_db, sqlText, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        throw Error(rc, messageOf(m_db, rc));
    return Statement(m_db, stmt);
}

QString Connection::scalarText(const char *sqlText) {
    Statement statement = prepare(sqlText);
    // A query that returns no row and a NULL value both give a null QString.
    return statement.step() ? statement.text(0) : QString();
}

qint64 Connection::changes() const {
    return sqlite3_changes(m_db);
}

qint64 Connection::lastInsertId() const {
    return sqlite3_last_insert_rowid(m_db);
}

Statement::Statement(Statement &&other) noexcept
    : m_db(other.m_db), m_stmt(std::exchange(other.m_stmt, nullptr)) {}

Statement::~Statement() {
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

void Statement::check(int rc) const {
    if (rc != SQLITE_OK)
        throw Error(rc, messageOf(m_db, rc));
}

Statement &Statement::bind(int index, const QString &value) {
    if (value.isNull()) {
        // A null QString is still a text: store it as '' so that comparisons find it.
        check(sqlite3_bind_text(m_stmt, index, "", 0, SQLITE_STATIC));
        return *this;
    }
    const QByteArray utf8 = value.toUtf8();
    // TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed when this function returns.
    check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::bind(int index, const QByteArray &blob) {
    check(sqlite3_bind_blob(m_stmt, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::bindStatic(int index, QByteArrayView blob) {
    // A null pointer would be bound as NULL: an empty blob stays an empty blob.
    static const char empty = 0;
    check(sqlite3_bind_blob(m_stmt, index, blob.isEmpty() ? &empty : blob.data(), int(blob.size()),
                            SQLITE_STATIC));
    return *this;
}

Statement &Statement::bind(int index, qint64 value) {
    check(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

Statement &Statement::bind(int index, double value) {
    check(sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

Statement &Statement::bindNull(int index) {
    check(sqlite3_bind_null(m_stmt, index));
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any result other than a row or completion throws, including SQLITE_BUSY.
    throw Error(rc, messageOf(m_db, rc));
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    // Bindings are cleared too, so every parameter must be bound again before the next run.
    sqlite3_clear_bindings(m_stmt);
}

QString Statement::text(int column) const {
    // A NULL column gives a null pointer and so a null QString; empty text gives an empty one.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? QString::fromUtf8(data, size) : QString();
}

QByteArrayView Statement::blobView(int column) const {
    // The blob is fetched before its size, the order SQLite requires for the pointer to stay
    // valid; a zero-length blob has a null pointer.
    const void *data = sqlite3_column_blob(m_stmt, column);
    return {static_cast<const char *>(data), qsizetype(sqlite3_column_bytes(m_stmt, column))};
}

QByteArray Statement::blob(int column) const {
    const void *data = sqlite3_column_blob(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    // A NULL value and an empty blob both come back as an empty QByteArray.
    return data ? QByteArray(static_cast<const char *>(data), size) : QByteArray();
}

qint64 Statement::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Transaction::Transaction(Connection &connection) : m_connection(&connection) {
    // IMMEDIATE takes the write lock at once, so a busy database fails here rather than at the
    // first write.
    m_connection->exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!m_done) {
        try {
            m_connection->exec("ROLLBACK");
        } catch (const Error &) {
            // The transaction may already be gone (for instance after a failed COMMIT).
        }
    }
}

void Transaction::commit() {
    m_connection->exec("COMMIT");
    // Marked done only once COMMIT succeeds; if it throws, the destructor still tries ROLLBACK.
    m_done = true;
}

} // namespace sql
