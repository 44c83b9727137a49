// Watches, from outside, how fast a program covers the screen:
//   cover_watch [--point X,Y]... [--monitors WxH+X+Y,...] [--host WxH+X+Y] [--timeout MS]
//               [--shots PREFIX] -- PROGRAM ARGS...
// Paints the root window a known colour, starts PROGRAM (an argument "HOST" is replaced by the
// id of the host window made with --host, whose background is that colour too) and reads the
// pixel at each point every 2 ms with a 1x1 image of the root window, which shows what the
// screen shows. Each pixel is the desktop (the known colour), black, or the scene (anything
// else). Time zero is taken in the child just before exec (CLOCK_MONOTONIC). Ends once every
// point has shown the scene for 200 ms (or at the timeout), stops the program with SIGTERM and
// prints one line per point:
//   point I X,Y covered MS scene MS order desktop>black>scene
// (covered: the first sample that was no longer the desktop; -1 when never) and one line with
// the sampling period seen. --monitors declares RandR monitors for as long as it runs (the
// first one takes the screen's output), so that one wide X screen becomes several screens.
// --shots saves the whole screen (PREFIX-N.ppm) whenever the first point changes class, to look
// at what each step showed.
#include "tools/RandrMonitors.h"

#include <xcb/xcb.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr uint32_t desktopColour = 0x3366cc;
constexpr long periodNs = 2000000;
constexpr double settledMs = 200.0;

using Geometry = RandrMonitors::Area;

struct Point
{
    int x = 0;
    int y = 0;
    double covered = -1.0;
    double scene = -1.0;
    std::string order = "desktop";
    char last = 'd';
    char seen = 'd'; // what the latest sample showed
};

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1.0e6;
}

// The deadline one period after the last one, or one period from now when that has passed.
timespec later(timespec deadline, double now)
{
    deadline.tv_nsec += periodNs;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
    }
    const double due = deadline.tv_sec * 1000.0 + deadline.tv_nsec / 1.0e6;
    if (due > now)
        return deadline;
    const double next = now + periodNs / 1.0e6;
    deadline.tv_sec = static_cast<time_t>(next / 1000.0);
    deadline.tv_nsec = static_cast<long>((next - deadline.tv_sec * 1000.0) * 1.0e6);
    return deadline;
}

bool parseGeometry(const char* text, Geometry& g)
{
    return std::sscanf(text, "%dx%d+%d+%d", &g.width, &g.height, &g.x, &g.y) == 4;
}

std::vector<Geometry> parseMonitors(const char* text)
{
    std::vector<Geometry> monitors;
    std::string all(text);
    size_t start = 0;
    while (start <= all.size()) {
        const size_t end = std::min(all.find(',', start), all.size());
        Geometry g;
        if (parseGeometry(all.substr(start, end - start).c_str(), g))
            monitors.push_back(g);
        start = end + 1;
    }
    return monitors;
}

bool xFailed = false;

int noteXError(Display*, XErrorEvent*)
{
    xFailed = true;
    return 0;
}

xcb_window_t makeHost(xcb_connection_t* c, const xcb_screen_t* screen, const Geometry& g)
{
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {desktopColour, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(g.x), int16_t(g.y),
                      uint16_t(g.width), uint16_t(g.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, w);
    return w;
}

void paintRoot(xcb_connection_t* c, const xcb_screen_t* screen)
{
    const uint32_t value = desktopColour;
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXEL, &value);
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
}

// Starts the program; its clock reading just before exec lands in *zero.
pid_t start(char** argv, volatile double* zero)
{
    const pid_t pid = fork();
    if (pid == 0) {
        *zero = nowMs();
        execvp(argv[0], argv);
        _exit(127);
    }
    return pid;
}

char classify(uint32_t pixel)
{
    pixel &= 0xffffff;
    if (pixel == desktopColour)
        return 'd';
    return pixel == 0 ? 'b' : 's';
}

void record(Point& p, char seen, double t)
{
    if (seen == p.last)
        return;
    p.last = seen;
    p.order += seen == 'd' ? ">desktop" : seen == 'b' ? ">black" : ">scene";
    if (p.covered < 0 && seen != 'd')
        p.covered = t;
    if (p.scene < 0 && seen == 's')
        p.scene = t;
}

// One round of 1x1 images, all requests sent before the first answer is read.
bool sample(xcb_connection_t* c, xcb_window_t root, std::vector<Point>& points)
{
    std::vector<xcb_get_image_cookie_t> cookies;
    for (const Point& p : points)
        cookies.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(p.x),
                                        int16_t(p.y), 1, 1, 0xffffffff));
    for (size_t i = 0; i < points.size(); ++i) {
        xcb_get_image_reply_t* r = xcb_get_image_reply(c, cookies[i], nullptr);
        if (!r)
            return false;
        uint32_t pixel = 0;
        std::memcpy(&pixel, xcb_get_image_data(r),
                    std::min<size_t>(4, size_t(xcb_get_image_data_length(r))));
        std::free(r);
        points[i].seen = classify(pixel);
    }
    return true;
}

bool settled(const std::vector<Point>& points, double t)
{
    return std::all_of(points.begin(), points.end(),
                       [t](const Point& p) { return p.last == 's' && t - p.scene >= settledMs; });
}

// The whole root window as a binary PPM.
void saveShot(xcb_connection_t* c, const xcb_screen_t* screen, const std::string& path)
{
    const int w = screen->width_in_pixels;
    const int h = screen->height_in_pixels;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return;
    std::fprintf(out, "P6\n%d %d\n255\n", w, h);
    for (int y = 0; y < h; ++y) {
        xcb_get_image_reply_t* r =
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0,
                                              int16_t(y), uint16_t(w), 1, 0xffffffff),
                                nullptr);
        if (!r)
            break;
        const uint8_t* p = xcb_get_image_data(r);
        for (int x = 0; x < w; ++x) {
            const uint8_t rgb[3] = {p[4 * x + 2], p[4 * x + 1], p[4 * x]};
            std::fwrite(rgb, 1, 3, out);
        }
        std::free(r);
    }
    std::fclose(out);
}

int usage()
{
    std::fprintf(stderr, "usage: cover_watch [--point X,Y]... [--monitors WxH+X+Y,...] "
                         "[--host WxH+X+Y] [--timeout MS] [--shots PREFIX] -- PROGRAM ARGS...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Point> points;
    std::vector<Geometry> monitors;
    Geometry host;
    bool withHost = false;
    double timeoutMs = 10000.0;
    std::string shots;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        if (arg == "--point") {
            Point p;
            if (std::sscanf(argv[++i], "%d,%d", &p.x, &p.y) != 2)
                return usage();
            points.push_back(p);
        } else if (arg == "--monitors") {
            monitors = parseMonitors(argv[++i]);
        } else if (arg == "--host") {
            withHost = parseGeometry(argv[++i], host);
        } else if (arg == "--shots") {
            shots = argv[++i];
        } else if (arg == "--timeout") {
            timeoutMs = std::atof(argv[++i]);
        } else {
            return usage();
        }
    }
    if (i + 1 >= argc || points.empty())
        return usage();
    std::vector<char*> command(argv + i + 1, argv + argc);
    command.push_back(nullptr);

    Display* monitorDisplay = nullptr;
    if (!monitors.empty()) {
        monitorDisplay = XOpenDisplay(nullptr);
        // The server drops the monitors of the previous run only once it has seen that client
        // go: the output may still be taken for a moment.
        XSetErrorHandler(noteXError);
        bool declared = false;
        for (int tries = 0; monitorDisplay && !declared && tries < 100; ++tries) {
            xFailed = false;
            declared = RandrMonitors::declare(monitorDisplay, monitors) && !xFailed;
            if (!declared)
                usleep(20000);
        }
        if (!declared) {
            std::fprintf(stderr, "cover_watch: the monitors could not be declared\n");
            return 1;
        }
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cover_watch: no X display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    paintRoot(c, screen);
    std::string hostId;
    if (withHost)
        hostId = std::to_string(makeHost(c, screen, host));
    for (char*& a : command) {
        if (a && std::strcmp(a, "HOST") == 0)
            a = hostId.data();
    }
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::vector<Point> before = points;
    if (!sample(c, screen->root, before) ||
        std::any_of(before.begin(), before.end(), [](const Point& p) { return p.seen != 'd'; })) {
        std::fprintf(stderr, "cover_watch: the desktop colour does not show at every point\n");
        return 1;
    }

    auto* zero = static_cast<volatile double*>(
        mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    *zero = -1.0;
    const double forked = nowMs();
    const pid_t pid = start(command.data(), zero);
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    std::vector<double> times;
    size_t steps = points[0].order.size();
    for (;;) {
        if (!sample(c, screen->root, points))
            break;
        // Stamped once the answers are in: a change is never dated before the server showed it.
        const double now = nowMs();
        const double t = now - (*zero >= 0 ? *zero : forked);
        times.push_back(now);
        for (Point& p : points)
            record(p, p.seen, t);
        if (!shots.empty() && points[0].order.size() > steps) {
            steps = points[0].order.size();
            saveShot(c, screen, shots + "-" + std::to_string(int(t)) + ".ppm");
        }
        if (settled(points, t) || t > timeoutMs || waitpid(pid, nullptr, WNOHANG) == pid)
            break;
        // A late round is not made up for with a burst: the next one is a period later.
        next = later(next, nowMs());
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);

    for (size_t n = 0; n < points.size(); ++n) {
        const Point& p = points[n];
        std::printf("point %zu %d,%d covered %.1f scene %.1f order %s\n", n, p.x, p.y, p.covered,
                    p.scene, p.order.c_str());
    }
    std::vector<double> gaps;
    for (size_t n = 1; n < times.size(); ++n)
        gaps.push_back(times[n] - times[n - 1]);
    std::sort(gaps.begin(), gaps.end());
    if (!gaps.empty())
        std::printf("sampling period %.1f ms asked, %.2f ms median, %.2f ms longest, %zu samples\n",
                    periodNs / 1.0e6, gaps[gaps.size() / 2], gaps.back(), times.size());
    if (monitorDisplay)
        XCloseDisplay(monitorDisplay);
    xcb_disconnect(c);
    return 0;
}
