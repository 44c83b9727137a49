#include "platform/windowing.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

HWND toWindow(Platform::WindowHandle handle)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
}

// GUID_CONSOLE_DISPLAY_STATE: its data is 0 (off), 1 (on) or 2 (dimmed).
const GUID displayStateSetting = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
bool displayOn = true;

LRESULT CALLBACK displayPowerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_POWERBROADCAST || wParam != PBT_POWERSETTINGCHANGE || lParam == 0)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
    DWORD state = 1;
    if (IsEqualGUID(setting->PowerSetting, displayStateSetting) &&
        setting->DataLength >= sizeof(state)) {
        std::memcpy(&state, setting->Data, sizeof(state));
        displayOn = state != 0;
    }
    return TRUE;
}

// A message-only window: never shown, it only receives the notification.
HWND makeDisplayPowerWindow()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = displayPowerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MarivoDisplayPower";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  wc.hInstance, nullptr);
    if (window)
        RegisterPowerSettingNotification(window, &displayStateSetting, DEVICE_NOTIFY_WINDOW_HANDLE);
    return window;
}

// The window procedure a window had before it was given a black background.
const wchar_t* const previousProcProperty = L"MarivoPreviousProc";

// The stock brush, looked up in GDI at run time so that the launcher, which links this file too,
// keeps to the system libraries it imports.
HBRUSH blackBrush()
{
    using StockObject = HGDIOBJ(WINAPI*)(int);
    static const auto stockObject = reinterpret_cast<StockObject>(
        reinterpret_cast<void (*)()>(GetProcAddress(LoadLibraryW(L"gdi32.dll"), "GetStockObject")));
    return stockObject ? static_cast<HBRUSH>(stockObject(BLACK_BRUSH)) : nullptr;
}

LRESULT CALLBACK blackEraseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, previousProcProperty));
    if (message == WM_ERASEBKGND && wParam && blackBrush()) {
        RECT r{};
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, blackBrush());
        return 1;
    }
    const LRESULT result = previous ? CallWindowProcW(previous, hwnd, message, wParam, lParam)
                                    : DefWindowProcW(hwnd, message, wParam, lParam);
    // Once the window has painted, the scene is there: a later erase would only blink black
    // over it until the next frame.
    if ((message == WM_PAINT || message == WM_NCDESTROY) && previous) {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(hwnd, previousProcProperty);
    }
    return result;
}

} // namespace

namespace Platform {

void setScreenSaverRunning(bool running)
{
    // Lets the system know a saver is up; the answer is of no use to us.
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, nullptr, 0);
}

bool windowExists(WindowHandle handle)
{
    return handle != 0 && IsWindow(toWindow(handle)) != FALSE;
}

WindowState windowState(WindowHandle handle)
{
    const HWND window = toWindow(handle);
    if (handle == 0 || IsWindow(window) == FALSE)
        return WindowState::Gone;
    // Visible only when it and every window it lives in are.
    if (IsWindowVisible(window) == FALSE || IsIconic(GetAncestor(window, GA_ROOT)) != FALSE)
        return WindowState::Hidden;
    return WindowState::Shown;
}

bool displayIsOn()
{
    static const HWND watcher = makeDisplayPowerWindow();
    static_cast<void>(watcher);
    return displayOn;
}

// Nothing to choose: Qt has one way to draw on Windows.
bool prepareForForeignWindow(const char*)
{
    return true;
}

void prepareForFullScreen() {}

// Qt's windows take the system's request to erase their background as done without touching
// it, so a class brush would never be used: until the window first paints, its own procedure is
// put behind one that erases to black.
void setBlackBackground(unsigned long long window)
{
    const HWND w = toWindow(window);
    if (window == 0 || IsWindow(w) == FALSE || GetPropW(w, previousProcProperty))
        return;
    const LONG_PTR previous =
        SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(blackEraseProc));
    SetPropW(w, previousProcProperty, reinterpret_cast<HANDLE>(previous));
}

// SetParent leaves the window styles alone: our top-level popup has to become a child window
// first, or it stays a popup that merely follows the host (not clipped to it, not destroyed
// with it in the usual order). A new parent keeps the child's old coordinates: put it in the
// host's top-left corner.
bool embed(WindowHandle child, WindowHandle host)
{
    const HWND window = toWindow(child);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    SetWindowLongPtrW(window, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD);
    if (SetParent(window, toWindow(host)) == nullptr) {
        SetWindowLongPtrW(window, GWL_STYLE, style);
        return false;
    }
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return true;
}

Rect clientRect(WindowHandle host)
{
    Rect r;
    RECT client;
    if (GetClientRect(toWindow(host), &client) == FALSE)
        return r;
    r.left = client.left;
    r.top = client.top;
    r.right = client.right;
    r.bottom = client.bottom;
    return r;
}

WindowHandle rootWindow()
{
    return reinterpret_cast<uintptr_t>(GetDesktopWindow());
}

// The screensaver daemons that size a window they lend us are an X11 thing; here a window
// destroyed under us still arrives as WM_DESTROY.
Watch* watchWindow(WindowHandle host)
{
    static_cast<void>(host);
    return nullptr;
}

int watchDescriptor(const Watch* watch)
{
    static_cast<void>(watch);
    return -1;
}

WindowNews readWatch(Watch* watch)
{
    static_cast<void>(watch);
    return WindowNews();
}

void endWatch(Watch* watch)
{
    static_cast<void>(watch);
}

bool closesOnNativeMessage(const char* eventType, void* message)
{
    static_cast<void>(eventType);
    if (!message)
        return false;
    const UINT id = static_cast<const MSG*>(message)->message;
    return id == WM_SYSCOMMAND || id == WM_DESTROY;
}

std::wstring installedFolder()
{
    // The installer is 64-bit; the 64-bit view is asked for so that a 32-bit reader agrees.
    const wchar_t* key = L"SOFTWARE\\Marivo";
    const DWORD flags = RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY;
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, L"InstallFolder", flags, nullptr, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        bytes < sizeof(wchar_t))
        return std::wstring();
    std::wstring folder(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, L"InstallFolder", flags, nullptr, &folder[0],
                     &bytes) != ERROR_SUCCESS)
        return std::wstring();
    folder.resize(std::min(folder.find(L'\0'), folder.size()));
    return folder;
}

LockState lockFileState(const std::wstring& path)
{
    // A QLockFile holder keeps its file open sharing reads only: an open sharing nothing fails.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return LockState::Free;
    }
    switch (GetLastError()) {
    case ERROR_SHARING_VIOLATION:
        return LockState::Held;
    case ERROR_FILE_NOT_FOUND:
        return LockState::Free;
    default:
        return LockState::Unknown;
    }
}

namespace {

// The accounts a private folder may belong to and give rights to: the user running the program
// and the system's own (SYSTEM, Administrators, TrustedInstaller), which every folder has.
class TrustedAccounts
{
public:
    TrustedAccounts()
    {
        HANDLE token = nullptr;
        DWORD size = sizeof(user);
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            if (!GetTokenInformation(token, TokenUser, user, size, &size))
                user[0] = 0;
            CloseHandle(token);
        }
        size = sizeof(system);
        CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &size);
        size = sizeof(administrators);
        CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size);
        ConvertStringSidToSidW(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",
                               &installer);
    }
    ~TrustedAccounts() { LocalFree(installer); }
    TrustedAccounts(const TrustedAccounts&) = delete;
    TrustedAccounts& operator=(const TrustedAccounts&) = delete;

    bool has(PSID sid) const
    {
        const PSID self = reinterpret_cast<const TOKEN_USER*>(user)->User.Sid;
        for (PSID trusted : {self, PSID(system), PSID(administrators), installer}) {
            if (trusted && IsValidSid(trusted) && EqualSid(sid, trusted))
                return true;
        }
        return false;
    }

private:
    alignas(TOKEN_USER) BYTE user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
    alignas(SID) BYTE system[SECURITY_MAX_SID_SIZE] = {};
    alignas(SID) BYTE administrators[SECURITY_MAX_SID_SIZE] = {};
    PSID installer = nullptr;
};

// Rights that let their holder put, replace or remove entries of a folder, remove it, or give
// themselves such rights.
const ACCESS_MASK writeRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE |
                                WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// Whether the path belongs to a trusted account and its access list gives no write right to
// anyone else. Entries that only pass on to what is made inside it do not apply to it.
bool isClosed(const std::wstring& path, const TrustedAccounts& trusted)
{
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    bool closed = owner && dacl && trusted.has(owner);
    for (DWORD i = 0; closed && dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) {
            closed = false;
            break;
        }
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        if ((header->AceFlags & INHERIT_ONLY_ACE) ||
            (header->AceType != ACCESS_ALLOWED_ACE_TYPE &&
             header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE))
            continue;
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        if ((allowed->Mask & writeRights) && !trusted.has(const_cast<DWORD*>(&allowed->SidStart)))
            closed = false;
    }
    LocalFree(descriptor);
    return closed;
}

} // namespace

// Whoever may write into the parent may rename the folder away and put another in its place.
bool isPrivateFolder(const std::wstring& folder)
{
    wchar_t full[MAX_PATH * 4] = {};
    const DWORD length = GetFullPathNameW(folder.c_str(), MAX_PATH * 4, full, nullptr);
    if (length == 0 || length >= MAX_PATH * 4)
        return false;
    std::wstring path(full);
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    const TrustedAccounts trusted;
    if (!isClosed(path, trusted))
        return false;
    const size_t cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos || cut + 1 >= path.size())
        return true;
    // A drive's root keeps its backslash.
    return isClosed(path.substr(0, cut == 2 ? 3 : cut), trusted);
}

} // namespace Platform
