#pragma once

#include "storage/Crypto.h"
#include "storage/Sqlite.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// A data file that cannot be used, with the reason a caller may act on.
class VaultError : public std::runtime_error {
public:
    enum class Kind {
        NotOurs,  // not a database with our key and tables: scrambled, damaged or foreign
        Damaged,  // our database, but shorter than its header says (truncated)
        Locked,   // another process holds the file
        NoCipher, // linked against a SQLite without encryption: refuse to write plaintext
        Io,       // missing, unreadable or not writable
    };
    VaultError(Kind kind, const QString &message);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The one open data file. Holds SQLite's exclusive lock for as long as it is open, so no other
// process can read or write it. What is in it is the stores' business (see vault/Vault.h).
class Database {
public:
    static constexpr char kDatabaseKey[] = "quillmoss";
    // Pages of the files this program writes: the largest SQLite takes. The cipher works per
    // page, and what it costs per page is a large part of a bulk write (a password change
    // writes every row of the user twice, to the journal and to the file); rows of sealed
    // values are several hundred bytes, which larger pages also hold with less waste. An empty
    // vault's file is about 640 KiB. Files of earlier versions, on the library's former default
    // and then on 4 KiB pages, open as well and take this size when next compacted.
    static constexpr int kPageSize = 65536;
    static constexpr int kPreviousPageSize = 4096;
    static constexpr int kOlderPageSize = 1024;
    static constexpr int kPageSizes[] = {kPageSize, kPreviousPageSize, kOlderPageSize};

    // How a file lies on disk: scrambled, as every file this program writes lies at all times
    // (see storage/ScrambleVfs.h), or plain, as an earlier version left its data file while it
    // ran (and after a crash).
    enum class Form { Scrambled, Plain };
    static std::unique_ptr<Database> open(const QString &path, Form form = Form::Scrambled);
    // A file to be read only (a backup a restore reads): nothing is written to it, not even its
    // journal, and a file of an earlier schema is read through views that give the columns
    // added since as empty.
    static std::unique_ptr<Database> openReadOnly(const QString &path);
    // Whether a journal lies beside `path` whose header SQLite wrote in this form.
    static bool hasJournal(const QString &path, Form form);
    // Writes a new empty data file with the full schema (the template of a first start).
    static void create(const QString &path);

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    Database(Database &&) = default;

    const QString &path() const { return m_path; }
    sql::Connection &connection() { return m_db; }
    void close();
    bool isOpen() const { return m_db.isOpen(); }

    // Writes a compacted copy of the whole database to `target` (a new file), same key.
    void exportTo(const QString &target);
    // Compacts the live file: a compacted copy is written beside it and renamed over it, then
    // reopened. On any failure the live file stays as it was and stays open.
    void compact(const QString &temporary);
    // Tests: runs in compact() right before the compacted file is opened in the live file's
    // place; throwing there stands for a reopen that fails.
    static inline std::function<void(const QString &path)> beforeReopenForTests;

    // Password hashing cost for new and changed passwords: measured on this machine unless set
    // (tests lower it).
    void setKdfParams(const crypto::KdfParams &params) { m_kdf = params; }
    crypto::KdfParams kdfParams() const { return m_kdf ? *m_kdf : crypto::KdfParams::calibrated(); }

    // Derives the key of a login password. The windows hand in a deriver that keeps them
    // painted while it runs off their thread; by default it runs where it is called.
    using KeyDeriver = std::function<crypto::SecureBytes(
        const QString &password, const QByteArray &salt, const crypto::KdfParams &params)>;
    void setKeyDeriver(KeyDeriver deriver) { m_deriver = std::move(deriver); }
    // Without a deriver of the windows' the derivation may run on any thread.
    bool derivesOnAnyThread() const { return !m_deriver; }
    crypto::SecureBytes deriveKey(const QString &password, const QByteArray &salt,
                                  const crypto::KdfParams &params) const {
        return m_deriver ? m_deriver(password, salt, params)
                         : crypto::deriveKey(password, salt, params);
    }

private:
    Database(QString path, sql::Connection db, QByteArray salt);
    static std::unique_ptr<Database> open(const QString &path, Form form, bool readOnly);
    QString m_path;
    sql::Connection m_db;
    QByteArray m_salt; // the file's first bytes: not secret, the key's other half
    std::optional<crypto::KdfParams> m_kdf;
    KeyDeriver m_deriver;
};
