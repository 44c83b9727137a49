#include "platform/windowing.h"

#include <QFile>
#include <QGuiApplication>
#include <QRect>
#include <QRegion>
#if QT_VERSION >= QT_VERSION_CHECK(6, 2, 0)
#include <QtGui/qguiapplication_platform.h>
#else
#include <QX11Info>
#endif

#include <xcb/dpms.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

// Only for the two macros that read Xlib's display record; nothing of Xlib is called. Included
// after Qt, whose headers it would otherwise meet with its short macro names.
#include <X11/Xlib.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// Every request goes through Qt's own connection, to the display Qt was given (-display or
// DISPLAY): a window id only means something on that display, and requests on Qt's connection
// come after Qt's own, so our window exists on the server when we move it. Only the watch opens
// a connection of its own, whose events Qt does not take away from us, and the early black, made
// before Qt connects.
namespace {

struct QtDisplay
{
    xcb_connection_t* connection = nullptr;
    const char* name = nullptr; // null: the connection's name is not known, DISPLAY names it
    int screen = 0;             // the default screen's number
};

// The only place that asks Qt for its X connection; null outside Qt's xcb platform.
QtDisplay qtDisplay()
{
    QtDisplay d;
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return d;
    Display* display = nullptr;
#if QT_VERSION >= QT_VERSION_CHECK(6, 2, 0)
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return d;
    d.connection = x11->connection();
    display = x11->display();
#else
    d.connection = QX11Info::connection();
    display = QX11Info::display();
#endif
    if (d.connection && xcb_connection_has_error(d.connection))
        d.connection = nullptr;
    if (display) {
        d.name = DisplayString(display);
        d.screen = DefaultScreen(display);
    }
    return d;
}

xcb_connection_t* qtConnection()
{
    return qtDisplay().connection;
}

struct Disconnect
{
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// X ids are unsigned 32-bit numbers and none is 0.
bool isWindowId(Platform::WindowHandle handle)
{
    return handle > 0 && handle <= 0xFFFFFFFFULL;
}

// The geometry of a window, or null when it does not exist.
std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)>
geometry(xcb_connection_t* c, Platform::WindowHandle handle)
{
    return {xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_drawable_t>(handle)),
                                   nullptr),
            &std::free};
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The atoms of the window manager's delete request, looked up once Qt's connection is there;
// both stay XCB_ATOM_NONE until then, which matches no event.
struct DeleteAtoms
{
    xcb_atom_t protocols = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow = XCB_ATOM_NONE;
};

const DeleteAtoms& deleteAtoms()
{
    static DeleteAtoms atoms;
    if (atoms.protocols == XCB_ATOM_NONE) {
        if (xcb_connection_t* c = qtConnection()) {
            atoms.protocols = internAtom(c, "WM_PROTOCOLS");
            atoms.deleteWindow = internAtom(c, "WM_DELETE_WINDOW");
        }
    }
    return atoms;
}

// The monitor's power as the X server's DPMS extension tells it, for the frame timer's ticks: a
// question at most once a second, its answer picked up at a later tick without waiting for it,
// and the last answer standing meanwhile, so that a slow server never holds up a frame.
struct DisplayPower
{
    xcb_connection_t* connection = nullptr;
    bool extensionAsked = false; // its presence asked for, the answer read at the next question
    bool extensionKnown = false;
    bool extensionPresent = false;
    bool waiting = false; // for the answer to request
    unsigned int request = 0;
    bool on = true;
    std::chrono::steady_clock::time_point lastQuestion;
};

// Standby, suspend and off all leave the monitor dark; with DPMS disabled the server never
// powers it down, whatever level it reports.
bool showsPicture(const xcb_dpms_info_reply_t& info)
{
    return !info.state || info.power_level == XCB_DPMS_DPMS_MODE_ON;
}

void readPowerAnswer(DisplayPower& power)
{
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(power.connection, power.request, &reply, &error))
        return;
    power.waiting = false;
    // A refused question tells nothing: on, as without the extension.
    power.on = !reply || showsPicture(*static_cast<const xcb_dpms_info_reply_t*>(reply));
    std::free(reply);
    std::free(error);
}

void askPower(DisplayPower& power)
{
    if (!power.extensionAsked) {
        xcb_prefetch_extension_data(power.connection, &xcb_dpms_id);
        power.extensionAsked = true;
        return;
    }
    if (!power.extensionKnown) {
        const xcb_query_extension_reply_t* e =
            xcb_get_extension_data(power.connection, &xcb_dpms_id);
        power.extensionKnown = true;
        power.extensionPresent = e && e->present;
    }
    if (!power.extensionPresent)
        return;
    power.request = xcb_dpms_info(power.connection).sequence;
    xcb_flush(power.connection);
    power.waiting = true;
}

} // namespace

// A connection of its own to Qt's display, so that the host's events reach us and not Qt.
struct Platform::Watch
{
    Connection connection;
    xcb_window_t window = XCB_WINDOW_NONE;
};

// A connection of its own, made before Qt's: its windows go with it, whatever becomes of Qt.
struct Platform::Cover
{
    struct Piece
    {
        xcb_window_t window = XCB_WINDOW_NONE;
        QRect area;
    };
    Connection connection;
    std::vector<Piece> up;
    // Where the saver's own windows have shown.
    QRegion shown;
};

namespace Platform {

void setScreenSaverRunning(bool running)
{
    static_cast<void>(running);
}

bool windowExists(WindowHandle handle)
{
    if (!isWindowId(handle))
        return false;
    xcb_connection_t* c = qtConnection();
    return c && geometry(c, handle) != nullptr;
}

WindowState windowState(WindowHandle handle)
{
    xcb_connection_t* c = qtConnection();
    if (!c || !isWindowId(handle))
        return WindowState::Gone;
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(handle)), nullptr);
    if (!a)
        return WindowState::Gone;
    // Unviewable: mapped, but a window above it is not.
    const bool shown = a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return shown ? WindowState::Shown : WindowState::Hidden;
}

bool displayIsOn()
{
    static DisplayPower power;
    xcb_connection_t* c = qtConnection();
    if (!c)
        return true;
    if (c != power.connection) {
        power = DisplayPower();
        power.connection = c;
    }
    if (power.waiting)
        readPowerAnswer(power);
    const auto now = std::chrono::steady_clock::now();
    if (!power.waiting && now - power.lastQuestion >= std::chrono::seconds(1)) {
        power.lastQuestion = now;
        askPower(power);
    }
    return power.on;
}

bool prepareForForeignWindow(const char* display)
{
    xcb_connection_t* probe = xcb_connect(display, nullptr);
    const bool reachable = xcb_connection_has_error(probe) == 0;
    xcb_disconnect(probe);
    if (!reachable)
        return false;
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "xcb_egl");
    return true;
}

namespace {

SessionType sessionType()
{
    const QByteArray type = qgetenv("XDG_SESSION_TYPE").toLower();
    if (type == "wayland")
        return SessionType::Wayland;
    return type == "x11" ? SessionType::X11 : SessionType::Other;
}

// The process at the other end of a local socket (the one that listens on it); 0 when the
// system cannot tell.
pid_t peerProcess(int fd)
{
    ucred cred = {};
    socklen_t size = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 ? cred.pid : 0;
}

pid_t parentProcess(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? pid_t(fields.at(1).toInt()) : 0;
}

// The compositor the Wayland socket of the environment leads to. A handed-over socket is only
// asked about, never read.
pid_t compositorProcess()
{
    bool handed = false;
    const int handedFd = qEnvironmentVariableIntValue("WAYLAND_SOCKET", &handed);
    if (handed)
        return peerProcess(handedFd);
    QByteArray path = qgetenv("WAYLAND_DISPLAY");
    if (!path.startsWith('/'))
        path = qgetenv("XDG_RUNTIME_DIR") + '/' + path;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return 0;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    pid_t pid = 0;
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        pid = peerProcess(fd);
    if (fd >= 0)
        ::close(fd);
    return pid;
}

// A compositor's own X server is Xwayland, which it starts and whose socket it usually
// listens on itself: the X connection's other end is then the compositor or its child. Newer
// Xwayland also names itself by an extension. One round trip on a connection of our own,
// closed before Qt opens its own.
XServer xServer(const char* display)
{
    if (!display && qEnvironmentVariableIsEmpty("DISPLAY"))
        return XServer::NotNamed;
    xcb_connection_t* c = xcb_connect(display, nullptr);
    XServer server = XServer::Unreachable;
    if (xcb_connection_has_error(c) == 0) {
        static const char name[] = "XWAYLAND";
        xcb_query_extension_reply_t* reply =
            xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr);
        const pid_t x = peerProcess(xcb_get_file_descriptor(c));
        const pid_t compositor = x > 0 ? compositorProcess() : 0;
        const bool own = compositor > 0 && (x == compositor || parentProcess(x) == compositor);
        server = (reply && reply->present) || own ? XServer::Xwayland : XServer::Other;
        std::free(reply);
    }
    xcb_disconnect(c);
    return server;
}

} // namespace

void prepareForFullScreen(const char* display)
{
    // WAYLAND_SOCKET is only looked at: connecting would take its descriptor from Qt.
    const bool socket = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                        !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET");
    if (!socket || qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    const SessionType type = sessionType();
    if (!fullScreenOnWayland(type,
                             type == SessionType::Other ? xServer(display) : XServer::NotNamed)) {
        // Qt 6 would take the socket for a Wayland session on its own.
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
        return;
    }
    qputenv("QT_QPA_PLATFORM", "wayland;xcb");
#ifdef MARIVO_LAYER_SHELL
    // Where the compositor has no layer surfaces Qt goes on to the usual shell, and each window
    // asks to be full screen on its output instead.
    if (!qEnvironmentVariableIsSet("QT_WAYLAND_SHELL_INTEGRATION"))
        qputenv("QT_WAYLAND_SHELL_INTEGRATION", "layer-shell;xdg-shell");
#endif
}

namespace {

// Qt's choice as prepareForFullScreen left it: its first platform, or its default (xcb here).
bool qtTakesX11()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.isEmpty() || platform.startsWith("xcb");
}

const xcb_screen_t* screenOf(xcb_connection_t* c, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (; it.rem > 0 && number > 0; --number)
        xcb_screen_next(&it);
    return it.rem > 0 ? it.data : nullptr;
}

// The active RandR monitors (1.5), asked together in one round trip; the whole screen where the
// server has none.
std::vector<QRect> monitorsOf(xcb_connection_t* c, const xcb_screen_t* screen)
{
    std::vector<QRect> areas;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr && randr->present) {
        const auto version = xcb_randr_query_version(c, 1, 5);
        const auto monitors = xcb_randr_get_monitors(c, screen->root, 1);
        xcb_randr_query_version_reply_t* v = xcb_randr_query_version_reply(c, version, nullptr);
        xcb_randr_get_monitors_reply_t* m = xcb_randr_get_monitors_reply(c, monitors, nullptr);
        if (v && m && (v->major_version > 1 || v->minor_version >= 5)) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(m); it.rem > 0;
                 xcb_randr_monitor_info_next(&it))
                areas.emplace_back(it.data->x, it.data->y, it.data->width, it.data->height);
        }
        std::free(v);
        std::free(m);
    }
    if (areas.empty())
        areas.emplace_back(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    return areas;
}

// A pointer of one pixel that shows nothing: its mask is cleared.
xcb_cursor_t blankCursor(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_pixmap_t nothing = xcb_generate_id(c);
    xcb_create_pixmap(c, 1, nothing, root, 1, 1);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t clear = 0;
    xcb_create_gc(c, gc, nothing, XCB_GC_FOREGROUND, &clear);
    const xcb_rectangle_t all = {0, 0, 1, 1};
    xcb_poly_fill_rectangle(c, nothing, gc, 1, &all);
    const xcb_cursor_t cursor = xcb_generate_id(c);
    xcb_create_cursor(c, cursor, nothing, nothing, 0, 0, 0, 0, 0, 0, 0, 0);
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, nothing);
    return cursor;
}

// Above every window there is (a new window starts on top), out of a window manager's hands,
// black from its map on.
xcb_window_t blackWindow(xcb_connection_t* c, const xcb_screen_t* screen, const QRect& area,
                         xcb_cursor_t cursor)
{
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->black_pixel, 1,
                               XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                   XCB_EVENT_MASK_POINTER_MOTION,
                               cursor};
    xcb_create_window(
        c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(area.x()), int16_t(area.y()),
        uint16_t(area.width()), uint16_t(area.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        screen->root_visual,
        XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);
    xcb_map_window(c, w);
    return w;
}

QRect qRectOf(const Rect& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

} // namespace

Cover* coverScreens(const char* display)
{
    if (!qtTakesX11())
        return nullptr;
    int number = 0;
    Connection c(xcb_connect(display, &number));
    const xcb_screen_t* screen =
        xcb_connection_has_error(c.get()) ? nullptr : screenOf(c.get(), number);
    if (!screen)
        return nullptr;
    auto* cover = new Cover{std::move(c), {}, {}};
    xcb_connection_t* x = cover->connection.get();
    const xcb_cursor_t blank = blankCursor(x, screen->root);
    for (const QRect& area : monitorsOf(x, screen)) {
        if (!area.isEmpty())
            cover->up.push_back({blackWindow(x, screen, area, blank), area});
    }
    // The windows keep the pointer image.
    xcb_free_cursor(x, blank);
    xcb_flush(x);
    return cover;
}

int coverDescriptor(const Cover* cover)
{
    return cover ? xcb_get_file_descriptor(cover->connection.get()) : -1;
}

CoverInput readCover(Cover* cover)
{
    CoverInput input;
    if (!cover)
        return input;
    xcb_connection_t* c = cover->connection.get();
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        switch (event->response_type & ~0x80) {
        case XCB_KEY_PRESS:
            input.pressed = true;
            break;
        case XCB_BUTTON_PRESS: {
            // Qt takes buttons 4 to 7 as turns of the wheel, which end no window of the saver.
            const auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event);
            input.pressed = input.pressed || e->detail < 4 || e->detail > 7;
            break;
        }
        case XCB_MOTION_NOTIFY:
            ++input.movements;
            break;
        default:
            break;
        }
        std::free(event);
    }
    input.broken = xcb_connection_has_error(c) != 0;
    return input;
}

bool covers(const Cover* cover, const Rect& area)
{
    const QRect wanted = qRectOf(area);
    if (!cover || wanted.isEmpty() || xcb_connection_has_error(cover->connection.get()))
        return false;
    QRegion left(wanted);
    for (const Cover::Piece& piece : cover->up)
        left -= piece.area;
    return left.isEmpty();
}

void uncover(Cover* cover, const Rect& area)
{
    if (!cover)
        return;
    cover->shown += qRectOf(area);
    const auto gone =
        std::stable_partition(cover->up.begin(), cover->up.end(), [cover](const Cover::Piece& p) {
            return !QRegion(p.area).subtracted(cover->shown).isEmpty();
        });
    if (gone == cover->up.end())
        return;
    // Qt's requests so far, the frame that shows there among them, are on the screen before
    // the black goes.
    if (xcb_connection_t* qt = qtConnection())
        std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
    xcb_connection_t* c = cover->connection.get();
    for (auto p = gone; p != cover->up.end(); ++p)
        xcb_destroy_window(c, p->window);
    cover->up.erase(gone, cover->up.end());
    xcb_flush(c);
}

void endCover(Cover* cover)
{
    delete cover;
}

void prepareSoundThreads() {}

// Qt's windows have no background of their own (the server leaves what was there) until Qt
// first draws into them; the black pixel the server fills in at the map covers the screen at
// once. Flushed here: the map may come before Qt next flushes its connection.
void setBlackBackground(WindowHandle window)
{
    const QtDisplay d = qtDisplay();
    if (!d.connection || window == 0 || window > 0xFFFFFFFFULL)
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d.connection));
    for (int screen = d.screen; it.rem > 0 && screen > 0; --screen)
        xcb_screen_next(&it);
    if (it.rem == 0)
        return;
    const uint32_t black = it.data->black_pixel;
    xcb_change_window_attributes(d.connection, static_cast<xcb_window_t>(window), XCB_CW_BACK_PIXEL,
                                 &black);
    xcb_flush(d.connection);
}

bool embed(WindowHandle child, WindowHandle host)
{
    if (!isWindowId(child) || !isWindowId(host))
        return false;
    xcb_connection_t* c = qtConnection();
    if (!c)
        return false;
    // The checked request waits for the server's answer, so the window has moved when this
    // returns, and a refusal (a bad id, a host that takes no drawing children) comes back here
    // instead of among Qt's events.
    const xcb_void_cookie_t cookie = xcb_reparent_window_checked(
        c, static_cast<xcb_window_t>(child), static_cast<xcb_window_t>(host), 0, 0);
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    std::free(error);
    return error == nullptr;
}

Rect clientRect(WindowHandle host)
{
    Rect r;
    if (!isWindowId(host))
        return r;
    xcb_connection_t* c = qtConnection();
    if (!c)
        return r;
    if (auto g = geometry(c, host)) {
        r.right = g->width;
        r.bottom = g->height;
    }
    return r;
}

Rect desktopRect(WindowHandle window)
{
    Rect r;
    xcb_connection_t* c = qtConnection();
    if (!c || !isWindowId(window))
        return r;
    const auto g = geometry(c, window);
    if (!g)
        return r;
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, static_cast<xcb_window_t>(window), g->root, 0, 0), nullptr);
    if (!at)
        return r;
    r = Rect{at->dst_x, at->dst_y, at->dst_x + g->width, at->dst_y + g->height};
    std::free(at);
    return r;
}

WindowHandle rootWindow()
{
    const QtDisplay d = qtDisplay();
    if (!d.connection)
        return 0;
    int screen = d.screen;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d.connection));
    for (; it.rem > 0 && screen > 0; --screen)
        xcb_screen_next(&it);
    return it.rem > 0 ? it.data->root : 0;
}

Watch* watchWindow(WindowHandle host)
{
    if (!isWindowId(host))
        return nullptr;
    const QtDisplay d = qtDisplay();
    if (!d.connection)
        return nullptr;
    Connection c(xcb_connect(d.name, nullptr));
    if (xcb_connection_has_error(c.get()))
        return nullptr;
    // Structure events are the only ones any number of clients may select on a window.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    const xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(
        c.get(), static_cast<xcb_window_t>(host), XCB_CW_EVENT_MASK, &mask);
    xcb_generic_error_t* error = xcb_request_check(c.get(), cookie);
    std::free(error);
    if (error)
        return nullptr;
    return new Watch{std::move(c), static_cast<xcb_window_t>(host)};
}

int watchDescriptor(const Watch* watch)
{
    return watch ? xcb_get_file_descriptor(watch->connection.get()) : -1;
}

WindowNews readWatch(Watch* watch)
{
    WindowNews news;
    if (!watch)
        return news;
    xcb_connection_t* c = watch->connection.get();
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        const int type = event->response_type & ~0x80;
        if (type == XCB_CONFIGURE_NOTIFY) {
            const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (e->window == watch->window) {
                news.resized = true;
                news.width = e->width;
                news.height = e->height;
            }
        } else if (type == XCB_DESTROY_NOTIFY) {
            const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            news.gone = news.gone || e->window == watch->window;
        }
        std::free(event);
    }
    // A dead connection would keep its descriptor readable for ever.
    news.gone = news.gone || xcb_connection_has_error(c) != 0;
    return news;
}

void endWatch(Watch* watch)
{
    delete watch;
}

bool closesOnNativeMessage(const char* eventType, void* message)
{
    if (!message || !eventType || std::strcmp(eventType, "xcb_generic_event_t") != 0)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case XCB_DESTROY_NOTIFY:
        // Qt only hands us events of our own windows, and X destroys our window together
        // with a host it is embedded in.
        return true;
    case XCB_CLIENT_MESSAGE: {
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        const DeleteAtoms& atoms = deleteAtoms();
        return atoms.protocols != XCB_ATOM_NONE && client->format == 32 &&
               client->type == atoms.protocols && client->data.data32[0] == atoms.deleteWindow;
    }
    default:
        return false;
    }
}

} // namespace Platform
