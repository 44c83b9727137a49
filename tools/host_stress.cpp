// Destroys the window Marivo draws into, again and again, and counts what the program does then.
//   host_stress --executable PATH [--cycles N] [--mode preview|window-id|root|all] [--busy N]
//               [--settle MS] [--end-limit MS] [--preload LIBRARY]
// Each cycle: a host process makes a plain X window and keeps it; Marivo is started into it
// (/p ID, --window-id ID, or --root with XSCREENSAVER_WINDOW=ID); once Marivo's window is
// mapped inside the host and has drawn for a while (--settle, 400 ms), the host goes at a random
// moment within one frame period (40 ms): on even cycles its window is destroyed, on odd ones
// the host process is killed with SIGKILL (the X server then destroys its windows). Marivo must
// then end by itself with exit code 0 within --end-limit (2000 ms), its run flag false in the
// settings file and no lock file left. --busy (2) processes spin beside it all the while.
// --preload puts a library into Marivo's LD_PRELOAD (the test preloads one that makes the
// size of a vanished window the worst garbage). Prints one line per mode and every failing
// cycle; exits 1 when any cycle failed.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int framePeriodMs = 40;

struct Options
{
    std::string executable;
    int cycles = 20;
    std::vector<std::string> modes{"preview", "window-id", "root"};
    int busy = 2;
    int settleMs = 400;
    int endLimitMs = 2000;
    std::string preload;
};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void sleepMs(double ms)
{
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

// The host: a plain window of its own connection, its id on stdout, kept until killed.
int runHost()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->black_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 20, 20, 640, 480, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    xcb_map_window(c, w);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("%u\n", w);
    std::fflush(stdout);
    for (;;)
        pause();
}

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int stdoutFd,
            int stderrFd)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (stdoutFd >= 0)
        dup2(stdoutFd, STDOUT_FILENO);
    if (stderrFd >= 0)
        dup2(stderrFd, STDERR_FILENO);
    for (const std::string& e : env)
        putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

pid_t spawnBusyLoop()
{
    const pid_t pid = fork();
    if (pid == 0) {
        volatile unsigned long n = 0;
        for (;;)
            n = n + 1;
    }
    return pid;
}

struct Host
{
    pid_t pid = -1;
    xcb_window_t window = 0;
};

Host startHost(const std::string& self)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    Host host;
    host.pid = spawn({self, "--host"}, {}, fds[1], -1);
    close(fds[1]);
    std::string line;
    char ch = 0;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n')
        line += ch;
    close(fds[0]);
    host.window = static_cast<xcb_window_t>(std::strtoul(line.c_str(), nullptr, 10));
    return host;
}

void endHost(Host& host)
{
    if (host.pid > 0) {
        kill(host.pid, SIGKILL);
        waitpid(host.pid, nullptr, 0);
    }
    host.pid = -1;
}

// Whether the host holds a mapped child window (Marivo's).
bool hasMappedChild(xcb_connection_t* c, xcb_window_t host)
{
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, host), nullptr);
    if (!tree)
        return false;
    bool mapped = false;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !mapped; ++i) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        mapped = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
    }
    std::free(tree);
    return mapped;
}

// The value of key in the settings file's text, empty when absent.
std::string iniValue(const fs::path& ini, const std::string& key)
{
    std::ifstream in(ini);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}

// The run-flag locks the program with that pid left beside its settings file.
int lockFiles(const fs::path& dir, pid_t pid)
{
    const std::string suffix = "-" + std::to_string(pid) + ".lock";
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            ++n;
    }
    return n;
}

struct Outcome
{
    bool started = false;
    bool ended = false;
    int exitCode = -1;
    int signal = 0;
    double endMs = 0; // from the host's end to the program's
    std::string flag;
    int locks = 0;
};

struct Mode
{
    std::string name;
    std::string flag;
    std::vector<std::string> args(const std::string& exe, xcb_window_t host) const
    {
        if (name == "preview")
            return {exe, "/p", std::to_string(host)};
        if (name == "window-id")
            return {exe, "--window-id", std::to_string(host)};
        return {exe, "--root"};
    }
    std::vector<std::string> env(xcb_window_t host, const std::string& preload) const
    {
        std::vector<std::string> e;
        if (name == "root")
            e.push_back("XSCREENSAVER_WINDOW=" + std::to_string(host));
        if (!preload.empty())
            e.push_back("LD_PRELOAD=" + preload);
        return e;
    }
};

Outcome runCycle(xcb_connection_t* c, const std::string& self, const Mode& mode,
                 const fs::path& exe, bool killHost, std::mt19937& random, const Options& o,
                 int logFd)
{
    Outcome out;
    Host host = startHost(self);
    if (host.window == 0) {
        endHost(host);
        return out;
    }
    const pid_t program =
        spawn(mode.args(exe.string(), host.window), mode.env(host.window, o.preload), -1, logFd);
    const Clock::time_point start = Clock::now();
    while (!hasMappedChild(c, host.window) && msSince(start) < 10000)
        sleepMs(10);
    out.started = hasMappedChild(c, host.window);
    std::uniform_real_distribution<double> withinFrame(0.0, framePeriodMs);
    sleepMs(o.settleMs + withinFrame(random));

    const Clock::time_point gone = Clock::now();
    if (killHost) {
        endHost(host);
    } else {
        xcb_destroy_window(c, host.window);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    int status = 0;
    while (msSince(gone) < 10000) {
        if (waitpid(program, &status, WNOHANG) == program) {
            out.ended = true;
            break;
        }
        sleepMs(2);
    }
    out.endMs = msSince(gone);
    if (!out.ended) {
        kill(program, SIGKILL);
        waitpid(program, &status, 0);
    }
    if (WIFEXITED(status))
        out.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        out.signal = WTERMSIG(status);
    endHost(host);
    out.flag = iniValue(exe.parent_path() / "Marivo.ini", mode.flag);
    out.locks = lockFiles(exe.parent_path(), program);
    return out;
}

bool failed(const Outcome& out, const Options& o)
{
    return !out.started || !out.ended || out.signal != 0 || out.exitCode != 0 ||
           out.endMs > o.endLimitMs || out.flag != "false" || out.locks != 0;
}

std::string describe(const Outcome& out)
{
    std::ostringstream s;
    if (!out.started)
        s << "never drew into the host; ";
    if (out.signal != 0)
        s << "CRASH signal " << out.signal << " (" << strsignal(out.signal) << "); ";
    else if (!out.ended)
        s << "still running after 10 s; ";
    else
        s << "exit code " << out.exitCode << "; ";
    s << "ended " << static_cast<int>(out.endMs) << " ms after the host; flag '" << out.flag
      << "'; " << out.locks << " lock file(s)";
    return s.str();
}

// Runs the cycles of one mode in a folder of its own, with a copy of the program, so that its
// settings file and locks are this run's alone.
bool runMode(xcb_connection_t* c, const std::string& self, const Mode& mode, const Options& o,
             std::mt19937& random)
{
    char pattern[] = "/tmp/marivo-stress-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    const fs::path exe = dir / "Marivo";
    fs::copy_file(o.executable, exe);
    const fs::path log = dir / "stderr.log";
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);

    int crashes = 0;
    int failures = 0;
    std::vector<double> ends;
    for (int i = 0; i < o.cycles; ++i) {
        const bool killHost = i % 2 == 1;
        const Outcome out = runCycle(c, self, mode, exe, killHost, random, o, logFd);
        crashes += out.signal != 0 ? 1 : 0;
        if (out.ended)
            ends.push_back(out.endMs);
        if (failed(out, o)) {
            ++failures;
            std::printf("  %s cycle %d (%s): %s\n", mode.name.c_str(), i + 1,
                        killHost ? "host killed" : "window destroyed", describe(out).c_str());
            std::fflush(stdout);
        }
    }
    close(logFd);
    std::sort(ends.begin(), ends.end());
    const double median = ends.empty() ? 0.0 : ends[ends.size() / 2];
    const double longest = ends.empty() ? 0.0 : ends.back();
    std::printf("%-10s cycles %d  crashes %d  failed %d  end after host: median %.0f ms, "
                "longest %.0f ms\n",
                mode.name.c_str(), o.cycles, crashes, failures, median, longest);
    std::fflush(stdout);
    if (failures == 0)
        fs::remove_all(dir);
    else
        std::printf("  kept %s (the program's standard error is in stderr.log)\n", dir.c_str());
    return failures == 0;
}

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--executable" && hasValue)
            o.executable = argv[++i];
        else if (a == "--cycles" && hasValue)
            o.cycles = std::max(1, std::atoi(argv[++i]));
        else if (a == "--busy" && hasValue)
            o.busy = std::clamp(std::atoi(argv[++i]), 0, 16);
        else if (a == "--settle" && hasValue)
            o.settleMs = std::max(0, std::atoi(argv[++i]));
        else if (a == "--preload" && hasValue)
            o.preload = argv[++i];
        else if (a == "--end-limit" && hasValue)
            o.endLimitMs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--mode" && hasValue) {
            const std::string m = argv[++i];
            if (m != "all" && m != "preview" && m != "window-id" && m != "root")
                return false;
            if (m != "all")
                o.modes = {m};
        } else
            return false;
    }
    return !o.executable.empty();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--host") == 0)
        return runHost();
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: host_stress --executable PATH [--cycles N] "
                             "[--mode preview|window-id|root|all] [--busy N] [--settle MS] "
                             "[--end-limit MS] [--preload LIBRARY]\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "host_stress: no X display\n");
        return 2;
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    std::vector<pid_t> busy;
    for (int i = 0; i < o.busy; ++i)
        busy.push_back(spawnBusyLoop());
    std::mt19937 random(std::random_device{}());
    bool ok = true;
    for (const std::string& name : o.modes) {
        const Mode mode{name, name == "preview" ? "2F" : "1F"};
        ok = runMode(c, self, mode, o, random) && ok;
    }
    for (pid_t pid : busy) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    xcb_disconnect(c);
    return ok ? 0 : 1;
}
