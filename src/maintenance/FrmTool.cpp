/*
 * Implements the tools window, whose buttons each run one maintenance task on the vault through
 * the user's session: backup, restore, compacting, clearing the clipboard, user changes, import
 * and export. Every task reports its outcome through the message service and stops at the first
 * failure or cancelled prompt. What changed is told to the owner by flags and signals: m_restored
 * with dataRestored, m_renamed with userNameChanged, m_deleted, and dataImported after an import.
 * Import reads the file, plans it against the user's records and categories, shows the plan, and
 * only then writes it in one step. Export warns, asks for the login password again, then writes an
 * unencrypted file.
 */
#include "maintenance/FrmTool.h"

#include "core/Clipboard.h"
#include "core/FileDialogs.h"
#include "core/MessageService.h"
#include "exchange/Export.h"
#include "exchange/Import.h"
#include "maintenance/Backup.h"
#include "maintenance/FrmImport.h"
#include "maintenance/FrmResumeData.h"
#include "maintenance/Restore.h"
#include "records/CategoryStore.h"
#include "records/RecordStore.h"
#include "skin/MSkinner.h"
#include "storage/Crypto.h"
#include "tray/GlobalKeys.h"
#include "ui/Artwork.h"
#include "ui/DialogButtons.h"
#include "ui/FrmPassword.h"
#include "users/FrmUser.h"
#include "users/Session.h"
#include "users/UserStore.h"
#include "vault/Vault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// In the "description|pattern" form the file dialogs take; backup and restore both use it.
const QString kFilter = QStringLiteral("备份文件(dat)|*.dat");
}

FrmTool::FrmTool(Vault &vault, Session &session, const Services &services, GlobalKeys *globalKeys,
                 QWidget *parent)
    : QDialog(parent), m_vault(vault), m_session(session), m_services(services),
      m_globalKeys(globalKeys) {
    setObjectName(QStringLiteral("FrmTool"));
    setWindowTitle(tr("工具"));
    setWindowIcon(artwork::appIcon());
    setModal(true);

    const auto button = [this](const QString &text, const char *name, QLayout *into) {
        QPushButton *b = ui::button(this, text, name);
        into->addWidget(b);
        return b;
    };
    auto *PicFrame1 = new QGroupBox(tr("数据维护"), this);
    PicFrame1->setObjectName(QStringLiteral("PicFrame1"));
    auto *data = new QHBoxLayout(PicFrame1);
    QPushButton *CmdBackup = button(tr("备份数据(&B)"), "CmdBackup", data);
    QPushButton *CmdResume = button(tr("恢复数据(&R)"), "CmdResume", data);
    QPushButton *CmdCompress = button(tr("压缩数据(&C)"), "CmdCompress", data);
    // Both this caption and the close button's underline C; Alt+C closes the window rather than
    // moving the focus between the two.
    CmdCompress->setShortcut(QKeySequence());
    auto *PicFrame2 = new QGroupBox(tr("用户维护"), this);
    PicFrame2->setObjectName(QStringLiteral("PicFrame2"));
    auto *user = new QHBoxLayout(PicFrame2);
    QPushButton *CmdEditUserName = button(tr("修改用户名(&U)"), "CmdEditUserName", user);
    QPushButton *CmdEditPassword = button(tr("修改密码(&P)"), "CmdEditPassword", user);
    QPushButton *CmdLogoutUser = button(tr("注销用户(&D)"), "CmdLogoutUser", user);
    auto *PicFrame3 = new QGroupBox(tr("导入导出"), this);
    PicFrame3->setObjectName(QStringLiteral("PicFrame3"));
    auto *exchange = new QHBoxLayout(PicFrame3);
    QPushButton *CmdImport = button(tr("导入数据(&I)"), "CmdImport", exchange);
    QPushButton *CmdExport = button(tr("导出数据(&X)"), "CmdExport", exchange);
    exchange->addStretch();
    auto *row = new QHBoxLayout;
    QPushButton *CmdEmpty = button(tr("清空剪贴板(&E)"), "CmdEmpty", row);
    row->addStretch();
    QPushButton *CmdClose = button(tr("关闭(&C)"), "CmdClose", row);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PicFrame1);
    layout->addWidget(PicFrame2);
    layout->addWidget(PicFrame3);
    layout->addLayout(row);
    // The window takes its layout's size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(CmdBackup, &QPushButton::clicked, this, &FrmTool::CmdBackup_Click);
    connect(CmdResume, &QPushButton::clicked, this, &FrmTool::CmdResume_Click);
    connect(CmdCompress, &QPushButton::clicked, this, &FrmTool::CmdCompress_Click);
    connect(CmdEmpty, &QPushButton::clicked, this, &FrmTool::CmdEmpty_Click);
    connect(CmdImport, &QPushButton::clicked, this, &FrmTool::CmdImport_Click);
    connect(CmdExport, &QPushButton::clicked, this, &FrmTool::CmdExport_Click);
    connect(CmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(CmdEditUserName, &QPushButton::clicked, this,
            [this] { openUserWindow(int(FrmUser::Mode::EditUser)); });
    connect(CmdEditPassword, &QPushButton::clicked, this,
            [this] { openUserWindow(int(FrmUser::Mode::EditPassword)); });
    connect(CmdLogoutUser, &QPushButton::clicked, this,
            [this] { openUserWindow(int(FrmUser::Mode::Logout)); });
    SkinWindow(this);
}

// Compares the last four characters without regard to case: "a.DAT" stays as it is, while "a.bak"
// becomes "a.bak.dat".
QString FrmTool::withDatExtension(QString path) const {
    if (path.right(4).toLower() != QLatin1String(".dat"))
        path += QStringLiteral(".dat");
    return path;
}

void FrmTool::CmdBackup_Click() {
    const QString chosen = m_services.fileDialogs.ShowSaveDialog(
        this, kFilter, m_services.appPath, QStringLiteral("SystemDataBackup.dat"),
        tr("保存备份文件"));
    if (chosen.isEmpty())
        return;
    const QString target = withDatExtension(chosen);
    // A manual backup is always compacted. Over the automatic backup's own file it keeps that
    // file's generations too, so it cannot replace the newest good one either.
    UserSettings settings;
    // If the settings cannot be read they stay default, AutoBackupPath is empty, and the backup
    // below is a plain one with no generations.
    try {
        settings = m_vault.users().settings(m_session);
    } catch (const std::exception &) {
        // No generations without the settings; the backup itself goes on.
    }
    // The two paths are compared as absolute paths, so the match depends on how the chosen name
    // and the stored setting are spelled.
    const bool automaticFile = !settings.AutoBackupPath.isEmpty() &&
                               QFileInfo(target).absoluteFilePath() ==
                                   QFileInfo(settings.AutoBackupPath).absoluteFilePath();
    // Both paths pass compact as true; the automatic path also passes the stored date of the
    // previous backup, which names the dated copy of the file being replaced. No error text is
    // requested, so a failure shows only the general message.
    if (automaticFile ? AutomaticBackup(m_vault, target, true, settings.PriorBackupDate)
                      : BackupDatabase(m_vault, target, true))
        m_services.messages.info(this, tr("数据备份成功!"));
    else
        m_services.messages.show(this, MessageService::Icon::Exclamation, tr("提示"),
                                 tr("数据备份失败!"), false);
}

void FrmTool::CmdResume_Click() {
    const QString chosen = m_services.fileDialogs.ShowOpenDialog(this, kFilter, m_services.appPath,
                                                                 tr("请选择备份文件"));
    if (chosen.isEmpty())
        return;
    std::unique_ptr<BackupFile> backup;
    try {
        // The chosen name gets the .dat ending first; if opening fails, the exception's own text
        // is what the user sees.
        backup = BackupFile::open(withDatExtension(chosen), m_services.appPath);
    } catch (const std::exception &error) {
        m_services.messages.show(this, MessageService::Icon::Exclamation, tr("提示"),
                                 QString::fromUtf8(error.what()), false);
        return;
    }
    // The restore dialog does the work itself; the flag and the signal follow only when it reports
    // that data was restored.
    FrmResumeData restore(*backup, m_vault, m_session, m_services, this);
    restore.exec();
    if (restore.restored()) {
        m_restored = true;
        emit dataRestored();
    }
}

void FrmTool::CmdCompress_Click() {
    try {
        // The scratch file lies in the application folder; on failure the message tells the user
        // the data file was left unchanged, followed by the cause.
        m_vault.compact(m_services.appPath + QStringLiteral("/$Temp.tmp"));
    } catch (const std::exception &error) {
        m_services.messages.show(this, MessageService::Icon::Exclamation, tr("提示"),
                                 tr("数据库压缩失败,数据文件没有改动.") + QLatin1Char('\n') +
                                     QString::fromUtf8(error.what()),
                                 false);
        return;
    }
    m_services.messages.info(this, tr("数据库压缩完毕!"));
}

void FrmTool::CmdEmpty_Click() {
    m_services.clipboard.clear();
    // The paste shortcuts have nothing left to type until a record is chosen again.
    if (m_globalKeys)
        m_globalKeys->clearPasteTexts();
    m_services.messages.info(this, tr("剪贴板已清空!"));
}

// The file goes through four steps: a size check, reading into memory, planning, and a preview the
// user must accept. Only then is the plan applied, and the bytes read are wiped whether planning
// succeeds or throws.
void FrmTool::CmdImport_Click() {
    const QString chosen = m_services.fileDialogs.ShowOpenDialog(
        this, tr("可导入的文件(csv xml json)|*.csv *.xml *.json|所有文件|*"), QDir::homePath(),
        tr("请选择要导入的文件"));
    if (chosen.isEmpty())
        return;
    const auto fail = [this](const QString &text) {
        m_services.messages.show(this, MessageService::Icon::Exclamation, tr("提示"), text, false);
    };
    // Larger than any export of a household's passwords: refused before it is read.
    constexpr qint64 kLargest = qint64(64) << 20;
    QFile file(chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(tr("无法读取文件: %1").arg(file.errorString()));
        return;
    }
    if (file.size() > kLargest) {
        fail(tr("文件太大,无法导入。"));
        return;
    }
    QByteArray bytes = file.readAll();
    file.close();
    // The same stores serve both for planning and for writing, so the plan is applied against the
    // records it was checked against.
    RecordStore records = m_vault.records(m_session);
    CategoryStore categories = m_vault.categories(m_session);
    // Held in an optional because the plan is built inside the try and can only be moved; its
    // destructor wipes the passwords it holds when this method returns.
    std::optional<exchange::ImportPlan> plan;
    try {
        plan.emplace(exchange::planImport(bytes, records, categories));
    } catch (const exchange::ImportError &error) {
        // The raw bytes hold the file's passwords in plain form, so each exit path wipes them:
        // both failure branches here and the success path below.
        crypto::wipe(bytes);
        fail(error.message());
        return;
    } catch (const std::exception &error) {
        crypto::wipe(bytes);
        fail(tr("导入失败: %1").arg(QString::fromUtf8(error.what())));
        return;
    }
    crypto::wipe(bytes);
    // Only the file's name is shown, not its folder.
    FrmImport preview(*plan, QFileInfo(chosen).fileName(), this);
    if (preview.exec() != QDialog::Accepted)
        return;
    // A large file shows a progress bar. It is painted as the rows are written, but no event is
    // handled meanwhile: nothing else (a lock, a timer's backup) may run inside the transaction
    // or under the records being added.
    constexpr std::size_t kProgressFrom = 1000;
    std::unique_ptr<QProgressDialog> progress;
    // With kProgressFrom at 1000, a plan of 999 records is written with only the wait cursor,
    // while 1000 or more also get the bar.
    if (plan->records.size() >= kProgressFrom) {
        // A null cancel text leaves the dialog with no cancel button, since a half-written import
        // cannot be stopped here.
        progress = std::make_unique<QProgressDialog>(tr("正在导入..."), QString(), 0,
                                                     int(plan->records.size()), this);
        progress->setObjectName(QStringLiteral("PrgImport"));
        progress->setWindowModality(Qt::NonModal); // its setValue() then handles no events
        // A minimum duration of zero shows the bar at once instead of after the usual delay.
        progress->setMinimumDuration(0);
        progress->show();
        progress->repaint();
    }
    // The total is ignored because the bar's range was set from the plan's size; repaint paints at
    // once, since the event loop does not run during the write.
    const auto showProgress = [&progress](int done, int) {
        if (progress) {
            progress->setValue(done);
            progress->repaint();
        }
    };
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        exchange::applyImport(*plan, records, showProgress);
    } catch (const std::exception &error) {
        // The cursor and the bar are both removed before the failure message, so neither stays
        // over it.
        QGuiApplication::restoreOverrideCursor();
        progress.reset();
        fail(tr("导入失败,没有写入任何记录。") + QLatin1Char('\n') +
             QString::fromUtf8(error.what()));
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    progress.reset();
    // Emitted only after applyImport returned, that is after the transaction was written.
    emit dataImported();
    // The count is the plan's size because applyImport writes either all the plan's records or
    // none.
    m_services.messages.info(this, tr("已导入 %1 条记录。").arg(plan->records.size()));
}

void FrmTool::CmdExport_Click() {
    if (m_services.messages.show(this, MessageService::Icon::Exclamation, tr("导出数据"),
                                 tr("导出的文件不加密: 任何拿到它的人都能看到你的全部帐号和密码。"
                                    "\n确定要导出吗?"),
                                 true) != MessageService::Answer::Yes)
        return;
    ui::FrmPassword prompt(tr("导出数据"), tr("请再次输入登录密码(&P):"), this);
    if (prompt.exec() != QDialog::Accepted)
        return;
    // The password is wiped once checked, whatever the result; a check that throws counts as a
    // wrong password.
    QString password = prompt.takePassword();
    bool right = false;
    try {
        right = m_vault.users().checkPassword(m_session.userName(), password);
    } catch (const std::exception &) {
        right = false;
    }
    crypto::wipe(password);
    // A lock while the password was checked: nothing is read until the unlock.
    if (m_session.isLocked())
        return;
    if (!right) {
        m_services.messages.show(this, MessageService::Icon::Exclamation, tr("提示"),
                                 tr("密码错误,没有导出。"), false);
        return;
    }
    QString path = m_services.fileDialogs.ShowSaveDialog(
        this, tr("KeePassXC CSV 文件(csv)|*.csv|KeePass 2 XML 文件(xml)|*.xml"), QDir::homePath(),
        tr("Ombrivo导出.csv"), tr("导出数据"));
    if (path.isEmpty())
        return;
    // The name's ending says the form: .xml for KeePass 2 XML, anything else is CSV.
    const bool xml = path.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive);
    if (!xml && !path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".csv");
        // The dialog saw the name without its ending: a file of the full name is asked about.
        if (QFileInfo::exists(path) &&
            !m_services.messages.ask(
                this, tr("导出数据"),
                tr("%1 已存在,要替换它吗?").arg(QDir::toNativeSeparators(path))))
            return;
    }
    RecordStore records = m_vault.records(m_session);
    CategoryStore categories = m_vault.categories(m_session);
    // written counts the records in the file; unreadable counts records that could not be
    // decrypted and were left out.
    exchange::ExportCount count;
    try {
        count = exchange::writeExport(
            path, xml ? exchange::ExportFormat::KeePassXml : exchange::ExportFormat::KeePassXcCsv,
            records, categories);
    } catch (const std::exception &error) {
        m_services.messages.show(this, MessageService::Icon::Exclamation, tr("提示"),
                                 tr("导出失败: %1").arg(QString::fromUtf8(error.what())), false);
        return;
    }
    QString text =
        tr("已导出 %1 条记录到 %2。").arg(count.written).arg(QDir::toNativeSeparators(path));
    // The line about undecryptable records appears only when there is at least one.
    if (count.unreadable > 0)
        text += QLatin1Char('\n') + tr("%1 条记录无法解密,没有导出。").arg(count.unreadable);
    m_services.messages.info(this,
                             text + QLatin1Char('\n') + tr("这个文件没有加密,用完请妥善删除。"));
}

// The mode arrives as an int and is turned back into FrmUser::Mode for the user window.
void FrmTool::openUserWindow(int mode) {
    FrmUser window(m_vault, m_session, m_services, FrmUser::Mode(mode), this);
    window.exec();
    // A rename sets m_renamed and tells the owner through the signal.
    if (window.userRenamed()) {
        m_renamed = true;
        emit userNameChanged();
    }
    // Once the user is deleted the session has no user left, so the tools window closes with
    // accept and leaves m_deleted set for the caller.
    if (window.userDeleted()) {
        m_deleted = true;
        accept();
    }
}
