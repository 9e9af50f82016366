#pragma once

#include "users/UserStore.h"
#include "vault/Vault.h"

#include <QDate>
#include <QTemporaryDir>
#include <map>
#include <memory>

// An open, empty data file in a temporary folder, with fast password hashing.
struct VaultFixture {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("SystemData.dat"));
    std::unique_ptr<Vault> vault;

    VaultFixture() {
        Vault::create(path);
        reopen();
    }
    void reopen() {
        sessions.clear();
        vault.reset();
        vault = Vault::open(path);
        vault->setKdfParams(crypto::KdfParams::minimal());
    }
    void addUser(const QString &name, const QString &password) {
        vault->users().registerUser(name, password, QDate(2026, 12, 10), folder.path());
    }
    // The one session of a user in this fixture, as the program keeps one per login: what is
    // written through it is in the records and categories it has opened.
    std::map<QString, std::unique_ptr<Session>> sessions;
    Session &session(const QString &name, const QString &password) {
        std::unique_ptr<Session> &kept = sessions[name];
        if (!kept)
            kept = std::make_unique<Session>(login(name, password));
        return *kept;
    }
    Session login(const QString &name, const QString &password) {
        std::optional<Session> session = vault->users().login(name, password);
        if (!session)
            throw std::runtime_error("login failed");
        return std::move(*session);
    }
};
