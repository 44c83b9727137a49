#ifndef PLATFORM_WINDOWING_H
#define PLATFORM_WINDOWING_H

// The few operating-system calls the full-screen and preview windows need. Plain types only so
// that the Windows implementation compiles without Qt. The files and folders the settings file
// asks about are in platform/files.h.
namespace Platform {

// A native window: an HWND's bits on Windows (a handle read as a signed number is sign-extended,
// as Windows does), an X window id on X11; as wide as Qt's own WId. 0 is no window.
using WindowHandle = unsigned long long;

struct Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Tells the system that a full-screen saver is (no longer) showing. Does nothing on X11: the
// X server's own saver state belongs to the server.
void setScreenSaverRunning(bool running);

// Whether the number names an existing window of any program.
bool windowExists(WindowHandle handle);

// What can be seen of a window: gone (destroyed), hidden (it or a window it lives in is not
// shown) or shown.
enum class WindowState { Gone, Hidden, Shown };
WindowState windowState(WindowHandle handle);

// Whether the display is on, as far as the system tells (Windows: the console display-state
// notification, received by a hidden window of the GUI thread, made at the first call; a
// dimmed display counts as on). Always true where the system tells nothing.
bool displayIsOn();

// Called before the application object exists, by a process that will draw into a window of
// another program, which may destroy it (and ours inside it) at any moment, also mid-frame.
// Such windows are X11 windows: Qt is set to its X11 platform, also inside a Wayland session
// (the X server is then the session's Xwayland). Qt draws through EGL, whose software path
// takes a window that is gone as an empty one; through GLX the software path would go on with
// a size it never got and crash. A choice the user made (QT_XCB_GL_INTEGRATION) stands.
// display is the X display the command line names (-display), null for the usual one.
// Returns false when no X display can be reached: the mode cannot run. Windows: always true.
bool prepareForForeignWindow(const char* display);

// What the session's environment and its X server tell of the session, for the full-screen
// saver's choice of Qt platform.
enum class SessionType { Wayland, X11, Other };                // XDG_SESSION_TYPE (tty, unset, ...)
enum class XServer { NotNamed, Unreachable, Xwayland, Other }; // the X display, when one is named

// Whether the full-screen saver is a Wayland client, given a compositor's socket in the
// environment. A session type of wayland or x11 says it; otherwise (a compositor or an X server
// started from a console keeps tty) the X display tells: a compositor's own X server is
// Xwayland, so any other X server that answers is the real screen, and a Wayland socket beside
// it leaked in (a nested compositor's).
inline bool fullScreenOnWayland(SessionType type, XServer x)
{
    if (type != SessionType::Other)
        return type == SessionType::Wayland;
    return x != XServer::Other;
}

// Called before the application object exists by the full-screen saver. With a compositor's
// socket in the environment and fullScreenOnWayland true, the saver is a Wayland client of its
// own (X11 only where Qt's Wayland platform is missing), and its windows are overlay layer
// surfaces where the build and the compositor offer them; otherwise it stays an X11 client.
// display is the X display the command line names (-display), null for DISPLAY; it is asked
// only when the session type does not tell. What the user chose (QT_QPA_PLATFORM,
// QT_WAYLAND_SHELL_INTEGRATION) stands. Windows: nothing.
void prepareForFullScreen(const char* display);

// The full-screen saver's early black: from before the application object exists until the
// saver's own windows show, every monitor of the X display is covered by a black window of a
// connection of its own (the server fills each in at its map, with the pointer hidden over it),
// which also takes the input that reaches it. Made by coverScreens, ended by endCover.
struct Cover;

// What reached the cover's windows since the last look.
struct CoverInput
{
    bool pressed = false; // a key or a button (the wheel's buttons count as no press)
    int movements = 0;    // pointer movements, one per movement the server reported
    bool broken = false;  // the connection is gone, and the black with it
};

// Called by the full-screen saver once prepareForFullScreen has chosen Qt's platform, before
// the application object exists: covers each monitor (RandR's, or the whole screen without
// them) of display (-display; null for DISPLAY) and returns at once, without waiting for the
// server. Null when Qt will be no X11 client (QT_QPA_PLATFORM names another platform first) or
// the display cannot be reached. Windows: always null.
Cover* coverScreens(const char* display);
// A descriptor that turns readable when input may have arrived, for the caller's event loop.
int coverDescriptor(const Cover* cover);
// Everything that arrived since the last call; never waits.
CoverInput readCover(Cover* cover);
// Whether all of area (in the display's pixels: X11 root coordinates) lies under cover windows
// that are still up.
bool covers(const Cover* cover, const Rect& area);
// The saver's own window shows in area: the cover windows that lie within the areas shown so
// far go, once the server has carried out what Qt's connection asked until now (its frame).
void uncover(Cover* cover, const Rect& area);
void endCover(Cover* cover);

// Called before a scene makes its media player. Windows: Qt's media back end builds its graph on
// a thread of its own that never joins a COM apartment, which works only while the process has
// a multithreaded apartment; that came from the system's audio threads, some time after the
// start, so now and then the graph found none and the sound stayed silent. The process keeps
// one from the first call on. Nothing elsewhere.
void prepareSoundThreads();

// The native window shows black wherever nothing has been drawn yet, from its first map on,
// instead of what was on the screen before.
void setBlackBackground(WindowHandle window);

// Places our native window child inside the foreign window host, at the host's top-left
// corner; its size is left alone. Returns whether the system accepted the new parent.
bool embed(WindowHandle child, WindowHandle host);

// The inner area of the host in its own coordinates; all zero when it does not exist.
Rect clientRect(WindowHandle host);

// Where the window's inner area lies on the whole desktop: X11 root coordinates, Windows screen
// coordinates (device pixels); all zero when it does not exist.
Rect desktopRect(WindowHandle window);

// The window that covers the whole default screen: the root window on X11, the desktop window
// on Windows.
WindowHandle rootWindow();

// What happened to a watched window since the last look.
struct WindowNews
{
    bool resized = false;
    bool gone = false;
    int width = 0; // the latest size, when resized
    int height = 0;
};

// A watch on a foreign window's size and existence; made by watchWindow, ended by endWatch.
struct Watch;

// Starts watching host; null where the system offers no such watch (Windows) or host does not
// exist.
Watch* watchWindow(WindowHandle host);
// A descriptor that turns readable when news may have arrived, for the caller's event loop.
int watchDescriptor(const Watch* watch);
// Everything that arrived since the last call. A watch whose connection broke reports gone.
WindowNews readWatch(Watch* watch);
void endWatch(Watch* watch);

// The rule for native events reaching our windows: true when the event asks us to close
// (system command or window destruction on Windows; our window destroyed or the window
// manager's delete request on X11). eventType is the name Qt gives to message's type.
bool closesOnNativeMessage(const char* eventType, void* message);

} // namespace Platform

#endif
