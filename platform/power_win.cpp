#include "platform/power.h"

#include <windows.h>

namespace {

// SYSTEM_POWER_STATUS: ACLineStatus 0 is offline, 1 online, 255 unknown; bit 0 of its fourth
// byte (SystemStatusFlag since Windows 10; MinGW's header still calls it Reserved1) is the
// battery saver.
bool readPowerStatus()
{
    SYSTEM_POWER_STATUS status{};
    if (!GetSystemPowerStatus(&status))
        return false;
    return status.ACLineStatus == 0 || (status.Reserved1 & 1) != 0;
}

bool onBattery = false;

LRESULT CALLBACK powerStatusProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_POWERBROADCAST || wParam != PBT_APMPOWERSTATUSCHANGE)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    onBattery = readPowerStatus();
    return TRUE;
}

// A top-level window that is never shown: the power-status message is broadcast to top-level
// windows, which a message-only window is not.
HWND makePowerWindow()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = powerStatusProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = Platform::powerWindowClass;
    RegisterClassW(&wc);
    return CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                           nullptr, wc.hInstance, nullptr);
}

} // namespace

namespace Platform {

const wchar_t* const powerWindowClass = L"MarivoPowerStatus";

bool onBatteryPower()
{
    static const HWND watcher = [] {
        onBattery = readPowerStatus();
        return makePowerWindow();
    }();
    static_cast<void>(watcher);
    return onBattery;
}

} // namespace Platform
