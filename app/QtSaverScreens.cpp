#include "app/QtSaverScreens.h"

#include "app/Marivo1F.h"
#include "platform/windowing.h"

#include <QGuiApplication>
#include <QScreen>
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
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        showOn(screen);
    // At least one window, as for a display that reports no screen at all.
    if (screens.isEmpty())
        showOn(nullptr);
    connect(qApp, &QGuiApplication::screenAdded, this, &QtSaverScreens::slotScreenAdded);
    connect(qApp, &QGuiApplication::screenRemoved, this, &QtSaverScreens::slotScreenRemoved);
}

QtSaverScreens::~QtSaverScreens()
{
    while (!windows.empty())
        windows.pop_back();
}

void QtSaverScreens::slotScreenAdded(QScreen* screen)
{
    if (std::none_of(windows.begin(), windows.end(),
                     [screen](const auto& w) { return w.first == screen; }))
        showOn(screen);
}

void QtSaverScreens::slotScreenRemoved(QScreen* screen)
{
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [screen](const auto& w) { return w.first == screen; }),
                  windows.end());
}

// The window is tied to its screen before it is shown: on X11 by its geometry, on Wayland,
// where a client cannot place its windows, by the output it asks to cover.
void QtSaverScreens::showOn(QScreen* screen)
{
    auto window = std::make_unique<Marivo1F>(nullptr);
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
    windows.emplace_back(screen, std::move(window));
}
