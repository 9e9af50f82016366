/*
 * Keeps each user's row in sysuser: a random data key wrapped under a key derived from the login
 * password and a per-user salt, bound to a random 16-byte user id, plus the settings sealed one
 * per column in row 0. Login derives that key and unwraps the data key while the user's sealed
 * rows are read ahead; rows of the older form, with no id, are checked against a stored verifier
 * and can be rewritten in the sealed form. Changing the password rotates the data key in one
 * transaction, and rename and remove touch the user's three tables together.
 */
#include "users/UserStore.h"

#include "records/UserData.h"
#include "storage/Database.h"
#include "storage/Schema.h"

#include <QDir>
#include <functional>
#include <future>

namespace {

constexpr char kLegacyKeyContext[] = "ombrivo.data-key.v1";
constexpr char kKeyContext[] = "ombrivo.data-key.v2";
constexpr qsizetype kUserIdSize = 16;

// The user id follows the purpose text and its zero byte, so a wrapped key is bound to the id of
// its own row.
QByteArray keyContext(const QByteArray &userId) {
    return QByteArray(kKeyContext, sizeof kKeyContext) + userId;
}

QString dateText(const QDate &date) {
    return date.toString(Qt::ISODate);
}

QString number(double value) {
    return QString::number(value, 'g', 17);
}

// Each setting as the text that is sealed in its column, and back.
struct SettingColumn {
    const char *name;
    std::function<QString(const UserSettings &)> get;
    std::function<void(UserSettings &, const QString &)> set;
};

// An int member is written as a double and cut back to an int on reading; text that does not parse
// leaves the member as it was, which in read is its default.
template <typename T> SettingColumn numberColumn(const char *name, T UserSettings::*member) {
    return {name, [member](const UserSettings &s) { return number(double(s.*member)); },
            [member](UserSettings &s, const QString &text) {
                bool ok = false;
                const double value = text.toDouble(&ok);
                if (ok)
                    s.*member = T(value);
            }};
}

// Written as 0 or 1; any non-zero integer reads as true, and text that is not a number reads as
// false.
SettingColumn flagColumn(const char *name, bool UserSettings::*member) {
    return {name, [member](const UserSettings &s) { return QString::number(int(s.*member)); },
            [member](UserSettings &s, const QString &text) { s.*member = text.toInt() != 0; }};
}

SettingColumn textColumn(const char *name, QString UserSettings::*member) {
    return {name, [member](const UserSettings &s) { return s.*member; },
            [member](UserSettings &s, const QString &text) { s.*member = text; }};
}

// The order is shared by columnList, read and write: read takes column i from result index i + 1
// and write binds in the same sequence, so an entry moved or added here changes all three
// together; each name is also the column name bound into its sealed value.
const std::vector<SettingColumn> &settingColumns() {
    static const std::vector<SettingColumn> columns = {
        numberColumn("AutoBackup", &UserSettings::AutoBackup),
        {"PriorBackupDate", [](const UserSettings &s) { return dateText(s.PriorBackupDate); },
         [](UserSettings &s, const QString &text) {
             // Text that is not an ISO date gives an invalid QDate.
             s.PriorBackupDate = QDate::fromString(text, Qt::ISODate);
         }},
        textColumn("AutoBackupPath", &UserSettings::AutoBackupPath),
        flagColumn("AutoCompress", &UserSettings::AutoCompress),
        numberColumn("MinLockTime", &UserSettings::MinLockTime),
        flagColumn("ShowPassword", &UserSettings::ShowPassword),
        flagColumn("ClearClipboard", &UserSettings::ClearClipboard),
        textColumn("ShortcutUser", &UserSettings::ShortcutUser),
        textColumn("ShortcutPassword", &UserSettings::ShortcutPassword),
        textColumn("ShortcutURL", &UserSettings::ShortcutURL),
        flagColumn("WinRun", &UserSettings::WinRun),
        numberColumn("TypeNameWidth", &UserSettings::TypeNameWidth),
        numberColumn("AccountNameWidth", &UserSettings::AccountNameWidth),
        numberColumn("AccountIDWidth", &UserSettings::AccountIDWidth),
        numberColumn("AccountPasswordWidth", &UserSettings::AccountPasswordWidth),
        numberColumn("URLWidth", &UserSettings::URLWidth),
        textColumn("Custom1", &UserSettings::Custom1),
        numberColumn("Custom2", &UserSettings::Custom2),
        numberColumn("ClipboardSeconds", &UserSettings::ClipboardSeconds),
        flagColumn("LockOnScreenLock", &UserSettings::LockOnScreenLock),
        textColumn("GeneratorOptions", &UserSettings::GeneratorOptions),
    };
    return columns;
}

// columnList("") gives "AutoBackup, PriorBackupDate, …, GeneratorOptions" and columnList(" = ?")
// gives "AutoBackup = ?, PriorBackupDate = ?, …", the separator following every name.
QByteArray columnList(const char *separator) {
    QByteArray list;
    for (const SettingColumn &column : settingColumns()) {
        if (!list.isEmpty())
            list += ", ";
        list += column.name;
        list += separator;
    }
    return list;
}

// Rows of the older form keep their settings in plain columns and are found by name, having no id;
// only these eighteen are read, and ClipboardSeconds, LockOnScreenLock and GeneratorOptions keep
// their defaults.
UserSettings readLegacySettings(sql::Connection &db, const QString &name) {
    sql::Statement query = db.prepare(
        "SELECT AutoBackup, PriorBackupDate, AutoBackupPath, AutoCompress, MinLockTime,"
        " ShowPassword, ClearClipboard, ShortcutUser, ShortcutPassword, ShortcutURL, WinRun,"
        " TypeNameWidth, AccountNameWidth, AccountIDWidth, AccountPasswordWidth, URLWidth,"
        " Custom1, Custom2 FROM sysuser WHERE UserName = ?1");
    query.bind(1, name);
    UserSettings s;
    if (!query.step())
        throw VaultError(VaultError::Kind::Io, QStringLiteral("no user %1").arg(name));
    s.AutoBackup = query.real(0);
    s.PriorBackupDate = QDate::fromString(query.text(1), Qt::ISODate);
    s.AutoBackupPath = query.text(2);
    s.AutoCompress = query.integer(3) != 0;
    s.MinLockTime = query.real(4);
    s.ShowPassword = query.integer(5) != 0;
    s.ClearClipboard = query.integer(6) != 0;
    s.ShortcutUser = query.text(7);
    s.ShortcutPassword = query.text(8);
    s.ShortcutURL = query.text(9);
    s.WinRun = query.integer(10) != 0;
    s.TypeNameWidth = query.real(11);
    s.AccountNameWidth = query.real(12);
    s.AccountIDWidth = query.real(13);
    s.AccountPasswordWidth = query.real(14);
    s.URLWidth = query.real(15);
    s.Custom1 = query.text(16);
    s.Custom2 = int(query.integer(17));
    return s;
}

} // namespace

namespace usersettings {

UserSettings read(sql::Connection &db, const Session &session) {
    if (session.isLegacy())
        return readLegacySettings(db, session.userName());
    sql::Statement query =
        db.prepare(("SELECT SettingsNonce, " + columnList("") + " FROM sysuser WHERE UserId = ?1")
                       .constData());
    query.bind(1, session.userId());
    if (!query.step())
        throw VaultError(VaultError::Kind::Io,
                         QStringLiteral("no user %1").arg(session.userName()));
    // A setting that does not open (changed or moved in the file) is not used: the user gets
    // its default instead.
    UserSettings settings;
    // Row 0 is the settings row; its nonce comes from SettingsNonce, result column 0.
    const Session::Row row = session.row(0, query.blob(0));
    const std::vector<SettingColumn> &columns = settingColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        QString text;
        if (row.open(query.blob(int(i) + 1), columns[i].name, text))
            columns[i].set(settings, text);
    }
    return settings;
}

// On a locked session the first seal throws crypto::CryptoError before the update runs.
void write(sql::Connection &db, const Session &session, const UserSettings &settings) {
    // Every setting is written at once, under a new nonce of the row.
    sql::Statement update = db.prepare(
        ("UPDATE sysuser SET SettingsNonce = ?, " + columnList(" = ?") + " WHERE UserId = ?")
            .constData());
    const Session::Row row = session.newRow(0);
    const std::vector<SettingColumn> &columns = settingColumns();
    int index = 1;
    // Bind order: the nonce first, then each setting in settingColumns order, then the user id for
    // the WHERE.
    update.bind(index++, row.nonce());
    for (const SettingColumn &column : columns)
        update.bind(index++, row.seal(column.get(settings), column.name));
    update.bind(index, session.userId());
    update.run();
}

} // namespace usersettings

// One user's key material as read from sysuser: the verifier of a legacy row, the salt and cost
// for deriving the key-encryption key, and the wrapped data key.
struct UserStore::KeyRow {
    QString name;
    QByteArray userId; // empty: a row of the older form
    QString verifier;
    QByteArray salt;
    crypto::KdfParams params;
    QByteArray wrapped;
};

QStringList UserStore::names() {
    sql::Statement query =
        m_database.connection().prepare("SELECT UserName FROM sysuser ORDER BY rowid");
    QStringList result;
    while (query.step())
        result << query.text(0);
    return result;
}

bool UserStore::exists(const QString &name) {
    sql::Statement query =
        m_database.connection().prepare("SELECT 1 FROM sysuser WHERE UserName = ?1");
    query.bind(1, name);
    return query.step();
}

void UserStore::registerUser(const QString &name, const QString &password, const QDate &today,
                             const QString &appPath) {
    // The slow derivation and the wrapping happen before the transaction opens, so the write
    // itself is short.
    const crypto::KdfParams params = m_database.kdfParams();
    const QByteArray salt = crypto::randomBytes(crypto::kSaltSize);
    const crypto::SecureBytes kek = m_database.deriveKey(password, salt, params);
    const QByteArray userId = crypto::randomBytes(kUserIdSize);
    // The data key is random, owes nothing to the password, and is wrapped under the derived key
    // with the new user id bound in.
    Session session(name, userId, crypto::randomKey());
    const crypto::SecureBytes &dataKey = session.dataKey();
    const QByteArray wrapped =
        crypto::seal(kek, dataKey.data(), dataKey.size(), keyContext(userId));

    UserSettings settings;
    settings.PriorBackupDate = today;
    settings.AutoBackupPath =
        QDir::toNativeSeparators(appPath + QStringLiteral("/SystemDataBackup.dat"));

    sql::Connection &db = m_database.connection();
    // The user row, its sealed settings and the default categories are committed together.
    sql::Transaction transaction(db);
    // UserPassword is left empty: a new row has no verifier, unwrapping the key being its password
    // check.
    sql::Statement insertUser = db.prepare(
        "INSERT INTO sysuser (UserName, UserPassword, UserId, KeySalt, KeyOpsLimit, KeyMemLimit,"
        " WrappedKey) VALUES (?1, '', ?2, ?3, ?4, ?5, ?6)");
    insertUser.bind(1, name)
        .bind(2, userId)
        .bind(3, salt)
        .bind(4, qint64(params.opsLimit))
        .bind(5, qint64(params.memLimit))
        .bind(6, wrapped);
    insertUser.run();
    usersettings::write(db, session, settings);

    UserDump dump;
    const QStringList categories = schema::defaultCategories();
    // Each default category gets a new row id and position i + 1, so the first is 1.
    for (int i = 0; i < categories.size(); ++i)
        dump.categories.push_back({userdata::newRowId(), {categories[i], i + 1}});
    userdata::write(db, session, dump, false);
    transaction.commit();
}

std::optional<UserStore::KeyRow> UserStore::keyRow(const QString &name) {
    sql::Statement query = m_database.connection().prepare(
        "SELECT UserName, UserId, UserPassword, KeySalt, KeyOpsLimit, KeyMemLimit, WrappedKey"
        " FROM sysuser WHERE UserName = ?1");
    query.bind(1, name);
    if (!query.step())
        return std::nullopt;
    // Read from a file anyone may have written: the cost is kept within what this program
    // ever chooses.
    const crypto::KdfParams params =
        crypto::KdfParams{quint64(std::max<qint64>(query.integer(4), 0)),
                          quint64(std::max<qint64>(query.integer(5), 0))}
            .clamped();
    // Negative stored costs were floored to 0 before the clamp; a NULL UserId reads as an empty
    // id, which marks the row as legacy.
    return KeyRow{query.text(0), query.isNull(1) ? QByteArray() : query.blob(1),
                  query.text(2), query.blob(3),
                  params,        query.blob(6)};
}

// Returns nullopt for a wrong password; kekOut, when given, receives the derived key-encryption
// key, which login passes on to upgradeRow.
std::optional<Session> UserStore::openKey(const KeyRow &row, const QString &password,
                                          crypto::SecureBytes *kekOut) {
    crypto::SecureBytes kek;
    std::optional<Session> session;
    // A legacy row is checked against its verifier before the key is derived.
    if (row.userId.isEmpty()) {
        if (!crypto::verifyPassword(row.verifier, password))
            return std::nullopt;
        kek = m_database.deriveKey(password, row.salt, row.params);
        // A verifier that matches but a key that does not open means the row was tampered
        // with; that is not a wrong password, so it is raised.
        session.emplace(row.name, QByteArray(), crypto::open(kek, row.wrapped, kLegacyKeyContext));
    } else {
        // An id or salt of the wrong length is refused as a failed login before any derivation.
        if (row.userId.size() != kUserIdSize || row.salt.size() != qsizetype(crypto::kSaltSize))
            return std::nullopt;
        kek = m_database.deriveKey(password, row.salt, row.params);
        try {
            session.emplace(row.name, row.userId,
                            crypto::open(kek, row.wrapped, keyContext(row.userId)));
        } catch (const crypto::CryptoError &) {
            return std::nullopt; // the key that opens it is the password check
        }
    }
    if (kekOut)
        *kekOut = std::move(kek);
    return session;
}

std::optional<Session> UserStore::login(const QString &name, const QString &password,
                                        bool upgrade) {
    // An unknown name gives nullopt, the same as a wrong password.
    const std::optional<KeyRow> row = keyRow(name);
    if (!row)
        return std::nullopt;
    crypto::SecureBytes kek;
    // Legacy rows get no read-ahead; with upgrade they are rewritten in the sealed form with the
    // key this login derived.
    if (row->userId.isEmpty()) {
        std::optional<Session> session = openKey(*row, password, &kek);
        if (session && upgrade)
            upgradeRow(*row, kek, *session);
        return session;
    }
    // The read-ahead starts before openKey so the sealed rows are read while the key is derived;
    // they are taken either way and kept only when the login succeeds.
    userdata::ReadAhead ahead(m_database.connection(), name);
    std::optional<Session> session = openKey(*row, password, &kek);
    std::shared_ptr<userdata::SealedRows> rows = ahead.take();
    if (session)
        session->keepSealed(std::move(rows));
    return session;
}

void UserStore::upgradeRow(const KeyRow &row, const crypto::SecureBytes &kek, Session &session) {
    sql::Connection &db = m_database.connection();
    // The legacy data is read in full through the old session before anything is rewritten.
    const UserDump dump = userdata::read(db, session);
    // The key derived at this login wraps a new data key: the same password and salt open it
    // from now on, with one derivation.
    const QByteArray userId = crypto::randomBytes(kUserIdSize);
    // The new session's user id is bound into the wrap and into every value written below.
    Session sealed(row.name, userId, crypto::randomKey());
    const QByteArray wrapped =
        crypto::seal(kek, sealed.dataKey().data(), sealed.dataKey().size(), keyContext(userId));
    sql::Transaction transaction(db);
    // Clearing UserPassword drops the verifier; the row is found by name, since it had no id.
    sql::Statement update = db.prepare(
        "UPDATE sysuser SET UserId = ?1, UserPassword = '', WrappedKey = ?2 WHERE UserName = ?3");
    update.bind(1, userId).bind(2, wrapped).bind(3, row.name);
    update.run();
    usersettings::write(db, sealed, dump.settings);
    userdata::write(db, sealed, dump, false);
    transaction.commit();
    // The caller's session becomes the sealed one, so login returns a session with the new id and
    // key.
    session = std::move(sealed);
}

bool UserStore::unlock(Session &session, const QString &password) {
    const std::optional<KeyRow> row = keyRow(session.userName());
    // A row that is gone or has another id than the session's is not unlocked; for a legacy
    // session both ids are empty.
    if (!row || row->userId != session.userId())
        return false;
    std::optional<userdata::ReadAhead> ahead;
    if (!session.isLegacy())
        ahead.emplace(m_database.connection(), session.userName());
    std::optional<Session> fresh = openKey(*row, password);
    std::shared_ptr<userdata::SealedRows> rows = ahead ? ahead->take() : nullptr;
    if (!fresh)
        return false;
    // Only the key moves into the live session; its name, id and remembered handles stay.
    session.unlock(fresh->takeKey());
    session.keepSealed(std::move(rows));
    return true;
}

bool UserStore::checkPassword(const QString &name, const QString &password) {
    const std::optional<KeyRow> row = keyRow(name);
    if (!row)
        return false;
    // Legacy rows are checked against the verifier alone; sealed rows need the full derivation and
    // unwrap.
    if (row->userId.isEmpty())
        return crypto::verifyPassword(row->verifier, password);
    return openKey(*row, password).has_value();
}

void UserStore::changePassword(Session &session, const QString &newPassword) {
    sql::Connection &db = m_database.connection();
    const crypto::KdfParams params = m_database.kdfParams();
    const QByteArray salt = crypto::randomBytes(crypto::kSaltSize);
    // The new data key owes nothing to the password: where the derivation may run off this
    // thread, the user's rows are read and every value is carried to the new key meanwhile.
    // Otherwise the derivation comes first; it may let the windows' timers run, so what the
    // user's values are is read after it, and a session locked meanwhile changes nothing.
    const bool aside = m_database.derivesOnAnyThread();
    userdata::Rotation rotation(db, session, aside);
    // The rotated session keeps the same name and id, so values carried to the same rows under the
    // new key keep their associated data, as Row::reseal requires.
    Session rotated(session.userName(), session.userId(), crypto::randomKey());
    std::future<crypto::SecureBytes> derived =
        std::async(aside ? std::launch::async : std::launch::deferred,
                   [&] { return m_database.deriveKey(newPassword, salt, params); });
    if (!aside)
        derived.wait();
    // If the session was locked while the derivation ran, nothing has been written yet.
    if (session.isLocked())
        throw crypto::CryptoError("the session was locked");
    rotation.finishReading();
    sql::Transaction transaction(db);
    // A value other than a password that does not open stops the change: the transaction
    // writes nothing.
    rotation.carry(rotated);
    // For a derivation on another thread, get waits for it here, after the values were already
    // carried.
    const crypto::SecureBytes kek = derived.get();
    const QByteArray wrapped = crypto::seal(kek, rotated.dataKey().data(), rotated.dataKey().size(),
                                            keyContext(rotated.userId()));
    // The new salt and cost replace the old, the verifier is cleared, and the row is found by its
    // unchanged user id.
    sql::Statement update = db.prepare(
        "UPDATE sysuser SET UserPassword = '', KeySalt = ?1, KeyOpsLimit = ?2, KeyMemLimit = ?3,"
        " WrappedKey = ?4 WHERE UserId = ?5");
    update.bind(1, salt)
        .bind(2, qint64(params.opsLimit))
        .bind(3, qint64(params.memLimit))
        .bind(4, wrapped)
        .bind(5, rotated.userId());
    update.run();
    transaction.commit();
    // Every row has a new nonce and the key is new: the opened records are read again.
    session.forgetData();
    session.unlock(rotated.takeKey());
}

UserSettings UserStore::settings(const Session &session) {
    return usersettings::read(m_database.connection(), session);
}

void UserStore::saveSettings(const Session &session, const UserSettings &s) {
    usersettings::write(m_database.connection(), session, s);
}

void UserStore::rename(const QString &oldName, const QString &newName) {
    sql::Connection &db = m_database.connection();
    sql::Transaction transaction(db);
    // All three tables change in one transaction, so the user's rows in AccountType and
    // AccountData follow his new name.
    for (const char *update : {"UPDATE sysuser SET UserName = ?1 WHERE UserName = ?2",
                               "UPDATE AccountType SET UserName = ?1 WHERE UserName = ?2",
                               "UPDATE AccountData SET UserName = ?1 WHERE UserName = ?2"}) {
        sql::Statement statement = db.prepare(update);
        statement.bind(1, newName).bind(2, oldName);
        statement.run();
    }
    transaction.commit();
}

void UserStore::remove(const QString &name) {
    sql::Connection &db = m_database.connection();
    sql::Transaction transaction(db);
    // The user's rows in all three tables go together; an unknown name deletes nothing.
    for (const char *remove :
         {"DELETE FROM sysuser WHERE UserName = ?1", "DELETE FROM AccountType WHERE UserName = ?1",
          "DELETE FROM AccountData WHERE UserName = ?1"}) {
        sql::Statement statement = db.prepare(remove);
        statement.bind(1, name);
        statement.run();
    }
    transaction.commit();
}
