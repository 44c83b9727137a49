// Marivo.scr in the Windows system folder: starts the installed program with the same arguments,
// waits for it and ends with its exit code (the rules are in launcher/LaunchRules.h).
#include "launcher/LaunchRules.h"
#include "platform/files.h"

#include <windows.h>

#include <string>

namespace {

std::wstring ownPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0)
            return std::wstring();
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring folderOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Whether two paths name the same file, also through another spelling of its path.
bool sameFile(const std::wstring& a, const std::wstring& b)
{
    BY_HANDLE_FILE_INFORMATION info[2]{};
    const std::wstring* paths[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        HANDLE file = CreateFileW(paths[i]->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        const BOOL ok = GetFileInformationByHandle(file, &info[i]);
        CloseHandle(file);
        if (!ok)
            return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
           info[0].nFileIndexLow == info[1].nFileIndexLow;
}

std::wstring findProgram(const std::wstring& launcher)
{
    for (const std::wstring& candidate :
         LaunchRules::programCandidates(Platform::installedFolder(), folderOf(launcher))) {
        const DWORD attributes = GetFileAttributesW(candidate.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !sameFile(candidate, launcher))
            return candidate;
    }
    return std::wstring();
}

// A job that ends every process in it when its last handle closes: the launcher holds the only
// one, and the system closes it however the launcher ends.
HANDLE makeJob()
{
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

int refuse(const std::wstring& arguments, const std::wstring& why)
{
    if (LaunchRules::openedByUser(arguments))
        MessageBoxW(nullptr, why.c_str(), L"Marivo", MB_OK | MB_ICONERROR);
    return LaunchRules::noProgram;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const std::wstring launcher = ownPath();
    const std::wstring arguments = LaunchRules::argumentsAfterProgramName(GetCommandLineW());
    const std::wstring program = findProgram(launcher);
    if (program.empty())
        return refuse(arguments, L"Marivo is not installed properly: its program cannot be "
                                 L"found. Install Marivo again.");

    std::wstring commandLine = LaunchRules::programCommandLine(program, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child{};
    // Suspended until it is in the job, so that not even its first moments run outside it.
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                        nullptr, nullptr, &startup, &child))
        return refuse(arguments, L"Marivo cannot be started: " + program);
    // Without the job (a system that refuses nested jobs) the program still runs.
    HANDLE job = makeJob();
    if (job && !AssignProcessToJobObject(job, child.hProcess)) {
        CloseHandle(job);
        job = nullptr;
    }
    // The system gave the launcher the right to bring a window to the front (the settings
    // dialog opened from the screensaver list); the program's dialog needs it.
    AllowSetForegroundWindow(child.dwProcessId);
    ResumeThread(child.hThread);
    CloseHandle(child.hThread);

    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    if (job)
        CloseHandle(job);
    return static_cast<int>(code);
}
