#include "app/QtSaverScreens.h"

#include "app/ChosenScreens.h"
#include "app/Marivo1F.h"
#include "app/QtBlackScreen.h"
#include "platform/windowing.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#ifdef MARIVO_LAYER_SHELL
#include <LayerShellQt/Window>
#endif

namespace {

#ifdef MARIVO_LAYER_SHELL
// On a Wayland compositor with layer surfaces: the window is the topmost layer of its output,
// over panels and full-screen windows, stretched to all four edges, and takes the keyboard.
void useOverlayLayer(QWindow* window, QScreen* screen)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    LayerShellQt::Window* layer = LayerShellQt::Window::get(window);
    layer->setLayer(LayerShellQt::Window::LayerOverlay);
    layer->setAnchors(LayerShellQt::Window::Anchors(
        LayerShellQt::Window::AnchorTop | LayerShellQt::Window::AnchorBottom |
        LayerShellQt::Window::AnchorLeft | LayerShellQt::Window::AnchorRight));
    layer->setExclusiveZone(-1);
    layer->setKeyboardInteractivity(LayerShellQt::Window::KeyboardInteractivityExclusive);
    layer->setScope(QStringLiteral("marivo"));
    layer->setDesiredOutput(screen);
}
#endif

} // namespace

QtSaverScreens::QtSaverScreens(QObject* parent) : QObject(parent)
{
    chosen = ChosenScreens::fromSettings();
    arrange();
    connect(qApp, &QGuiApplication::screenAdded, this, &QtSaverScreens::arrange);
    connect(qApp, &QGuiApplication::screenRemoved, this, &QtSaverScreens::slotScreenRemoved);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &QtSaverScreens::arrange);
}

QtSaverScreens::~QtSaverScreens()
{
    while (!windows.empty())
        windows.pop_back();
}

// Every screen gets the window the choice gives it; a window of the other kind makes way.
void QtSaverScreens::arrange()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QVector<bool> scene = ChosenScreens::sceneOn(chosen, screens);
    for (int i = 0; i < screens.size(); ++i) {
        const auto shown = std::find_if(windows.begin(), windows.end(),
                                        [&](const Shown& w) { return w.screen == screens[i]; });
        if (shown != windows.end() && shown->scene == scene[i])
            continue;
        // The window that makes way goes once the new one covers the screen.
        std::unique_ptr<QWidget> before;
        if (shown != windows.end()) {
            before = std::move(shown->window);
            windows.erase(shown);
        }
        showOn(screens[i], scene[i]);
    }
    // At least one window, as for a display that reports no screen at all.
    if (screens.isEmpty() && windows.empty())
        showOn(nullptr, true);
}

void QtSaverScreens::slotScreenRemoved(QScreen* screen)
{
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [screen](const Shown& w) { return w.screen == screen; }),
                  windows.end());
    // Qt takes the screen out of its list after this signal.
    QTimer::singleShot(0, this, &QtSaverScreens::arrange);
}

// The window is tied to its screen before it is shown: on X11 by its geometry, on Wayland,
// where a client cannot place its windows, by the output it asks to cover.
void QtSaverScreens::showOn(QScreen* screen, bool scene)
{
    std::unique_ptr<QWidget> window;
    if (scene)
        window = std::make_unique<Marivo1F>(nullptr);
    else
        window = std::make_unique<QtBlackScreen>(nullptr);
    if (screen) {
        window->setGeometry(screen->geometry());
        window->winId();
        window->windowHandle()->setScreen(screen);
#ifdef MARIVO_LAYER_SHELL
        useOverlayLayer(window->windowHandle(), screen);
#endif
    }
    Platform::setBlackBackground(window->winId());
    window->showFullScreen();
    windows.push_back(Shown{screen, scene, std::move(window)});
}
