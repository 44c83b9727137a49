#include "app/platform.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

// Every call opens its own short-lived connection to the display named by DISPLAY: the
// calls are rare (start-up and closing) and this keeps the file independent of the
// toolkit's connection.
namespace {

struct Disconnect
{
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// A connection that is null when the display cannot be reached.
Connection connect()
{
    Connection c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get()))
        c.reset();
    return c;
}

// X ids are unsigned 32-bit numbers and none is 0.
bool isWindowId(long long handle)
{
    return handle > 0 && handle <= 0xFFFFFFFFLL;
}

// The geometry of a window, or null when it does not exist.
std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(xcb_connection_t* c,
                                                                         long long handle)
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

// The atoms of the window manager's delete request, looked up once; both stay XCB_ATOM_NONE
// when the display cannot be reached, which then matches no event.
struct DeleteAtoms
{
    xcb_atom_t protocols = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow = XCB_ATOM_NONE;
};

const DeleteAtoms& deleteAtoms()
{
    static const DeleteAtoms atoms = [] {
        DeleteAtoms a;
        if (Connection c = connect()) {
            a.protocols = internAtom(c.get(), "WM_PROTOCOLS");
            a.deleteWindow = internAtom(c.get(), "WM_DELETE_WINDOW");
        }
        return a;
    }();
    return atoms;
}

} // namespace

// A connection of its own, so that the host's events reach us without the toolkit.
struct Platform::Watch
{
    Connection connection;
    xcb_window_t window = XCB_WINDOW_NONE;
};

namespace Platform {

void setScreenSaverRunning(bool running)
{
    static_cast<void>(running);
}

bool windowExists(long long handle)
{
    if (!isWindowId(handle))
        return false;
    Connection c = connect();
    return c && geometry(c.get(), handle) != nullptr;
}

bool embed(unsigned long long child, long long host)
{
    if (child == 0 || child > 0xFFFFFFFFULL || !isWindowId(host))
        return false;
    Connection c = connect();
    if (!c)
        return false;
    // The checked request waits for the server's answer, so the window has moved when this
    // returns and a bad id shows up as an error.
    const xcb_void_cookie_t cookie = xcb_reparent_window_checked(
        c.get(), static_cast<xcb_window_t>(child), static_cast<xcb_window_t>(host), 0, 0);
    xcb_generic_error_t* error = xcb_request_check(c.get(), cookie);
    std::free(error);
    return error == nullptr;
}

Rect clientRect(long long host)
{
    Rect r;
    if (!isWindowId(host))
        return r;
    Connection c = connect();
    if (!c)
        return r;
    if (auto g = geometry(c.get(), host)) {
        r.right = g->width;
        r.bottom = g->height;
    }
    return r;
}

long long rootWindow()
{
    int screen = 0;
    Connection c(xcb_connect(nullptr, &screen));
    if (xcb_connection_has_error(c.get()))
        return 0;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
    for (; it.rem > 0 && screen > 0; --screen)
        xcb_screen_next(&it);
    return it.rem > 0 ? it.data->root : 0;
}

Watch* watchWindow(long long host)
{
    if (!isWindowId(host))
        return nullptr;
    Connection c = connect();
    if (!c)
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
