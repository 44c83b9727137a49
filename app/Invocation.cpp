#include "app/Invocation.h"

#include "app/ChosenScreens.h"
#include "app/Marivo2F.h"
#include "app/QtEarlyCover.h"
#include "app/QtHackBlack.h"
#include "app/QtHackSea.h"
#include "app/QtPowerState.h"
#include "app/QtQuitOnSignal.h"
#include "app/QtSaverScreens.h"
#include "settings/Marivo3F.h"

#include <QApplication>
#include <QSurfaceFormat>
#include <cstdio>
#include <utility>

namespace {

// How one of Qt's options takes its value.
enum class Takes {
    Nothing,   // a switch alone
    Next,      // the next argument; the option goes also when it is the last one
    NextIfAny, // the next argument; as the last one the option stays
    Joined,    // "-name=value": the name ends with '='
};

struct QtOption
{
    const char* name;
    Takes takes;
};

// Qt 5.15's and 6's readings of argv, in the order the application object runs them; each takes
// its options out ("--name" counts as "-name") before the next one reads what is left.
// QGuiApplication, choosing the platform. -geometry, -title and -icon only when that is xcb,
// where the modes drawing on X11 always are.
const QtOption platformOptions[] = {
    {"-platformpluginpath", Takes::Next},
    {"-platform", Takes::Next},
    {"-platformtheme", Takes::Next},
    {"-qwindowgeometry", Takes::Next},
    {"-qwindowtitle", Takes::Next},
    {"-qwindowicon", Takes::Next},
#ifndef Q_OS_WIN
    {"-geometry", Takes::Next},
    {"-title", Takes::Next},
    {"-icon", Takes::Next},
#endif
};

#ifndef Q_OS_WIN
// The xcb platform plugin.
const QtOption xcbOptions[] = {{"-display", Takes::NextIfAny},
                               {"-name", Takes::NextIfAny},
                               {"-visual", Takes::NextIfAny},
                               {"-nograb", Takes::Nothing},
                               {"-dograb", Takes::Nothing}};
#endif

// QCoreApplication.
const QtOption coreOptions[] = {{"-qmljsdebugger=", Takes::Joined},
                                {"-qmljsdebugger", Takes::NextIfAny}};

// QGuiApplication once the platform is there.
const QtOption guiOptions[] = {{"-plugin", Takes::Next},       {"-reverse", Takes::Nothing},
                               {"-session", Takes::NextIfAny}, {"-testability", Takes::Nothing},
                               {"-style=", Takes::Joined},     {"-style", Takes::NextIfAny}};

// QApplication.
const QtOption widgetOptions[] = {{"-qdevel", Takes::Nothing},
                                  {"-qdebug", Takes::Nothing},
                                  {"-stylesheet", Takes::NextIfAny},
                                  {"-stylesheet=", Takes::Joined},
                                  {"-widgetcount", Takes::Nothing}};

// How many arguments from i on one of options takes (0 when args[i] is none of them); name and
// value are set to the option's.
template <std::size_t N>
int taken(const QStringList& args, int i, const QtOption (&options)[N], const char** name,
          QString* value)
{
    QString arg = args.at(i);
    if (!arg.startsWith(QLatin1Char('-')))
        return 0;
    if (arg.startsWith(QLatin1String("--")))
        arg.remove(0, 1);
    const bool last = i + 1 == args.size();
    for (const QtOption& option : options) {
        const QLatin1String spelt(option.name);
        if (option.takes == Takes::Joined) {
            if (!arg.startsWith(spelt))
                continue;
            *name = option.name;
            *value = arg.mid(spelt.size());
            return 1;
        }
        if (arg != spelt || (option.takes == Takes::NextIfAny && last))
            continue;
        *name = option.name;
        if (option.takes == Takes::Nothing)
            return 1;
        *value = args.value(i + 1);
        return last ? 1 : 2;
    }
    return 0;
}

// The arguments (the program first) without options, as one of Qt's readings leaves them;
// display is set to the value of the last -display among them.
template <std::size_t N>
QStringList without(const QStringList& args, const QtOption (&options)[N], QByteArray* display)
{
    QStringList left = args.mid(0, 1);
    for (int i = 1; i < args.size();) {
        const char* name = nullptr;
        QString value;
        const int n = taken(args, i, options, &name, &value);
        if (n == 0)
            left << args.at(i);
        else if (qstrcmp(name, "-display") == 0)
            *display = value.toLocal8Bit();
        i += n == 0 ? 1 : n;
    }
    return left;
}

// An X window id as screensaver daemons write it: hexadecimal after "0x", decimal otherwise;
// 0 when the text is no such number.
Platform::WindowHandle windowIdOf(const QString& text)
{
    bool ok = false;
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const qulonglong id = hex ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    return ok && id <= 0xFFFFFFFFULL ? id : 0;
}

// Window made from args and shown until the event loop ends. A stop signal ends the loop the
// normal way, from before the window holds its run flag.
template <class Window, class... Args> int runWindow(Args&&... args)
{
    QtQuitOnSignal stopRequests;
    Window window(std::forward<Args>(args)...);
    window.show();
    return QApplication::exec();
}

QStringList fromArgv(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        if (argv[i])
            args << QString::fromLocal8Bit(argv[i]);
    }
    return args;
}

} // namespace

Invocation::Invocation(const QStringList& arguments)
{
    m_left = without(arguments, platformOptions, &m_display);
#ifndef Q_OS_WIN
    m_left = without(m_left, xcbOptions, &m_display);
#endif
    m_left = without(m_left, coreOptions, &m_display);
    m_left = without(m_left, guiOptions, &m_display);
    m_left = without(m_left, widgetOptions, &m_display);

    const QString first = m_left.value(1);
    if (first == QLatin1String("--root")) {
        m_mode = Mode::HackRoot;
    } else if (first == QLatin1String("--window-id")) {
        m_mode = Mode::HackWindow;
    } else if (first.compare(QLatin1String("/s"), Qt::CaseInsensitive) == 0) {
        m_mode = Mode::FullScreen;
    } else if (first.compare(QLatin1String("/p"), Qt::CaseInsensitive) == 0) {
        m_mode = Mode::Preview;
    } else {
        return;
    }
    m_switch = first.startsWith(QLatin1Char('/')) ? first.toLower() : first;
    if (m_left.size() > 2)
        m_handleText = m_left.at(2);
}

Invocation::Invocation(int argc, char** argv) : Invocation(fromArgv(argc, argv)) {}

int Invocation::previewHandle() const
{
    return m_handleText.toInt(nullptr, 10);
}

Platform::WindowHandle Invocation::windowId() const
{
    return windowIdOf(m_handleText);
}

bool Invocation::preparePlatform()
{
    if (m_mode == Mode::Settings)
        return true;
    const char* display = m_display.isNull() ? nullptr : m_display.constData();
    if (m_mode == Mode::FullScreen) {
        Platform::prepareForFullScreen(display);
        // Qt takes a while to start: the screens are black meanwhile.
        m_cover.reset(Platform::coverScreens(display));
        return true;
    }
    if (Platform::prepareForForeignWindow(display))
        return true;
    std::fprintf(stderr, "Marivo: %s needs an X11 display, and none can be reached\n",
                 qPrintable(m_switch));
    return false;
}

int Invocation::run()
{
    QCoreApplication::setApplicationName(QStringLiteral("Marivo"));
    switch (m_mode) {
    case Mode::FullScreen:
        return runFullScreen();
    case Mode::Preview:
        return runPreview();
    case Mode::HackWindow:
    case Mode::HackRoot:
        return runHack();
    case Mode::Settings:
        break;
    }
    return runSettings();
}

// A Wayland window swaps only once the compositor has called back for its last frame, and waits
// up to 100 ms for that. A compositor holding a change of the output back until each window has
// answered it (sway, as the scene windows map over the black ones) calls back no window there
// meanwhile: every screen's first frames would wait on one another. The scene's own timer paces
// its frames.
void Invocation::swapWithoutWaiting()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
}

// One window per screen, each on its own screen, also on screens that come while it runs; the
// early black stays where they do not show yet.
int Invocation::runFullScreen()
{
    QtQuitOnSignal stopRequests;
    // The saver ends on input or a stop request, never because Qt's windows went: where the
    // early black stays, a screen that goes may take the last of them along.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    swapWithoutWaiting();
    QtEarlyCover early(m_cover.release());
    QtSaverScreens screens(&early);
    return QApplication::exec();
}

int Invocation::runPreview() const
{
    if (m_handleText.isNull()) {
        std::fprintf(stderr, "Marivo: /p needs the handle of the window to show the preview in\n");
        return 2;
    }
    const int handle = previewHandle();
    if (!Platform::windowExists(handle)) {
        std::fprintf(stderr, "Marivo: no window with handle \"%s\" to show the preview in\n",
                     qPrintable(m_handleText));
        return 2;
    }
    return showPreview(handle);
}

int Invocation::showPreview(int handle)
{
    return runWindow<Marivo2F>(handle, nullptr);
}

// --window-id ID draws into the window ID; --root into the window the daemon names in
// XSCREENSAVER_WINDOW, or into the root window when it names none.
int Invocation::runHack() const
{
    QString text = m_handleText;
    Platform::WindowHandle window = 0;
    if (m_mode == Mode::HackWindow) {
        if (text.isNull()) {
            std::fprintf(stderr, "Marivo: --window-id needs the id of the window to draw into\n");
            return 2;
        }
        window = windowId();
    } else {
        text = qEnvironmentVariable("XSCREENSAVER_WINDOW");
        window = text.isEmpty() ? Platform::rootWindow() : windowIdOf(text);
    }
    if (!Platform::windowExists(window)) {
        std::fprintf(stderr, "Marivo: no window \"%s\" to draw into\n", qPrintable(text));
        return 2;
    }
    if (m_mode == Mode::HackRoot && !hackShowsScene(window))
        return runWindow<QtHackBlack>(window, nullptr);
    QtQuitOnSignal stopRequests;
    QtHackSea hack(window, nullptr);
    // The daemon's own saver (--root) does on battery what the settings choose; a settings
    // program's preview (--window-id) always runs.
    if (m_mode == Mode::HackRoot)
        QtPowerState::pauseOnBattery(&hack);
    hack.show();
    return QApplication::exec();
}

// The daemon lends one window per monitor: the scene goes into those over a screen the settings
// choose. --window-id is the daemon's settings preview, which always shows the scene.
bool Invocation::hackShowsScene(Platform::WindowHandle window)
{
    const Platform::Rect r = Platform::desktopRect(window);
    return ChosenScreens::sceneIn(ChosenScreens::fromSettings(),
                                  QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
}

int Invocation::runSettings() const
{
    return runWindow<Marivo3F>(nullptr);
}
