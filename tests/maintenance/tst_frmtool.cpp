// The tools window: manual backup, restore, compaction, clearing the clipboard, and what the
// main window does after a restore, a rename or a deletion.
#include "RestoreFixture.h"
#include "TestServices.h"
#include "TestWidgets.h"

#include "maintenance/FrmTool.h"
#include "records/FrmMain.h"
#include "records/RecordModel.h"
#include "records/RecordStore.h"
#include "tray/GlobalKeys.h"
#include "tray/VirtualKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace restore;

// Reading the live file through a second handle of this process and closing it would release
// every POSIX lock the process holds on it, the database's exclusive lock included; the kernel's
// list shows whether it is still held.
// Whether this process holds a POSIX lock on `path`, as the kernel lists it. SQLite asks itself
// whether a file is locked, so only the kernel's list shows a lock that was lost.
static bool lockedByUs(const QString &path) {
    // stat supplies the inode that /proc/locks names. A path that cannot be stat'ed counts as not
    // locked.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    // Without a readable kernel list the answer is false; callers check that /proc/locks exists
    // before trusting it.
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString pid = QString::number(::getpid());
    // The leading colon keeps an inode such as 31074 from matching the tail of a device field
    // ending in 131074.
    const QString inode = QLatin1Char(':') + QString::number(info.st_ino);
    // "1: POSIX  ADVISORY  WRITE 4242 08:01:131074 1073741824 1073742335"
    for (const QString &line : QString::fromLatin1(locks.readAll()).split(QLatin1Char('\n'))) {
        // simplified() collapses runs of spaces, so in the sample line field 4 is the pid 4242 and
        // field 5 is the device:inode triple ending in 131074.
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // Blank and short lines fail the size check. A line counts only when both the pid and the
        // inode match this process and this file.
        if (fields.size() > 6 && fields.at(4) == pid && fields.at(5).endsWith(inode))
            return true;
    }
    return false;
}

using testwidgets::child;

// init makes the environment, fixture, shared alice session and global keys. Each test opens the
// tools or main window itself, and onModal drives the nested modal windows those open.
class TstFrmTool : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<RestoreFixture> data;
    // Shared because FrmMain takes the session pointer itself, while the tools window takes a
    // reference.
    std::shared_ptr<Session> alice;
    std::unique_ptr<GlobalKeys> keys;
    std::unique_ptr<FrmTool> tool;
    std::unique_ptr<FrmMain> main;
    // Timers are owned here, so they live until they fire. cleanup clears them first, so none
    // fires into a destroyed window.
    std::vector<std::unique_ptr<QTimer>> modalTimers;

    // The data folder is the one that holds the data file, as in the installed program.
    Services services() {
        Services s = env->services();
        // The file dialogs are expected to start in the data folder, which backupName checks.
        s.appPath = data->dataFolder;
        return s;
    }
    QString inFolder(const QString &name) const { return data->folder.filePath(name); }
    void openTool() {
        // The keys are passed in, so clearing the clipboard can also stop the paste shortcuts.
        tool = std::make_unique<FrmTool>(*data->vault, *alice, services(), keys.get());
        tool->show();
        QVERIFY(QTest::qWaitForWindowExposed(tool.get()));
    }
    void openMain() {
        // No backup at load: the window starts quietly.
        UserSettings s = data->vault->users().settings(*alice);
        // Saved before the main window is built, because that is when the setting is read.
        s.AutoBackup = 0;
        data->vault->users().saveSettings(*alice, s);
        main = std::make_unique<FrmMain>(*data->vault, alice, services());
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    static void click(QWidget *window, const char *button) {
        auto *b = window->findChild<QPushButton *>(QLatin1String(button));
        // A missing button stops the whole run at once instead of clicking a null pointer.
        if (!b)
            qFatal("no %s", button);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Runs `act` on the modal window called `name` as soon as the next modal loop runs, then
    // closes it if `act` left it open, so that a failed check never leaves the test waiting.
    // `seen` tells whether that window came at all.
    void onModal(const char *name, std::function<void(QDialog *)> act, bool *seen) {
        *seen = false;
        // A zero-interval single shot runs on the next event-loop pass. While click() blocks
        // inside a modal window's loop, that pass belongs to the modal window.
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        const QString expected = QString::fromLatin1(name);
        connect(timer.get(), &QTimer::timeout, this, [expected, act, seen] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // Any other modal window, or none, is left alone and seen stays false. Tests then call
            // processEvents so that an unneeded timer fires harmlessly.
            if (!dialog || dialog->objectName() != expected)
                return;
            *seen = true;
            act(dialog);
            // A window that act left open is rejected, so its loop ends and the outer click
            // returns.
            if (dialog->isVisible())
                dialog->reject();
        });
        timer->start(0);
        modalTimers.push_back(std::move(timer));
    }
    // Restores `user` of the backup through the restore window.
    std::function<void(QDialog *)> restoreAs(const QString &user, bool keep) {
        // user and keep are captured by value, because the lambda runs after this function has
        // returned.
        return [user, keep](QDialog *dialog) {
            auto *users = child<QComboBox>(dialog, "CbUser");
            users->setCurrentIndex(users->findText(user));
            child<QLineEdit>(dialog, "TxtPass")->setText(passwordOf(user));
            child<QCheckBox>(dialog, "ChkUserSet")->setChecked(keep);
            click(dialog, "CmdResume");
        };
    }
    QStringList treeNodes() const {
        // The category names are the children of the tree's first top-level item.
        QTreeWidget *tree = child<QTreeWidget>(main.get(), "TreeViewType");
        QStringList nodes;
        QTreeWidgetItem *root = tree->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            nodes << root->child(i)->text(0);
        return nodes;
    }
    QStringList listed() const {
        QStringList names;
        RecordModel *model = main->records();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, RecordModel::AccountNameColumn).data().toString();
        return names;
    }
    static QStringList namesOf(const QList<Category> &categories) {
        QStringList names;
        for (const Category &c : categories)
            names << c.TypeName;
        return names;
    }
    // The second field of each record row is its name, comparable with the account-name column
    // that listed() reads.
    static QStringList namesOf(const QList<QStringList> &records) {
        QStringList names;
        for (const QStringList &r : records)
            names << r.at(1);
        return names;
    }
    // The live file is in use and nobody else may open it; `kernelLock`: check the lock with the
    // kernel too.
    void verifyLiveOpenAndLocked(bool kernelLock = true) {
        // The kernel check runs only where /proc/locks exists and the caller has not just done it.
        if (kernelLock && QFileInfo::exists(QStringLiteral("/proc/locks")))
            QVERIFY2(lockedByUs(data->path), "the live file lost its lock");
        try {
            // A second open of the live file must throw Locked; if it opens instead, the test
            // fails.
            Vault::open(data->path);
            QFAIL("the live file opened a second time");
        } catch (const VaultError &error) {
            QCOMPARE(error.kind(), VaultError::Kind::Locked);
        }
        // This check reads alice's records through the fixture's own connection, not through a
        // second file handle.
        QCOMPARE(data->records(kAlice, passwordOf(kAlice)), data->backupRecords(kAlice));
        // Writing one record proves the live file still takes writes. Later counts of
        // backupRecords + 1 come from this record.
        RecordStore(*data->vault, *alice)
            .add({QStringLiteral("其它"),
                  QStringLiteral("之后"),
                  QStringLiteral("id"),
                  QStringLiteral("pw"),
                  {},
                  {},
                  {}});
    }
    void verifyShown(const QString &text, MessageService::Icon icon) {
        // Exactly one message may have been shown.
        QCOMPARE(env->messages.texts(), QStringList{text});
        QCOMPARE(env->messages.shown.first().icon, icon);
        QCOMPARE(env->messages.shown.first().title, QStringLiteral("提示"));
    }

private slots:
    void init() {
        env = std::make_unique<TestEnvironment>();
        data = std::make_unique<RestoreFixture>();
        alice = std::make_shared<Session>(data->login(kAlice, passwordOf(kAlice)));
        // Built on the fake key backend with an empty callback.
        keys = std::make_unique<GlobalKeys>(env->globalKeys, [] {});
    }
    void cleanup() {
        // Timers first, then the windows, then what the windows refer to.
        modalTimers.clear();
        main.reset();
        tool.reset();
        keys.reset();
        alice.reset();
        data.reset();
        env.reset();
    }

    // --- backup ---

    void backupName_data() {
        // ".dat" is appended unless the name already ends in it, in any letter case. So
        // "backup.bak" becomes "backup.bak.dat", while "BACKUP.DAT" and ".dat" stay as typed.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("without extension") << "手动备份"
                                           << "手动备份.dat";
        QTest::newRow("capital extension kept") << "BACKUP.DAT"
                                                << "BACKUP.DAT";
        QTest::newRow("mixed case extension kept") << "Backup.Dat"
                                                   << "Backup.Dat";
        QTest::newRow("another extension") << "backup.bak"
                                           << "backup.bak.dat";
        QTest::newRow(".dat inside the name") << "o'neil.dat.old"
                                              << "o'neil.dat.old.dat";
        QTest::newRow("nothing but the extension") << ".dat"
                                                   << ".dat";
    }
    void backupName() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        openTool();
        // The save dialog's answer is queued before the click that asks for it.
        env->fileDialogs.answers.push_back(inFolder(typed));
        click(tool.get(), "CmdBackup");
        QCOMPARE(env->fileDialogs.asked.size(), 1);
        // The dialog is asked with kind, filter, start folder, suggested name and title, in that
        // order.
        QCOMPARE(env->fileDialogs.asked.first(),
                 QStringList({"save", "备份文件(dat)|*.dat", data->dataFolder,
                              "SystemDataBackup.dat", "保存备份文件"}));
        verifyShown(QStringLiteral("数据备份成功!"), MessageService::Icon::Information);
        QVERIFY(QFileInfo(inFolder(written)).isFile());
        // Only the extended name is written; nothing appears under the typed name.
        if (written != typed)
            QVERIFY(!QFileInfo::exists(inFolder(typed)));
        // The manual backup holds all four users, not only alice.
        QCOMPARE(BackupFile::open(inFolder(written), data->dataFolder)->users(),
                 QStringList({kAlice, kBob, kOBrien, kDArcy}));
        verifyLiveOpenAndLocked();
    }

    void cancelledBackupDoesNothing() {
        // The folder listing is taken before the tools window opens, so the cancelled dialog must
        // leave no file of any kind behind.
        const QStringList before = QDir(data->dataFolder).entryList(QDir::AllEntries);
        openTool();
        click(tool.get(), "CmdBackup");
        QCOMPARE(env->fileDialogs.asked.size(), 1);
        QVERIFY(env->messages.shown.isEmpty());
        QCOMPARE(QDir(data->dataFolder).entryList(QDir::AllEntries), before);
    }

    // Whatever the user's setting says, the manual backup is compacted: after many deletions it
    // is smaller than a byte copy of the live file, and it holds exactly the remaining rows.
    void manualBackupIsAlwaysCompacted() {
        UserSettings s = data->vault->users().settings(*alice);
        // Compaction is switched off in alice's settings to show that the manual backup ignores
        // the setting.
        s.AutoCompress = false;
        data->vault->users().saveSettings(*alice, s);
        RecordStore store(*data->vault, *alice);
        // 300 records of 8000 characters each are added and then removed in one transaction,
        // leaving a file with many freed pages.
        for (int i = 0; i < 300; ++i)
            store.add({QStringLiteral("其它"),
                       QStringLiteral("临时 %1").arg(i),
                       QStringLiteral("id"),
                       QStringLiteral("pw"),
                       {},
                       {},
                       QString(8000, QLatin1Char('r'))});
        {
            sql::Transaction transaction(data->vault->connection());
            for (const ListEntry &entry : store.list())
                if (entry.AccountName.startsWith(QStringLiteral("临时 ")))
                    store.remove(entry.id);
            transaction.commit();
        }
        const QList<QStringList> remaining = data->records(kAlice, passwordOf(kAlice));

        const QString byteCopy = inFolder(QStringLiteral("byte copy.dat"));
        // The byte copy is the yardstick; the manual backup must be under half its size.
        QVERIFY(BackupDatabase(*data->vault, byteCopy, false));
        openTool();
        const QString manual = inFolder(QStringLiteral("manual.dat"));
        env->fileDialogs.answers.push_back(manual);
        click(tool.get(), "CmdBackup");
        verifyShown(QStringLiteral("数据备份成功!"), MessageService::Icon::Information);
        QVERIFY(QFileInfo(manual).size() < QFileInfo(byteCopy).size() / 2);

        // Restoring alice from it gives her the records she has now.
        Session again = data->login(kAlice, passwordOf(kAlice));
        BackupFile::open(manual, data->dataFolder)
            ->restoreInto(*data->vault, again, kAlice, passwordOf(kAlice), false);
        QCOMPARE(data->records(kAlice, passwordOf(kAlice)), remaining);
    }

    // The manual backup to the automatic backup's own file keeps the one it replaces.
    void manualBackupOverTheAutomaticFileKeepsItsGenerations() {
        const QString automatic = inFolder(QStringLiteral("SystemDataBackup.dat"));
        UserSettings s = data->vault->users().settings(*alice);
        // The chosen target is made alice's automatic backup path. PriorBackupDate then supplies
        // the date in the name under which the replaced generation is kept.
        s.AutoBackupPath = automatic;
        s.PriorBackupDate = QDate(2026, 12, 1);
        data->vault->users().saveSettings(*alice, s);
        // This file's bytes are the generation that must survive under the dated name.
        QVERIFY(BackupDatabase(*data->vault, automatic, true));
        const QByteArray good = readAll(automatic);
        openTool();
        env->fileDialogs.answers.push_back(automatic);
        click(tool.get(), "CmdBackup");
        verifyShown(QStringLiteral("数据备份成功!"), MessageService::Icon::Information);
        QCOMPARE(readAll(inFolder(QStringLiteral("SystemDataBackup-2026-12-01.dat"))), good);
        QVERIFY(QFileInfo(automatic).size() > 0);
    }

    void failedBackup_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << "没有的文件夹/backup.dat";
        QTest::newRow("the live data file itself") << "SystemData.dat";
        QTest::newRow("a folder") << "folder.dat";
    }
    void failedBackup() {
        QFETCH(QString, target);
        // folder.dat is made for every row, but only the "a folder" row targets it.
        QVERIFY(QDir().mkpath(inFolder(QStringLiteral("folder.dat"))));
        // The live file is not read here: a second handle on it would cost it its lock.
        const bool live = inFolder(target) == data->path;
        const FileState before = live ? FileState() : stateOf(inFolder(target));
        openTool();
        env->fileDialogs.answers.push_back(inFolder(target));
        click(tool.get(), "CmdBackup");
        verifyShown(QStringLiteral("数据备份失败!"), MessageService::Icon::Exclamation);
        if (!live)
            QCOMPARE(stateOf(inFolder(target)), before);
        // A failed backup to a missing folder must not create that folder.
        QVERIFY(!QFileInfo::exists(inFolder(QStringLiteral("没有的文件夹"))));
        verifyLiveOpenAndLocked();
    }

    // --- compaction ---

    void compactingTwiceInARow() {
        RecordStore store(*data->vault, *alice);
        // 200 records of 12000 characters each, all removed again, make compaction shrink the file
        // markedly.
        for (int i = 0; i < 200; ++i)
            store.add({QStringLiteral("其它"),
                       QStringLiteral("临时 %1").arg(i),
                       {},
                       {},
                       {},
                       {},
                       QString(12000, QLatin1Char('r'))});
        {
            sql::Transaction transaction(data->vault->connection());
            for (const ListEntry &entry : store.list())
                if (entry.AccountName.startsWith(QStringLiteral("临时 ")))
                    store.remove(entry.id);
            transaction.commit();
        }
        const qint64 before = QFileInfo(data->path).size();
        const QString temporary = inFolder(QStringLiteral("$Temp.tmp"));
        // A crashed compaction may have left its temporary file.
        writeAll(temporary, "left over");
        openTool();
        click(tool.get(), "CmdCompress");
        // The second run works on the file reopened by the first.
        click(tool.get(), "CmdCompress");
        QVERIFY(!QFileInfo::exists(temporary));
        verifyLiveOpenAndLocked();
        QStringList shown;
        // Icon and text are joined, so both runs are checked for the Information icon and the done
        // text.
        for (const RecordingMessageService::Shown &message : env->messages.shown)
            shown << QString::number(int(message.icon)) + QLatin1Char(' ') + message.text;
        const QString done = QString::number(int(MessageService::Icon::Information)) +
                             QStringLiteral(" 数据库压缩完毕!");
        QCOMPARE(shown, QStringList({done, done}));
        QVERIFY(QFileInfo(data->path).size() < before / 2);
        // The running session keeps working on the compacted file.
        QCOMPARE(RecordStore(*data->vault, *alice).all().size(),
                 size_t(data->backupRecords(kAlice).size() + 1));
    }

    // The temporary name is taken by something that cannot be removed: reported, and the live
    // file stays in use as it was.
    void failedCompactionIsReported() {
        const QString temporary = inFolder(QStringLiteral("$Temp.tmp"));
        // A directory with contents at the temporary name cannot be removed like a leftover file.
        QVERIFY(QDir().mkpath(temporary + QStringLiteral("/inside")));
        // A null name excludes no user, so this is every row in the file.
        const QStringList rows = data->rowsExcept(QString());
        openTool();
        click(tool.get(), "CmdCompress");
        QCOMPARE(env->messages.shown.size(), 1);
        QCOMPARE(env->messages.shown.first().icon, MessageService::Icon::Exclamation);
        QVERIFY(env->messages.last() != QStringLiteral("数据库压缩完毕!"));
        QVERIFY(QFileInfo(temporary).isDir());
        QCOMPARE(data->rowsExcept(QString()), rows);
        verifyLiveOpenAndLocked();
    }

    // The compacted file will not open in the live file's place (another program took it, say):
    // said so, and the session goes on with the live file as it was, open and locked.
    void compactionWhoseReopenFailsKeepsTheLiveFile() {
        // The database's journal comes and goes with its own transactions.
        const auto listed = [this] {
            // The negative lookahead keeps only names that do not end in -journal.
            return QDir(data->dataFolder)
                .entryList(QDir::AllEntries)
                .filter(QRegularExpression(QStringLiteral("^(?!.*-journal$)")));
        };
        const QStringList files = listed();
        // Installs a reopen hook that throws Locked, and clears it on leaving the scope. The
        // second compaction then runs without the hook, even after a failed check.
        struct Failing {
            Failing() {
                Vault::beforeReopenForTests = [](const QString &path) {
                    throw VaultError(VaultError::Kind::Locked,
                                     path + QStringLiteral(" is in use by another program"));
                };
            }
            ~Failing() { Vault::beforeReopenForTests = nullptr; }
        };
        openTool();
        {
            Failing failing;
            click(tool.get(), "CmdCompress");
        }
        QCOMPARE(env->messages.shown.size(), 1);
        QCOMPARE(env->messages.shown.first().icon, MessageService::Icon::Exclamation);
        QVERIFY2(
            env->messages.last().startsWith(QStringLiteral("数据库压缩失败,数据文件没有改动.")),
            qPrintable(env->messages.last()));
        // A failed compaction leaves no extra file in the data folder.
        QCOMPARE(listed(), files);
        QVERIFY(data->vault->isOpen());
        verifyLiveOpenAndLocked();
        // The next compaction works.
        click(tool.get(), "CmdCompress");
        QCOMPARE(env->messages.last(), QStringLiteral("数据库压缩完毕!"));
        QCOMPARE(listed(), files);
        QCOMPARE(RecordStore(*data->vault, *alice).all().size(),
                 size_t(data->backupRecords(kAlice).size() + 1));
    }

    // --- clearing ---

    void clearingAlsoStopsThePasteKeys() {
        // Three paste keys and their texts are set. One press shows that the first key types its
        // text.
        keys->setShortcuts({"4|49", "4|50", "4|51", "4|83"});
        keys->SetPasteTexts(QStringLiteral("alice01"), QStringLiteral("zs-pass"),
                            QStringLiteral("https://cmb.example"));
        FakeGlobalKeys &backend = env->globalKeys;
        QVERIFY(backend.press(vk::LMenu, '1'));
        QCOMPARE(backend.typed, QStringList{QStringLiteral("alice01")});
        // A secret text in the clipboard must be gone after clearing.
        env->clipboard.setSecretText(QStringLiteral("zs-pass"));
        openTool();
        click(tool.get(), "CmdEmpty");
        verifyShown(QStringLiteral("剪贴板已清空!"), MessageService::Icon::Information);
        QVERIFY(env->clipboard.text().isEmpty());
        // Alt+1, Alt+2 and Alt+3 reach the focused program again; nothing more is typed.
        for (int key : {'1', '2', '3'})
            QVERIFY(!backend.press(vk::LMenu, key));
        QCOMPARE(backend.typed, QStringList{QStringLiteral("alice01")});
    }

    // --- restore ---

    void badBackupChosen_data() {
        QTest::addColumn<int>("which");
        // Rows carry only an index, so each test builds its own bad file with make.
        const std::vector<BadBackup> cases = badBackups();
        for (int i = 0; i < int(cases.size()); ++i)
            QTest::newRow(cases[std::size_t(i)].name) << i;
    }
    void badBackupChosen() {
        QFETCH(int, which);
        const QString chosen = inFolder(QStringLiteral("chosen.dat"));
        badBackups()[std::size_t(which)].make(*data, chosen);
        const FileState before = stateOf(chosen);
        const QStringList rows = data->rowsExcept(QString());
        openTool();
        bool restoreWindow = false;
        onModal(
            "FrmResumeData", [](QDialog *) {}, &restoreWindow);
        // Typed without its extension: the tools window adds it.
        env->fileDialogs.answers.push_back(inFolder(QStringLiteral("chosen")));
        click(tool.get(), "CmdResume");
        // Lets the pending timer fire, so restoreWindow reads false only because no restore window
        // came.
        QCoreApplication::processEvents();
        QVERIFY(!restoreWindow);
        QCOMPARE(env->fileDialogs.asked.first(),
                 QStringList({"open", "备份文件(dat)|*.dat", data->dataFolder, QString(),
                              "请选择备份文件"}));
        QCOMPARE(env->messages.shown.size(), 1);
        QCOMPARE(env->messages.shown.first().icon, MessageService::Icon::Exclamation);
        QVERIFY2(env->messages.last().contains(QStringLiteral("chosen.dat")),
                 qPrintable(env->messages.last()));
        QCOMPARE(stateOf(chosen), before);
        // A refused file leaves no work folder behind.
        QVERIFY(!QFileInfo::exists(data->workFolder));
        QCOMPARE(data->rowsExcept(QString()), rows);
        QVERIFY(tool->isVisible());
        QVERIFY(!tool->restored());
        verifyLiveOpenAndLocked();
    }

    // The data file lies where the open dialog starts, among the *.dat files. Chosen by mistake
    // it is refused like any file that is no backup, and it stays locked against other programs.
    void theLiveDataFileIsNoBackup() {
        if (!QFileInfo::exists(QStringLiteral("/proc/locks")))
            QSKIP("no kernel list of locks");
        // The precondition is checked too, or the final lockedByUs check would prove nothing.
        QVERIFY(lockedByUs(data->path));
        const QStringList rows = data->rowsExcept(QString());
        openTool();
        bool restoreWindow = false;
        onModal(
            "FrmResumeData", [](QDialog *) {}, &restoreWindow);
        env->fileDialogs.answers.push_back(data->path);
        click(tool.get(), "CmdResume");
        QCoreApplication::processEvents();
        QVERIFY(!restoreWindow);
        QCOMPARE(env->messages.shown.size(), 1);
        QCOMPARE(env->messages.shown.first().icon, MessageService::Icon::Exclamation);
        QCOMPARE(data->rowsExcept(QString()), rows);
        QVERIFY(!QFileInfo::exists(data->workFolder));
        QVERIFY(lockedByUs(data->path));
        // The kernel check was just done above, so the helper skips it.
        verifyLiveOpenAndLocked(false);
    }

    void cancelledOpenDialogDoesNothing() {
        openTool();
        bool restoreWindow = false;
        onModal(
            "FrmResumeData", [](QDialog *) {}, &restoreWindow);
        click(tool.get(), "CmdResume");
        QCoreApplication::processEvents();
        QVERIFY(!restoreWindow);
        // One dialog was asked and cancelled, with no message and no work folder.
        QCOMPARE(env->fileDialogs.asked.size(), 1);
        QVERIFY(env->messages.shown.isEmpty());
        QVERIFY(!QFileInfo::exists(data->workFolder));
    }

    // Through the main window's tools button: a cancelled restore window leaves the tree and the
    // list as they were; a restore rebuilds them with bob's categories and records.
    void mainWindowShowsTheRestoredData() {
        openMain();
        const QStringList aliceNodes = namesOf(data->backupCategories(kAlice));
        QCOMPARE(treeNodes(), aliceNodes);
        QCOMPARE(listed(), namesOf(data->backupRecords(kAlice)));
        const FileState backupBefore = stateOf(data->backupPath);

        // The cancelled round comes first, so the tree and the list are checked unchanged before
        // the real restore.
        for (bool cancel : {true, false}) {
            bool toolSeen = false, restoreSeen = false;
            onModal(
                "FrmTool",
                [&, cancel](QDialog *tools) {
                    // The restore window's handler is queued before the click that opens it,
                    // inside the tools window's loop.
                    onModal("FrmResumeData",
                            cancel ? std::function<void(QDialog *)>([](QDialog *) {})
                                   : restoreAs(kBob, true),
                            &restoreSeen);
                    env->fileDialogs.answers.push_back(data->backupPath);
                    click(tools, "CmdResume");
                    // Rebuilt as the restore window closes, while the tools window stays.
                    QVERIFY(tools->isVisible());
                    if (!cancel) {
                        // Checked while the tools window is still open, so the rebuild happens as
                        // the restore window closes.
                        QCOMPARE(treeNodes(), namesOf(data->backupCategories(kBob)));
                        QCOMPARE(listed(), namesOf(data->backupRecords(kBob)));
                    }
                },
                &toolSeen);
            click(main.get(), "CmdTool");
            QVERIFY(toolSeen);
            QVERIFY(restoreSeen);
            if (cancel) {
                QCOMPARE(treeNodes(), aliceNodes);
                QCOMPARE(listed(), namesOf(data->backupRecords(kAlice)));
            }
        }
        QCOMPARE(env->messages.last(), QStringLiteral("数据恢复成功!"));
        QCOMPARE(treeNodes(), namesOf(data->backupCategories(kBob)));
        QCOMPARE(listed(), namesOf(data->backupRecords(kBob)));
        // Neither round alters the backup, and the work folder is gone.
        QCOMPARE(stateOf(data->backupPath), backupBefore);
        QVERIFY(!QFileInfo::exists(data->workFolder));
    }

    // Settings restored through the main window are the ones stored after the program ends;
    // only the column widths are the window's own.
    void restoredSettingsOutliveTheMainWindow() {
        openMain();
        bool toolSeen = false, restoreSeen = false;
        onModal(
            "FrmTool",
            [&](QDialog *tools) {
                // Settings are not kept, so bob's settings are restored for alice.
                onModal("FrmResumeData", restoreAs(kBob, false), &restoreSeen);
                env->fileDialogs.answers.push_back(data->backupPath);
                click(tools, "CmdResume");
            },
            &toolSeen);
        click(main.get(), "CmdTool");
        QVERIFY(toolSeen && restoreSeen);
        QCOMPARE(data->vault->users().settings(*alice), restoredSettings(kBob, kAlice));

        // Yes answers the question asked on quitting.
        env->messages.answers.push_back(MessageService::Answer::Yes);
        click(main.get(), "CmdQuit");
        QVERIFY(!main->isVisible());
        UserSettings expected = restoredSettings(kBob, kAlice);
        const UserSettings stored = data->vault->users().settings(*alice);
        // The widths come from the stored settings, since the main window saves its own column
        // widths on closing.
        expected.TypeNameWidth = stored.TypeNameWidth;
        expected.AccountNameWidth = stored.AccountNameWidth;
        expected.AccountIDWidth = stored.AccountIDWidth;
        expected.AccountPasswordWidth = stored.AccountPasswordWidth;
        expected.URLWidth = stored.URLWidth;
        QCOMPARE(stored, expected);
    }

    void mainWindowCaptionFollowsARename() {
        openMain();
        const QString name = QStringLiteral("Alice O'Neil");
        bool toolSeen = false, userSeen = false;
        onModal(
            "FrmTool",
            [&](QDialog *tools) {
                onModal(
                    "FrmUser",
                    [&](QDialog *user) {
                        child<QLineEdit>(user, "TxtNewUser")->setText(name);
                        click(user, "CmdOK");
                    },
                    &userSeen);
                click(tools, "CmdEditUserName");
                // The tools window stays open after the rename; the caption follows at once.
                QVERIFY(tools->isVisible());
                // The caption already shows the new name while the tools window is still open.
                QCOMPARE(main->windowTitle(),
                         QStringLiteral("Fennick密码管理器 V1.0 正式版 --- 当前用户:") + name);
            },
            &toolSeen);
        click(main.get(), "CmdTool");
        QVERIFY(toolSeen && userSeen);
        QCOMPARE(env->messages.texts(),
                 QStringList{QStringLiteral("用户名已经修改,下次登陆时请使用新的用户名!")});
        QCOMPARE(main->windowTitle(),
                 QStringLiteral("Fennick密码管理器 V1.0 正式版 --- 当前用户:") + name);
        QVERIFY(main->isVisible());
        QCOMPARE(treeNodes(), namesOf(data->backupCategories(kAlice)));
        QCOMPARE(listed(), namesOf(data->backupRecords(kAlice)));
        // The last user remembered for the next login is the new name.
        QCOMPARE(env->settings.lastUser(), name);
    }

    void mainWindowClosesWithoutTheExitQuestionAfterADeletion() {
        openMain();
        QSignalSpy unloaded(main.get(), &FrmMain::unloaded);
        bool toolSeen = false, userSeen = false;
        onModal(
            "FrmTool",
            [&](QDialog *tools) {
                onModal(
                    "FrmUser",
                    [&](QDialog *user) {
                        // Deleting the user requires alice's password typed in FrmUser.
                        child<QLineEdit>(user, "TxtLogoutPwd")->setText(passwordOf(kAlice));
                        click(user, "CmdOK");
                    },
                    &userSeen);
                click(tools, "CmdLogoutUser");
                QVERIFY(!tools->isVisible());
            },
            &toolSeen);
        // Queued before the tools window opens, for the deletion question asked inside it.
        env->messages.answers.push_back(MessageService::Answer::Yes);
        click(main.get(), "CmdTool");
        QVERIFY(toolSeen && userSeen);
        QCOMPARE(env->messages.texts(),
                 QStringList({"用户注销后所有资料都会删除,是否继续?", "用户已注销,请重新登录!"}));
        // The window signals unloaded once and closes without asking the exit question.
        QCOMPARE(unloaded.count(), 1);
        QVERIFY(!main->isVisible());
        // alice is gone from the vault; the other three users remain.
        QCOMPARE(data->vault->users().names(), QStringList({kBob, kOBrien, kDArcy}));
    }

    // --- import and export ---

    // A browser's file: two new entries, and one without a user name that is refused.
    QString browserFile() {
        const QString path = inFolder(QStringLiteral("chrome.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        // Of the three rows, the first is new, the second is new with no title, and the third has
        // no user name and is refused.
        file.write(QStringLiteral("name,url,username,password,note\n"
                                  "京东,https://jd.example/,jd-user,jd-pw,\n"
                                  ",https://mail.example/,me,mail-pw,备注\n"
                                  "Gitee,https://gitee.example/,,x,\n")
                       .toUtf8());
        return path;
    }
    // Counted through the vault's record store for alice's session.
    int aliceCount() { return data->vault->records(*alice).count(); }

    void importShowsWhatItWouldDoAndWritesOnlyOnImport() {
        const QString path = browserFile();
        const int before = aliceCount();
        openTool();
        QSignalSpy imported(tool.get(), &FrmTool::dataImported);
        bool previewSeen = false;
        // First round: the preview shows two new entries and one refusal with its reason, then is
        // cancelled.
        onModal(
            "FrmImport",
            [](QDialog *preview) {
                QCOMPARE(child<QLabel>(preview, "lblNew")->text(), QStringLiteral("新记录: 2 条"));
                QCOMPARE(child<QLabel>(preview, "lblRefused")->text(),
                         QStringLiteral("不能导入: 1 条"));
                auto *details = child<QTreeWidget>(preview, "LstDetails");
                QCOMPARE(details->topLevelItemCount(), 1);
                QCOMPARE(details->topLevelItem(0)->text(2), QStringLiteral("用户名或密码为空"));
                click(preview, "CmdCancel");
            },
            &previewSeen);
        env->fileDialogs.answers.push_back(path);
        click(tool.get(), "CmdImport");
        QVERIFY(previewSeen);
        // Cancelling writes nothing and emits no dataImported.
        QCOMPARE(aliceCount(), before); // cancelled: nothing written
        QCOMPARE(imported.count(), 0);

        onModal(
            "FrmImport", [](QDialog *preview) { click(preview, "CmdImport"); }, &previewSeen);
        env->fileDialogs.answers.push_back(path);
        click(tool.get(), "CmdImport");
        QVERIFY(previewSeen);
        QCOMPARE(aliceCount(), before + 2);
        QCOMPARE(imported.count(), 1);
        QCOMPARE(env->messages.last(), QStringLiteral("已导入 2 条记录。"));
        // The entry without a title is named by its address, in the browsers' category.
        const Session fresh = data->login(kAlice, passwordOf(kAlice));
        QStringList names;
        for (const ListEntry &e : data->vault->records(fresh).list())
            if (e.TypeName == QStringLiteral("网站帐号"))
                names << e.AccountName;
        // The untitled entry is named by the address's host.
        QVERIFY2(names.contains(QStringLiteral("mail.example")), qPrintable(names.join(',')));

        // The same file again: everything is there already, and there is nothing to import.
        onModal(
            "FrmImport",
            [](QDialog *preview) {
                QCOMPARE(child<QLabel>(preview, "lblPresent")->text(),
                         QStringLiteral("已存在: 2 条"));
                // With nothing new, the import button is disabled.
                QVERIFY(!child<QPushButton>(preview, "CmdImport")->isEnabled());
            },
            &previewSeen);
        env->fileDialogs.answers.push_back(path);
        click(tool.get(), "CmdImport");
        QVERIFY(previewSeen);
        QCOMPARE(aliceCount(), before + 2);
    }

    void importOfAFileOfNoKnownFormatSaysSo() {
        const QString path = inFolder(QStringLiteral("notes.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("just some notes\nnothing else\n");
        file.close();
        openTool();
        bool previewSeen = false;
        onModal(
            "FrmImport", [](QDialog *) {}, &previewSeen);
        env->fileDialogs.answers.push_back(path);
        click(tool.get(), "CmdImport");
        // Flushes the timer; an unknown format shows only a message and never the preview.
        QCoreApplication::processEvents();
        QVERIFY(!previewSeen);
        QCOMPARE(env->messages.last(), QStringLiteral("无法识别的文件格式。"));
    }

    // The file holds every password in plain text: the user says yes to the warning and types
    // his password again before a file dialog even opens.
    void exportWarnsAndAsksForThePasswordFirst() {
        openTool();
        // Answering No to the plain-text warning ends the export before any file dialog.
        env->messages.answers.push_back(MessageService::Answer::No);
        click(tool.get(), "CmdExport");
        QVERIFY(env->fileDialogs.asked.isEmpty());

        bool promptSeen = false;
        onModal(
            "FrmPassword",
            [](QDialog *prompt) {
                // A wrong password is refused with a message, and still no file dialog is asked.
                QTest::keyClicks(child(prompt, "TxtPassword"), QStringLiteral("wrong-pw"));
                click(prompt, "CmdOk");
            },
            &promptSeen);
        env->messages.answers.push_back(MessageService::Answer::Yes);
        click(tool.get(), "CmdExport");
        QVERIFY(promptSeen);
        QCOMPARE(env->messages.last(), QStringLiteral("密码错误,没有导出。"));
        QVERIFY(env->fileDialogs.asked.isEmpty());

        const QString password = passwordOf(kAlice);
        onModal(
            "FrmPassword",
            [password](QDialog *prompt) {
                QTest::keyClicks(child(prompt, "TxtPassword"), password);
                // Return in the password field confirms the prompt just as the button does.
                QTest::keyClick(child(prompt, "TxtPassword"), Qt::Key_Return);
            },
            &promptSeen);
        env->messages.answers.push_back(MessageService::Answer::Yes);
        // Typed without an extension, the file is written as 导出.csv.
        env->fileDialogs.answers.push_back(inFolder(QStringLiteral("导出")));
        click(tool.get(), "CmdExport");
        QVERIFY(promptSeen);
        const QString written = inFolder(QStringLiteral("导出.csv"));
        QVERIFY2(
            env->messages.last().startsWith(QStringLiteral("已导出 %1 条记录").arg(aliceCount())),
            qPrintable(env->messages.last()));
        // Only the owner may read or write the exported file.
        QCOMPARE(QFile::permissions(written), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadUser | QFileDevice::WriteUser);
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.startsWith("\"Group\",\"Title\",\"Username\",\"Password\""));
        RecordStore records = data->vault->records(*alice);
        const std::vector<Record> all = records.all();
        QVERIFY(!all.empty());
        // The exported text holds the first record's password in plain form.
        QVERIFY(text.contains(records.password(all.front()).toUtf8()));
    }
};

QTEST_MAIN(TstFrmTool)
#include "tst_frmtool.moc"
