/*
 * Gives tests blocking calls over one xcb connection: they make and change windows, read back
 * their state and pixels, and send protocol messages. A query waits for its reply, which XReply
 * frees, and turns a missing one into a null, empty or false result. Calls that change a window
 * end with sync(), so the server has handled the request before the caller goes on. Check ok()
 * before anything else, since root() reads the setup data of a working connection.
 */
#include "tests/support/XDisplay.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template <typename T> XReply<T> reply(T* p)
{
    return xReply(p);
}

} // namespace

XDisplay::XDisplay() : c(xcb_connect(nullptr, nullptr)) {}

XDisplay::~XDisplay()
{
    xcb_disconnect(c);
}

bool XDisplay::ok() const
{
    // xcb_connect returns an object even when it fails, so only the error state tells; the
    // destructor must disconnect it either way.
    return xcb_connection_has_error(c) == 0;
}

xcb_window_t XDisplay::root() const
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_window_t XDisplay::createWindow(const QRect& g)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(g.x()), int16_t(g.y()),
                      uint16_t(g.width()), uint16_t(g.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, values);
    xcb_map_window(c, w);
    sync();
    return w;
}

xcb_window_t XDisplay::createInputOnlyWindow(const QRect& g)
{
    const xcb_window_t w = xcb_generate_id(c);
    // An input-only window must have depth 0 and border width 0 and can have no background, or the
    // server refuses it.
    xcb_create_window(c, 0, w, root(), int16_t(g.x()), int16_t(g.y()), uint16_t(g.width()),
                      uint16_t(g.height()), 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    xcb_map_window(c, w);
    sync();
    return w;
}

void XDisplay::destroyWindow(xcb_window_t w)
{
    xcb_destroy_window(c, w);
    sync();
}

void XDisplay::resizeWindow(xcb_window_t w, int width, int height)
{
    // The values must stand in the order of the mask's bits: width before height.
    const uint32_t values[] = {uint32_t(width), uint32_t(height)};
    xcb_configure_window(c, w, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    sync();
}

void XDisplay::mapWindow(xcb_window_t w)
{
    xcb_map_window(c, w);
    sync();
}

void XDisplay::unmapWindow(xcb_window_t w)
{
    xcb_unmap_window(c, w);
    sync();
}

void XDisplay::sync()
{
    // The server handles a connection's requests in order, so this reply proves that the earlier
    // ones are done. The answer itself is thrown away.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

QVector<quint32> XDisplay::children(xcb_window_t w)
{
    QVector<quint32> result;
    const auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    if (tree) {
        // The server lists children from the bottom of the stack to the top. The list lies inside
        // the reply, so it is copied out before tree frees it.
        const xcb_window_t* list = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            result.append(list[i]);
    }
    return result;
}

QRect XDisplay::geometry(xcb_window_t w)
{
    const auto g = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    return g ? QRect(g->x, g->y, g->width, g->height) : QRect();
}

bool XDisplay::isViewable(xcb_window_t w)
{
    const auto a =
        reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    // Viewable is more than mapped: a mapped window inside an unmapped parent does not count.
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

QImage XDisplay::image(xcb_window_t w)
{
    // The area is in the window's own coordinates, so the position geometry() gives is dropped: a
    // 640 x 480 window at (100, 50) is read from (0, 0).
    return image(w, QRect(QPoint(), geometry(w).size()));
}

QImage XDisplay::image(xcb_window_t w, const QRect& area)
{
    const auto r = reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, int16_t(area.x()), int16_t(area.y()),
                      uint16_t(area.width()), uint16_t(area.height()), ~0u),
        nullptr));
    // No reply comes when the window is not viewable or the area reaches off the screen. Other
    // depths are turned down because the data is read below as 32-bit RGB.
    if (!r || r->depth != 24)
        return QImage();
    // This QImage only borrows the reply's memory; copy() gives the result its own before r frees
    // it.
    return QImage(xcb_get_image_data(r.get()), area.width(), area.height(), QImage::Format_RGB32)
        .copy();
}

void XDisplay::paintRoot(quint32 rgb)
{
    xcb_change_window_attributes(c, root(), XCB_CW_BACK_PIXEL, &rgb);
    // A new background does not repaint by itself. Width and height 0 stretch the cleared area to
    // the window's far edges.
    xcb_clear_area(c, 0, root(), 0, 0, 0, 0);
    sync();
}

quint32 XDisplay::rootPixel(const QPoint& p)
{
    const QImage pixel = image(root(), QRect(p, QSize(1, 1)));
    // The mask drops the opaque alpha byte: 0xff3366cc becomes 0x3366cc. The failure value keeps
    // its top byte set, so it equals no colour.
    return pixel.isNull() ? 0xffffffffu : pixel.pixel(0, 0) & 0xffffffu;
}

xcb_atom_t XDisplay::atom(const char* name)
{
    const auto r = reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QVector<quint32> XDisplay::windowsOf(qint64 pid)
{
    QVector<quint32> result;
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    for (quint32 w : children(root())) {
        const auto p = reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        // A window without the property, or with one of another type, still gets a reply, but with
        // no value in it.
        if (!p || xcb_get_property_value_length(p.get()) != 4)
            continue;
        const quint32 owner = *static_cast<quint32*>(xcb_get_property_value(p.get()));
        if (owner == pid && isViewable(w))
            result.append(w);
    }
    return result;
}

QString XDisplay::title(xcb_window_t w)
{
    // The length counts 32-bit units, so at most 1024 bytes of title are read. A window without
    // the property gives an empty string.
    const auto p = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 256), nullptr));
    if (!p)
        return QString();
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(p.get())),
                             xcb_get_property_value_length(p.get()));
}

void XDisplay::sendProtocolMessage(xcb_window_t w, const char* protocol)
{
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom(protocol);
    event.data.data32[1] = XCB_CURRENT_TIME;
    // The empty event mask makes the server deliver this to the window's creator, whatever events
    // that program selected.
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    sync();
}
