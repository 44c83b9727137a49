#include "platform/windowing.h"

#include <windows.h>

#include <objbase.h>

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

HBRUSH blackBrush()
{
    return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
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

void prepareForFullScreen(const char*) {}

void prepareSoundThreads()
{
    static const bool kept = [] {
        CO_MTA_USAGE_COOKIE cookie = nullptr;
        return SUCCEEDED(CoIncrementMTAUsage(&cookie));
    }();
    static_cast<void>(kept);
}

// Qt's windows take the system's request to erase their background as done without touching
// it, so a class brush would never be used: until the window first paints, its own procedure is
// put behind one that erases to black.
void setBlackBackground(WindowHandle window)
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

Rect desktopRect(WindowHandle window)
{
    Rect r;
    RECT client;
    POINT origin{0, 0};
    if (GetClientRect(toWindow(window), &client) == FALSE ||
        ClientToScreen(toWindow(window), &origin) == FALSE)
        return r;
    r.left = origin.x;
    r.top = origin.y;
    r.right = origin.x + client.right;
    r.bottom = origin.y + client.bottom;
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

// A window shows black from its first paint on Windows (setBlackBackground): there is nothing to
// cover before it.
Cover* coverScreens(const char* display)
{
    static_cast<void>(display);
    return nullptr;
}

int coverDescriptor(const Cover* cover)
{
    static_cast<void>(cover);
    return -1;
}

CoverInput readCover(Cover* cover)
{
    static_cast<void>(cover);
    return CoverInput();
}

bool covers(const Cover* cover, const Rect& area)
{
    static_cast<void>(cover);
    static_cast<void>(area);
    return false;
}

void uncover(Cover* cover, const Rect& area)
{
    static_cast<void>(cover);
    static_cast<void>(area);
}

void endCover(Cover* cover)
{
    static_cast<void>(cover);
}

bool closesOnNativeMessage(const char* eventType, void* message)
{
    static_cast<void>(eventType);
    if (!message)
        return false;
    const UINT id = static_cast<const MSG*>(message)->message;
    return id == WM_SYSCOMMAND || id == WM_DESTROY;
}

} // namespace Platform
