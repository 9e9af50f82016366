// The real executable, started in a temporary data folder on the offscreen platform.
#include "users/UserStore.h"
#include "vault/DataFile.h"
#include "vault/Vault.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Each test gets a fresh temporary folder; the folder is declared before the two path members, so
// it already exists when they are built from it.
class Process : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString dataFile = folder.filePath(QStringLiteral("SystemData.dat"));
    QString lockFile = folder.filePath(QStringLiteral("SystemData.lock"));

    // The child process gets the temporary folder as OMBRIVO_HOME, the offscreen platform so it
    // needs no display, and a config home inside the folder. Its stderr is forwarded to the test's
    // own stderr. A failed start is only an EXPECT, so the process is still returned, and
    // waitUntilRunning then sees it is not running and returns false.
    std::unique_ptr<QProcess> launch() {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OMBRIVO_HOME"), folder.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           folder.filePath(QStringLiteral("config")));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(OMBRIVO_EXECUTABLE), QStringList());
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    // The program is up once it holds the lock and the data file is there.
    bool waitUntilRunning(QProcess &process) {
        // Polls up to 300 times at 50 ms, about 15 seconds. It gives up at once if the child
        // exits, so a crash at start fails fast instead of waiting out the loop.
        for (int i = 0; i < 300; ++i) {
            if (process.state() != QProcess::Running)
                return false;
            if (QFile::exists(lockFile) && QFile::exists(dataFile)) {
                // The window shows once the data file is open; give it that moment.
                QThread::msleep(300);
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }

    // Opening the file as a plain database must throw, so the bytes on disk are not a plain
    // database. The file must then still open through datafile::open, and its user names must
    // match `users` exactly, order included.
    void expectAtRestAndWhole(const QStringList &users) {
        EXPECT_THROW(Database::open(dataFile, Database::Form::Plain), VaultError)
            << "the file is not scrambled";
        auto vault = datafile::open(dataFile, {});
        EXPECT_EQ(vault->users().names(), users);
        vault.reset();
    }
};

TEST_F(Process, FirstStartThenTerminationLeavesTheFileScrambled) {
    auto process = launch();
    ASSERT_TRUE(waitUntilRunning(*process));
    // No core dump of a process that holds keys, and what it made in its fresh folder is its
    // user's alone.
    QFile limits(QStringLiteral("/proc/%1/limits").arg(process->processId()));
    // /proc only exists on Linux, so the core-size check is skipped where the file cannot be
    // opened.
    if (limits.open(QIODevice::ReadOnly)) {
        const QByteArray text = limits.readAll();
        const qsizetype at = text.indexOf("Max core file size");
        ASSERT_GE(at, 0);
        // simplified() collapses the column padding, so both the soft and the hard limit must read
        // 0.
        EXPECT_EQ(text.mid(at).split('\n').first().simplified(),
                  QByteArray("Max core file size 0 0 bytes"));
    }
    // The mask 0x0077 covers every group and other permission bit, so the data file must be
    // readable and writable by its owner only.
    EXPECT_EQ(QFile::permissions(dataFile) & 0x0077, QFileDevice::Permissions());
    process->terminate(); // SIGTERM, as at log-out
    ASSERT_TRUE(process->waitForFinished(20000));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_FALSE(QFile::exists(lockFile));
    expectAtRestAndWhole({});
}

TEST_F(Process, KilledWhileRunningThenStartsAgain) {
    {
        // The lambda waits until the first process has exited before opening the file, so nothing
        // else has the data file open while alice is registered.
        auto vault = [&] {
            auto process = launch();
            EXPECT_TRUE(waitUntilRunning(*process));
            process->terminate();
            EXPECT_TRUE(process->waitForFinished(20000));
            return datafile::open(dataFile, {});
        }();
        vault->setKdfParams(crypto::KdfParams::minimal());
        vault->users().registerUser(QStringLiteral("alice"), QStringLiteral("Secret1"),
                                    QDate(2026, 1, 1), folder.path());
        vault.reset();
    }
    auto process = launch();
    ASSERT_TRUE(waitUntilRunning(*process));
    ::kill(pid_t(process->processId()), SIGKILL);
    ASSERT_TRUE(process->waitForFinished(20000));
    EXPECT_EQ(process->exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(QFile::exists(lockFile)) << "a killed process leaves its lock behind";

    auto again = launch();
    // The third start must succeed although the killed process's lock is still there.
    ASSERT_TRUE(waitUntilRunning(*again)) << "the stale lock was not taken over";
    again->terminate();
    ASSERT_TRUE(again->waitForFinished(20000));
    EXPECT_EQ(again->exitCode(), 0);
    // alice still being present shows the kill lost nothing that was already saved.
    expectAtRestAndWhole({QStringLiteral("alice")});
}

TEST_F(Process, WithoutADisplayItSaysSoInOneSentence) {
    QProcess process;
    // QT_QPA_PLATFORM is removed too, so the child falls back to its default platform and finds no
    // display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("OMBRIVO_HOME"), folder.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(OMBRIVO_EXECUTABLE), QStringList());
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 1);
    const QString error = QString::fromUtf8(process.readAllStandardError()).trimmed();
    EXPECT_TRUE(error.startsWith(QStringLiteral("Ombrivo needs a graphical desktop")))
        << error.toStdString();
    // Zero newlines after trimming means the message is exactly one line.
    EXPECT_EQ(error.count(QLatin1Char('\n')), 0);
    EXPECT_FALSE(QFile::exists(dataFile)) << "nothing is touched without a display";
}

TEST_F(Process, VersionHelpAndRefusedArgumentsNeedNoDisplayAndTouchNothing) {
    // stdoutStart is checked only when non-empty; an empty stderrHas is contained in any output,
    // so it checks nothing.
    struct Case {
        QStringList arguments;
        int exitCode;
        const char *stdoutStart, *stderrHas;
    };
    const QList<Case> cases{
        {{QStringLiteral("--version")}, 0, "Ombrivo " OMBRIVO_VERSION "\n", ""},
        {{QStringLiteral("--help")}, 0, "", ""},
        {{QStringLiteral("SystemData.dat")}, 2, "", "SystemData.dat"},
        {{QStringLiteral("--reset")}, 2, "", "--reset"},
    };
    for (const Case &c : cases) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("OMBRIVO_HOME"), folder.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(OMBRIVO_EXECUTABLE), c.arguments);
        ASSERT_TRUE(process.waitForFinished(20000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString error = QString::fromUtf8(process.readAllStandardError());
        const std::string name = c.arguments.join(' ').toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << name;
        EXPECT_EQ(process.exitCode(), c.exitCode) << name;
        if (*c.stdoutStart) {
            EXPECT_TRUE(out.startsWith(QString::fromUtf8(c.stdoutStart))) << name;
        }
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.stderrHas))) << name;
        // Output appears exactly when the exit code is 0, so --help must print something and a
        // refused argument must print nothing.
        EXPECT_EQ(out.isEmpty(), c.exitCode != 0) << name;
        EXPECT_FALSE(QFile::exists(dataFile)) << name;
        EXPECT_FALSE(QFile::exists(lockFile)) << name;
    }
}

} // namespace

int main(int argc, char **argv) {
    // QProcess and the Qt file calls run with an application object in place for every test.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
