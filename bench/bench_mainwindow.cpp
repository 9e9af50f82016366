// The program at scale: a generated vault with Chinese and Latin account names in every
// category. Measures the start up to the login window, the login up to the main window (every
// value of the user opened), opening the main window, a quick-search keystroke (filter and
// repaint), the memory the list holds, a password change (every value sealed again) and a
// compacted backup. Where a key derivation is part of what is measured, `beyond_kdf_ms` is the
// time beside it.
#include "DemoRecords.h"
#include "TestServices.h"

#include "app/Application.h"
#include "core/SearchKeys.h"
#include "maintenance/Backup.h"
#include "maintenance/Restore.h"
#include "records/FrmMain.h"
#include "records/RecordModel.h"
#include "records/RecordStore.h"
#include "storage/CipherKey.h"
#include "storage/Schema.h"
#include "users/FrmLogin.h"
#include "users/Session.h"
#include "users/UserStore.h"
#include "vault/DataFile.h"
#include "vault/Vault.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("bench-password");

struct Corpus {
    TestEnvironment env;
    std::unique_ptr<Vault> vault;
    std::unique_ptr<std::shared_ptr<Session>> session;
};

std::map<int, std::unique_ptr<Corpus>> corpora;

// Times every key derivation of the vault, so that a benchmark can give the time beside it.
struct KdfClock {
    qint64 nanoseconds = 0;
    void attach(Vault &vault) {
        vault.setKeyDeriver([this](const QString &password, const QByteArray &salt,
                                   const crypto::KdfParams &params) {
            QElapsedTimer timer;
            timer.start();
            crypto::SecureBytes key = crypto::deriveKey(password, salt, params);
            nanoseconds += timer.nsecsElapsed();
            return key;
        });
    }
};

Corpus &corpus(int records) {
    auto &slot = corpora[records];
    if (slot)
        return *slot;
    slot = std::make_unique<Corpus>();
    Corpus &c = *slot;
    Vault::create(c.env.dataFile());
    c.vault = Vault::open(c.env.dataFile());
    // The login password is hashed at the program's own cost, so the login is measured as
    // a user meets it.
    c.vault->users().registerUser(kUser, kPassword, QDate(2026, 1, 1), c.env.folder.path());
    auto session = std::make_shared<Session>(*c.vault->users().login(kUser, kPassword));
    QRandomGenerator random(42);
    sql::Transaction transaction(c.vault->connection());
    RecordStore store = c.vault->records(*session);
    for (int i = 0; i < records; ++i)
        store.add(demo::record(random, i));
    transaction.commit();
    c.session = std::make_unique<std::shared_ptr<Session>>(std::move(session));
    return c;
}

// Chooses the corpus user and types his password into the login window; returns its login
// button, not yet pressed.
QPushButton *typeLogin(FrmLogin &login) {
    auto *user = login.findChild<QComboBox *>(QStringLiteral("CbUser"));
    user->setCurrentIndex(user->findText(kUser));
    login.findChild<QLineEdit *>(QStringLiteral("TxtPass"))->setText(kPassword);
    return login.findChild<QPushButton *>(QStringLiteral("CmdLogin"));
}

long residentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// From the start of the program until the login window is on screen, in this process: the lock,
// opening the data file and building the login window (bench_start measures it from exec).
void BM_StartToLoginWindow(benchmark::State &state) {
    TestEnvironment env;
    Vault::create(env.dataFile());
    {
        auto vault = Vault::open(env.dataFile());
        vault->setKdfParams(crypto::KdfParams::minimal());
        vault->users().registerUser(kUser, kPassword, QDate(2026, 1, 1), env.folder.path());
    }
    for (auto _ : state) {
        Application application(env.services());
        if (!application.start() || !application.loginWindow()) {
            state.SkipWithError("the program did not start");
            break;
        }
        QApplication::processEvents();
        state.PauseTiming();
        application.quit();  // closes the file and gives up the lock for the next round
        cipherkey::forget(); // and the next round stretches the database key, as a new process
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToLoginWindow)->Unit(benchmark::kMillisecond);

// From the press of the login button (the window shown, name and password typed) to the main
// window with its list filled: Argon2id at the program's
// cost, unwrapping the data key, opening every record and the main window over them.
void BM_LoginToMainWindow(benchmark::State &state) {
    Corpus &c = corpus(int(state.range(0)));
    KdfClock kdf;
    kdf.attach(*c.vault);
    qint64 total = 0;
    for (auto _ : state) {
        FrmLogin login(*c.vault, c.env.services());
        login.show();
        std::unique_ptr<FrmMain> main;
        QObject::connect(
            &login, &FrmLogin::loggedIn, &login, [&](std::shared_ptr<Session> session) {
                main = std::make_unique<FrmMain>(*c.vault, std::move(session), c.env.services());
                main->show();
            });
        QPushButton *press = typeLogin(login);
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        press->click();
        QApplication::processEvents();
        const qint64 elapsed = timer.nsecsElapsed();
        total += elapsed;
        state.SetIterationTime(double(elapsed) / 1e9);
        if (!main) {
            state.SkipWithError("the login failed");
            break;
        }
        main.reset();
    }
    c.vault->setKeyDeriver({});
    const double rounds = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["kdf_ms"] = double(kdf.nanoseconds) / 1e6 / rounds;
    state.counters["beyond_kdf_ms"] = double(total - kdf.nanoseconds) / 1e6 / rounds;
}
BENCHMARK(BM_LoginToMainWindow)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A password change: a new data key, every value of the user opened and sealed again under it,
// in one transaction. Changes the password back and forth. The program derives the new key on
// a thread of its own while it carries the values, so the Argon2id it is set against is timed
// alone, beside each change, at the same cost.
void BM_PasswordChange(benchmark::State &state) {
    Corpus &c = corpus(int(state.range(0)));
    const crypto::KdfParams params = c.vault->kdfParams(); // measured once per process
    const QString other = QStringLiteral("other-password");
    bool changed = false;
    qint64 total = 0;
    qint64 kdf = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        crypto::deriveKey(kPassword, crypto::randomBytes(crypto::kSaltSize), params);
        kdf += timer.nsecsElapsed();
        timer.start();
        c.vault->users().changePassword(**c.session, changed ? kPassword : other);
        const qint64 elapsed = timer.nsecsElapsed();
        total += elapsed;
        state.SetIterationTime(double(elapsed) / 1e9);
        changed = !changed;
    }
    const double rounds = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["kdf_ms"] = double(kdf) / 1e6 / rounds;
    state.counters["beyond_kdf_ms"] = double(total - kdf) / 1e6 / rounds;
    if (changed)
        c.vault->users().changePassword(**c.session, kPassword);
}
BENCHMARK(BM_PasswordChange)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenMainWindow(benchmark::State &state) {
    Corpus &c = corpus(int(state.range(0)));
    for (auto _ : state) {
        FrmMain window(*c.vault, *c.session, c.env.services());
        window.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OpenMainWindow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One keystroke in the quick-search box: filter every record and repaint the list.
void BM_QuickSearchKeystroke(benchmark::State &state) {
    Corpus &c = corpus(100000);
    // The records as a login opens them, not as the corpus was written record by record.
    (*c.session)->forgetData();
    FrmMain window(*c.vault, *c.session, c.env.services());
    window.show();
    QApplication::processEvents();
    auto *box = window.findChild<QLineEdit *>(QStringLiteral("TxtFindData"));
    // Initials, whole syllables, a mix of both, a run from the middle, Chinese, a digit.
    const QStringList typed = {
        QStringLiteral("z"),       QStringLiteral("zs"),       QStringLiteral("zsy"),
        QStringLiteral("zhaosyh"), QStringLiteral("g"),        QString(),
        QStringLiteral("招"),      QStringLiteral("1"),        QStringLiteral("yinh"),
        QStringLiteral("wangyiy"), QStringLiteral("zhongguo"), QStringLiteral("steam")};
    int i = 0;
    for (auto _ : state) {
        box->setText(typed[i++ % typed.size()]);
        window.listView()->viewport()->repaint();
    }
}
BENCHMARK(BM_QuickSearchKeystroke)->Unit(benchmark::kMillisecond);

// The pinyin keys of 100,000 account names as the demonstration vault makes them (every reading
// of every character, the words read in context, traditional characters folded): what a store
// computes once per record, and an older vault's first login once for all of them.
void BM_BuildSearchKeys(benchmark::State &state) {
    QRandomGenerator random(42);
    QStringList names;
    for (int i = 0; i < 100000; ++i)
        names << demo::record(random, i).AccountName;
    searchKeysFor(QStringLiteral("預熱")); // OpenCC's dictionaries, loaded once per process
    qint64 bytes = 0;
    for (auto _ : state)
        for (const QString &name : names)
            bytes += searchKeysFor(name).readings.size();
    benchmark::DoNotOptimize(bytes);
    state.counters["readings_bytes"] =
        double(bytes) / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) / 1e5;
}
BENCHMARK(BM_BuildSearchKeys)->Unit(benchmark::kMillisecond);

// The memory of a program that has logged in and lists 100,000 records: measured in a process
// of its own (this executable, started again with --resident), which opens a copy of the
// corpus, logs in and shows the main window, so that nothing of building the corpus counts.
void BM_MemoryWith100kRecords(benchmark::State &state) {
    Corpus &c = corpus(100000);
    const QString copy = c.env.folder.filePath(QStringLiteral("resident.dat"));
    QFile::remove(copy);
    {
        QFile empty(copy);
        empty.open(QIODevice::WriteOnly);
    }
    c.vault->exportTo(copy);
    double rss = 0;
    for (auto _ : state) {
        QProcess probe;
        probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--resident"), copy});
        if (!probe.waitForFinished(120000) || probe.exitCode() != 0) {
            state.SkipWithError("the probe failed");
            break;
        }
        rss = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble() / 1024.0;
    }
    QFile::remove(copy);
    state.counters["rss_MB"] = rss;
}
BENCHMARK(BM_MemoryWith100kRecords)->Iterations(1)->Unit(benchmark::kMillisecond);

// The orderly end of the program logged in to a 100,000-record vault: from the moment the exit
// question is answered until the program has finished (windows closed, session and key gone,
// data file closed, lock given up). Each round starts the program on a copy of the corpus and
// logs in first.
void BM_ExitAfterTheQuestion(benchmark::State &state) {
    Corpus &c = corpus(int(state.range(0)));
    for (auto _ : state) {
        TestEnvironment env;
        QString error;
        if (!BackupDatabase(*c.vault, env.dataFile(), false, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        Application application(env.services());
        if (!application.start()) {
            state.SkipWithError("the program did not start");
            break;
        }
        typeLogin(*application.loginWindow())->click();
        QApplication::processEvents();
        if (!application.mainWindow()) {
            state.SkipWithError("the login failed");
            break;
        }
        QElapsedTimer answered;
        env.messages.onShow = [&](const RecordingMessageService::Shown &) { answered.start(); };
        bool finished = false;
        QObject::connect(&application, &Application::finished, [&] { finished = true; });
        application.mainWindow()->findChild<QPushButton *>(QStringLiteral("CmdQuit"))->click();
        while (!finished)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        state.SetIterationTime(answered.isValid() ? double(answered.nsecsElapsed()) / 1e9 : 0);
    }
}
BENCHMARK(BM_ExitAfterTheQuestion)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The manual backup of a 100,000-record vault: compacted export (scrambled as it is written),
// renamed into place.
void BM_CompactedBackup(benchmark::State &state) {
    Corpus &c = corpus(int(state.range(0)));
    const QString target = c.env.folder.filePath(QStringLiteral("SystemDataBackup.dat"));
    for (auto _ : state) {
        QString error;
        if (!BackupDatabase(*c.vault, target, true, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
    state.counters["file_MB"] = double(QFileInfo(target).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_CompactedBackup)->Arg(100000)->Unit(benchmark::kMillisecond);

// Opening a 100,000-record backup for a restore and listing its users: read where it lies, so
// nothing is written (`written_MB` counts what appeared in its folder).
void BM_OpenBackupForRestore(benchmark::State &state) {
    Corpus &c = corpus(int(state.range(0)));
    QTemporaryDir folder;
    const QString backup = folder.filePath(QStringLiteral("backup.dat"));
    QString error;
    if (!BackupDatabase(*c.vault, backup, false, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const auto besides = [&] {
        qint64 bytes = 0;
        for (const QFileInfo &info : QDir(folder.path()).entryInfoList(QDir::Files | QDir::Hidden))
            bytes += info.size();
        return bytes;
    };
    const qint64 before = besides();
    qint64 written = 0;
    for (auto _ : state) {
        std::unique_ptr<BackupFile> file = BackupFile::open(backup, c.env.folder.path());
        benchmark::DoNotOptimize(file->users());
        written = std::max(written, besides() - before);
    }
    state.counters["written_MB"] = double(written) / (1024.0 * 1024.0);
}
BENCHMARK(BM_OpenBackupForRestore)->Arg(100000)->Unit(benchmark::kMillisecond);

// The first login after the update over a vault of 100,000 records written before the pinyin
// readings were kept: each row's readings computed from its name and the row sealed again whole
// with them, once. (Measured on the open records of the corpus, without the key derivation.)
void BM_ReadingsStoredAtFirstLogin(benchmark::State &state) {
    Corpus &c = corpus(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        c.vault->connection().exec("UPDATE AccountData SET SearchReadings = NULL");
        (*c.session)->forgetData();
        state.ResumeTiming();
        benchmark::DoNotOptimize(c.vault->records(**c.session).count());
    }
    if (c.vault->connection().scalarText(
            "SELECT count(*) FROM AccountData WHERE SearchReadings IS NULL") != QLatin1String("0"))
        state.SkipWithError("the readings were not stored");
}
BENCHMARK(BM_ReadingsStoredAtFirstLogin)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// --resident FILE: log in to FILE, show the main window and print the resident kilobytes.
int resident(const QString &file) {
    TestEnvironment env;
    auto vault = Vault::open(file);
    std::optional<Session> session = vault->users().login(kUser, kPassword);
    if (!session)
        return 1;
    FrmMain window(*vault, std::make_shared<Session>(std::move(*session)), env.services());
    window.show();
    QApplication::processEvents();
    // The memory the opening used is given back on a thread of its own, a second after.
    QThread::msleep(1500);
    std::printf("%ld\n", residentKilobytes());
    return 0;
}

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--resident")
        return resident(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    corpora.clear();
    return 0;
}
