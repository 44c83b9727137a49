#include "tests/support/ChildRun.h"
#include "tests/support/Saver.h"
#include "tests/support/SettingsLiterals.h"
#include "tests/support/WideScreen.h"
#include "tests/support/XDisplay.h"
#include "tests/support/testsupport.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>

// The full-screen saver's early black on X11, seen from outside: black windows of a connection
// of the saver's own, mapped before Qt connects, one per monitor (two monitors this process
// declares on one wide X screen, as in tst_chosenscreens), gone once the scene shows there; over
// a screen the settings leave black it stays, takes the input that ends the saver and hides the
// pointer. A window belongs to the client whose id bits it carries above the server's
// resource mask.
using namespace WideScreen;

namespace {

// Whether p has ended or ends within ms (waiting for a process that has already ended is false).
bool ends(QProcess& p, int ms)
{
    return p.state() == QProcess::NotRunning || p.waitForFinished(ms);
}

// The top-level windows the server creates and maps, in the order it does so, read on a
// connection of the test's own.
class RootWatch
{
public:
    struct Step
    {
        bool mapped = false; // else created
        xcb_window_t window = XCB_WINDOW_NONE;
        bool overrideRedirect = false;
        QRect area; // where it was created
    };

    RootWatch() : c(xcb_connect(nullptr, nullptr))
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    ~RootWatch() { xcb_disconnect(c); }
    RootWatch(const RootWatch&) = delete;
    RootWatch& operator=(const RootWatch&) = delete;

    // Everything so far, once the server has carried out what came before this call.
    const QVector<Step>& steps()
    {
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            const int type = e->response_type & ~0x80;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* n = reinterpret_cast<const xcb_create_notify_event_t*>(e);
                all << Step{false, n->window, n->override_redirect != 0,
                            QRect(n->x, n->y, n->width, n->height)};
            } else if (type == XCB_MAP_NOTIFY) {
                const auto* n = reinterpret_cast<const xcb_map_notify_event_t*>(e);
                all << Step{true, n->window, n->override_redirect != 0, QRect()};
            }
            std::free(e);
        }
        return all;
    }

private:
    xcb_connection_t* c = nullptr;
    QVector<Step> all;
};

// A pretend X server on a local TCP port: nobody listening there, or a server that answers
// every client that it is refused, as an X server without the client's authorisation does.
class FakeServer
{
public:
    // The display name of a port that nobody listens to (refuses false) or of a server that
    // refuses every client; null when no port was free.
    QString start(bool refuses)
    {
        for (int display = 100; display < 1000; ++display) {
            if (!server.listen(QHostAddress::LocalHost, quint16(6000 + display)))
                continue;
            if (refuses)
                QObject::connect(&server, &QTcpServer::newConnection, [this] { refuseAll(); });
            else
                server.close();
            return QStringLiteral("127.0.0.1:%1").arg(display);
        }
        return QString();
    }

private:
    void refuseAll()
    {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            // Failed, 6 bytes of reason, protocol 11.0, 2 words of reason padded to 8 bytes.
            static const char failed[] = "\x00\x06\x0b\x00\x00\x00\x02\x00refuse\x00\x00";
            s->write(failed, sizeof failed - 1);
            s->disconnectFromHost();
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    }

    QTcpServer server;
};

} // namespace

class TestEarlyCover : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void screenNames();
    void blackBeforeQt_data();
    void blackBeforeQt();
    void blackScreenEndsOnInput_data();
    void blackScreenEndsOnInput();
    void pointerHiddenOverBlack();
    void brokenCoverSaverGoesOn();
    void noDisplayNoCover_data();
    void noDisplayNoCover();

private:
    QStringList names() { return WideScreen::screenNames(QStringLiteral("screenNames")); }
    // Starts the saver with "Screens" choosing the first screen alone, and waits until it shows
    // the scene there and black beside it.
    bool startOnFirst(Saver& saver);
    bool shows(const QVector<QRect>& where, const QVector<Seen>& expected, int ms = 30000)
    {
        return WideScreen::shows(x, where, expected, ms);
    }
    xcb_window_t clientOf(xcb_window_t w) const;
    // The top-level window over the right screen that is none of process's (Qt's windows carry
    // its pid); 0 when there is none.
    xcb_window_t coverOverRight(qint64 process);
    bool pointerHidden();

    XDisplay x;
    WideScreen::Monitors monitors;
};

void TestEarlyCover::initTestCase()
{
    QVERIFY(x.ok());
    if (ChildRun::isChild())
        return;
    QCOMPARE(x.geometry(x.root()), wholeScreen);
    QVERIFY(monitors.declareBothForTheRun());
}

void TestEarlyCover::init()
{
    if (ChildRun::isChild())
        return;
    QVERIFY(monitors.resetBoth(x));
}

// In the child: the screens Qt makes of the monitors, one name a line, left to right.
void TestEarlyCover::screenNames()
{
    if (!ChildRun::isChild())
        QSKIP("the list of a child: names() reads it");
    printScreenNames();
}

bool TestEarlyCover::startOnFirst(Saver& saver)
{
    const QStringList seen = names();
    if (seen.size() != 2) {
        qWarning() << "the program sees the screens" << seen;
        return false;
    }
    if (!saver.install(SettingsLiterals::lightScene() +
                       "SeaTextured=true\nScreens=" + seen[0].toUtf8() + '\n'))
        return false;
    saver.start({QStringLiteral("/s")});
    if (shows({leftScreen, rightScreen}, {Seen::Scene, Seen::Black}))
        return true;
    qWarning().noquote() << "the saver said:" << saver.errors();
    return false;
}

xcb_window_t TestEarlyCover::clientOf(xcb_window_t w) const
{
    return w & ~xcb_get_setup(x.connection())->resource_id_mask;
}

xcb_window_t TestEarlyCover::coverOverRight(qint64 process)
{
    const QVector<quint32> qt = x.windowsOf(process);
    for (quint32 w : x.children(x.root())) {
        if (!qt.contains(w) && x.isViewable(w) && x.geometry(w) == rightScreen)
            return w;
    }
    return 0;
}

// The pointer's image as the server shows it now has no pixel that can be seen.
bool TestEarlyCover::pointerHidden()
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

void TestEarlyCover::blackBeforeQt_data()
{
    QTest::addColumn<QVector<QRect>>("screens");
    QTest::addRow("one screen") << QVector<QRect>{wholeScreen};
    QTest::addRow("two screens") << QVector<QRect>{leftScreen, rightScreen};
}

// The first window mapped is an override-redirect one of a client that has made no other
// window yet, one per monitor, before Qt's connection has any; each screen goes desktop, black,
// scene, and once the scene shows everywhere none of those windows is left.
void TestEarlyCover::blackBeforeQt()
{
    QFETCH(QVector<QRect>, screens);
    QVERIFY(monitors.declare(screens));
    RootWatch watch;
    Saver saver;
    QVERIFY(saver.install(SettingsLiterals::lightScene() + "SeaTextured=true\n"));
    saver.start({"/s"});
    bool sceneEverywhere = false;
    const QVector<QVector<Seen>> steps = stepsUntilScene(
        screens, [&](const QRect& screen) { return seenOn(x, screen); }, 60000, &sceneEverywhere);
    QVERIFY2(sceneEverywhere, "the scene did not come on every screen");
    for (const QVector<Seen>& screen : steps)
        QCOMPARE(seenText(screen, QStringLiteral(" > ")),
                 QStringLiteral("desktop > black > scene"));

    const QVector<RootWatch::Step>& seen = watch.steps();
    const auto firstMap =
        std::find_if(seen.begin(), seen.end(), [](const RootWatch::Step& s) { return s.mapped; });
    QVERIFY(firstMap != seen.end());
    QVERIFY2(firstMap->overrideRedirect, "the first window shown is a managed one");
    const xcb_window_t cover = clientOf(firstMap->window);
    const auto otherClient = std::find_if(seen.begin(), seen.end(), [&](const RootWatch::Step& s) {
        return clientOf(s.window) != cover;
    });
    QVERIFY2(otherClient > firstMap, "another client made a window before the first was shown");
    // Each of the black's windows made and shown before the first of any other client.
    QVector<QRect> covered;
    for (auto s = seen.begin(); s != otherClient; ++s) {
        if (!s->mapped)
            covered << s->area;
    }
    for (auto s = otherClient; s != seen.end(); ++s)
        QVERIFY2(clientOf(s->window) != cover, "a window of the black came after Qt's");
    std::sort(covered.begin(), covered.end(),
              [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    QCOMPARE(covered, screens);
    QCOMPARE(std::count_if(seen.begin(), otherClient,
                           [](const RootWatch::Step& s) { return s.mapped && s.overrideRedirect; }),
             screens.size());
    const QVector<quint32> qt = x.windowsOf(saver.process.processId());
    QCOMPARE(qt.size(), screens.size());
    QVERIFY2(clientOf(qt.first()) != cover, "the black came from Qt's connection");
    const auto blackLeft = [&] {
        const QVector<quint32> windows = x.children(x.root());
        return std::count_if(windows.begin(), windows.end(),
                             [&](quint32 w) { return clientOf(w) == cover; });
    };
    QTRY_COMPARE(blackLeft(), 0);
}

void TestEarlyCover::blackScreenEndsOnInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addRow("a key") << "key";
    QTest::addRow("a button") << "button";
    QTest::addRow("the twelfth movement") << "moves";
}

// Over the screen the settings leave black the early black stays (no window of Qt's there) and
// ends the saver as its windows do: a key, a button, the twelfth movement.
void TestEarlyCover::blackScreenEndsOnInput()
{
    QFETCH(QString, input);
    const QPoint overBlack = rightScreen.center();
    // The pointer rests there from before the start: the black comes under it without a
    // movement.
    QVERIFY(TestSupport::xdotool(
        {"mousemove", QString::number(overBlack.x()), QString::number(overBlack.y())}));
    Saver saver;
    QVERIFY(startOnFirst(saver));
    const xcb_window_t cover = coverOverRight(saver.process.processId());
    QVERIFY2(cover, "nothing but Qt's windows over the black screen");
    QCOMPARE(x.windowsOf(saver.process.processId()).size(), 1);
    if (input == "key") {
        // The keyboard's focus on the black, as it is until Qt's windows take it.
        QVERIFY(TestSupport::xdotool({"windowfocus", "--sync", QString::number(cover)}));
        QVERIFY(TestSupport::xdotool({"key", "a"}));
    } else if (input == "button") {
        QVERIFY(TestSupport::xdotool({"click", "1"}));
    } else {
        for (int i = 1; i <= 11; ++i) {
            const QPoint p = overBlack + QPoint(i * 7, i * 3);
            QVERIFY(TestSupport::xdotool(
                {"mousemove", QString::number(p.x()), QString::number(p.y())}));
        }
        QVERIFY2(!ends(saver.process, 1000), "ended before the twelfth movement");
        QVERIFY(TestSupport::xdotool(
            {"mousemove", QString::number(overBlack.x() - 100), QString::number(overBlack.y())}));
    }
    QVERIFY(ends(saver.process, 10000));
    QCOMPARE(saver.process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(saver.exitCode() == 0, saver.errors().constData());
    QCOMPARE(saver.flag("1F"), QStringLiteral("false"));
}

// Over the early black the pointer shows nothing, as over the saver's windows.
void TestEarlyCover::pointerHiddenOverBlack()
{
    QVERIFY(TestSupport::xdotool({"mousemove", "2500", "500"}));
    QVERIFY2(!pointerHidden(), "the desktop's pointer cannot be seen either");
    Saver saver;
    QVERIFY(startOnFirst(saver));
    QVERIFY(coverOverRight(saver.process.processId()));
    QTRY_VERIFY(pointerHidden());
    QVERIFY(TestSupport::xdotool({"mousemove", "2600", "700"}));
    QTRY_VERIFY(pointerHidden());
}

// The black's connection killed from outside: its windows go with it, and the saver goes on
// until the user ends it.
void TestEarlyCover::brokenCoverSaverGoesOn()
{
    Saver saver;
    QVERIFY(startOnFirst(saver));
    const xcb_window_t cover = coverOverRight(saver.process.processId());
    QVERIFY(cover);
    xcb_kill_client(x.connection(), cover);
    x.sync();
    QTRY_VERIFY(!coverOverRight(saver.process.processId()));
    QVERIFY2(!ends(saver.process, 1500), saver.errors().constData());
    QVERIFY(shows({leftScreen}, {Seen::Scene}, 0));
    QVERIFY(TestSupport::xdotool({"mousemove", "600", "600"}));
    QVERIFY(TestSupport::xdotool({"key", "shift"}));
    QVERIFY(ends(saver.process, 10000));
    QCOMPARE(saver.process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(saver.exitCode() == 0, saver.errors().constData());
}

void TestEarlyCover::noDisplayNoCover_data()
{
    QTest::addColumn<QString>("display");
    QTest::addRow("none named") << "";
    QTest::addRow("a name that is no display") << "nowhere";
    QTest::addRow("nobody listens there") << "free";
    QTest::addRow("the server refuses the client") << "refusing";
}

// Without a display to reach, the saver ends as Qt does without one, at once, and covers nothing
// of any other display (DISPLAY names the test's, where no window appears).
void TestEarlyCover::noDisplayNoCover()
{
    QFETCH(QString, display);
    FakeServer server;
    if (display == "free" || display == "refusing") {
        display = server.start(display == "refusing");
        QVERIFY(!display.isEmpty());
    }
    RootWatch watch;
    Saver saver;
    QVERIFY(saver.install(SettingsLiterals::lightScene()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList args{QStringLiteral("/s")};
    if (display.isEmpty())
        env.remove(QStringLiteral("DISPLAY"));
    else
        args = QStringList{QStringLiteral("-display"), display} + args;
    saver.process.setProcessEnvironment(env);
    saver.process.start(saver.path(), args);
    // The refusing server answers from this event loop.
    QVERIFY(QTest::qWaitFor([&] { return saver.process.state() == QProcess::NotRunning; }, 10000));
    const QByteArray errors = saver.errors();
    QVERIFY2(errors.contains("could not connect to display"), errors.constData());
    QVERIFY(watch.steps().isEmpty());
}

QTEST_MAIN(TestEarlyCover)
#include "tst_earlycover.moc"
