// Splits the X screen into RandR monitors for as long as it runs:
//   hold_monitors WxH+X+Y,...
// Declares the monitors (the first is the primary and takes the screen's output), prints
// "ready" once the server reports exactly these, and holds them until its standard input
// closes: the server drops a client's monitors when it disconnects. For the benchmarks of
// several screens (tools/bench-hidden).
#include "tools/RandrMonitors.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

std::vector<RandrMonitors::Area> parse(const std::string& all)
{
    std::vector<RandrMonitors::Area> monitors;
    size_t start = 0;
    while (start <= all.size()) {
        const size_t end = std::min(all.find(',', start), all.size());
        RandrMonitors::Area a;
        if (std::sscanf(all.substr(start, end - start).c_str(), "%dx%d+%d+%d", &a.width, &a.height,
                        &a.x, &a.y) == 4)
            monitors.push_back(a);
        start = end + 1;
    }
    return monitors;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: hold_monitors WxH+X+Y,...\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "hold_monitors: no X display\n");
        return 1;
    }
    // Deleting the server's automatic monitor is refused with an error that changes nothing.
    XSetErrorHandler(ignoreXError);
    if (!RandrMonitors::declare(d, parse(argv[1]))) {
        std::fprintf(stderr, "hold_monitors: the server did not take the monitors\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    XCloseDisplay(d);
    return 0;
}
