/*
 * Runs the saver against windows the test makes and judges it from outside, by screenshots, exit
 * codes and the flags 1F and 2F in its settings. A case makes a host window, starts the process,
 * polls until the scene reaches the corners, sends input that must not end it, then stops it with
 * SIGTERM or by destroying the host. Painting is measured against plain white, so the background
 * has to be white before the saver draws. The refusal cases expect the opposite: an exit with code
 * 2 and no settings file.
 */
#include "tests/support/Saver.h"
#include "tests/support/SettingsLiterals.h"
#include "tests/support/XDisplay.h"
#include "tests/support/testsupport.h"

#include <QtTest>

#include <csignal>
#include <functional>

// The real executable in a fresh folder, run the way an X11 screensaver daemon runs it: in a
// window the test makes (named by --window-id or XSCREENSAVER_WINDOW) or in the root window.
namespace {

using TestSupport::xdotool;

// The photograph on the sea, so that every corner of the scene differs from the white host.
QByteArray lightScene()
{
    return SettingsLiterals::lightScene() + "SeaTextured=true\n";
}

// True when every corner of the picture differs from what showed there before: the scene was
// painted right up to the edges.
bool cornersCovered(const QImage& now, const QImage& before)
{
    // A picture that is null or still has the old size counts as not covered, so a polling caller
    // just tries again. Equal sizes also let one set of points serve both pictures.
    if (now.isNull() || now.size() != before.size())
        return false;
    // For a 160 x 120 picture r is 157 and b is 117, two pixels in from the last column 159 and
    // the last row 119, as (2, 2) is from the first.
    const int r = now.width() - 3, b = now.height() - 3;
    for (const QPoint& p : {QPoint(2, 2), QPoint(r, 2), QPoint(2, b), QPoint(r, b)}) {
        const QColor was = TestSupport::meanColor(before, p.x(), p.y(), 2);
        if (TestSupport::near(TestSupport::meanColor(now, p.x(), p.y(), 2), was, 40))
            return false;
    }
    return true;
}

QImage white(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Our window inside a white host: the only child, viewable, at the host's size and painted.
bool fills(XDisplay& x, xcb_window_t host, const QSize& size)
{
    // The count comes first, since c[0] may be read only when there is a child. The expected
    // position is (0, 0) because it is measured from the host, wherever that stands on the screen.
    const QVector<quint32> c = x.children(host);
    return c.size() == 1 && x.isViewable(c[0]) && x.geometry(c[0]) == QRect(QPoint(), size) &&
           cornersCovered(x.image(host), white(size));
}

} // namespace

class TestHackMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void inWindow_data();
    void inWindow();
    void inRootWindow();
    void closesPreview();
    void refused_data();
    void refused();

private:
    void ignoresInput(QProcess& p, const QPoint& at);
    void stops(Saver& saver, const std::function<void()>& how);

    XDisplay x;
};

void TestHackMode::initTestCase()
{
    QVERIFY(x.ok());
    QVERIFY(QFile::exists(MARIVO_EXECUTABLE));
}

// Mouse movements, a click and key presses over the scene; a full-screen saver would end at
// the first of them.
void TestHackMode::ignoresInput(QProcess& p, const QPoint& at)
{
    QStringList moves;
    for (int i = 0; i < 15; ++i)
        moves << "mousemove" << QString::number(at.x() + i) << QString::number(at.y() + i);
    QVERIFY(xdotool(moves));
    QVERIFY(xdotool({"click", "1", "key", "shift", "key", "a", "key", "Escape"}));
    // The timeout is the wanted result: waitForFinished gives false when the process is still
    // running after a second.
    QVERIFY2(!p.waitForFinished(1000), "input ended hack mode");
}

// Times the exit from the moment how() is called. The wait of 15 s is longer than the 2 s allowed,
// so an exit after 3 s fails with its measured time instead of a bare timeout.
void TestHackMode::stops(Saver& saver, const std::function<void()>& how)
{
    QElapsedTimer t;
    t.start();
    how();
    QVERIFY(saver.process.waitForFinished(15000));
    QVERIFY2(t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
    // A process killed outright by SIGTERM would report CrashExit, so the saver has to handle the
    // signal and leave by its normal path, with 1F set back to false.
    QCOMPARE(saver.process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(saver.process.exitCode() == 0, saver.process.readAllStandardError().constData());
    QCOMPARE(saver.flag("1F"), QStringLiteral("false"));
}

void TestHackMode::inWindow_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("idFormat");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("resized");
    QTest::addColumn<bool>("destroy");
    QTest::addColumn<bool>("displayOption");
    QTest::newRow("XSCREENSAVER_WINDOW hex, SIGTERM")
        << "--root"
        << "0x%1" << QSize(400, 300) << QSize(560, 420) << false << false;
    QTest::newRow("XSCREENSAVER_WINDOW decimal, window destroyed")
        << "--root"
        << "%1" << QSize(400, 300) << QSize(320, 200) << true << false;
    QTest::newRow("--window-id hex, small window destroyed")
        << "--window-id"
        << "0x%1" << QSize(160, 120) << QSize(240, 180) << true << false;
    QTest::newRow("--window-id decimal, small window, SIGTERM")
        << "--window-id"
        << "%1" << QSize(160, 120) << QSize(120, 90) << false << false;
    QTest::newRow("--root, -display, DISPLAY unset, window destroyed")
        << "--root"
        << "0x%1" << QSize(320, 240) << QSize(200, 300) << true << true;
}

void TestHackMode::inWindow()
{
    QFETCH(QString, option);
    QFETCH(QString, idFormat);
    QFETCH(QSize, size);
    QFETCH(QSize, resized);
    QFETCH(bool, destroy);
    QFETCH(bool, displayOption);
    Saver saver;
    QVERIFY(saver.install(lightScene()));
    const QPoint origin(30, 40);
    const xcb_window_t host = x.createWindow(QRect(origin, size));
    // Window 4194305 becomes 0x400001 in base 16 or 4194305 in base 10; both notations must name
    // the same host.
    const QString id = idFormat.arg(host, 0, idFormat.startsWith("0x") ? 16 : 10);
    // With --root the id goes in separately, as the third argument of start; with --window-id it
    // is part of the arguments and the third stays empty.
    if (option == "--root")
        saver.start(saver.process, {option}, id, displayOption);
    else
        saver.start(saver.process, {option, id}, QString(), displayOption);

    QVERIFY2(QTest::qWaitFor([&] { return fills(x, host, size); }, 10000),
             saver.process.readAllStandardError().constData());
    QCOMPARE(saver.flag("1F"), QStringLiteral("true"));
    x.resizeWindow(host, resized.width(), resized.height());
    QVERIFY(QTest::qWaitFor([&] { return fills(x, host, resized); }, 15000));
    // xdotool takes screen coordinates, so the host's origin is added. For 560 x 420 the point is
    // (30 + 186, 40 + 140) = (216, 180).
    ignoresInput(saver.process, origin + QPoint(resized.width() / 3, resized.height() / 3));
    QCOMPARE(saver.flag("1F"), QStringLiteral("true"));

    if (destroy)
        stops(saver, [&] { x.destroyWindow(host); });
    else
        stops(saver, [&] { ::kill(pid_t(saver.process.processId()), SIGTERM); });
    // After SIGTERM the host is still there; in the other rows it is already gone and must not be
    // destroyed twice.
    if (!destroy)
        x.destroyWindow(host);
}

// Without XSCREENSAVER_WINDOW the scene covers the root window of the test's own X server,
// painted white first so that the black sky shows against it.
void TestHackMode::inRootWindow()
{
    const xcb_window_t root = x.root();
    const uint32_t whitePixel =
        xcb_setup_roots_iterator(xcb_get_setup(x.connection())).data->white_pixel;
    xcb_change_window_attributes(x.connection(), root, XCB_CW_BACK_PIXEL, &whitePixel);
    // Width and height 0 mean up to the edge of the window, so the whole root is repainted with
    // the new background.
    xcb_clear_area(x.connection(), 0, root, 0, 0, 0, 0);
    x.sync();
    const QRect screen = x.geometry(root);
    // Without this check a root that never turned white could pass the corner test before the
    // saver drew anything.
    QVERIFY(!cornersCovered(x.image(root), white(screen.size())));

    Saver saver;
    QVERIFY(saver.install(lightScene()));
    saver.start(saver.process, {"--root"});
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QVector<quint32> own = x.windowsOf(saver.process.processId());
            return own.size() == 1 && x.geometry(own[0]) == screen &&
                   cornersCovered(x.image(root), white(screen.size()));
        },
        10000));
    QCOMPARE(saver.flag("1F"), QStringLiteral("true"));
    ignoresInput(saver.process, screen.center());
    stops(saver, [&] { ::kill(pid_t(saver.process.processId()), SIGTERM); });
}

// Hack mode marks "1F" like the full-screen saver, and a running preview gives way to it.
void TestHackMode::closesPreview()
{
    // One Saver runs both processes, so that they share the settings file holding 1F and 2F.
    Saver saver;
    QVERIFY(saver.install(lightScene()));
    const xcb_window_t previewHost = x.createWindow(QRect(0, 0, 160, 120));
    const xcb_window_t hackHost = x.createWindow(QRect(200, 0, 320, 240));
    saver.start(saver.second, {"/p", QString::number(previewHost)});
    QVERIFY(QTest::qWaitFor([&] { return fills(x, previewHost, QSize(160, 120)); }, 10000));
    QCOMPARE(saver.flag("2F"), QStringLiteral("true"));

    saver.start(saver.process, {"--window-id", QString::number(hackHost)});
    // The test sends the preview no signal; it has to end because the hack mode process started.
    QVERIFY(saver.second.waitForFinished(10000));
    QCOMPARE(saver.second.exitCode(), 0);
    QCOMPARE(saver.flag("2F"), QStringLiteral("false"));
    QCOMPARE(saver.flag("1F"), QStringLiteral("true"));
    QVERIFY(QTest::qWaitFor([&] { return fills(x, hackHost, QSize(320, 240)); }, 10000));
    stops(saver, [&] { ::kill(pid_t(saver.process.processId()), SIGTERM); });
    x.destroyWindow(previewHost);
    x.destroyWindow(hackHost);
}

void TestHackMode::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("screensaverWindow");
    QTest::newRow("--window-id alone") << QStringList{"--window-id"} << "";
    QTest::newRow("--window-id abc") << QStringList{"--window-id", "abc"} << "";
    QTest::newRow("--window-id 0x") << QStringList{"--window-id", "0x"} << "";
    // One more than 32 bits can hold; cut to 32 bits it would turn into 0.
    QTest::newRow("--window-id 2^32") << QStringList{"--window-id", "4294967296"} << "";
    QTest::newRow("--window-id closed window") << QStringList{"--window-id", "closed"} << "";
    QTest::newRow("--root, XSCREENSAVER_WINDOW junk") << QStringList{"--root"} << "junk";
    QTest::newRow("--root, XSCREENSAVER_WINDOW closed window") << QStringList{"--root"} << "closed";
}

void TestHackMode::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, screensaverWindow);
    const xcb_window_t closed = x.createWindow(QRect(0, 0, 10, 10));
    x.destroyWindow(closed);
    // The word closed in a row stands for an id known only at run time. An argument that is
    // exactly this word gets the decimal id; the environment value gets the same id in hex.
    args.replaceInStrings(QRegularExpression("^closed$"), QString::number(closed));
    if (screensaverWindow == "closed")
        screensaverWindow = QString::number(closed, 16).prepend("0x");
    Saver saver;
    QVERIFY(saver.install(QByteArray()));
    saver.start(saver.process, args, screensaverWindow);
    QVERIFY(saver.process.waitForFinished(5000));
    QCOMPARE(saver.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.process.exitCode(), 2);
    // Trimmed first, or the final newline would leave an empty last line. Earlier lines may hold
    // anything; the message has to come last.
    const QList<QByteArray> lines = saver.process.readAllStandardError().trimmed().split('\n');
    QVERIFY2(lines.last().startsWith("Marivo: "), lines.last().constData());
    QVERIFY(!QFile::exists(saver.iniPath()));
}

QTEST_MAIN(TestHackMode)
#include "tst_hackmode.moc"
