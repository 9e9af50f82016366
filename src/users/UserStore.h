#pragma once

#include "users/Session.h"
#include "users/UserSettings.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <optional>

class Database;

namespace sql {
class Connection;
}

// The users of the data file: listing, registration, login and their settings rows.
//
// A user's row keeps his name, the cost and salt of his key derivation and his data key wrapped
// under the key derived from his login password, readable; every setting is sealed under the
// data key. One Argon2id per login: the derived key either opens the wrapped key or the
// password is wrong.
class UserStore {
public:
    explicit UserStore(Database &database) : m_database(database) {}

    // Every user name in registration order.
    QStringList names();
    // Whether a user of that name exists; letter case is ignored, as in the login lookup.
    bool exists(const QString &name);

    // Writes the user's row with every setting at its default and his nine categories, all or
    // nothing. `appPath` is the data folder, home of the default backup file.
    void registerUser(const QString &name, const QString &password, const QDate &today,
                      const QString &appPath);

    // The session of `name` when `password` is his (exact comparison), else nothing. A row in
    // the older, unsealed form is sealed in place first, in one transaction, unless
    // `upgrade` is false (a backup opened for reading).
    std::optional<Session> login(const QString &name, const QString &password, bool upgrade = true);
    // Gives a locked session its key again when `password` is the user's login password.
    bool unlock(Session &session, const QString &password);
    // Whether `password` is the login password of `name`.
    bool checkPassword(const QString &name, const QString &password);
    // New login password and a new data key: every sealed value of the user is sealed again
    // under it, in one transaction, so an old copy of the file with the old password opens
    // nothing written after the change.
    void changePassword(Session &session, const QString &newPassword);

    // Renames a user with his categories and records, all or nothing. Nothing is sealed again:
    // the values are bound to his id, not his name.
    void rename(const QString &oldName, const QString &newName);
    // Removes a user, his categories and his records, all or nothing.
    void remove(const QString &name);

    UserSettings settings(const Session &session);
    void saveSettings(const Session &session, const UserSettings &settings);

private:
    struct KeyRow;
    std::optional<KeyRow> keyRow(const QString &name);
    // `kek`, when given, receives the key derived from the password.
    std::optional<Session> openKey(const KeyRow &row, const QString &password,
                                   crypto::SecureBytes *kek = nullptr);
    void upgradeRow(const KeyRow &row, const crypto::SecureBytes &kek, Session &session);

    Database &m_database;
};

namespace usersettings {
// The settings of the session's user, sealed or (older rows) as they stand.
UserSettings read(sql::Connection &db, const Session &session);
void write(sql::Connection &db, const Session &session, const UserSettings &settings);
} // namespace usersettings
