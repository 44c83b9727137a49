#ifndef QTSAVERSCREENS_H
#define QTSAVERSCREENS_H

#include "app/QtPowerState.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class CSettingsFile;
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

private:
    struct Shown
    {
        QScreen* screen = nullptr;
        bool scene = false;
        std::unique_ptr<QWidget> window;
    };

    void showOn(QScreen* screen, bool scene);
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
    // Black: the saver's run flag and the system's notice, held by the saver as a whole while
    // its screens may all be black (no scene window holds them then).
    std::unique_ptr<CSettingsFile> runFlag;
    // The black the process covered the screens with before Qt started (X11).
    QtEarlyCover* early = nullptr;
    // Each screen's window, in the order they were made.
    std::vector<Shown> windows;
};

#endif
