/*
 * Holds the saved entries against the screens Qt reports. sceneOn answers for each screen of a
 * list. sceneIn asks it about all current screens and pairs answers with screens by index to judge
 * one window's area.
 */
#include "app/ChosenScreens.h"

#include "render/settingsfile/CScreenChoice.h"
#include "render/settingsfile/CSettingsFile.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Qt places a screen by its native top-left corner and scales only its size.
QRect nativeGeometry(const QScreen* screen)
{
    const QRect g = screen->geometry();
    // A 1920x1080 screen at (1920, 0) with ratio 2 becomes 3840x2160, still at (1920, 0).
    return QRect(g.topLeft(), g.size() * screen->devicePixelRatio());
}

} // namespace

QStringList ChosenScreens::fromSettings()
{
    return CSettingsFile().read().value(QStringLiteral("Screens")).toStringList();
}

QVector<bool> ChosenScreens::sceneOn(const QStringList& chosen, const QList<QScreen*>& screens)
{
    QVector<CScreenEntry> connected;
    for (const QScreen* screen : screens)
        connected << CScreenEntry{screen->name(), screen->manufacturer(), screen->model(),
                                  screen->serialNumber()};
    // The index is -1 when the primary screen is not in the list.
    return CScreenChoice::showsScene(CScreenChoice::entriesFrom(chosen), connected,
                                     int(screens.indexOf(QGuiApplication::primaryScreen())));
}

bool ChosenScreens::sceneIn(const QStringList& chosen, const QRect& area)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QVector<bool> scene = sceneOn(chosen, screens);
    bool coversAny = false;
    for (int i = 0; i < screens.size(); ++i) {
        if (!nativeGeometry(screens[i]).intersects(area))
            continue;
        if (scene[i])
            return true;
        // Black so far, but a later screen under the area may still show the scene.
        coversAny = true;
    }
    return !coversAny;
}
