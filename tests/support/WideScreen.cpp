/*
 * Declares RandR monitors on one X screen and tells what each shows from single pixels of the root
 * window. The waiting functions repeat that look, through seenOn or a function the caller passes
 * in, until the result fits or the time is up. Desktop is recognised by its exact colour, so the
 * root must have been painted with resetBoth first. Screen names are printed by a child process
 * and read back from its standard output.
 */
#include "tests/support/WideScreen.h"

#include "tests/support/ChildRun.h"
#include "tests/support/XDisplay.h"
#include "tools/RandrMonitors.h"

#include <QDebug>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTextStream>

#include <X11/Xlib.h>

#include <algorithm>

namespace WideScreen {

const char* nameOf(Seen seen)
{
    return seen == Seen::Desktop ? "desktop" : seen == Seen::Black ? "black" : "scene";
}

QString seenText(const QVector<Seen>& seen, const QString& separator)
{
    QStringList words;
    for (Seen s : seen)
        words << QString::fromLatin1(nameOf(s));
    return words.join(separator);
}

Seen seenOn(XDisplay& x, const QRect& screen)
{
    // For leftScreen this is the point (959, 972): 1080 * 9 / 10 is 972. One pixel that is neither
    // the desktop's colour nor black settles it as Scene.
    const quint32 sea =
        x.rootPixel(QPoint(screen.center().x(), screen.top() + screen.height() * 9 / 10));
    if (sea == desktopColour)
        return Seen::Desktop;
    if (sea != 0)
        return Seen::Scene;
    // A black sea is not enough, so the corners decide, four pixels in from the edges: for
    // leftScreen from (4, 4) to (1915, 1075). One lit corner makes it Scene.
    const QRect in = screen.adjusted(4, 4, -4, -4);
    for (const QPoint& p : {in.topLeft(), in.topRight(), in.bottomLeft(), in.bottomRight()}) {
        if (x.rootPixel(p) != 0)
            return Seen::Scene;
    }
    return Seen::Black;
}

bool shows(XDisplay& x, const QVector<QRect>& where, const QVector<Seen>& expected, int ms)
{
    QVector<Seen> seen;
    const bool as = QTest::qWaitFor(
        [&] {
            // Emptied at each poll, so that after a timeout the warning names the last look only.
            seen.clear();
            for (const QRect& screen : where)
                seen << seenOn(x, screen);
            return seen == expected;
        },
        ms);
    if (!as)
        qWarning().noquote() << "the screens show" << seenText(seen, QStringLiteral(", "))
                             << "instead of" << seenText(expected, QStringLiteral(", "));
    return as;
}

QVector<QVector<Seen>> stepsUntilScene(const QVector<QRect>& screens,
                                       const std::function<Seen(const QRect&)>& look, int ms,
                                       bool* everywhere)
{
    // Starting from Desktop gives last() something to compare with: looks of Desktop, Black,
    // Black, Scene are kept as Desktop, Black, Scene.
    QVector<QVector<Seen>> steps(screens.size(), {Seen::Desktop});
    *everywhere = QTest::qWaitFor(
        [&] {
            bool all = true;
            for (int i = 0; i < screens.size(); ++i) {
                const Seen now = look(screens.at(i));
                if (steps[i].last() != now)
                    steps[i] << now;
                // No early exit: each screen is looked at in every pass, and all must show the
                // scene in the same one.
                all = all && now == Seen::Scene;
            }
            return all;
        },
        ms);
    return steps;
}

void printScreenNames()
{
    QList<QScreen*> screens = QGuiApplication::screens();
    // Qt puts the primary screen first, wherever it stands, so the order has to come from the
    // geometry.
    std::sort(screens.begin(), screens.end(), [](const QScreen* a, const QScreen* b) {
        return a->geometry().x() < b->geometry().x();
    });
    QTextStream out(stdout);
    for (const QScreen* s : screens)
        out << s->name() << '\n';
}

QStringList screenNames(const QString& childFunction)
{
    QProcess child;
    ChildRun::start(child, childFunction);
    if (!child.waitForFinished(20000) || child.exitCode() != 0)
        return QStringList();
    return QString::fromLocal8Bit(child.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

Monitors::~Monitors()
{
    if (display)
        XCloseDisplay(display);
}

bool Monitors::declare(const QVector<QRect>& screens)
{
    // Opened by the first call and kept, so later calls declare on the same connection.
    if (!display)
        display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    std::vector<RandrMonitors::Area> areas;
    for (const QRect& r : screens)
        areas.push_back(RandrMonitors::areaOf(r));
    return RandrMonitors::declare(display, areas);
}

bool Monitors::declareBothForTheRun()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Has to be set before the QGuiApplication is made, as the platform plugin reads it when it
    // starts.
    qputenv("QT_XCB_NO_XRANDR", "1");
#endif
    return declare({leftScreen, rightScreen});
}

bool Monitors::resetBoth(XDisplay& x)
{
    // The root is painted only once the monitors are declared; a failure leaves its colour as it
    // was.
    if (!declare({leftScreen, rightScreen}))
        return false;
    x.paintRoot(desktopColour);
    return true;
}

} // namespace WideScreen
