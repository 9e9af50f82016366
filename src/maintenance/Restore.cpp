#include "maintenance/Restore.h"

#include "records/UserData.h"
#include "users/Session.h"
#include "users/UserStore.h"
#include "vault/DataFile.h"
#include "vault/DataFolder.h"
#include "vault/Vault.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

[[noreturn]] void refuse(const QString &text) {
    throw BackupFile::Error(text.toStdString());
}

QString tr(const char *text) {
    return QCoreApplication::translate("BackupFile", text);
}

} // namespace

BackupFile::BackupFile(std::unique_ptr<Vault> vault) : m_vault(std::move(vault)) {}

BackupFile::~BackupFile() = default;

std::unique_ptr<BackupFile> BackupFile::open(const QString &backupPath, const QString &dataFolder) {
    const QFileInfo info(backupPath);
    if (info.isDir())
        refuse(tr("所选的是文件夹,不是备份文件: %1").arg(QDir::toNativeSeparators(backupPath)));
    if (!info.exists() || !info.isFile())
        refuse(tr("备份文件不存在: %1").arg(QDir::toNativeSeparators(backupPath)));
    // Opening the live file a second time in this process would drop the database's locks.
    const QFileInfo live(dataFolder + QLatin1Char('/') + QLatin1String(datafile::kFileName));
    if (live.exists() && live.canonicalFilePath() == info.canonicalFilePath())
        refuse(tr("正在使用的数据文件不能作为备份文件恢复: %1")
                   .arg(QDir::toNativeSeparators(backupPath)));
    if (info.size() == 0)
        refuse(tr("备份文件是空的: %1").arg(QDir::toNativeSeparators(backupPath)));
    if (!info.isReadable())
        refuse(tr("备份文件无法读取: %1").arg(QDir::toNativeSeparators(backupPath)));
    try {
        return std::unique_ptr<BackupFile>(new BackupFile(Vault::openReadOnly(backupPath)));
    } catch (const std::exception &) {
        refuse(tr("所选文件不是有效的备份文件,或已损坏: %1")
                   .arg(QDir::toNativeSeparators(backupPath)));
    }
}

QStringList BackupFile::users() {
    return m_vault->users().names();
}

bool BackupFile::checkPassword(const QString &user, const QString &password) {
    return m_vault->users().checkPassword(user, password);
}

void BackupFile::restoreInto(Vault &live, const Session &session, const QString &backupUser,
                             const QString &password, bool replaceSettings) {
    // The backup is only read: a user of the older form there is opened as he stands.
    std::optional<Session> source = m_vault->users().login(backupUser, password, false);
    if (!source)
        refuse(tr("用户密码错误,请重新输入!"));
    // Every value is opened with the backup user's key and sealed anew under the session's key
    // and ids: nothing sealed for the backup user is copied as it is.
    UserDump dump;
    try {
        dump = userdata::read(m_vault->connection(), *source);
    } catch (const crypto::CryptoError &) {
        refuse(tr("备份文件中该用户的数据无法解密,现有数据没有改动."));
    }
    // Where the automatic backup goes and whether the program starts with the desktop are never
    // taken from a backup: a crafted one could aim the next backup at a file of the user's or
    // start something of its own. They stay as the live user has them.
    if (replaceSettings) {
        const UserSettings current = live.users().settings(session);
        dump.settings.AutoBackupPath = current.AutoBackupPath;
        dump.settings.WinRun = current.WinRun;
    }
    for (StoredCategory &category : dump.categories)
        category.typeId = userdata::newRowId();
    for (PlainRecord &record : dump.records)
        record.recordId = userdata::newRowId();

    sql::Connection &db = live.connection();
    sql::Transaction transaction(db);
    userdata::write(db, session, dump, replaceSettings);
    transaction.commit();
    session.forgetData();
}
