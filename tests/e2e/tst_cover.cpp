#include "tests/support/Saver.h"
#include "tests/support/SettingsLiterals.h"
#include "tests/support/XDisplay.h"
#include "tools/RandrMonitors.h"

#include <QtTest>

#include <X11/Xlib.h>

// What each screen shows while the full-screen saver starts, read from outside as the user would
// see it: the desktop, then black at once, then the scene; never the desktop again once covered,
// never black again once the scene is there. The root window is painted a colour the saver
// never shows, and one pixel per screen is read in the sea, which is never black.
namespace {

const uint32_t desktopColour = 0x3366cc;
const QRect wholeScreen(0, 0, 3200, 1080);
const QRect leftScreen(0, 0, 1920, 1080);
const QRect rightScreen(1920, 0, 1280, 1024);

enum class Seen { Desktop, Black, Scene };

Seen seenAt(XDisplay& x, const QPoint& p)
{
    const quint32 pixel = x.rootPixel(p);
    if (pixel == desktopColour)
        return Seen::Desktop;
    return pixel == 0 ? Seen::Black : Seen::Scene;
}

QString names(const QVector<Seen>& steps)
{
    QStringList words;
    for (Seen s : steps)
        words << (s == Seen::Desktop ? "desktop" : s == Seen::Black ? "black" : "scene");
    return words.join(QStringLiteral(" > "));
}

// Low in the screen: the sea near the viewer.
QPoint seaOf(const QRect& screen)
{
    return QPoint(screen.center().x(), screen.top() + screen.height() * 9 / 10);
}

} // namespace

class TestCover : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void desktopThenBlackThenScene_data();
    void desktopThenBlackThenScene();

private:
    XDisplay x;
};

void TestCover::initTestCase()
{
    QVERIFY(x.ok());
    QCOMPARE(x.geometry(x.root()), wholeScreen);
}

void TestCover::desktopThenBlackThenScene_data()
{
    QTest::addColumn<QVector<QRect>>("screens");
    QTest::addRow("one screen") << QVector<QRect>{wholeScreen};
    QTest::addRow("two screens") << QVector<QRect>{leftScreen, rightScreen};
}

void TestCover::desktopThenBlackThenScene()
{
    QFETCH(QVector<QRect>, screens);
    Display* monitors = nullptr;
    if (screens.size() == 2) {
        monitors = XOpenDisplay(nullptr);
        QVERIFY(monitors);
        QVERIFY(RandrMonitors::declare(
            monitors, {RandrMonitors::areaOf(leftScreen), RandrMonitors::areaOf(rightScreen)}));
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        // Qt 5 sees the monitors only through the Xinerama view.
        qputenv("QT_XCB_NO_XRANDR", "1");
#endif
    }
    const auto undo = qScopeGuard([monitors] {
        qunsetenv("QT_XCB_NO_XRANDR");
        if (monitors)
            XCloseDisplay(monitors);
    });
    x.paintRoot(desktopColour);
    for (const QRect& screen : screens)
        QCOMPARE(seenAt(x, seaOf(screen)), Seen::Desktop);

    Saver saver;
    QVERIFY(saver.install(SettingsLiterals::lightScene() + "SeaTextured=true\n"));
    saver.start({"/s"});
    QVector<QVector<Seen>> steps(screens.size(), {Seen::Desktop});
    const bool sceneEverywhere = QTest::qWaitFor(
        [&] {
            bool all = true;
            for (int i = 0; i < screens.size(); ++i) {
                const Seen now = seenAt(x, seaOf(screens.at(i)));
                if (steps[i].last() != now)
                    steps[i] << now;
                all = all && now == Seen::Scene;
            }
            return all;
        },
        60000);
    QVERIFY2(sceneEverywhere, "the scene did not come on every screen");
    for (const QVector<Seen>& screen : steps)
        QCOMPARE(names(screen), QStringLiteral("desktop > black > scene"));
}

QTEST_MAIN(TestCover)
#include "tst_cover.moc"
