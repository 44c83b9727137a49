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

// How long scene windows wait for the black windows' first paint: a compositor exposes a new
// window within milliseconds; one that shows an output no window (a hidden output) never does.
const int blackPaintMs = 250;

QRect areaOf(const Platform::Rect& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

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
    runFlag = std::make_unique<CSettingsFile>();
    runFlag->writeRunFlag(CRunFlag::key(CRunFlag::Saver), true, runFlag->read());
    Platform::setScreenSaverRunning(true);
    watchPower();
    arrange();
    connect(qApp, &QGuiApplication::screenAdded, this, &QtSaverScreens::arrange);
    connect(qApp, &QGuiApplication::screenRemoved, this, &QtSaverScreens::slotScreenRemoved);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &QtSaverScreens::arrange);
    // Black screens that the early black covered get a black window of their own.
    if (early)
        connect(early, &QtEarlyCover::lost, this, &QtSaverScreens::arrange);
}

// Last made first, each scene before the black under it.
QtSaverScreens::~QtSaverScreens()
{
    while (!windows.empty()) {
        windows.back().window.reset();
        windows.pop_back();
    }
    Platform::setScreenSaverRunning(false);
    runFlag->writeRunFlag(CRunFlag::key(CRunFlag::Saver), false, runFlag->read());
}

void QtSaverScreens::watchPower()
{
    if (onBattery == QtPowerState::Choice::Run)
        return;
    power = new QtPowerState(this);
    connect(power, &QtPowerState::onBatteryChanged, this, &QtSaverScreens::slotPowerChanged);
    if (onBattery != QtPowerState::Choice::Black || power->hasAnswered())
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
        if (shown.window)
            shown.window->setPause(still ? QtWidgetGL::Pause::Still : QtWidgetGL::Pause::None);
    }
}

// Every screen gets black at once where it has none, and the scene where the choice gives it
// one once all of them show; a scene that makes way goes once the black covers its screen.
void QtSaverScreens::arrange()
{
    QList<QScreen*> screens = QGuiApplication::screens();
    QVector<bool> scene = ChosenScreens::sceneOn(chosen, screens);
    // At least one window, as for a display that reports no screen at all.
    if (screens.isEmpty()) {
        screens.append(nullptr);
        scene.append(true);
    }
    if (showsBlackOnly())
        scene.fill(false);
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [&](const Shown& w) { return !screens.contains(w.screen); }),
                  windows.end());
    bool wantsScenes = false;
    for (int i = 0; i < screens.size(); ++i) {
        Shown& shown = shownFor(screens[i]);
        shown.scene = scene[i];
        if (!shown.black && !(shown.scene && shown.window) && !earlyCovers(shown.screen))
            showBlack(shown);
        if (!shown.scene)
            shown.window.reset();
        wantsScenes = wantsScenes || (shown.scene && !shown.window);
    }
    if (wantsScenes && !scenesPending) {
        scenesPending = true;
        QTimer::singleShot(unpainted.empty() ? 0 : blackPaintMs, this, &QtSaverScreens::makeScenes);
    }
    if (power)
        pauseScenes();
    // A scene window that made way took the system's notice down with it.
    Platform::setScreenSaverRunning(true);
}

QtSaverScreens::Shown& QtSaverScreens::shownFor(QScreen* screen)
{
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [screen](const Shown& w) { return w.screen == screen; });
    if (found != windows.end())
        return *found;
    windows.push_back(Shown{screen, false, nullptr, nullptr});
    return windows.back();
}

void QtSaverScreens::showBlack(Shown& shown)
{
    shown.black = std::make_unique<QtBlackScreen>(nullptr);
    unpainted.emplace_back(shown.black.get());
    connect(shown.black.get(), &QtBlackScreen::painted, this, &QtSaverScreens::slotBlackPainted);
    placeOn(shown.black.get(), shown.screen);
}

bool QtSaverScreens::earlyCovers(const QScreen* screen) const
{
    if (!early || !screen)
        return false;
    const QRect g = screen->geometry();
    return early->covers(QRect(g.topLeft(), g.size() * screen->devicePixelRatio()));
}

void QtSaverScreens::slotBlackPainted()
{
    unpainted.erase(
        std::remove_if(unpainted.begin(), unpainted.end(),
                       [](const QPointer<QtBlackScreen>& b) { return !b || b->hasPainted(); }),
        unpainted.end());
    if (unpainted.empty() && scenesPending)
        QTimer::singleShot(0, this, &QtSaverScreens::makeScenes);
}

void QtSaverScreens::makeScenes()
{
    if (!scenesPending)
        return;
    scenesPending = false;
    unpainted.clear();
    for (Shown& shown : windows) {
        if (!shown.scene || shown.window)
            continue;
        shown.window = std::make_unique<Marivo1F>(nullptr);
        shown.window->setBlackBeneath(shown.black || earlyCovers(shown.screen));
        connect(shown.window.get(), &QtWidgetGL::firstFrameShown, this,
                &QtSaverScreens::slotSceneShown);
        placeOn(shown.window.get(), shown.screen);
    }
    if (power)
        pauseScenes();
}

// The black under the scene, the early one too, goes once the scene has reached the screen.
void QtSaverScreens::slotSceneShown()
{
    for (Shown& shown : windows) {
        if (shown.window.get() != sender())
            continue;
        shown.black.reset();
        if (early)
            early->uncover(areaOf(Platform::desktopRect(shown.window->winId())));
    }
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
void QtSaverScreens::placeOn(QWidget* window, QScreen* screen)
{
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
}
