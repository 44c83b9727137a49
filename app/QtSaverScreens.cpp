#include "app/QtSaverScreens.h"

#include "app/ChosenScreens.h"
#include "app/Marivo1F.h"
#include "app/QtBlackScreen.h"
#include "app/QtEarlyCover.h"
#include "platform/windowing.h"
#include "render/settingsfile/CSettingsFile.h"
#include "render/view/CRunFlag.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#ifdef MARIVO_LAYER_SHELL
#include <LayerShellQt/Window>
#endif

namespace {

// How long the black choice waits for the system's first answer before the scene shows: a local
// bus answers within milliseconds, a hung one would hold the scene back no longer than this.
const int powerAnswerMs = 200;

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

QtSaverScreens::QtSaverScreens(QtEarlyCover* early, QObject* parent) : QObject(parent), early(early)
{
    chosen = ChosenScreens::fromSettings();
    onBattery = QtPowerState::chosen();
    watchPower();
    arrange();
    connect(qApp, &QGuiApplication::screenAdded, this, &QtSaverScreens::arrange);
    connect(qApp, &QGuiApplication::screenRemoved, this, &QtSaverScreens::slotScreenRemoved);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &QtSaverScreens::arrange);
}

QtSaverScreens::~QtSaverScreens()
{
    while (!windows.empty())
        windows.pop_back();
    if (!runFlag)
        return;
    Platform::setScreenSaverRunning(false);
    runFlag->writeRunFlag(CRunFlag::key(CRunFlag::Saver), false, runFlag->read());
}

void QtSaverScreens::watchPower()
{
    if (onBattery == QtPowerState::Choice::Run)
        return;
    power = new QtPowerState(this);
    connect(power, &QtPowerState::onBatteryChanged, this, &QtSaverScreens::slotPowerChanged);
    if (onBattery != QtPowerState::Choice::Black)
        return;
    runFlag = std::make_unique<CSettingsFile>();
    runFlag->writeRunFlag(CRunFlag::key(CRunFlag::Saver), true, runFlag->read());
    Platform::setScreenSaverRunning(true);
    if (power->hasAnswered())
        return;
    waitsForPower = true;
    connect(power, &QtPowerState::answered, this, &QtSaverScreens::slotPowerAnswered);
    QTimer::singleShot(powerAnswerMs, this, &QtSaverScreens::slotPowerAnswered);
}

void QtSaverScreens::slotPowerAnswered()
{
    if (!waitsForPower)
        return;
    waitsForPower = false;
    arrange();
}

void QtSaverScreens::slotPowerChanged()
{
    if (onBattery == QtPowerState::Choice::Black)
        arrange();
    else
        pauseScenes();
}

bool QtSaverScreens::showsBlackOnly() const
{
    return onBattery == QtPowerState::Choice::Black && (waitsForPower || power->onBattery());
}

void QtSaverScreens::pauseScenes()
{
    const bool still = onBattery == QtPowerState::Choice::Still && power->onBattery();
    for (const Shown& shown : windows) {
        if (shown.scene)
            static_cast<Marivo1F*>(shown.window.get())
                ->setPause(still ? QtWidgetGL::Pause::Still : QtWidgetGL::Pause::None);
    }
}

// Every screen gets the window the choice gives it; a window of the other kind makes way.
void QtSaverScreens::arrange()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QVector<bool> scene = ChosenScreens::sceneOn(chosen, screens);
    const bool blackOnly = showsBlackOnly();
    if (blackOnly)
        scene.fill(false);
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
    if (screens.isEmpty() && (windows.empty() || windows.back().scene == blackOnly)) {
        const std::vector<Shown> before = std::move(windows);
        windows.clear();
        showOn(nullptr, !blackOnly);
    }
    if (power)
        pauseScenes();
    // A scene window that made way took the system's notice down with it.
    if (runFlag)
        Platform::setScreenSaverRunning(true);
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
    // For now: the early black stays where it covers a black screen, goes once the scene shows.
    if (early && screen && !scene && early->covers(screen->geometry()))
        return;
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
    if (early && screen && scene)
        connect(static_cast<Marivo1F*>(window.get()), &QtWidgetGL::firstFrameShown, this,
                [this, area = screen->geometry()] { early->uncover(area); });
    Platform::setBlackBackground(window->winId());
    window->showFullScreen();
    windows.push_back(Shown{screen, scene, std::move(window)});
}
