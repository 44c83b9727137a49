#ifndef PLATFORM_POWER_H
#define PLATFORM_POWER_H

// What the system tells of its power source, for the full-screen saver's choice on battery.
// Plain types only, like the rest of the platform.
namespace Platform {

// Whether the system runs from its battery or the user chose its power-saving mode.
// Windows: GetSystemPowerStatus (the AC line offline, or the battery saver on), read at the
// first call and again whenever the system's power-status message reaches a hidden top-level
// window of the GUI thread, made at that first call; callers ask again now and then. False
// where the system tells nothing here: on Linux the desktop's power services say it over the
// system bus instead (app/QtPowerBus).
bool onBatteryPower();

// The window class of that hidden window on Windows (for the checks under Wine).
extern const wchar_t* const powerWindowClass;

} // namespace Platform

#endif
