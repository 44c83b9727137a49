#include "tests/support/Saver.h"
#include "tests/support/SettingsLiterals.h"
#include "tests/support/WideScreen.h"
#include "tests/support/XDisplay.h"

#include <QtTest>

// What each screen shows while the full-screen saver starts, read from outside as the user would
// see it: the desktop, then black at once, then the scene; never the desktop again once covered,
// never black again once the scene is there. The root window is painted a colour the saver
// never shows, and one pixel per screen is read in the sea, which is never black.
using namespace WideScreen;

namespace {

// One pixel: black or not, what the screen shows at the sea.
Seen seenAt(XDisplay& x, const QPoint& p)
{
    const quint32 pixel = x.rootPixel(p);
    if (pixel == desktopColour)
        return Seen::Desktop;
    return pixel == 0 ? Seen::Black : Seen::Scene;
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
    // Declared for the case, and gone with it.
    Monitors monitors;
    if (screens.size() == 2) {
        QVERIFY(monitors.declare(screens));
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        // Qt 5 sees the monitors only through the Xinerama view.
        qputenv("QT_XCB_NO_XRANDR", "1");
#endif
    }
    const auto undo = qScopeGuard([] { qunsetenv("QT_XCB_NO_XRANDR"); });
    x.paintRoot(desktopColour);
    for (const QRect& screen : screens)
        QCOMPARE(seenAt(x, seaOf(screen)), Seen::Desktop);

    Saver saver;
    QVERIFY(saver.install(SettingsLiterals::lightScene() + "SeaTextured=true\n"));
    saver.start({"/s"});
    bool sceneEverywhere = false;
    const QVector<QVector<Seen>> steps = stepsUntilScene(
        screens, [&](const QRect& screen) { return seenAt(x, seaOf(screen)); }, 60000,
        &sceneEverywhere);
    QVERIFY2(sceneEverywhere, "the scene did not come on every screen");
    for (const QVector<Seen>& screen : steps)
        QCOMPARE(seenText(screen, QStringLiteral(" > ")),
                 QStringLiteral("desktop > black > scene"));
}

QTEST_MAIN(TestCover)
#include "tst_cover.moc"
