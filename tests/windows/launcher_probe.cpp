// The installer's launcher ended by force, as the system or a user with Task Manager may do:
// starts "LAUNCHER /s", finds the full-screen window of the program it started, runs
// "taskkill /f /pid <launcher>" and checks that the program ends within 2 s.
//   launcher_probe LAUNCHER
// One line per case and the summary of tests/windows/report.h.
#include "tests/windows/report.h"

#include <windows.h>

#include <string>

namespace {

std::string text(unsigned long long v)
{
    return std::to_string(v);
}

struct Search
{
    DWORD notOf[2];
    DWORD found = 0;
};

// A visible top-level window titled "Marivo" of a process other than the launcher and us.
BOOL CALLBACK findSaver(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<Search*>(data);
    wchar_t title[32] = {};
    GetWindowTextW(window, title, 32);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (IsWindowVisible(window) && std::wstring(title) == L"Marivo" && pid != search->notOf[0] &&
        pid != search->notOf[1]) {
        search->found = pid;
        return FALSE;
    }
    return TRUE;
}

DWORD waitForSaver(DWORD launcher, HANDLE launcherProcess, DWORD ms)
{
    const ULONGLONG until = GetTickCount64() + ms;
    while (GetTickCount64() < until) {
        Search search{{launcher, GetCurrentProcessId()}};
        EnumWindows(findSaver, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        if (WaitForSingleObject(launcherProcess, 200) == WAIT_OBJECT_0)
            return 0;
    }
    return 0;
}

// Runs a command line to its end; its exit code, or -1 when it could not start.
long run(std::string line)
{
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    WaitForSingleObject(pi.hProcess, 30000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<long>(code);
}

} // namespace

int main(int argc, char** argv)
{
    Report report("launcher_probe");
    if (argc != 2) {
        std::printf("usage: launcher_probe LAUNCHER\n");
        return 2;
    }
    std::string line = std::string("\"") + argv[1] + "\" /s";
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION launcher{};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &launcher)) {
        report.check("start " + line, "CreateProcess failed (error " + text(GetLastError()) + ")");
        return report.finish();
    }
    const DWORD pid = waitForSaver(launcher.dwProcessId, launcher.hProcess, 30000);
    HANDLE program =
        pid ? OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid) : nullptr;
    report.check("the saver's window belongs to a process the launcher started",
                 program ? "" : "no such window while the launcher ran");
    if (program) {
        const ULONGLONG start = GetTickCount64();
        const long killed = run("taskkill /f /pid " + text(launcher.dwProcessId));
        report.check("taskkill /f ends the launcher",
                     killed == 0 && WaitForSingleObject(launcher.hProcess, 2000) == WAIT_OBJECT_0
                         ? ""
                         : "taskkill's exit code " + std::to_string(killed));
        const bool ended = WaitForSingleObject(program, 10000) == WAIT_OBJECT_0;
        const ULONGLONG took = GetTickCount64() - start;
        std::printf("program ended %llu ms after taskkill started\n", took);
        report.check("the program ends within 2 s of its launcher",
                     ended && took <= 2000 ? ""
                     : ended               ? "it took " + text(took) + " ms"
                                           : "it still runs after 10 s");
        if (!ended) {
            HANDLE stop = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
            if (stop) {
                TerminateProcess(stop, 1);
                CloseHandle(stop);
            }
        }
        CloseHandle(program);
    }
    if (WaitForSingleObject(launcher.hProcess, 0) != WAIT_OBJECT_0)
        TerminateProcess(launcher.hProcess, 1);
    CloseHandle(launcher.hThread);
    CloseHandle(launcher.hProcess);
    return report.finish();
}
