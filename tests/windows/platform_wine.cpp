// The Windows platform functions of platform/windowing_win.cpp and platform/files_win.cpp run on
// real windows, messages and files (under Wine here): embedding into a host, whether a window
// exists, the host's client size, the native-message rule that closes the preview, the saver
// window's black background, the system's screensaver-running flag, the power source and its
// change message, lock files and which folders count as the user's own, and COM on threads that
// never joined an apartment once the sound's threads are prepared.
#include "platform/files.h"
#include "platform/power.h"
#include "platform/windowing.h"
#include "tests/windows/report.h"

#include <windows.h>

#include <aclapi.h>
#include <objbase.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The inner size that makeHost must give the host in testEmbed, where clientRect has to report
// exactly (0, 0, 320, 240).
const int hostWidth = 320;
const int hostHeight = 240;

// The signed form of a window handle, as windowExists, clientRect, watchWindow and the host
// argument of embed take it. Going through intptr_t keeps all the handle's bits before the value
// is widened.
long long handleOf(HWND w)
{
    return static_cast<long long>(reinterpret_cast<intptr_t>(w));
}

// The unsigned form, for the window that embed moves and the one setBlackBackground changes. In a
// 32-bit build a handle with its top bit set would give a different number here than in handleOf,
// so the two are not interchangeable.
unsigned long long idOf(HWND w)
{
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(w));
}

std::string text(long long v)
{
    return std::to_string(v);
}

// The four edges in the order left, top, right, bottom; the last two are not a width and a height.
std::string rectText(const Platform::Rect& r)
{
    return "(" + text(r.left) + ", " + text(r.top) + ", " + text(r.right) + ", " + text(r.bottom) +
           ")";
}

// What the window procedure saw: every message with its word parameter and whether the rule
// asked to close on it.
struct Seen
{
    UINT message;
    WPARAM wParam;
    bool accepted;
};

// Filled by ruleWindowProc and read by testNativeMessages. It grows whenever a message reaches the
// window, and growing may move its elements, so a pointer into it holds only until the next
// message is handled.
std::vector<Seen> seen;

// Puts each message back into the MSG form the rule expects and records the rule's answer. Doing
// this in the window procedure catches sent messages too: they are delivered straight to the
// procedure and PeekMessageW never hands them to pumpMessages.
LRESULT CALLBACK ruleWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // A window procedure is not given the time or the cursor position, so both are asked of the
    // system to fill the rest of the MSG.
    msg.time = static_cast<DWORD>(GetMessageTime());
    const DWORD pos = GetMessagePos();
    // The two halves are signed, since a monitor left of or above the main one has negative
    // coordinates: a low word of 0xFFF6 must become -10, and without the cast to short it would be
    // 65526.
    msg.pt.x = static_cast<short>(LOWORD(pos));
    msg.pt.y = static_cast<short>(HIWORD(pos));
    seen.push_back({message, wParam, Platform::closesOnNativeMessage("windows_generic_MSG", &msg)});
    // The system's own handling of these would minimise, close or start a saver: the test
    // only wants to see them arrive.
    if (message == WM_SYSCOMMAND || message == WM_CLOSE)
        return 0;
    // The default handling is needed for the rest: it lets the window be created, and on WM_PAINT
    // it marks the window as drawn. Otherwise the system would keep producing WM_PAINT and the
    // loop in pumpMessages would not end.
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK plainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Registers one class for this program and tells whether that worked. A name that is already
// registered fails, so each name may be passed only once.
bool registerClass(const wchar_t* name, WNDPROC proc)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // A system colour stands in for a brush handle only when one is added to its number. This
    // background is what testBlackBackground must see replaced by black.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}

// A top-level window whose inner area is exactly width x height.
HWND makeHost(int width, int height)
{
    // The same style must go to AdjustWindowRectEx and to CreateWindowExW, or the frame allowed
    // for would not be the frame the window gets.
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    RECT r{0, 0, width, height};
    // Grows the rectangle outwards by the frame, so left and top become negative and the outer
    // size is a difference of edges. With a frame of 8 pixels on each side, a width of 320 becomes
    // left -8 and right 328, which makes 336.
    AdjustWindowRectEx(&r, style, FALSE, 0);
    return CreateWindowExW(0, L"MarivoTestPlain", L"host", style, 40, 40, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Like the saver's own window before it is embedded: a top-level popup somewhere on screen.
HWND makePopup(const wchar_t* cls, int x, int y, int width, int height)
{
    // WS_POPUP alone brings no frame, so the size asked for is both the outer and the inner size;
    // testEmbed relies on this when it compares the window rectangle with 64 x 48.
    return CreateWindowExW(0, cls, L"saver", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Handles what is queued for this thread's windows and returns without waiting for more. Posted
// messages reach a window procedure only through such a loop, so the tests call it before they
// look at the effect.
void pumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void testWindowExists(Report& report)
{
    // Both windows exist at the same time before one is destroyed, so the two handles differ and
    // the destroyed one is a real handle that has gone stale, not merely a made-up number.
    const HWND live = makePopup(L"MarivoTestPlain", 0, 0, 32, 32);
    const HWND gone = makePopup(L"MarivoTestPlain", 0, 0, 32, 32);
    DestroyWindow(gone);
    pumpMessages();

    struct Case
    {
        const char* name;
        long long handle;
        bool exists;
    };
    const Case cases[] = {
        {"windowExists refuses 0", 0, false},
        {"windowExists refuses a destroyed window", handleOf(gone), false},
        {"windowExists accepts a live window", handleOf(live), true},
    };
    for (const Case& c : cases) {
        const bool got = Platform::windowExists(c.handle);
        report.check(c.name, got == c.exists ? ""
                                             : "answered " + std::string(got ? "true" : "false") +
                                                   " for handle " + text(c.handle));
    }
    DestroyWindow(live);
}

// Follows one popup through embedding: the refusal of a destroyed host, the new parent, the
// position, the size and the end together with the host. The steps build on each other, since the
// later checks measure the window where the successful call to embed left it.
void testEmbed(Report& report)
{
    const HWND host = makeHost(hostWidth, hostHeight);
    const HWND child = makePopup(L"MarivoTestPlain", 100, 80, 64, 48);
    const HWND gone = makeHost(100, 100);
    DestroyWindow(gone);
    pumpMessages();
    if (!host || !child) {
        report.check("embed", "could not create the test windows (error " +
                                  text(static_cast<long long>(GetLastError())) + ")");
        return;
    }

    // Asked before anything is embedded, so it measures the bare host and also confirms that
    // makeHost allowed for the frame correctly.
    const Platform::Rect r = Platform::clientRect(handleOf(host));
    report.check("clientRect reports the host's client size",
                 r.left == 0 && r.top == 0 && r.right == hostWidth && r.bottom == hostHeight
                     ? ""
                     : "got " + rectText(r) + ", want (0, 0, " + text(hostWidth) + ", " +
                           text(hostHeight) + ")");

    const Platform::Rect none = Platform::clientRect(handleOf(gone));
    report.check("clientRect is all zero for a destroyed window",
                 none.left == 0 && none.top == 0 && none.right == 0 && none.bottom == 0
                     ? ""
                     : "got " + rectText(none));

    report.check("embed refuses a destroyed host",
                 Platform::embed(idOf(child), handleOf(gone)) ? "answered true" : "");

    const bool embedded = Platform::embed(idOf(child), handleOf(host));
    pumpMessages();
    // GA_PARENT names the true parent, and for a window that is still top-level that is the
    // desktop window. GetParent could answer with an owner instead, which would not show whether
    // the window was embedded.
    const HWND parent = GetAncestor(child, GA_PARENT);
    std::string why;
    if (!embedded)
        why = "answered false";
    else if (parent != host)
        why = "the window's parent is " + text(handleOf(parent)) + ", not the host " +
              text(handleOf(host));
    report.check("embed places the window inside the host", why);

    // GetWindowRect answers in screen coordinates, so the corner is converted to the host's client
    // area before it is compared. The popup was made at (100, 80) on the screen, away from the
    // host's corner, so (0, 0) shows that it was moved.
    RECT wr{};
    GetWindowRect(child, &wr);
    POINT at{wr.left, wr.top};
    ScreenToClient(host, &at);
    report.check(
        "embed puts the window at the host's top-left corner",
        at.x == 0 && at.y == 0 ? "" : "at (" + text(at.x) + ", " + text(at.y) + ") in the host");
    // The expected size is still 64 x 48 and not the host's 320 x 240: embedding must not stretch
    // the window to fill its host.
    const int width = wr.right - wr.left;
    const int height = wr.bottom - wr.top;
    report.check("embed leaves the window's size alone",
                 width == 64 && height == 48
                     ? ""
                     : "now " + text(width) + "x" + text(height) + ", was 64x48");

    // Destroying a parent window destroys its children as well, so the child needs no
    // DestroyWindow of its own here; that it is gone is itself the last check.
    DestroyWindow(host);
    report.check("the embedded window goes with its host",
                 IsWindow(child) ? "still exists after the host was destroyed" : "");
}

// A window of a class with a white brush: once its background is set black, what the system
// erases before anything is drawn is black.
void testBlackBackground(Report& report)
{
    // Created without WS_VISIBLE, so nothing is erased with the class's white brush before the
    // background has been changed. No other test makes a window of this class, so a change to the
    // class itself would not reach them.
    const HWND w = CreateWindowExW(0, L"MarivoTestBackground", L"saver", WS_POPUP, 200, 200, 64, 64,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!w) {
        report.check("setBlackBackground", "could not create the test window");
        return;
    }
    Platform::setBlackBackground(idOf(w));
    ShowWindow(w, SW_SHOWNOACTIVATE);
    // Sends WM_PAINT at once if the window has anything to redraw; the default procedure answers
    // by erasing the background and draws nothing on top of it.
    UpdateWindow(w);
    pumpMessages();
    const HDC dc = GetDC(w);
    // Takes the middle of the 64 x 64 window. If the pixel cannot be read, the answer is
    // CLR_INVALID, which is not black, so the case fails and does not pass by accident. On failure
    // the colour is printed as a decimal number: white shows as 16777215.
    const COLORREF pixel = GetPixel(dc, 32, 32);
    ReleaseDC(w, dc);
    report.check("setBlackBackground: the window shows black before anything is drawn",
                 pixel == RGB(0, 0, 0) ? "" : "the window shows colour " + text(pixel));
    DestroyWindow(w);
}

void testRootAndWatch(Report& report)
{
    const long long root = Platform::rootWindow();
    report.check("rootWindow is the desktop window",
                 root == handleOf(GetDesktopWindow())
                     ? ""
                     : "got " + text(root) + ", desktop is " + text(handleOf(GetDesktopWindow())));
    const Platform::Rect r = Platform::clientRect(root);
    // These two metrics measure the primary monitor, so the root window's rectangle is expected to
    // cover that one and to start at (0, 0).
    const int w = GetSystemMetrics(SM_CXSCREEN);
    const int h = GetSystemMetrics(SM_CYSCREEN);
    report.check("clientRect of the root window is the screen",
                 r.left == 0 && r.top == 0 && r.right == w && r.bottom == h
                     ? ""
                     : "got " + rectText(r) + ", screen is " + text(w) + "x" + text(h));

    // Windows has no watch on a foreign window: a live host still gives none.
    const HWND host = makeHost(100, 100);
    // The expected answer is null, and it is handed on to endWatch as it is, so this also runs
    // endWatch without a watch.
    Platform::Watch* watch = Platform::watchWindow(handleOf(host));
    report.check("watchWindow gives no watch on Windows", watch ? "got a watch" : "");
    Platform::endWatch(watch);
    DestroyWindow(host);
}

// Drives one window through real sent and posted messages and checks which the rule accepted.
void testNativeMessages(Report& report)
{
    // Emptied before the window is made, because creation already sends messages to
    // ruleWindowProc. They stay in the list and are judged by the sweep at the end of this test.
    seen.clear();
    const HWND w = makePopup(L"MarivoTestRule", 10, 10, 200, 150);
    if (!w) {
        report.check("native-message rule", "could not create the test window");
        return;
    }
    pumpMessages();

    // One message to provoke and the answer expected of the rule. The senders are lambdas without
    // captures, so they convert to plain function pointers and get the window as their argument.
    struct Case
    {
        const char* name;
        UINT message;
        WPARAM command; // for WM_SYSCOMMAND: the command looked for
        bool closes;
        void (*send)(HWND);
    };
    // The order matters, since all cases share one window. WM_CLOSE can come before the end
    // because ruleWindowProc swallows it and the window lives on. WM_DESTROY really destroys the
    // window, so only the WM_NCDESTROY case, which sends nothing, may follow it.
    const Case cases[] = {
        {"WM_SYSCOMMAND SC_SCREENSAVE (sent) closes", WM_SYSCOMMAND, SC_SCREENSAVE, true,
         [](HWND h) { SendMessageW(h, WM_SYSCOMMAND, SC_SCREENSAVE, 0); }},
        {"WM_SYSCOMMAND SC_CLOSE (posted) closes", WM_SYSCOMMAND, SC_CLOSE, true,
         [](HWND h) { PostMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"WM_SYSCOMMAND SC_MINIMIZE (sent) closes", WM_SYSCOMMAND, SC_MINIMIZE, true,
         [](HWND h) { SendMessageW(h, WM_SYSCOMMAND, SC_MINIMIZE, 0); }},
        {"WM_PAINT does not close", WM_PAINT, 0, false,
         [](HWND h) {
             // UpdateWindow sends WM_PAINT only when part of the window is marked for redrawing,
             // so the whole window is marked first.
             InvalidateRect(h, nullptr, FALSE);
             UpdateWindow(h);
         }},
        {"WM_SIZE does not close", WM_SIZE, 0, false,
         [](HWND h) {
             // The window was made 200 x 150, so 180 x 120 is a real change; setting the size it
             // already has would bring no WM_SIZE.
             SetWindowPos(h, nullptr, 0, 0, 180, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
        {"WM_USER (posted) does not close", WM_USER, 0, false,
         [](HWND h) { PostMessageW(h, WM_USER, 0, 0); }},
        {"WM_KEYDOWN (posted) does not close", WM_KEYDOWN, 0, false,
         [](HWND h) { PostMessageW(h, WM_KEYDOWN, VK_SPACE, 0); }},
        {"WM_CLOSE does not close", WM_CLOSE, 0, false,
         [](HWND h) { SendMessageW(h, WM_CLOSE, 0, 0); }},
        {"WM_DESTROY closes", WM_DESTROY, 0, true, [](HWND h) { DestroyWindow(h); }},
        {"WM_NCDESTROY does not close", WM_NCDESTROY, 0, false, [](HWND) {}},
    };
    for (const Case& c : cases) {
        // Remembers where this case's messages begin, so that an earlier message of the same
        // number is not taken for this one. The three WM_SYSCOMMAND cases in particular share a
        // number.
        const size_t from = seen.size();
        c.send(w);
        pumpMessages();
        // WM_NCDESTROY arrives with the destruction of the case before; look from there.
        const size_t start = c.message == WM_NCDESTROY ? 0 : from;
        const Seen* hit = nullptr;
        for (size_t i = start; i < seen.size() && !hit; ++i) {
            // The system uses the low four bits of a WM_SYSCOMMAND parameter itself, so they are
            // masked off before comparing: 0xF061 and 0xF060 both count as SC_CLOSE.
            if (seen[i].message == c.message &&
                (c.message != WM_SYSCOMMAND || (seen[i].wParam & 0xFFF0) == c.command))
                hit = &seen[i];
        }
        // A message that never arrived is a failure of its own. Without this, a "does not close"
        // case would pass although the rule was never asked about its message.
        std::string why;
        if (!hit)
            why = "message " + text(c.message) + " never reached the window";
        else if (hit->accepted != c.closes)
            why = std::string("the rule answered ") + (hit->accepted ? "true" : "false");
        report.check(c.name, why);
    }

    // Goes over everything the window received from its creation to its end, including messages
    // that no case names. The two kinds whose cases expect closing are left out, and any other
    // that was accepted is listed by number. The count of refused messages goes into the check's
    // name to show how much was covered.
    std::string others;
    size_t refused = 0;
    for (const Seen& s : seen) {
        if (s.message == WM_SYSCOMMAND || s.message == WM_DESTROY)
            continue;
        if (s.accepted)
            others += " " + text(s.message);
        else
            ++refused;
    }
    report.check("no other message the window got closes (" +
                     text(static_cast<long long>(refused)) + " refused)",
                 others.empty() ? "" : "accepted message numbers" + others);
    report.check("closesOnNativeMessage refuses a null message",
                 Platform::closesOnNativeMessage("windows_generic_MSG", nullptr) ? "answered true"
                                                                                 : "");
}

// Sets the flag through the platform function and reads it back from the system. True comes first
// and false last, so the system is not left believing that a screensaver is running.
void testScreenSaverRunning(Report& report)
{
    for (const bool running : {true, false}) {
        Platform::setScreenSaverRunning(running);
        // Starts at the opposite of what is expected, so a call that reports success without
        // writing an answer fails the check.
        BOOL flag = running ? FALSE : TRUE;
        const BOOL answered = SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &flag, 0);
        const std::string name = std::string("setScreenSaverRunning(") +
                                 (running ? "true" : "false") + ") sets the system's flag";
        if (!answered)
            report.check(name, "SPI_GETSCREENSAVERRUNNING failed (error " +
                                   text(static_cast<long long>(GetLastError())) + ")");
        else
            report.check(name, (flag != FALSE) == running
                                   ? ""
                                   : "the system reads back " + text(static_cast<long long>(flag)));
    }
}

// A lock file as a QLockFile holder keeps it (open, sharing reads only) is held; closed it is
// free, whatever it says; gone it is free too.
void testLockFileState(Report& report)
{
    // GetTempPathW returns the length without the closing zero, and the path ends in a backslash,
    // so the file name can follow directly. The process number keeps two runs at the same time
    // from using one file.
    wchar_t folder[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder, length) + L"Marivo.ini.1F-" +
                              std::to_wstring(GetCurrentProcessId()) + L".lock";
    // Sharing reads only means that, while this handle is open, others can open the file for
    // reading but not for writing or deleting.
    const HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (holder == INVALID_HANDLE_VALUE) {
        report.check("lockFileState", "cannot create a lock file (error " +
                                          text(static_cast<long long>(GetLastError())) + ")");
        return;
    }
    // Asks for the state afresh at each call, so the same path can be judged while held, after
    // closing and after deletion.
    const auto expect = [&](const char* name, Platform::LockState expected) {
        const Platform::LockState got = Platform::lockFileState(path);
        report.check(name, got == expected
                               ? ""
                               : "got state " + text(static_cast<long long>(got)) + ", expected " +
                                     text(static_cast<long long>(expected)));
    };
    DWORD written = 0;
    WriteFile(holder, "12345\nMarivo\nhost\n", 19, &written, nullptr);
    expect("lockFileState: a file its holder keeps open is held", Platform::LockState::Held);
    // The handle must be closed before DeleteFileW below, because the holder did not share
    // deletion and the file could not be removed while it is open.
    CloseHandle(holder);
    expect("lockFileState: a file nobody has open is free", Platform::LockState::Free);
    DeleteFileW(path.c_str());
    expect("lockFileState: a file that is gone is free", Platform::LockState::Free);
}

// Gives everyone every right on path, as a folder under a drive's root inherits.
bool openToEveryone(const std::wstring& path)
{
    EXPLICIT_ACCESSW everyone{};
    everyone.grfAccessPermissions = GENERIC_ALL;
    everyone.grfAccessMode = GRANT_ACCESS;
    // The entry applies to the folder itself and is not passed on to what lies inside. So the
    // folders below an opened one are not opened by it, and their cases depend on the folder above
    // them.
    everyone.grfInheritance = NO_INHERITANCE;
    everyone.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    everyone.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    wchar_t name[] = L"Everyone";
    everyone.Trustee.ptstrName = name;
    PACL acl = nullptr;
    // No old list is given, so the new one is built from this single entry alone.
    if (SetEntriesInAclW(1, &everyone, nullptr, &acl) != ERROR_SUCCESS)
        return false;
    // The call takes a pointer to writable text, so it gets a copy and the caller's path stays
    // constant.
    std::wstring p = path;
    const DWORD result = SetNamedSecurityInfoW(&p[0], SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                               nullptr, nullptr, acl, nullptr);
    // SetEntriesInAclW allocated the list and the caller must free it. The result was saved
    // beforehand, so the list is released whether or not setting it worked.
    LocalFree(acl);
    return result == ERROR_SUCCESS;
}

// The value of an environment variable, or an empty string when it is missing, empty or too long.
// For a value that does not fit, the system returns the size it needs: 300 characters give 301,
// which is not below MAX_PATH, so the untouched buffer is not used.
std::wstring environment(const wchar_t* name)
{
    wchar_t value[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(value) : std::wstring();
}

// A folder the user made in their own profile folder is private; one that everyone may write, or
// one below a folder everyone may write (its parent, its parent's parent, the test's /tmp), is
// not.
void testPrivateFolder(Report& report)
{
    const std::wstring profile = environment(L"USERPROFILE");
    const std::wstring own = profile + L"\\MarivoOwn";
    const std::wstring shared = profile + L"\\MarivoOpen";
    const std::wstring inside = shared + L"\\Marivo";
    wchar_t here[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, here);
    const std::wstring unpacked = std::wstring(here) + L"\\unpacked";
    const std::wstring above = profile + L"\\MarivoAbove";
    const std::wstring below = above + L"\\Marivo";
    const std::wstring deep = below + L"\\Settings";
    // CreateDirectoryW makes one level at a time, so each parent stands before its children in
    // this list. It also fails for a folder that already exists, so the test needs a profile and a
    // current folder without these names.
    for (const std::wstring& folder : {own, shared, inside, unpacked, above, below, deep}) {
        if (!CreateDirectoryW(folder.c_str(), nullptr)) {
            report.check("isPrivateFolder: make the folders",
                         "error " + text(static_cast<long long>(GetLastError())));
            return;
        }
    }
    // The access lists are opened only after all the folders exist. "MarivoOpen" serves the cases
    // of an open folder and an open parent; "MarivoAbove" lies two levels above "Settings" and
    // serves the case of the parent's parent.
    report.check("openToEveryone", openToEveryone(shared) && openToEveryone(above)
                                       ? ""
                                       : "cannot set the access list");
    const struct
    {
        const char* name;
        std::wstring folder;
        bool expected;
    } cases[] = {{"a folder in the user's profile is private", own, true},
                 // The test runs in a folder below /tmp, which everyone may write (Wine
                 // knows no sticky bit): whoever may take Z:\tmp's entries away may put
                 // another folder in the place of the test's.
                 {"a folder unpacked beside the test, below /tmp, is not private", unpacked, false},
                 {"a folder everyone may write is not private", shared, false},
                 {"a folder whose parent everyone may write is not private", inside, false},
                 {"a folder whose parent's parent everyone may write is not private", deep, false},
                 {"a missing folder is not private", own + L"\\missing", false}};
    for (const auto& c : cases) {
        const bool answer = Platform::isPrivateFolder(c.folder);
        report.check(c.name, answer == c.expected
                                 ? ""
                                 : std::string("answered ") + (answer ? "true" : "false"));
    }
    // What a drive's root reports depends on the system's access list: printed, not checked.
    std::printf("note isPrivateFolder(Z:\\tmp) answers %s\n",
                Platform::isPrivateFolder(L"Z:\\tmp") ? "true" : "false");
    std::printf("note isPrivateFolder(C:\\) answers %s\n",
                Platform::isPrivateFolder(L"C:\\") ? "true" : "false");
}

// Replaces the file with exactly these bytes. True means that all of them were written and the
// handle closed without an error.
bool writeFile(const std::wstring& path, const std::string& bytes)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD put = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
        put == bytes.size();
    // CloseHandle stands first so that it runs even after a failed write; the other way round, &&
    // would skip it and leave the file open.
    return CloseHandle(file) && ok;
}

// The file's contents, or the text "(missing)" when it cannot be opened. testCopyOwnFile uses that
// text to tell whether a copy was made.
std::string readFile(const std::wstring& path)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "(missing)";
    // Reads at most 4096 bytes and cuts the string to what arrived, which is plenty for the 22
    // bytes of the settings text. A failed read leaves an empty string.
    std::string bytes(4096, '\0');
    DWORD got = 0;
    ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

// Gives path to another account (Everyone), as a file another user put there would be.
bool giveToEveryone(const std::wstring& path)
{
    // Large enough for any security identifier. The size goes in as the room available and comes
    // back as the length used.
    BYTE everyone[SECURITY_MAX_SID_SIZE] = {};
    DWORD size = sizeof everyone;
    if (!CreateWellKnownSid(WinWorldSid, nullptr, everyone, &size))
        return false;
    std::wstring p = path;
    // Changes the owner alone. The system may refuse this to an ordinary account; the answer is
    // then false and the caller prints a note in place of the case.
    if (SetNamedSecurityInfoW(&p[0], SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, everyone, nullptr,
                              nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    // Whether the system keeps it so.
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    // The owner pointer points into the descriptor, so the comparison has to come before the
    // descriptor is freed.
    const bool given = owner && EqualSid(owner, everyone);
    LocalFree(descriptor);
    return given;
}

// The one-time copy of a settings file takes the user's own plain file only, and makes a new
// file.
void testCopyOwnFile(Report& report)
{
    const std::wstring folder = environment(L"USERPROFILE") + L"\\MarivoCopy";
    const std::wstring plain = folder + L"\\plain.ini", linked = folder + L"\\linked.ini";
    const std::wstring big = folder + L"\\big.ini", foreign = folder + L"\\foreign.ini";
    const std::wstring copy = folder + L"\\copy.ini";
    const std::string contents = "[General]\r\nSeaWave=3\r\n";
    // The chain stops at the first step that fails. The hard link can only be made once linked.ini
    // exists; after that the file has two names, which is what its case needs. big.ini holds
    // 2097152 bytes, twice the limit of 1048576 passed to copyOwnFile.
    if (!CreateDirectoryW(folder.c_str(), nullptr) || !writeFile(plain, contents) ||
        !writeFile(linked, contents) ||
        !CreateHardLinkW((folder + L"\\other.ini").c_str(), linked.c_str(), nullptr) ||
        !writeFile(big, std::string(2 * 1024 * 1024, 'x')) || !writeFile(foreign, contents)) {
        report.check("copyOwnFile: make the files",
                     "error " + std::to_string(static_cast<long long>(GetLastError())));
        return;
    }
    const auto expect = [&](const char* name, const std::wstring& from,
                            Platform::CopyResult expected) {
        // Removes the copy of the case before, so a file found afterwards can only come from this
        // call. When there is none, the deletion simply fails and nothing depends on it.
        DeleteFileW(copy.c_str());
        const Platform::CopyResult got = Platform::copyOwnFile(from, copy, 1024 * 1024);
        const bool copied = readFile(copy) != "(missing)";
        // Judges the answer first and then the disk: a copy must exist exactly when Copied is
        // expected. A refusal that still left a file behind would therefore fail.
        report.check(name, got != expected ? "answered " + std::to_string(static_cast<int>(got))
                           : copied != (expected == Platform::CopyResult::Copied)
                               ? std::string(copied ? "a copy was made" : "no copy was made")
                               : std::string());
    };
    expect("copyOwnFile: the user's own file is copied", plain, Platform::CopyResult::Copied);
    // Must stay right after the successful case, because the next call of expect deletes the copy.
    report.check("copyOwnFile: the copy holds the file's bytes",
                 readFile(copy) == contents ? "" : "holds " + readFile(copy));
    expect("copyOwnFile: a missing file is missing", folder + L"\\none.ini",
           Platform::CopyResult::Missing);
    expect("copyOwnFile: a file with a second name is refused", linked,
           Platform::CopyResult::Refused);
    expect("copyOwnFile: a file over the size is refused", big, Platform::CopyResult::Refused);
    if (giveToEveryone(foreign))
        expect("copyOwnFile: a file of another account is refused", foreign,
               Platform::CopyResult::Refused);
    else
        std::printf("note copyOwnFile: cannot give a file to another account here\n");
    // Here the target exists on purpose, so expect, which deletes it first, is not used. Both the
    // answer Failed and the unchanged text "kept" are required.
    writeFile(copy, "kept");
    const Platform::CopyResult over = Platform::copyOwnFile(plain, copy, 1024 * 1024);
    report.check("copyOwnFile: an existing file is never written over",
                 over == Platform::CopyResult::Failed && readFile(copy) == "kept"
                     ? ""
                     : "answered " + std::to_string(static_cast<int>(over)) + ", holds " +
                           readFile(copy));
}

// Makes the filter graph the media back end makes, on a new thread that joins no apartment, as
// the back end's own thread does; the result of the attempt.
HRESULT makeGraphOnBareThread()
{
    // A local struct gives the thread a function with the calling convention CreateThread needs,
    // while keeping it next to its only use.
    struct Attempt
    {
        static DWORD WINAPI run(void* result)
        {
            // The filter graph's class, {e436ebb3-524f-11ce-9f53-0020af0ba770}.
            const CLSID filterGraph = {
                0xe436ebb3, 0x524f, 0x11ce, {0x9f, 0x53, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
            IUnknown* graph = nullptr;
            *static_cast<HRESULT*>(result) =
                CoCreateInstance(filterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                 reinterpret_cast<void**>(&graph));
            if (graph)
                graph->Release();
            return 0;
        }
    };
    // Starts as a failure, so a success can only have been written by the thread itself.
    HRESULT result = E_FAIL;
    const HANDLE thread = CreateThread(nullptr, 0, Attempt::run, &result, 0, nullptr);
    if (!thread)
        return E_FAIL;
    // Waits without a limit because the thread writes into a variable of this function: returning
    // earlier would leave it with a pointer to a dead stack frame.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return result;
}

std::string hresultText(HRESULT hr)
{
    // Room for "0x", eight digits and the closing zero, 11 characters in all. CO_E_NOTINITIALIZED,
    // for example, prints as 0x800401f0.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08lx", static_cast<unsigned long>(hr));
    return buffer;
}

// Before the call the probe has no multithreaded apartment (the case shows the fault: such a
// thread cannot make the graph); after it, it has one for good.
void testSoundThreads(Report& report)
{
    // Has to run before the first prepareSoundThreads, whose effect lasts for the rest of the
    // program. Only the error for a missing apartment counts; any other failure would mean the
    // graph was stopped by something else.
    const HRESULT before = makeGraphOnBareThread();
    report.check("without prepareSoundThreads a bare thread cannot make the filter graph",
                 before == CO_E_NOTINITIALIZED ? "" : "got " + hresultText(before));
    // Called twice to cover repetition: the graph must still come out after the second call.
    Platform::prepareSoundThreads();
    Platform::prepareSoundThreads();
    const HRESULT after = makeGraphOnBareThread();
    report.check("after prepareSoundThreads a bare thread makes the filter graph",
                 SUCCEEDED(after) ? "" : "got " + hresultText(after));
}

} // namespace

// Wine's power source is the mains supply of /sys/class/power_supply that run-under-wine makes
// for this program: its online file, written through Wine's Z: drive.
bool setMainsOnline(const std::string& unixPath, bool online)
{
    // Turns the Unix path into a Windows one on drive Z:, so "/a/b/online" becomes
    // "Z:\a\b\online".
    std::string path = "Z:" + unixPath;
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    const bool written = std::fputs(online ? "1\n" : "0\n", f) >= 0;
    // fclose comes first so that the file is closed even when writing failed. Its own result
    // counts too, since buffered text may only be written out at that point.
    return std::fclose(f) == 0 && written;
}

// Serves this thread's messages until onBatteryPower() says want, for 2 s at most.
bool powerBecomes(bool want)
{
    // The difference of two unsigned tick counts stays right when the counter wraps: from
    // 0xFFFFFFF0 to 0x10 is 32 ms.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 2000) {
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (Platform::onBatteryPower() == want)
            return true;
        // A short pause between questions keeps the wait from taking a whole processor, while a
        // change is still noticed within about 20 ms.
        Sleep(20);
    }
    return false;
}

// The answer follows the system's power status, read again when the power-status message is
// broadcast to the top-level windows, as the system does when the source changes.
void testPowerStatus(Report& report)
{
    // The variable holds the path of the mains supply's online file. Without it the case is
    // reported as failed and not silently left out.
    const char* supply = std::getenv("MARIVO_POWER_SUPPLY");
    if (!supply) {
        report.check("onBatteryPower", "no power supply of the test's own (run-under-wine makes "
                                       "one in a mount namespace, which needs root)");
        return;
    }
    // Sets a known starting state before the first question, so the later switch to battery is a
    // real change.
    if (!setMainsOnline(supply, true)) {
        report.check("onBatteryPower", std::string("cannot write ") + supply);
        return;
    }
    report.check("onBatteryPower on mains", Platform::onBatteryPower() ? "says battery" : "");
    // FindWindowW searches top-level windows only, and message-only windows, which get no
    // broadcasts, are not among them. The checks after it go from existence to visibility to
    // parent, so the null handle is not used further.
    const HWND watcher = FindWindowW(Platform::powerWindowClass, nullptr);
    report.check("a hidden top-level window hears the power messages",
                 !watcher                                                ? "no window of its class"
                 : IsWindowVisible(watcher)                              ? "the window is visible"
                 : GetAncestor(watcher, GA_PARENT) != GetDesktopWindow() ? "not top-level"
                                                                         : "");
    // The source changes without a message, and here a change of the answer is the failure. When
    // all is well, powerBecomes therefore waits its full 2 s before it returns false.
    setMainsOnline(supply, false);
    report.check("the answer stands until the system says the source changed",
                 powerBecomes(true) ? "read again without the message" : "");
    // Battery comes first because the last state announced was mains, so each round needs the
    // answer to change and cannot pass on an old one.
    for (const bool online : {false, true}) {
        setMainsOnline(supply, online);
        // Posted rather than sent, so the call returns without waiting for every window on the
        // system; powerBecomes then serves the queue until the answer follows.
        PostMessageW(HWND_BROADCAST, WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0);
        report.check(std::string("after the power-status message: ") +
                         (online ? "mains" : "battery"),
                     powerBecomes(!online) ? "" : "the answer did not follow");
    }
}

// Runs the tests one after another on one thread. Each one records its failures in the report and
// returns, so a failed case does not keep the later tests from running.
int main()
{
    Report report("platform_wine");
    // The classes must exist before any test makes a window, because the windows are created by
    // class name.
    if (!registerClass(L"MarivoTestPlain", plainWindowProc) ||
        !registerClass(L"MarivoTestRule", ruleWindowProc) ||
        !registerClass(L"MarivoTestBackground", plainWindowProc)) {
        report.check("register window classes",
                     "error " + text(static_cast<long long>(GetLastError())));
        return report.finish();
    }
    // First: the other cases may bring in system parts that make an apartment of their own.
    testSoundThreads(report);
    testWindowExists(report);
    testEmbed(report);
    testBlackBackground(report);
    testRootAndWatch(report);
    testNativeMessages(report);
    testScreenSaverRunning(report);
    testPowerStatus(report);
    testLockFileState(report);
    testPrivateFolder(report);
    testCopyOwnFile(report);
    return report.finish();
}
