#ifndef XDISPLAY_H
#define XDISPLAY_H

#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// A reply of the X server, freed when it goes.
template <typename T> using XReply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> XReply<T> xReply(T* p)
{
    return XReply<T>(p, &std::free);
}

// A test's own connection to the X server: it plays the other programs (a screensaver host,
// a window manager) with no toolkit involved.
class XDisplay
{
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool ok() const;
    xcb_connection_t* connection() const { return c; }
    xcb_window_t root() const;

    // A mapped top-level window with a plain background.
    xcb_window_t createWindow(const QRect& geometry);
    // A mapped top-level window that only takes input: X refuses it drawable children.
    xcb_window_t createInputOnlyWindow(const QRect& geometry);
    void destroyWindow(xcb_window_t w);
    void resizeWindow(xcb_window_t w, int width, int height);
    void mapWindow(xcb_window_t w);
    void unmapWindow(xcb_window_t w);
    // Waits until the server has carried out every request sent so far.
    void sync();

    QVector<quint32> children(xcb_window_t w);
    // Position in the parent and size; null when the window does not exist.
    QRect geometry(xcb_window_t w);
    bool isViewable(xcb_window_t w);
    // What the window shows on screen, children included; of the whole window, or of area in
    // its coordinates.
    QImage image(xcb_window_t w);
    QImage image(xcb_window_t w, const QRect& area);
    // The root window's background: what the screen shows where no window covers it.
    void paintRoot(quint32 rgb);
    // What the screen shows at p, windows included, as 0xRRGGBB.
    quint32 rootPixel(const QPoint& p);
    xcb_atom_t atom(const char* name);
    // Viewable top-level windows whose _NET_WM_PID is pid.
    QVector<quint32> windowsOf(qint64 pid);
    QString title(xcb_window_t w);
    // A window-manager protocol message, delivered to the program that created the window.
    void sendProtocolMessage(xcb_window_t w, const char* protocol);

private:
    xcb_connection_t* c = nullptr;
};

#endif
