/*
 * Answers false at every call, keeping no state and making no window.
 */
#include "platform/power.h"

namespace Platform {

const wchar_t* const powerWindowClass = L"";

bool onBatteryPower()
{
    return false;
}

} // namespace Platform
