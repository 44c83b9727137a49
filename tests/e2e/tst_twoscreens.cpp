#include "tests/support/XDisplay.h"
#include "tests/support/testsupport.h"
#include "tools/RandrMonitors.h"

#include <QtTest>

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

// Two screens side by side: one wide X screen split into two monitors that this process
// declares (the server keeps a client's monitors only while it stays connected), read by the
// program through the Xinerama view (Qt 5) or as RandR monitors (Qt 6).
namespace {

const QRect leftScreen(0, 0, 1920, 1080);
const QRect rightScreen(1920, 0, 1280, 1024);

} // namespace

class TestTwoScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void oneWindowPerScreen_data();
    void oneWindowPerScreen();

private:
    XDisplay x;
    Display* display = nullptr;
};

void TestTwoScreens::initTestCase()
{
    QVERIFY(x.ok());
    QCOMPARE(x.geometry(x.root()).size(), QSize(3200, 1080));
    display = XOpenDisplay(nullptr);
    QVERIFY(display);
    QVERIFY(RandrMonitors::declare(
        display, {RandrMonitors::areaOf(leftScreen), RandrMonitors::areaOf(rightScreen)}));
}

void TestTwoScreens::cleanupTestCase()
{
    if (display)
        XCloseDisplay(display);
}

void TestTwoScreens::oneWindowPerScreen_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::newRow("input over the first") << QPoint(500, 500);
    QTest::newRow("input over the second") << QPoint(2500, 500);
}

void TestTwoScreens::oneWindowPerScreen()
{
    QFETCH(QPoint, pointer);
    QTemporaryDir dir;
    const QString exe = dir.filePath("Marivo");
    QVERIFY(QFile::copy(MARIVO_EXECUTABLE, exe));
    const QString ini = dir.filePath("Marivo.ini");
    QSettings(ini, QSettings::IniFormat).setValue("SeaWave", 2);

    QProcess saver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 5 makes screens from RandR outputs and sees monitors only through Xinerama; Qt 6 reads
    // the RandR monitors themselves and no longer has the Xinerama view.
    env.insert("QT_XCB_NO_XRANDR", "1");
#endif
    saver.setProcessEnvironment(env);
    saver.start(exe, {"/s"});
    QVector<QRect> covered;
    QVERIFY(QTest::qWaitFor(
        [&] {
            covered.clear();
            for (quint32 w : x.windowsOf(saver.processId()))
                covered << x.geometry(w);
            return covered.size() == 2;
        },
        15000));
    std::sort(covered.begin(), covered.end(),
              [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    QCOMPARE(covered, (QVector<QRect>{leftScreen, rightScreen}));
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value("1F").toBool(), true);

    QVERIFY(TestSupport::xdotool(
        {"mousemove", QString::number(pointer.x()), QString::number(pointer.y())}));
    QVERIFY(TestSupport::xdotool({"key", "shift"}));
    QVERIFY(saver.waitForFinished(10000));
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value("1F").toBool(), false);
}

QTEST_MAIN(TestTwoScreens)
#include "tst_twoscreens.moc"
