#ifndef CHOSENSCREENS_H
#define CHOSENSCREENS_H

#include <QList>
#include <QStringList>
#include <QVector>

class QRect;
class QScreen;

// The setting "Screens" held against the screens Qt reports now, by the rule of
// render/settingsfile/CScreenChoice: for the full-screen saver's windows, and for hack mode,
// whose daemon lends it one window per monitor.
namespace ChosenScreens {

// The setting's entries as the settings file holds them now.
QStringList fromSettings();
// For each of screens, whether it shows the scene.
QVector<bool> sceneOn(const QStringList& chosen, const QList<QScreen*>& screens);
// Whether a window over area (device pixels, desktop coordinates) shows the scene: when any
// screen it covers does, and when it covers none that Qt knows.
bool sceneIn(const QStringList& chosen, const QRect& area);

} // namespace ChosenScreens

#endif
