#include "tests/support/ChildRun.h"
#include "tests/support/PowerBus.h"
#include "tests/support/PulseSink.h"
#include "tests/support/Saver.h"
#include "tests/support/XDisplay.h"
#include "tests/support/testsupport.h"

#include <QtTest>

#include <memory>

#include <signal.h>
#include <unistd.h>

// The full-screen saver on battery, with the power services played on a private system bus of
// the test's own (tests/support/PowerBus): what the screen shows is read from the X server, the
// sound from a private sound server, the CPU time and whether GL was ever loaded from /proc.
namespace {

// Any sample above this is the surf, well above a null sink's silence (0).
const int audible = 500;

// Whether predicate holds within ms of wall time, asked again and again meanwhile (QTRY_ counts
// its steps, not the time each look takes, and a look here takes two screenshots).
template <typename Predicate> bool within(int ms, Predicate predicate)
{
    return QTest::qWaitFor(predicate, ms);
}

bool isBlack(const QImage& image)
{
    if (image.isNull())
        return false;
    for (int y = 0; y < image.height(); y += 8) {
        for (int x = 0; x < image.width(); x += 8) {
            if ((image.pixel(x, y) & 0xffffff) != 0)
                return false;
        }
    }
    return true;
}

// User and system time of the process so far, in clock ticks.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = stat.readAll().split(')').value(1).split(' ');
    // After the name: state is the 1st field, utime the 12th and stime the 13th.
    return fields.value(12).toLongLong() + fields.value(13).toLongLong();
}

// Mesa's software rasteriser starts its threads with the first GL context, and only then (the
// driver itself is loaded earlier, when Qt picks the windows' visual).
int glThreads(qint64 pid)
{
    int count = 0;
    const QDir tasks(QString("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + "/comm"));
        count += comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("llvmpipe");
    }
    return count;
}

// The defaults, with a light scene.
QByteArray settings(const QString& onBattery, bool sound = false)
{
    QByteArray ini = TestSupport::defaultsWith(
        {"SeaWave=2", "RainDrop=1000", "TornadoDrop=1000", sound ? "Sound=true" : "Sound=false"});
    if (!ini.endsWith('\n'))
        ini += '\n';
    return ini + "OnBattery=" + onBattery.toUtf8() + "\n";
}

} // namespace

class TestOnBattery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void stillStopsAndGoesOn();
    void startedStill();
    void black_data();
    void black();
    void powerSaverProfile_data();
    void powerSaverProfile();
    void noAnswer_data();
    void noAnswer();
    void valueNotUnderstood_data();
    void valueNotUnderstood();
    void hackMode_data();
    void hackMode();
    void windowIdRuns();
    void strangerCannotFlip();
    // The child's part of noAnswer's hung service.
    void ownNameAndHang();

private:
    QImage shot() { return x.image(shown ? shown : x.root()); }
    // The scene draws new frames: two shots a little apart differ.
    bool runs();
    // No new frame: two shots a little apart are the same.
    bool standsStill();
    bool startSaver(const QByteArray& ini);

    XDisplay x;
    // The window the shots are of: the root window unless a case says otherwise.
    xcb_window_t shown = 0;
    std::unique_ptr<PowerBus> bus;
    std::unique_ptr<Saver> saver;
};

void TestOnBattery::init()
{
    if (ChildRun::isChild())
        return;
    QVERIFY(x.ok());
    bus = std::make_unique<PowerBus>();
    QVERIFY2(bus->start(), qPrintable(bus->error()));
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus->address().toLocal8Bit());
}

void TestOnBattery::cleanup()
{
    if (QTest::currentTestFailed() && saver)
        qWarning().noquote() << "the saver" << saver->process.state() << saver->process.exitCode()
                             << "said:" << saver->errors();
    saver.reset();
    bus.reset();
    if (shown)
        x.destroyWindow(shown);
    shown = 0;
}

// Two shots a few frames apart (the timer draws one every 40 ms).
bool TestOnBattery::runs()
{
    const QImage before = shot();
    QTest::qWait(150);
    const QImage now = shot();
    return !now.isNull() && now != before && !isBlack(now);
}

bool TestOnBattery::standsStill()
{
    const QImage before = shot();
    QTest::qWait(300);
    const QImage now = shot();
    return !now.isNull() && now == before;
}

bool TestOnBattery::startSaver(const QByteArray& ini)
{
    saver = std::make_unique<Saver>();
    if (!saver->install(ini))
        return false;
    saver->start({"/s"});
    return saver->process.waitForStarted(5000);
}

// Still on battery: the frames stop, the sound with them, next to no CPU; back on mains the
// scene and the sound go on from where they stood.
void TestOnBattery::stillStopsAndGoesOn()
{
    PulseSink sink;
    QVERIFY2(sink.isRunning(), qPrintable("no sound server for the test: " + sink.error()));
    QVERIFY(bus->ownUPower(false));
    QVERIFY(startSaver(settings("still", true)));
    QVERIFY2(within(15000, [&] { return runs(); }), "not within 15000 ms: runs()");
    int mark = sink.mark();
    QTRY_VERIFY_WITH_TIMEOUT(sink.loudestSince(mark) > audible, 15000);

    bus->setOnBattery(true);
    QVERIFY2(within(2000, [&] { return standsStill(); }), "not within 2 s: standsStill()");
    const qint64 pid = saver->process.processId();
    const qint64 before = cpuTicks(pid);
    // What the sound server had buffered drains first.
    QTest::qWait(500);
    mark = sink.mark();
    QTest::qWait(1500);
    QVERIFY(standsStill());
    QCOMPARE(sink.loudestSince(mark), 0);
    const qint64 used = cpuTicks(pid) - before;
    // At most 5 % of one core over the two seconds.
    QVERIFY2(used >= 0 && used * 1000 <= 2 * 50 * sysconf(_SC_CLK_TCK),
             qPrintable(QString("%1 ticks of CPU while still").arg(used)));

    bus->setOnBattery(false);
    QVERIFY2(within(2000, [&] { return runs(); }), "not within 2 s: runs()");
    mark = sink.mark();
    QTRY_VERIFY_WITH_TIMEOUT(sink.loudestSince(mark) > audible, 5000);
    QCOMPARE(saver->flag("1F"), QString("true"));
}

// Started on battery: the first frame shows the scene, and none follows.
void TestOnBattery::startedStill()
{
    QVERIFY(bus->ownUPower(true));
    QVERIFY(startSaver(settings("still")));
    QVERIFY2(within(15000, [&] { return !isBlack(shot()); }),
             "not within 15000 ms: !isBlack(shot())");
    QVERIFY2(within(5000, [&] { return standsStill(); }), "not within 5000 ms: standsStill()");
    QTest::qWait(1000);
    QVERIFY(standsStill());
    bus->setOnBattery(false);
    QVERIFY2(within(2000, [&] { return runs(); }), "not within 2 s: runs()");
}

void TestOnBattery::black_data()
{
    QTest::addColumn<bool>("startOnBattery");
    QTest::addColumn<int>("answerMs");
    QTest::addRow("started on mains") << false << 0;
    QTest::addRow("started on battery") << true << 0;
    // Later than the windows' GL would start, sooner than the saver waits for.
    QTest::addRow("started on battery, a slow answer") << true << 100;
}

// Black on battery: black screens without GL, the saver's run flag up all the while; back on
// mains the scene within two seconds.
void TestOnBattery::black()
{
    QFETCH(bool, startOnBattery);
    QFETCH(int, answerMs);
    if (answerMs > 0)
        QVERIFY(bus->ownSlowUPower(startOnBattery, answerMs));
    else
        QVERIFY(bus->ownUPower(startOnBattery));
    QVERIFY(startSaver(settings("black")));
    const qint64 pid = saver->process.processId();
    if (!startOnBattery) {
        QVERIFY2(within(15000, [&] { return runs(); }), "not within 15000 ms: runs()");
        QVERIFY(glThreads(pid) > 0);
        bus->setOnBattery(true);
    }
    // The saver's black: on battery from the start, it is the black that came before Qt's
    // windows, and Qt makes none.
    const auto blackShown = [&] { return isBlack(shot()) && saver->flag("1F") == "true"; };
    if (startOnBattery)
        QVERIFY2(within(15000, [&] { return blackShown(); }), "not within 15000 ms: blackShown()");
    else
        QVERIFY2(within(2000, blackShown), "not black within 2 s");
    QTest::qWait(1000);
    QVERIFY(isBlack(shot()));
    QCOMPARE(saver->flag("1F"), QString("true"));
    if (startOnBattery)
        QCOMPARE(glThreads(pid), 0);

    QElapsedTimer back;
    back.start();
    bus->setOnBattery(false);
    QVERIFY2(within(2000, [&] { return runs(); }), "no scene within 2 s");
    qInfo("the scene %lld ms after mains power came back", back.elapsed());
    QVERIFY(TestSupport::xdotool({"key", "shift"}));
    QVERIFY(saver->finishes(10000));
    QCOMPARE(saver->exitCode(), 0);
    QCOMPARE(saver->flag("1F"), QString("false"));
}

void TestOnBattery::powerSaverProfile_data()
{
    QTest::addColumn<QString>("service");
    QTest::addRow("Debian 12's name") << "net.hadess.PowerProfiles";
    QTest::addRow("later name") << "org.freedesktop.UPower.PowerProfiles";
}

// On mains with the power-saving profile chosen counts as battery.
void TestOnBattery::powerSaverProfile()
{
    QFETCH(QString, service);
    QVERIFY(bus->ownUPower(false));
    QVERIFY(bus->ownProfiles(service, "balanced"));
    QVERIFY(startSaver(settings("black")));
    QVERIFY2(within(15000, [&] { return runs(); }), "not within 15000 ms: runs()");
    bus->setProfile("power-saver");
    QVERIFY2(within(2000, [&] { return isBlack(shot()); }), "not within 2 s: isBlack(shot())");
    bus->setProfile("performance");
    QVERIFY2(within(2000, [&] { return runs(); }), "not within 2 s: runs()");
}

void TestOnBattery::noAnswer_data()
{
    QTest::addColumn<QString>("bus");
    QTest::addColumn<int>("lines");
    QTest::addRow("no system bus") << "none" << 1;
    QTest::addRow("no power service") << "empty" << 0;
    QTest::addRow("errors") << "errors" << 1;
    QTest::addRow("a service that never answers") << "hung" << 1;
}

// Owns UPower's name on the parent's bus, says so, and is then stopped by the parent: the bus
// takes every question to it and no answer ever comes.
void TestOnBattery::ownNameAndHang()
{
    if (!ChildRun::isChild())
        return;
    QDBusConnection bus =
        QDBusConnection::connectToBus(qEnvironmentVariable("MARIVO_TEST_BUS"), "hung");
    QVERIFY(bus.registerService("org.freedesktop.UPower"));
    std::printf("ready\n");
    std::fflush(stdout);
    QTest::qWait(120000);
}

// Nobody tells: mains. The scene starts and runs, with at most one line about it.
void TestOnBattery::noAnswer()
{
    QFETCH(QString, bus);
    QFETCH(int, lines);
    // A socket path where nothing listens.
    const QTemporaryDir nowhere;
    if (bus == QLatin1String("none"))
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + nowhere.filePath("bus")).toLocal8Bit());
    if (bus == QLatin1String("errors")) {
        QVERIFY(this->bus->ownEmpty("org.freedesktop.UPower"));
        QVERIFY(this->bus->ownEmpty("net.hadess.PowerProfiles"));
    }
    QProcess hung;
    if (bus == QLatin1String("hung")) {
        ChildRun::start(hung, "ownNameAndHang", {"MARIVO_TEST_BUS=" + this->bus->address()});
        QVERIFY(hung.waitForReadyRead(20000));
        QCOMPARE(hung.readLine(), QByteArray("ready\n"));
        QCOMPARE(::kill(pid_t(hung.processId()), SIGSTOP), 0);
    }
    QVERIFY(startSaver(settings("black")));
    QVERIFY2(within(15000, [&] { return runs(); }), "not within 15000 ms: runs()");
    QByteArray errors;
    // A question nobody answers is given up after 5 s.
    if (bus == QLatin1String("hung"))
        QTRY_VERIFY_WITH_TIMEOUT((errors += saver->errors()).contains("power"), 10000);
    QVERIFY(TestSupport::xdotool({"key", "shift"}));
    QVERIFY(saver->finishes(10000));
    if (hung.state() != QProcess::NotRunning) {
        hung.kill();
        hung.waitForFinished(5000);
    }
    QList<QByteArray> said = (errors + saver->errors()).split('\n');
    said.removeAll(QByteArray());
    QList<QByteArray> aboutPower;
    for (const QByteArray& line : said) {
        if (line.contains("power") || line.contains("bus") || line.contains("DBus"))
            aboutPower << line;
    }
    QVERIFY2(aboutPower.size() == lines, said.join('\n').constData());
    if (!aboutPower.isEmpty())
        qInfo("%s", aboutPower.first().constData());
}

void TestOnBattery::valueNotUnderstood_data()
{
    QTest::addColumn<QString>("value");
    QTest::addRow("a number") << "7";
    QTest::addRow("another word") << "sleep";
}

// A value not understood is run: the scene goes on on battery.
void TestOnBattery::valueNotUnderstood()
{
    QFETCH(QString, value);
    QVERIFY(bus->ownUPower(true));
    QVERIFY(startSaver(settings(value)));
    QVERIFY2(within(15000, [&] { return runs(); }), "not within 15000 ms: runs()");
    QTest::qWait(500);
    QVERIFY2(within(2000, [&] { return runs(); }), "not within 2 s: runs()");
}

void TestOnBattery::hackMode_data()
{
    QTest::addColumn<QString>("onBattery");
    QTest::addRow("still") << "still";
    QTest::addRow("black") << "black";
}

// Hack mode in the daemon's window: the same choice, with its own window standing still or
// black, and the scene again on mains.
void TestOnBattery::hackMode()
{
    QFETCH(QString, onBattery);
    QVERIFY(bus->ownUPower(false));
    shown = x.createWindow(QRect(0, 0, 320, 240));
    saver = std::make_unique<Saver>();
    QVERIFY(saver->install(settings(onBattery)));
    saver->start(saver->process, {"--root"}, QString::number(shown));
    QVERIFY2(within(15000, [&] { return runs(); }), "not within 15000 ms: runs()");
    bus->setOnBattery(true);
    if (onBattery == QLatin1String("black"))
        QVERIFY2(within(2000, [&] { return isBlack(shot()); }), "not within 2 s: isBlack(shot())");
    QVERIFY2(within(2000, [&] { return standsStill(); }), "not within 2 s: standsStill()");
    QTest::qWait(1000);
    QVERIFY(standsStill());
    bus->setOnBattery(false);
    QVERIFY2(within(2000, [&] { return runs(); }), "not within 2 s: runs()");
}

// A settings program's preview of hack mode always runs.
void TestOnBattery::windowIdRuns()
{
    QVERIFY(bus->ownUPower(false));
    shown = x.createWindow(QRect(0, 0, 320, 240));
    saver = std::make_unique<Saver>();
    QVERIFY(saver->install(settings("still")));
    saver->start({"--window-id", QString::number(shown)});
    QVERIFY2(within(15000, [&] { return runs(); }), "not within 15000 ms: runs()");
    bus->setOnBattery(true);
    QTest::qWait(1000);
    QVERIFY(runs());
}

// Anyone on the system bus may send UPower's change signal: only the service's own counts.
void TestOnBattery::strangerCannotFlip()
{
    QVERIFY(bus->ownUPower(false));
    QVERIFY(startSaver(settings("black")));
    QVERIFY2(within(15000, [&] { return runs(); }), "not within 15000 ms: runs()");
    QVERIFY(bus->sendOnBatteryAsStranger(true));
    QTest::qWait(1500);
    QVERIFY2(runs(), "a stranger's signal made the saver go black");
    bus->setOnBattery(true);
    QVERIFY2(within(2000, [&] { return isBlack(shot()); }), "not black within 2 s");
}

QTEST_MAIN(TestOnBattery)
#include "tst_onbattery.moc"
