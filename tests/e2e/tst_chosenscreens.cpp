#include "tests/support/ChildRun.h"
#include "tests/support/Saver.h"
#include "tests/support/SettingsLiterals.h"
#include "tests/support/WideScreen.h"
#include "tests/support/XDisplay.h"
#include "tests/support/testsupport.h"

#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

// The full-screen saver with the setting "Screens" on two screens side by side (one wide X
// screen split into two monitors this process declares, as in tst_twoscreens): the scene on the
// chosen screen, black on the other, read from the screen itself. The screens' names are those
// the program sees, listed by a child of this test with the program's environment.
using namespace WideScreen;

namespace {

// Whether p has ended or ends within ms (waiting for a process that has already ended is false).
bool ends(QProcess& p, int ms)
{
    return p.state() == QProcess::NotRunning || p.waitForFinished(ms);
}

// "black, scene": what each screen shows, left to right.
QVector<Seen> seenFrom(const QString& text)
{
    QVector<Seen> seen;
    for (const QString& word : text.split(QStringLiteral(", ")))
        seen << (word == QLatin1String("black")   ? Seen::Black
                 : word == QLatin1String("scene") ? Seen::Scene
                                                  : Seen::Desktop);
    return seen;
}

// The line of the settings file that holds key, as the file has it.
QByteArray lineOf(const QString& ini, const QByteArray& key)
{
    for (const QByteArray& line : TestSupport::fileBytes(ini).split('\n')) {
        if (line.startsWith(key + '='))
            return line;
    }
    return QByteArray();
}

} // namespace

class TestChosenScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void screenNames();
    void sceneWhereChosen_data();
    void sceneWhereChosen();
    void blackScreenEndsOnInput_data();
    void blackScreenEndsOnInput();
    void pointerHiddenOverBlack();
    void followsScreensComingAndGoing();
    void hackModeByScreen_data();
    void hackModeByScreen();

private:
    // The names of the screens as the program sees them, left to right.
    QStringList names() { return WideScreen::screenNames(QStringLiteral("screenNames")); }
    // Starts the saver with "Screens" set to screens and waits until each screen shows what is
    // expected of it.
    bool startWith(Saver& saver, const QByteArray& screens, const QVector<Seen>& expected,
                   const QVector<QRect>& where = {leftScreen, rightScreen});
    bool shows(const QVector<QRect>& where, const QVector<Seen>& expected, int ms = 30000)
    {
        return WideScreen::shows(x, where, expected, ms);
    }
    // Moves the pointer to p and waits until the scene on the right screen has changed twice
    // since: the saver's event loop has gone round, so that it took this move on its own (Qt
    // merges moves that queue up while a frame is drawn). Also true when the saver ended.
    bool moveAndWait(const QPoint& p, QProcess& saver);
    bool pointerHidden();

    XDisplay x;
    WideScreen::Monitors monitors;
};

void TestChosenScreens::initTestCase()
{
    QVERIFY(x.ok());
    if (ChildRun::isChild())
        return;
    QCOMPARE(x.geometry(x.root()).size(), QSize(3200, 1080));
    QVERIFY(monitors.declareBothForTheRun());
}

void TestChosenScreens::init()
{
    if (ChildRun::isChild())
        return;
    QVERIFY(monitors.resetBoth(x));
}

// In the child: the screens Qt makes of the monitors, one name a line, left to right.
void TestChosenScreens::screenNames()
{
    if (!ChildRun::isChild())
        QSKIP("the list of a child: names() reads it");
    printScreenNames();
}

bool TestChosenScreens::startWith(Saver& saver, const QByteArray& screens,
                                  const QVector<Seen>& expected, const QVector<QRect>& where)
{
    // The photograph on the sea, which is never black.
    if (!saver.install(SettingsLiterals::lightScene() + "SeaTextured=true\nScreens=" + screens +
                       '\n'))
        return false;
    saver.start({QStringLiteral("/s")});
    if (shows(where, expected))
        return true;
    qWarning().noquote() << "the saver said:" << saver.errors();
    return false;
}

bool TestChosenScreens::moveAndWait(const QPoint& p, QProcess& saver)
{
    if (!TestSupport::xdotool(
            {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}))
        return false;
    const QRect sea(rightScreen.left() + 200, rightScreen.bottom() - 300, 400, 200);
    QImage last = x.image(x.root(), sea);
    int changes = 0;
    return QTest::qWaitFor(
        [&] {
            const QImage now = x.image(x.root(), sea);
            if (now != last)
                ++changes;
            last = now;
            return changes >= 2 || saver.state() == QProcess::NotRunning;
        },
        10000);
}

// The pointer's image as the server shows it now has no pixel that can be seen.
bool TestChosenScreens::pointerHidden()
{
    XFixesCursorImage* image = XFixesGetCursorImage(monitors.connection());
    if (!image)
        return false;
    bool hidden = true;
    for (int i = 0; i < image->width * image->height; ++i)
        hidden = hidden && (image->pixels[i] >> 24) == 0;
    XFree(image);
    return hidden;
}

void TestChosenScreens::sceneWhereChosen_data()
{
    QTest::addColumn<QString>("screens");
    QTest::addColumn<QString>("expected");
    QTest::addRow("the second") << "%2"
                                << "black, scene";
    QTest::addRow("the first") << "%1"
                               << "scene, black";
    QTest::addRow("one not there and the second") << "GONE-1,%2"
                                                  << "black, scene";
    QTest::addRow("both") << "%2, %1"
                          << "scene, scene";
    QTest::addRow("none there: the primary") << "\"GONE-1\" ,  GONE-2|Maker|Model|0042"
                                             << "scene, black";
}

// The chosen screens show the sea, the others black (not the desktop), and the list stays in
// the file as the user wrote it.
void TestChosenScreens::sceneWhereChosen()
{
    QFETCH(QString, screens);
    QFETCH(QString, expected);
    const QStringList seen = names();
    QCOMPARE(seen.size(), 2);
    const QByteArray line = QString(screens).replace("%1", seen[0]).replace("%2", seen[1]).toUtf8();
    Saver saver;
    QVERIFY(startWith(saver, line, seenFrom(expected)));
    // A window of Qt's for each scene; the black comes from before Qt and needs none.
    QCOMPARE(x.windowsOf(saver.process.processId()).size(),
             int(seenFrom(expected).count(Seen::Scene)));
    QCOMPARE(saver.flag("1F"), QStringLiteral("true"));
    // Black from the start, and black it stays while the scene runs beside it.
    QTest::qWait(1500);
    QVERIFY(shows({leftScreen, rightScreen}, seenFrom(expected), 0));
    QVERIFY(TestSupport::xdotool({"key", "shift"}));
    QVERIFY(ends(saver.process, 10000));
    QVERIFY2(saver.exitCode() == 0, saver.errors().constData());
    QCOMPARE(saver.flag("1F"), QStringLiteral("false"));
    QCOMPARE(lineOf(saver.iniPath(), "Screens"), "Screens=" + line);
}

void TestChosenScreens::blackScreenEndsOnInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("endsNow");
    QTest::addRow("key over the black one") << "key" << true;
    QTest::addRow("button over the black one") << "button" << true;
    QTest::addRow("six moves over each") << "moves 6 6" << true;
    QTest::addRow("six over the scene, five over the black one") << "moves 6 5" << false;
    QTest::addRow("eleven over the black one, the twelfth over the scene") << "moves 1 11" << true;
}

// The black screen ends the saver as the scene does: a key, a button, and the twelfth move,
// counted over both screens together.
void TestChosenScreens::blackScreenEndsOnInput()
{
    QFETCH(QString, input);
    QFETCH(bool, endsNow);
    const QStringList seen = names();
    QCOMPARE(seen.size(), 2);
    Saver saver;
    QVERIFY(startWith(saver, seen[1].toUtf8(), {Seen::Black, Seen::Scene}));
    const QPoint overBlack = leftScreen.center();
    if (input == "key" || input == "button") {
        QVERIFY(moveAndWait(overBlack, saver.process));
        // The keyboard's focus on the black one (the topmost window over that screen), as it
        // would be once the user clicked there (with no window manager the window shown last has
        // it).
        quint32 black = 0;
        for (quint32 w : x.children(x.root())) {
            if (x.isViewable(w) && x.geometry(w) == leftScreen)
                black = w;
        }
        QVERIFY(black);
        QVERIFY(TestSupport::xdotool({"windowfocus", "--sync", QString::number(black)}));
        QVERIFY(
            TestSupport::xdotool({input == "key" ? "key" : "click", input == "key" ? "a" : "1"}));
    } else {
        const int overScene = input.section(' ', 1, 1).toInt();
        const int overBlackCount = input.section(' ', 2, 2).toInt();
        // The scene's moves first, then the black one's, except that the twelfth of the last
        // row lands on the scene again.
        QVector<QPoint> moves;
        for (int i = 0; i < overScene; ++i)
            moves << rightScreen.center() + QPoint(i * 5, 0);
        for (int i = 0; i < overBlackCount; ++i)
            moves << overBlack + QPoint(i * 5, 0);
        if (overScene == 1)
            moves.move(0, moves.size() - 1);
        for (int i = 0; i < moves.size(); ++i) {
            QVERIFY2(saver.process.state() == QProcess::Running,
                     qPrintable(QStringLiteral("ended before move %1").arg(i + 1)));
            QVERIFY(moveAndWait(moves[i], saver.process));
        }
    }
    if (!endsNow) {
        QVERIFY2(!ends(saver.process, 1000), "ended before the twelfth move");
        QVERIFY(moveAndWait(overBlack + QPoint(40, 40), saver.process));
    }
    QVERIFY(ends(saver.process, 10000));
    QVERIFY2(saver.exitCode() == 0, saver.errors().constData());
    QCOMPARE(saver.flag("1F"), QStringLiteral("false"));
}

// Over the black screen the pointer shows nothing, as over the scene.
void TestChosenScreens::pointerHiddenOverBlack()
{
    const QStringList seen = names();
    QCOMPARE(seen.size(), 2);
    QVERIFY(TestSupport::xdotool({"mousemove", "300", "300"}));
    QVERIFY2(!pointerHidden(), "the desktop's pointer cannot be seen either");
    Saver saver;
    QVERIFY(startWith(saver, seen[1].toUtf8(), {Seen::Black, Seen::Scene}));
    QTRY_VERIFY(pointerHidden());
    QVERIFY(moveAndWait(rightScreen.center(), saver.process));
    QTRY_VERIFY(pointerHidden());
    QVERIFY(moveAndWait(QPoint(600, 600), saver.process));
    QTRY_VERIFY(pointerHidden());
}

// The chosen screen goes: its window goes with it and the primary screen, black so far, shows
// the scene; it comes back: it gets the scene again and the primary goes black.
void TestChosenScreens::followsScreensComingAndGoing()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QSKIP("Qt 5 reads these monitors through the Xinerama view, which it never reads again");
#endif
    const QStringList seen = names();
    QCOMPARE(seen.size(), 2);
    Saver saver;
    QVERIFY(startWith(saver, seen[1].toUtf8(), {Seen::Black, Seen::Scene}));
    QVERIFY(monitors.declare({leftScreen}));
    QVERIFY(shows({leftScreen, rightScreen}, {Seen::Scene, Seen::Desktop}));
    QTRY_COMPARE(x.windowsOf(saver.process.processId()).size(), 1);
    QVERIFY(monitors.declare({leftScreen, rightScreen}));
    QVERIFY(shows({leftScreen, rightScreen}, {Seen::Black, Seen::Scene}));
    QTRY_COMPARE(x.windowsOf(saver.process.processId()).size(), 2);
    QCOMPARE(saver.flag("1F"), QStringLiteral("true"));
    QVERIFY(TestSupport::xdotool({"key", "shift"}));
    QVERIFY(ends(saver.process, 10000));
    QVERIFY2(saver.exitCode() == 0, saver.errors().constData());
}

void TestChosenScreens::hackModeByScreen_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QVector<QRect>>("hosts");
    QTest::addColumn<QString>("screens");
    QTest::addColumn<QString>("expected");
    const QVector<QRect> perMonitor{leftScreen, rightScreen};
    const QVector<QRect> overBoth{QRect(0, 0, 3200, 1080)};
    QTest::addRow("a window per monitor, the second chosen") << "--root" << perMonitor << "%2"
                                                             << "black, scene";
    QTest::addRow("a window per monitor, the first chosen") << "--root" << perMonitor << "%1"
                                                            << "scene, black";
    QTest::addRow("a window per monitor, none there: the primary")
        << "--root" << perMonitor << "GONE-1"
        << "scene, black";
    QTest::addRow("a window per monitor, no choice") << "--root" << perMonitor << ""
                                                     << "scene, scene";
    QTest::addRow("one window over both, the second chosen") << "--root" << overBoth << "%2"
                                                             << "scene";
    QTest::addRow("the daemon's preview (--window-id), the second chosen")
        << "--window-id" << perMonitor << "%2"
        << "scene, scene";
}

// The daemon's window on each monitor (white windows the test makes): the scene in those over
// a chosen screen, black in the others, which still close with their window.
void TestChosenScreens::hackModeByScreen()
{
    QFETCH(QString, option);
    QFETCH(QVector<QRect>, hosts);
    QFETCH(QString, screens);
    QFETCH(QString, expected);
    const QStringList seen = names();
    QCOMPARE(seen.size(), 2);
    const QByteArray line = QString(screens).replace("%1", seen[0]).replace("%2", seen[1]).toUtf8();
    Saver saver;
    QVERIFY(
        saver.install(SettingsLiterals::lightScene() + "SeaTextured=true\nScreens=" + line + '\n'));
    QVector<xcb_window_t> windows;
    const auto destroyHosts = qScopeGuard([&] {
        for (xcb_window_t w : windows)
            x.destroyWindow(w);
    });
    QProcess* processes[] = {&saver.process, &saver.second};
    for (int i = 0; i < hosts.size(); ++i) {
        windows << x.createWindow(hosts[i]);
        const QString id = QString::number(windows[i]);
        if (option == "--root")
            saver.start(*processes[i], {option}, id);
        else
            saver.start(*processes[i], {option, id});
    }
    // What each host shows: black edge to edge, or the scene's sea low in it (never white).
    auto shown = [&] {
        QStringList words;
        for (xcb_window_t w : windows) {
            const QImage image = x.image(w);
            const QRect r = image.rect();
            const QRgb sea = image.isNull() ? qRgb(255, 255, 255)
                                            : image.pixel(r.center().x(), r.height() * 9 / 10);
            bool black = !image.isNull() && x.children(w).size() == 1;
            for (const QPoint& p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(),
                                    QPoint(r.center().x(), r.height() * 9 / 10)})
                black = black && (image.pixel(p) & 0xffffff) == 0;
            words << (black ? "black" : (sea & 0xffffff) == 0xffffff ? "white" : "scene");
        }
        return words.join(QStringLiteral(", "));
    };
    // A failure is told at once (a QTRY macro waits twice as long again to tell more).
    const bool settled = QTest::qWaitFor([&] { return shown() == expected; }, 30000);
    QCOMPARE(shown(), expected);
    QVERIFY(settled);
    // The black one stays black while the scene runs beside it.
    QTest::qWait(1500);
    QCOMPARE(shown(), expected);
    QCOMPARE(saver.flag("1F"), QStringLiteral("true"));
    // A black one follows its window's size as the scene does.
    const QStringList kinds = expected.split(QStringLiteral(", "));
    for (int i = 0; i < hosts.size(); ++i) {
        if (kinds[i] != QLatin1String("black"))
            continue;
        const QSize smaller = hosts[i].size() - QSize(200, 100);
        x.resizeWindow(windows[i], smaller.width(), smaller.height());
        QTRY_VERIFY(x.children(windows[i]).size() == 1 &&
                    x.geometry(x.children(windows[i])[0]) == QRect(QPoint(), smaller));
    }
    QCOMPARE(shown(), expected);
    for (int i = 0; i < hosts.size(); ++i) {
        QVERIFY(processes[i]->state() == QProcess::Running);
        x.destroyWindow(windows[i]);
        QVERIFY(ends(*processes[i], 5000));
        QCOMPARE(processes[i]->exitStatus(), QProcess::NormalExit);
        QVERIFY2(processes[i]->exitCode() == 0, processes[i]->readAllStandardError().constData());
    }
    QCOMPARE(saver.flag("1F"), QStringLiteral("false"));
}

QTEST_MAIN(TestChosenScreens)
#include "tst_chosenscreens.moc"
