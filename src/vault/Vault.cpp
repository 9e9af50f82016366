/*
 * Builds a Vault by moving a freshly opened Database into it, writable or read-only, and hands out
 * stores bound to it; the category and record stores are also tied to one session.
 */
#include "vault/Vault.h"

#include "records/CategoryStore.h"
#include "records/RecordStore.h"
#include "users/UserStore.h"

std::unique_ptr<Vault> Vault::open(const QString &path) {
    std::unique_ptr<Database> database = Database::open(path);
    // The constructor is private, so make_unique cannot reach it; the opened Database is moved
    // into the new Vault and the emptied one goes with its pointer on return.
    return std::unique_ptr<Vault>(new Vault(std::move(*database)));
}

std::unique_ptr<Vault> Vault::openReadOnly(const QString &path) {
    std::unique_ptr<Database> database = Database::openReadOnly(path);
    return std::unique_ptr<Vault>(new Vault(std::move(*database)));
}

UserStore Vault::users() {
    return UserStore(*this);
}

CategoryStore Vault::categories(const Session &session) {
    return CategoryStore(*this, session);
}

RecordStore Vault::records(const Session &session) {
    return RecordStore(*this, session);
}
