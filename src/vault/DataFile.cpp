#include "vault/DataFile.h"

#include "storage/AtomicFile.h"
#include "vault/Vault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace datafile {

namespace {

QByteArray readWhole(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()).toStdString());
    return file.readAll();
}

// A journal of an earlier version's transaction lies beside the file unscrambled.
bool hasUnscrambledJournal(const QString &path) {
    return Database::hasJournal(path, Database::Form::Plain);
}

Error describe(const VaultError &error, const QString &path) {
    if (error.kind() == VaultError::Kind::Damaged)
        return Error(QStringLiteral("%1 is truncated").arg(path).toStdString());
    if (error.kind() == VaultError::Kind::NotOurs)
        return Error(
            QStringLiteral("%1 is damaged or is not an Ombrivo data file").arg(path).toStdString());
    return Error(error.what());
}

void scrambleInPlace(const QString &path) {
    // Its journal, if any, is played back and the file closed before its bytes are read.
    Database::open(path, Database::Form::Plain)->close();
    try {
        atomicfile::write(path, scramblevfs::transformed(readWhole(path)));
    } catch (const std::runtime_error &error) {
        throw Error(error.what());
    }
}

} // namespace

bool isUnscrambled(const QString &path) {
    if (hasUnscrambledJournal(path))
        return true;
    try {
        Database::open(path, Database::Form::Scrambled)->close();
        return false;
    } catch (const VaultError &) {
    }
    try {
        Database::open(path, Database::Form::Plain)->close();
        return true;
    } catch (const VaultError &) {
        return false;
    }
}

std::unique_ptr<Vault> open(const QString &path, const QByteArray &scrambledTemplate) {
    atomicfile::removeLeftovers(path);
    if (!QFileInfo::exists(path)) {
        try {
            atomicfile::write(path, scrambledTemplate);
        } catch (const std::runtime_error &error) {
            throw Error(error.what());
        }
    }
    // An unscrambled journal is looked for before anything opens the file scrambled: read
    // scrambled it would not be played back but thrown away.
    bool unscrambled = hasUnscrambledJournal(path);
    if (!unscrambled) {
        try {
            return Vault::open(path);
        } catch (const VaultError &error) {
            // A journal beside it that is not an earlier version's (one of ours, scrambled)
            // is never handed to a plain opening, which would take it for a stale one.
            if (error.kind() != VaultError::Kind::NotOurs ||
                QFileInfo::exists(path + QStringLiteral("-journal")))
                throw describe(error, path);
        }
        try {
            Database::open(path, Database::Form::Plain)->close();
            unscrambled = true;
        } catch (const VaultError &error) {
            if (QFileInfo(path).size() == 0)
                throw Error(QStringLiteral("%1 is empty").arg(path).toStdString());
            // An unscrambled file cut short is truncated; anything else is said of the file
            // as it ought to be, scrambled.
            throw describe(error.kind() == VaultError::Kind::Damaged
                               ? error
                               : VaultError(VaultError::Kind::NotOurs, {}),
                           path);
        }
    }
    try {
        scrambleInPlace(path);
        return Vault::open(path);
    } catch (const VaultError &error) {
        throw describe(error, path);
    }
}

} // namespace datafile
