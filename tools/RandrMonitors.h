#pragma once

#include <vector>

// Xlib's display, named as Xlib names it, so that this header brings in none of Xlib's macros
// (they clash with Qt's headers included after it).
typedef struct _XDisplay Display;

// Several screens on one X server that has a single wide one: the screen split into RandR
// monitors, as a desk of several monitors looks to its clients (Qt 5 reads them through the
// Xinerama view, Qt 6 as RandR monitors). Plain Xlib and no test framework: a tool
// (cover_watch) and the tests of several screens (tests/e2e) share it.
namespace RandrMonitors {

struct Area
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// From a rectangle with x(), y(), width() and height(), such as a QRect.
template <typename Rect> Area areaOf(const Rect& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

// Declares the monitors on d, where they last while d stays connected. The first is the primary
// and takes over the screen's output, which removes the automatic monitor; monitors an earlier
// client left behind go first. True when the server then reports exactly these.
[[nodiscard]] bool declare(Display* d, const std::vector<Area>& monitors);

} // namespace RandrMonitors
