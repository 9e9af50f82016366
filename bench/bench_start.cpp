// The program as a user starts and ends it: from exec to its login window mapped on an X
// server, with a vault of one user and no record and with one of 100,000 records, and from
// SIGTERM (an orderly end, as at log-out) to the end of the process. It runs under an Xvfb
// started here, without a window manager; the time ends at the MapNotify of the top-level
// window titled as the login window. The vaults are written by ombrivo_demovault.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// Starts a program by full path, since posix_spawn is not given a PATH search, with the inherited
// environment except for each variable named in extraEnv, which replaces it. For example, an extra
// "HOME=/tmp/x" compares the first five characters "HOME=" of every inherited entry and drops the
// match.
pid_t spawn(const std::vector<std::string> &arguments, const std::vector<std::string> &extraEnv) {
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char **variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        bool replaced = false;
        for (const std::string &extra : extraEnv)
            replaced |= entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
        if (!replaced)
            environment.push_back(entry);
    }
    environment.insert(environment.end(), extraEnv.begin(), extraEnv.end());
    // envp points into the strings of environment, which stay alive until posix_spawn returns.
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        throw std::runtime_error("cannot start " + arguments[0]);
    return pid;
}

// Blocks until the child ends and returns its raw wait status, for the W macros to read.
int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// One Xvfb per process, without a window manager, so every top-level window is a direct child of
// the root and its mapping shows up as a MapNotify there.
struct XServer {
    pid_t pid = 0;
    std::string name;
    Display *display = nullptr;

    XServer() {
        // The display number is spread over 90 to 149 by process id, so concurrent runs seldom
        // meet; for example, pid 12345 gives 12345 % 60 = 45, so ":135".
        const int number = 90 + int(::getpid() % 60);
        name = ":" + std::to_string(number);
        pid = spawn({"/usr/bin/Xvfb", name, "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {});
        // The server comes up a while after the spawn: up to 500 tries 20 ms apart, about ten
        // seconds.
        for (int i = 0; i < 500 && !display; ++i) {
            ::usleep(20000);
            display = XOpenDisplay(name.c_str());
        }
        if (!display)
            throw std::runtime_error("Xvfb did not come up");
        // Asks for the map events of the root's children, which awaitMap waits for.
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
    }
    ~XServer() {
        // The connection closes before the server is told to end.
        if (display)
            XCloseDisplay(display);
        ::kill(pid, SIGTERM);
        waitFor(pid);
    }
    // Throws away queued events, so a map left over from an earlier round cannot end the next one
    // at once.
    void drain() {
        XSync(display, False);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    // The window's title (_NET_WM_NAME, UTF-8).
    std::string titleOf(Window window) {
        const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        std::string title;
        // Reads up to 256 32-bit units. With 8-bit UTF8_STRING data, count is in bytes. A window
        // without the property gives an empty title.
        if (XGetWindowProperty(display, window, name, 0, 256, False, utf8, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            title.assign(reinterpret_cast<const char *>(data), count);
            XFree(data);
        }
        return title;
    }
    // Waits for the top-level window titled `title` to be mapped; false after `seconds`.
    bool awaitMap(const std::string &title, int seconds) {
        const auto until = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < until) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                // Override-redirect windows, such as popups and tooltips, are skipped.
                if (event.type == MapNotify && !event.xmap.override_redirect &&
                    titleOf(event.xmap.window) == title)
                    return true;
            }
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(ConnectionNumber(display), &ready);
            // Sleeps at most 50 ms on the connection's socket, so the deadline is checked again
            // even when no event arrives.
            timeval wait{0, 50000};
            ::select(ConnectionNumber(display) + 1, &ready, nullptr, nullptr, &wait);
        }
        return false;
    }
};

XServer &xServer() {
    static XServer server;
    return server;
}

struct Vault {
    std::filesystem::path folder, home;
};

// Writes one vault per record count on first use and keeps it for the rest of the process, in a
// fresh folder under /tmp with separate data and home folders.
const Vault &vaultOf(int records) {
    static std::map<int, Vault> made;
    auto found = made.find(records);
    if (found != made.end())
        return found->second;
    char pattern[] = "/tmp/ombrivo-bench-start-XXXXXX";
    const std::filesystem::path root = ::mkdtemp(pattern);
    Vault vault{root / "data", root / "home"};
    std::filesystem::create_directories(vault.home);
    const pid_t writer = spawn({OMBRIVO_DEMOVAULT, vault.folder.string(), "bench", "bench-password",
                                std::to_string(records)},
                               {});
    const int status = waitFor(writer);
    // Any failure of the writer, a nonzero status or a signal, stops the benchmark with an
    // exception.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the demonstration vault was not written");
    return made.emplace(records, vault).first->second;
}

void BM_ExecToLoginWindow(benchmark::State &state) {
    const Vault &vault = vaultOf(int(state.range(0)));
    XServer &x = xServer();
    // Points the program at the vault's folder and at an empty home and config folder, so no
    // settings from the running user's own home are read.
    const std::vector<std::string> environment = {
        "DISPLAY=" + x.name,
        "QT_QPA_PLATFORM=xcb",
        "OMBRIVO_HOME=" + vault.folder.string(),
        "HOME=" + vault.home.string(),
        "XDG_CONFIG_HOME=" + (vault.home / ".config").string(),
    };
    double exitSeconds = 0;
    for (auto _ : state) {
        x.drain();
        const auto started = Clock::now();
        const pid_t program = spawn({OMBRIVO_EXECUTABLE}, environment);
        // The round's time ends at the mapping; if it never comes, 20 seconds pass and the round
        // is reported as an error below.
        const bool shown = x.awaitMap("登录", 20);
        const auto mapped = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(mapped - started).count());
        // The orderly end, as at log-out.
        const auto asked = Clock::now();
        ::kill(program, SIGTERM);
        const int status = waitFor(program);
        exitSeconds += std::chrono::duration<double>(Clock::now() - asked).count();
        if (!shown || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not show its login window and end in order");
            break;
        }
    }
    // The average time from SIGTERM to the end of the process, over the rounds run.
    state.counters["exit_ms"] =
        exitSeconds * 1000 / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
// Each record count runs five repetitions of five rounds, and only their aggregates are reported.
BENCHMARK(BM_ExecToLoginWindow)
    ->Arg(0)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
