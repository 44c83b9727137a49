// A screensaver host's preview window, as the Windows display settings make one: a plain Win32
// child window of a known client size that starts "Marivo.scr /p <its handle>" as a separate
// process and checks that the preview lands inside it.
//   preview_host SCR WIDTH HEIGHT destroy HOLD_MS   keeps the preview HOLD_MS, then destroys
//                                                   the host window; the preview must end
//                                                   with it (the time is printed)
//   preview_host SCR WIDTH HEIGHT destroy HOLD_MS launched
//                                                   the same through the installer's launcher:
//                                                   the preview's window belongs to the program
//                                                   it starts, and both must end with it
//   preview_host SCR WIDTH HEIGHT wait TIMEOUT_MS   waits up to TIMEOUT_MS for the preview to
//                                                   end by itself (a saver started beside it)
//   preview_host SCR WIDTH HEIGHT repeat N          N times in a row: a new host and preview,
//                                                   the host destroyed while the preview draws
//                                                   (after 0.5 to 1.5 s); each preview must
//                                                   end with exit code 0 (times printed)
// Prints "ready X Y W H" (the host's client area on the screen) once the preview is embedded,
// then one line per case and the summary of tests/windows/report.h.
#include "tests/windows/report.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string text(long long v)
{
    return std::to_string(v);
}

LRESULT CALLBACK hostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Like the display settings' little monitor picture: the preview's host is a child window of
// the given client size inside a top-level frame.
HWND makeHost(int width, int height)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = hostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"MarivoPreviewHost";
    RegisterClassW(&wc);
    const int margin = 20;
    RECT frame{0, 0, width + 2 * margin, height + 2 * margin};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"Preview host", WS_OVERLAPPEDWINDOW, 40, 40,
                               frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                               wc.hInstance, nullptr);
    HWND host = CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, margin, margin,
                                width, height, top, nullptr, wc.hInstance, nullptr);
    ShowWindow(top, SW_SHOWNORMAL);
    UpdateWindow(top);
    return host;
}

// Serves the host's messages until the process ends or ms pass; true when it ended.
bool pumpUntilEnded(HANDLE process, DWORD ms)
{
    const ULONGLONG until = GetTickCount64() + ms;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= until)
            return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        const DWORD got = MsgWaitForMultipleObjects(1, &process, FALSE,
                                                    static_cast<DWORD>(until - now), QS_ALLINPUT);
        if (got == WAIT_OBJECT_0)
            return true;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// Waits, serving messages, for a child window of host at the host's client size.
HWND waitForPreview(HWND host, HANDLE process, DWORD ms)
{
    RECT client{};
    GetClientRect(host, &client);
    const ULONGLONG until = GetTickCount64() + ms;
    while (GetTickCount64() < until) {
        HWND child = GetWindow(host, GW_CHILD);
        RECT r{};
        if (child && IsWindowVisible(child) && GetClientRect(child, &r) &&
            r.right == client.right && r.bottom == client.bottom)
            return child;
        if (pumpUntilEnded(process, 100))
            return nullptr;
    }
    return GetWindow(host, GW_CHILD);
}

// One host destroyed under a drawing preview: empty when the preview ended well.
std::string destroyedUnderPreview(const std::string& scr, int width, int height, DWORD holdMs)
{
    HWND host = makeHost(width, height);
    HWND top = GetAncestor(host, GA_ROOT);
    std::string line =
        "\"" + scr + "\" /p " + text(static_cast<long long>(reinterpret_cast<intptr_t>(host)));
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        DestroyWindow(top);
        return "CreateProcess failed (error " + text(GetLastError()) + ")";
    }
    std::string why;
    if (!waitForPreview(host, pi.hProcess, 30000))
        why = "the preview never came into its host";
    else if (pumpUntilEnded(pi.hProcess, holdMs))
        why = "the preview ended before its host";
    const ULONGLONG start = GetTickCount64();
    DestroyWindow(host);
    const bool ended = pumpUntilEnded(pi.hProcess, 10000);
    const ULONGLONG took = GetTickCount64() - start;
    // Wine without a window manager waits 2 s when a top-level window goes: not the preview's.
    DestroyWindow(top);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    if (why.empty() && !ended) {
        why = "it still runs 10 s after its host went";
    } else if (why.empty() && code != 0) {
        char hex[16];
        std::snprintf(hex, sizeof(hex), "0x%08lx", static_cast<unsigned long>(code));
        why = std::string("exit code ") + hex;
    }
    std::printf("preview ended %llu ms after its host went\n", took);
    if (code == STILL_ACTIVE)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return why;
}

} // namespace

int main(int argc, char** argv)
{
    Report report("preview_host");
    const bool launched = argc == 7 && std::string(argv[6]) == "launched";
    if (argc != 6 && !launched) {
        std::printf("usage: preview_host SCR WIDTH HEIGHT destroy|wait MS [launched] | repeat N\n");
        return 2;
    }
    const std::string scr = argv[1];
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    const std::string mode = argv[4];
    const DWORD ms = static_cast<DWORD>(std::atol(argv[5]));

    if (mode == "repeat") {
        for (DWORD i = 1; i <= ms; ++i) {
            const DWORD hold = 500 + (GetTickCount() * 7919u + i * 104729u) % 1000;
            report.check("host " + text(i) + " destroyed after " + text(hold) + " ms",
                         destroyedUnderPreview(scr, width, height, hold));
        }
        return report.finish();
    }

    HWND host = makeHost(width, height);
    RECT client{};
    GetClientRect(host, &client);
    report.check("the host's client area is " + text(width) + " x " + text(height),
                 client.right == width && client.bottom == height
                     ? ""
                     : "it is " + text(client.right) + " x " + text(client.bottom));

    const long long handle = static_cast<long long>(reinterpret_cast<intptr_t>(host));
    std::string line = "\"" + scr + "\" /p " + text(handle);
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        report.check("start " + line, "CreateProcess failed (error " + text(GetLastError()) + ")");
        return report.finish();
    }

    HWND preview = waitForPreview(host, pi.hProcess, 30000);
    RECT inner{};
    if (preview)
        GetClientRect(preview, &inner);
    std::string why;
    if (!preview)
        why = "the host has no child window";
    else if (GetAncestor(preview, GA_PARENT) != host)
        why = "the child's parent is not the host";
    else if ((GetWindowLongW(preview, GWL_STYLE) & WS_CHILD) == 0)
        why = "the child lacks the child window style";
    else if (inner.right != width || inner.bottom != height)
        why = "the child is " + text(inner.right) + " x " + text(inner.bottom);
    else if (!IsWindowVisible(preview))
        why = "the child is hidden";
    report.check("the preview is a visible child of the host at its client size", why);
    // Through the launcher, the window's process is the program the launcher started.
    HANDLE program = nullptr;
    if (preview) {
        DWORD pid = 0;
        GetWindowThreadProcessId(preview, &pid);
        if (!launched) {
            report.check("the child belongs to the preview's process",
                         pid == pi.dwProcessId ? "" : "it belongs to process " + text(pid));
        } else {
            program = pid == pi.dwProcessId || pid == GetCurrentProcessId()
                          ? nullptr
                          : OpenProcess(SYNCHRONIZE, FALSE, pid);
            report.check("the child belongs to a process the launcher started",
                         program ? "" : "it belongs to process " + text(pid));
        }
    }
    POINT origin{0, 0};
    ClientToScreen(host, &origin);
    std::printf("ready %ld %ld %d %d\n", origin.x, origin.y, width, height);
    std::fflush(stdout);

    if (mode == "destroy") {
        const bool early = pumpUntilEnded(pi.hProcess, ms);
        report.check("the preview runs while its host exists", early ? "it ended by itself" : "");
        const ULONGLONG start = GetTickCount64();
        DestroyWindow(host);
        const bool ended = pumpUntilEnded(pi.hProcess, 10000);
        const ULONGLONG took = GetTickCount64() - start;
        std::printf("preview ended %llu ms after its host was destroyed\n", took);
        // How soon is printed, not raced: a loaded machine takes longer than the usual second.
        report.check("the preview ends with its host", ended ? "" : "it still runs after 10 s");
        if (program) {
            report.check("the launched program ends with it",
                         WaitForSingleObject(program, 5000) == WAIT_OBJECT_0 ? ""
                                                                             : "it still runs");
        }
    } else {
        const ULONGLONG start = GetTickCount64();
        const bool ended = pumpUntilEnded(pi.hProcess, ms);
        std::printf("preview ended by itself after %llu ms\n", GetTickCount64() - start);
        report.check("the preview ends by itself", ended ? "" : "it still runs");
        DestroyWindow(host);
        pumpUntilEnded(pi.hProcess, 5000);
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    report.check("the preview's exit code is 0", code == 0 ? "" : "it is " + text(code));
    if (code == STILL_ACTIVE)
        TerminateProcess(pi.hProcess, 1);
    if (program)
        CloseHandle(program);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return report.finish();
}
