#ifndef WIDESCREEN_H
#define WIDESCREEN_H

#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class XDisplay;
typedef struct _XDisplay Display;

// The tests of several screens: one wide X screen (3200 x 1080) that the test splits into two
// RandR monitors of its own (tools/RandrMonitors), what each screen shows read from the root
// window the test painted a colour the saver never shows, and the screens' names as the program
// sees them.
namespace WideScreen {

inline constexpr quint32 desktopColour = 0x3366cc;
inline const QRect wholeScreen(0, 0, 3200, 1080);
inline const QRect leftScreen(0, 0, 1920, 1080);
inline const QRect rightScreen(1920, 0, 1280, 1024);

enum class Seen { Desktop, Black, Scene };

const char* nameOf(Seen seen);
// The names of what each screen shows, joined by separator: "black, scene".
QString seenText(const QVector<Seen>& seen, const QString& separator);
// The sea, low in the screen, is never black; a black screen is black at every corner and in
// its middle.
Seen seenOn(XDisplay& x, const QRect& screen);
// Waits until every screen shows what is expected of it; says what they show otherwise.
bool shows(XDisplay& x, const QVector<QRect>& where, const QVector<Seen>& expected, int ms);
// What each screen showed, each change once, until every one shows the scene (everywhere true)
// or ms have passed.
QVector<QVector<Seen>> stepsUntilScene(const QVector<QRect>& screens,
                                       const std::function<Seen(const QRect&)>& look, int ms,
                                       bool* everywhere);

// In a child of the test (tests/support/ChildRun): prints the names Qt gives the screens, one a
// line, left to right.
void printScreenNames();
// Runs childFunction, a test function that calls printScreenNames, in a child with the
// program's environment and returns the names; empty when it failed.
QStringList screenNames(const QString& childFunction);

// The monitors, declared on a connection of their own that holds them until it goes.
class Monitors
{
public:
    Monitors() = default;
    ~Monitors();
    Monitors(const Monitors&) = delete;
    Monitors& operator=(const Monitors&) = delete;

    // True when the server then reports exactly these.
    bool declare(const QVector<QRect>& screens);
    // The left and the right screen, for a test's whole run: Qt 5 is told to read them through
    // the Xinerama view, the only one it sees them in (tst_twoscreens).
    bool declareBothForTheRun();
    // Before each case: both screens again (a case may have changed them) and the root painted
    // the desktop's colour.
    bool resetBoth(XDisplay& x);
    // The connection they are declared on, once they are.
    Display* connection() const { return display; }

private:
    Display* display = nullptr;
};

} // namespace WideScreen

#endif
