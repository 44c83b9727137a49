#ifndef QTSAVERSCREENS_H
#define QTSAVERSCREENS_H

#include "app/QtPowerState.h"

#include <QPointer>

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class CSettingsFile;
class Marivo1F;
class QtBlackScreen;
class QtEarlyCover;
class QScreen;
class QWidget;

// The full-screen saver: one window on every screen, for as long as that screen is there: the
// scene on the screens the settings choose ("Screens"), black on the others. A screen that comes
// while the saver runs gets its own window; one that goes takes its window along and the saver
// goes on on the others; each change of screens is held against the choice again (the primary
// screen shows the scene while none of the chosen ones is there). Destroys its windows last-made
// first. On battery it does what the settings choose ("OnBattery"): goes on, stands still (no
// frames, no sound), or shows black on every screen, without GL; it follows each change of power.
// Every screen is black before any scene's GL work starts: a window without GL on each (or the
// early black, where the process made one before Qt), and each scene window is made once they
// all show; the black under a scene goes once its first frame has reached the screen.
class QtSaverScreens : public QObject
{
    Q_OBJECT

public:
    explicit QtSaverScreens(QtEarlyCover* early = nullptr, QObject* parent = nullptr);
    ~QtSaverScreens() override;

private slots:
    void arrange();
    void slotScreenRemoved(QScreen* screen);
    void slotPowerAnswered();
    void slotPowerChanged();
    void slotBlackPainted();
    void makeScenes();
    void slotSceneShown();

private:
    // One screen (none: the one window of a display that reports no screen).
    struct Shown
    {
        QScreen* screen = nullptr;
        // What the screen is to show; a scene shows once its window has come.
        bool scene = false;
        // Black without GL: the whole time on a black screen, under a scene until it shows.
        std::unique_ptr<QtBlackScreen> black;
        std::unique_ptr<Marivo1F> window;
    };

    Shown& shownFor(QScreen* screen);
    void showBlack(Shown& shown);
    bool earlyCovers(const QScreen* screen) const;
    void placeOn(QWidget* window, QScreen* screen);
    void watchPower();
    bool showsBlackOnly() const;
    void pauseScenes();

    // The entries of "Screens", read once at the start.
    QStringList chosen;
    // What "OnBattery" chose, read once at the start; the power watch is made for a choice
    // other than Run only.
    QtPowerState::Choice onBattery = QtPowerState::Choice::Run;
    QtPowerState* power = nullptr;
    // Black: every screen black until the system's first answer, for a short while at most.
    bool waitsForPower = false;
    // The saver's run flag and the system's notice, held by the saver as a whole from before
    // its first window on: its screens are black before any scene window holds them, and may
    // all stay black.
    std::unique_ptr<CSettingsFile> runFlag;
    // The black the process made before Qt, where there is one.
    QPointer<QtEarlyCover> early;
    // Scene windows wait for these black windows' first paint, for a short while at most.
    std::vector<QPointer<QtBlackScreen>> unpainted;
    bool scenesPending = false;
    // Each screen's windows, in the order the screens came.
    std::vector<Shown> windows;
};

#endif
