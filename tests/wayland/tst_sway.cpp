#include "tests/support/SeaShot.h"
#include "tests/support/TestUser.h"
#include "tests/support/WaylandSession.h"
#include "tests/support/XDisplay.h"
#include "tests/support/testsupport.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

// The saver on a headless sway with three outputs, one of them scaled, as a user of a Wayland
// session starts it: by hand, or from swayidle when the session goes idle.
namespace {

const QStringList outputs = {
    QStringLiteral("output HEADLESS-1 resolution 800x600 position 0 0"),
    QStringLiteral("output HEADLESS-2 resolution 1280x800 position 800 0"),
    QStringLiteral("output HEADLESS-3 resolution 640x480 position 2080 0 scale 2")};
const QStringList names = {QStringLiteral("HEADLESS-1"), QStringLiteral("HEADLESS-2"),
                           QStringLiteral("HEADLESS-3")};
// Output size in device pixels.
const QList<QSize> sizes = {QSize(800, 600), QSize(1280, 800), QSize(640, 480)};

// The sea and the balloon alone, silent.
const QStringList sceneKeys = {"Rain=false", "Tornado=false", "Sound=false", "SeaWave=4"};

// Waits until every output shows the scene, polling screenshots. What is wrong with each output
// still not covered in the end, one line each; empty when all are.
QStringList waitForCoverage(WaylandSession& session, const QStringList& outputNames,
                            const QElapsedTimer& since, int ms = 30000)
{
    QStringList pending = outputNames;
    QMap<QString, QString> last;
    while (!pending.isEmpty() && since.elapsed() < ms) {
        for (const QString& name : QStringList(pending)) {
            last[name] = SeaShot::sceneProblem(session.screenshot(name));
            if (last[name].isEmpty())
                pending.removeAll(name);
        }
    }
    QStringList problems;
    for (const QString& name : pending)
        problems << name + QStringLiteral(": ") + last.value(name);
    return problems;
}

// What a Wayland protocol trace (WAYLAND_DEBUG=1) of the saver tells about each output, in
// milliseconds from the trace's first line (the program connecting to the compositor): when the
// compositor announced it, and when the program sent the first frame of its window there (-1:
// never): the surface whose layer surface, or full-screen request, names that output.
struct OutputTimes
{
    qint64 announced = -1;
    qint64 shown = -1;
};

QMap<QString, OutputTimes> outputTimes(const QByteArray& trace)
{
    const QRegularExpression stamp(QStringLiteral("^\\[ *([0-9.]+)\\]"));
    const QRegularExpression global(
        QStringLiteral("wl_registry@\\d+\\.global\\((\\d+), \"wl_output\""));
    const QRegularExpression bind(
        QStringLiteral("bind\\((\\d+), \"wl_output\", \\d+, new id [^@]*@(\\d+)\\)"));
    // Outputs are named by their xdg_output (Qt binds wl_output below the version with names).
    const QRegularExpression xdg(
        QStringLiteral("get_xdg_output\\(new id zxdg_output_v1@(\\d+), wl_output@(\\d+)\\)"));
    const QRegularExpression name(QStringLiteral("zxdg_output_v1@(\\d+)\\.name\\(\"([^\"]+)\"\\)"));
    const QRegularExpression attach(QStringLiteral("-> wl_surface@(\\d+)\\.attach\\(wl_buffer@"));
    // The output a surface is meant for: the one its layer surface or full-screen request names.
    const QRegularExpression layer(QStringLiteral(
        "get_layer_surface\\(new id [^@]*@\\d+, wl_surface@(\\d+), wl_output@(\\d+)"));
    const QRegularExpression xdgSurface(
        QStringLiteral("get_xdg_surface\\(new id xdg_surface@(\\d+), wl_surface@(\\d+)\\)"));
    const QRegularExpression toplevel(
        QStringLiteral("xdg_surface@(\\d+)\\.get_toplevel\\(new id xdg_toplevel@(\\d+)\\)"));
    const QRegularExpression fullScreen(
        QStringLiteral("xdg_toplevel@(\\d+)\\.set_fullscreen\\(wl_output@(\\d+)\\)"));
    double start = -1;
    QMap<QString, qint64> announcedByGlobal, announcedByOutput, firstFrame;
    QMap<QString, QString> outputByXdg, nameByOutput, surfaceByOutput, surfaceByXdgSurface,
        surfaceByToplevel;
    for (const QByteArray& raw : trace.split('\n')) {
        const QString line = QString::fromLatin1(raw);
        const QRegularExpressionMatch at = stamp.match(line);
        if (!at.hasMatch())
            continue;
        if (start < 0)
            start = at.captured(1).toDouble();
        const qint64 ms = qint64(at.captured(1).toDouble() - start);
        QRegularExpressionMatch m;
        if ((m = global.match(line)).hasMatch())
            announcedByGlobal[m.captured(1)] = ms;
        else if ((m = bind.match(line)).hasMatch())
            announcedByOutput[m.captured(2)] = announcedByGlobal.value(m.captured(1), -1);
        else if ((m = xdg.match(line)).hasMatch())
            outputByXdg[m.captured(1)] = m.captured(2);
        else if ((m = name.match(line)).hasMatch())
            nameByOutput[outputByXdg.value(m.captured(1))] = m.captured(2);
        else if ((m = attach.match(line)).hasMatch() && !firstFrame.contains(m.captured(1)))
            firstFrame[m.captured(1)] = ms;
        else if ((m = layer.match(line)).hasMatch() && !surfaceByOutput.contains(m.captured(2)))
            surfaceByOutput[m.captured(2)] = m.captured(1);
        else if ((m = xdgSurface.match(line)).hasMatch())
            surfaceByXdgSurface[m.captured(1)] = m.captured(2);
        else if ((m = toplevel.match(line)).hasMatch())
            surfaceByToplevel[m.captured(2)] = surfaceByXdgSurface.value(m.captured(1));
        else if ((m = fullScreen.match(line)).hasMatch() &&
                 !surfaceByOutput.contains(m.captured(2)))
            surfaceByOutput[m.captured(2)] = surfaceByToplevel.value(m.captured(1));
    }
    QMap<QString, OutputTimes> times;
    for (auto it = surfaceByOutput.cbegin(); it != surfaceByOutput.cend(); ++it) {
        OutputTimes& t = times[nameByOutput.value(it.key())];
        t.announced = announcedByOutput.value(it.key(), -1);
        t.shown = firstFrame.value(it.value(), -1);
    }
    return times;
}

qint64 cpuTicks(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(')').value(1).split(' ');
    // After the command: state is field 3, utime 14 and stime 15 (from 1).
    return fields.value(12).toLongLong() + fields.value(13).toLongLong();
}

// Presses key until done() holds, three times at most. wtype makes a new virtual keyboard for
// each press, and the window takes the keyboard the seat now offers only between its frames: on
// a busy processor the key can come first and is lost (a real keyboard stays). A press that had
// to be repeated is reported.
bool pressKeyUntil(WaylandSession& session, const std::function<bool()>& done,
                   const QString& key = QStringLiteral("space"))
{
    for (int press = 1; press <= 3; ++press) {
        if (!session.run(QStringLiteral("wtype"),
                         {QStringLiteral("-s"), QStringLiteral("1000"), QStringLiteral("-k"), key}))
            return false;
        if (QTest::qWaitFor(done, 5000)) {
            if (press > 1)
                qWarning() << "the key took" << press << "presses";
            return true;
        }
    }
    return false;
}

// What the saver's protocol trace (WAYLAND_DEBUG=1, written to a file) shows of one kind of
// event: how many it was handed, and how many frames it sent after the last of them. Two frames
// sent after an event mean its event loop went round since, so the event was handled.
struct TracedEvents
{
    int count = 0;
    int framesSince = 0;
};

TracedEvents traced(const QString& traceFile, const QRegularExpression& event)
{
    static const QRegularExpression commit(QStringLiteral("-> wl_surface@\\d+\\.commit\\("));
    QFile f(traceFile);
    TracedEvents t;
    if (!f.open(QIODevice::ReadOnly))
        return t;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw);
        if (event.match(line).hasMatch()) {
            ++t.count;
            t.framesSince = 0;
        } else if (commit.match(line).hasMatch()) {
            ++t.framesSince;
        }
    }
    return t;
}

// The pointer's entries and motions.
TracedEvents pointerEvents(const QString& traceFile)
{
    static const QRegularExpression event(
        QStringLiteral("\\] +wl_pointer@\\d+\\.(enter|motion)\\("));
    return traced(traceFile, event);
}

bool moveCursor(WaylandSession& session, int dx)
{
    return session.swaymsg({QStringLiteral("seat"), QStringLiteral("seat0"),
                            QStringLiteral("cursor"), QStringLiteral("move"), QString::number(dx),
                            QStringLiteral("0")});
}

// The saver's own messages among the protocol trace it wrote to a file (the trace's lines
// start with a time stamp), each once.
QString saverMessages(const QString& traceFile)
{
    QFile f(traceFile);
    QStringList messages;
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromLocal8Bit(raw);
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('[')) && !messages.contains(line))
            messages << line;
    }
    return messages.join(QLatin1Char('\n'));
}

} // namespace

class TestSway : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void coversEveryOutput();
    void drawnAtDeviceResolution();
    void endsOnInput_data();
    void endsOnInput();
    void pointerHidden();
    void followsOutputs();
    void sceneOnChosenOutput();
    void chosenOutputComes();
    void noFramesWhileHidden();
    void startedWhenIdle();
    void x11ModesNeedX11_data();
    void x11ModesNeedX11();
    void x11ModesUseX11InWaylandSession_data();
    void x11ModesUseX11InWaylandSession();
    void sessionStartedFromConsole_data();
    void sessionStartedFromConsole();
    void x11SessionStaysX11();

private:
    bool startSession(const QByteArray& ini = TestSupport::defaultsWith(sceneKeys));
    // Starts the saver and waits until it covers every output.
    bool startSaver(const QStringList& env = QStringList(), QStringList* problems = nullptr);
    bool endsWith(int exitCode, int ms = 10000);
    bool saverRuns();

    // Waits until each output named shows black alone; what else shows on each that does not.
    QStringList waitForBlack(const QStringList& outputNames, int ms = 30000);

    std::unique_ptr<WaylandSession> session;
    std::unique_ptr<QProcess> saver;
};

void TestSway::init()
{
    saver = std::make_unique<QProcess>();
    saver->setProcessChannelMode(QProcess::MergedChannels);
}

void TestSway::cleanup()
{
    if (saver->state() != QProcess::NotRunning) {
        saver->kill();
        saver->waitForFinished(5000);
    }
    if (QTest::currentTestFailed() && session)
        qInfo().noquote() << "saver:" << saver->readAll()
                          << saverMessages(session->dir.filePath(QStringLiteral("trace")))
                          << "\nsway:" << session->log();
    session.reset();
}

bool TestSway::startSession(const QByteArray& ini)
{
    session = std::make_unique<WaylandSession>(WaylandSession::Compositor::Sway, outputs, ini);
    return session->isReady();
}

bool TestSway::startSaver(const QStringList& env, QStringList* problems)
{
    QElapsedTimer timer;
    timer.start();
    session->start(*saver, {QStringLiteral("/s")}, env);
    const QStringList found = waitForCoverage(*session, names, timer);
    if (problems)
        *problems = found;
    if (!found.isEmpty())
        qWarning().noquote() << "not covered:" << found.join(QStringLiteral("; "));
    return found.isEmpty();
}

// Whether the saver still runs. Its process's own news (started, ended) comes through a pipe
// that only an event loop or a wait reads, and a wait on the trace may not have run one: a wait
// of no time reads what is there.
bool TestSway::saverRuns()
{
    saver->waitForFinished(0);
    return saver->state() == QProcess::Running;
}

bool TestSway::endsWith(int exitCode, int ms)
{
    // Already over when the event loop of a wait noticed it first.
    const bool over = saver->state() == QProcess::NotRunning || saver->waitForFinished(ms);
    const bool as =
        over && saver->exitStatus() == QProcess::NormalExit && saver->exitCode() == exitCode;
    if (over && !as)
        qWarning() << "the saver ended:" << saver->exitStatus() << saver->exitCode();
    return as;
}

// Over the bar and another client's full-screen window, every output, every time: placing a
// window on an output has been racy, so the saver starts ten times.
void TestSway::coversEveryOutput()
{
    QVERIFY2(startSession(), qPrintable(session->log()));
    QProcess other;
    other.setProcessEnvironment(session->environment());
    other.start(QStringLiteral("weston-fullscreen"), QStringList());
    QVERIFY(QTest::qWaitFor(
        [&] {
            return session->swaymsg({"[app_id=\".*weston.*\"]", "fullscreen", "enable"});
        },
        10000));
    // The session shows what the saver has to cover.
    QTRY_VERIFY_WITH_TIMEOUT(SeaShot::sceneProblem(session->screenshot(names[0]))
                                 .contains(QLatin1String("the other window shows")),
                             10000);
    QVERIFY(SeaShot::sceneProblem(session->screenshot(names[1])).contains("the bar shows"));

    // When each output showed its first frame, from the protocol trace of each start.
    const QString traceFile = session->dir.filePath(QStringLiteral("trace"));
    QMap<QString, QStringList> shown;
    for (int run = 0; run < 10; ++run) {
        QStringList problems;
        saver->setStandardOutputFile(traceFile);
        QVERIFY2(startSaver({QStringLiteral("WAYLAND_DEBUG=1")}, &problems),
                 qPrintable(QStringLiteral("start %1: ").arg(run + 1) +
                            problems.join(QStringLiteral("; "))));
        QCOMPARE(session->flag("1F"), QStringLiteral("true"));
        if (run == 0) {
            for (int i = 0; i < names.size(); ++i) {
                const QImage shot = session->screenshot(names[i]);
                QCOMPARE(shot.size(), sizes[i]);
                // A perspective set from another output's shape stretches the balloon by 1.2
                // (16:10 against 4:3) one way or the other: the limits lie halfway between
                // the round balloon (0.94 by this measure) and those stretched from it (a
                // perspective held at 4:3 gave 1.19 on the 16:10 output).
                const double round = SeaShot::balloonRoundness(shot);
                const double wide =
                    SeaShot::balloonRoundness(shot.scaled(shot.width() * 6 / 5, shot.height()));
                const double tall =
                    SeaShot::balloonRoundness(shot.scaled(shot.width(), shot.height() * 6 / 5));
                qInfo() << names[i] << "balloon width / height:" << round
                        << "stretched 1.2 wide:" << wide << "tall:" << tall;
                QVERIFY2(round > 0.86 && round < 1.03,
                         qPrintable(names[i] + QStringLiteral(": %1").arg(round)));
                QVERIFY2(wide > 1.03 && tall < 0.86,
                         qPrintable(names[i] + QStringLiteral(": %1, %2").arg(wide).arg(tall)));
            }
        }
        QVERIFY(pressKeyUntil(*session, [&] { return saver->state() == QProcess::NotRunning; }));
        QVERIFY(endsWith(0));
        QCOMPARE(session->flag("1F"), QStringLiteral("false"));
        QFile trace(traceFile);
        QVERIFY(trace.open(QIODevice::ReadOnly));
        const QMap<QString, OutputTimes> times = outputTimes(trace.readAll());
        for (const QString& name : names)
            shown[name] << QString::number(times.value(name).shown);
    }
    for (const QString& name : names)
        qInfo().noquote() << name
                          << "first frame sent (ms after connecting):" << shown[name].join(' ');
    other.kill();
    other.waitForFinished();
}

// The scaled output is drawn at its own resolution: a wire-frame sea's lines are one device
// pixel wide there, as on the unscaled output, not two. Each output's frame is measured against
// itself drawn at half the resolution and scaled up smoothly, as the output would then show it
// (frames drawn so for real gave 0.22 to 0.24, frames at full resolution 0.87 to 1.04).
void TestSway::drawnAtDeviceResolution()
{
    QVERIFY(startSession(
        TestSupport::defaultsWith(sceneKeys + QStringList{"SeaWired=true", "Balloon=false"})));
    QVERIFY(startSaver());
    for (const QString& name : {names[0], names[2]}) {
        const QImage shot = session->screenshot(name);
        const QImage half =
            shot.scaled(shot.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double full = SeaShot::fineDetail(shot);
        const double blurred = SeaShot::fineDetail(
            half.scaled(shot.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        qInfo().noquote() << name << "fine detail:" << full << "at half resolution:" << blurred;
        QVERIFY2(blurred < 0.4, qPrintable(name + QStringLiteral(": %1").arg(blurred)));
        QVERIFY2(full > 0.6, qPrintable(name + QStringLiteral(": %1").arg(full)));
    }
}

void TestSway::endsOnInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("ends");
    QTest::newRow("key") << "key" << true;
    QTest::newRow("button") << "button" << true;
    QTest::newRow("eleven motions") << "motions 11" << false;
    QTest::newRow("twelve motions") << "motions 12" << true;
}

void TestSway::endsOnInput()
{
    QFETCH(QString, input);
    QFETCH(bool, ends);
    QVERIFY(startSession());
    // The headless seat has no pointer of its own: sway's cursor commands need one.
    QProcess pointer;
    QVERIFY(session->startCopy(pointer, QStringLiteral(MARIVO_VIRTUAL_POINTER)));
    QVERIFY(pointer.waitForReadyRead(10000));
    QCOMPARE(pointer.readAllStandardOutput(), QByteArray("ready\n"));
    // The trace goes to a file: a pipe nobody reads while the case waits would stop the saver.
    const QString traceFile = session->dir.filePath(QStringLiteral("trace"));
    saver->setStandardOutputFile(traceFile);
    QVERIFY(startSaver({QStringLiteral("WAYLAND_DEBUG=1")}));
    if (input == QLatin1String("key")) {
        QVERIFY(pressKeyUntil(
            *session, [&] { return saver->state() == QProcess::NotRunning; }, "Shift_L"));
    } else if (input == QLatin1String("button")) {
        // Pressed where the pointer is: over the saver's window on the first output.
        QVERIFY(session->swaymsg({"seat", "seat0", "cursor", "set", "100", "100"}));
        QVERIFY(session->swaymsg({"seat", "seat0", "cursor", "press", "button1"}));
        QVERIFY(session->swaymsg({"seat", "seat0", "cursor", "release", "button1"}));
    } else {
        const int count = input.section(QLatin1Char(' '), 1).toInt();
        // One motion at a time, each once the saver has handled the last: Qt merges queued ones.
        for (int i = 0; i < count; ++i) {
            const int before = pointerEvents(traceFile).count;
            QVERIFY(moveCursor(*session, 7));
            QTRY_VERIFY2_WITH_TIMEOUT(
                pointerEvents(traceFile).count > before &&
                    (pointerEvents(traceFile).framesSince >= 2 ||
                     saver->state() == QProcess::NotRunning),
                qPrintable(QStringLiteral("motion %1 not handled").arg(i + 1)), 10000);
        }
    }
    if (ends) {
        QVERIFY(endsWith(0));
        QCOMPARE(session->flag("1F"), QStringLiteral("false"));
    } else {
        QVERIFY(saverRuns());
        QVERIFY(moveCursor(*session, 7));
        QVERIFY(endsWith(0));
    }
    pointer.closeWriteChannel();
    QVERIFY(pointer.waitForFinished(5000));
}

// The compositor's pointer does not show over the saver. Sway's pointer is a black arrow drawn
// with a white edge: its left edge is a white line going down from the pointer's position, found
// in a screenshot that includes the pointer. Without the saver it shows there.
void TestSway::pointerHidden()
{
    QVERIFY(startSession());
    QProcess pointer;
    QVERIFY(session->startCopy(pointer, QStringLiteral(MARIVO_VIRTUAL_POINTER)));
    QVERIFY(pointer.waitForReadyRead(10000));
    const QPoint at(100, 500);
    QVERIFY(session->swaymsg(
        {"seat", "seat0", "cursor", "set", QString::number(at.x()), QString::number(at.y())}));
    auto edgeLength = [&] {
        const QImage shot =
            session->screenshot(names[0], true).convertToFormat(QImage::Format_RGB32);
        int longest = 0;
        for (int x = at.x() - 2; x <= at.x() + 2; ++x) {
            int white = 0;
            for (int y = at.y() - 2; y < at.y() + 16; ++y) {
                const QRgb p = shot.pixel(x, y);
                white += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
            }
            longest = std::max(longest, white);
        }
        return longest;
    };
    const int without = edgeLength();
    QVERIFY2(without >= 8, qPrintable(QString::number(without)));
    QVERIFY(startSaver());
    int over = 0;
    QTRY_VERIFY2((over = edgeLength()) < 4, qPrintable(QString::number(over)));
    pointer.closeWriteChannel();
    QVERIFY(pointer.waitForFinished(5000));
}

// An output that comes gets its window; one that goes takes its window along, and the saver
// goes on. Headless outputs cannot be unplugged, so this sway's outputs (WL-1, ...) are windows
// of another, headless one: an output goes when its window there is closed.
void TestSway::followsOutputs()
{
    WaylandSession host(WaylandSession::Compositor::Sway,
                        {QStringLiteral("output HEADLESS-1 resolution 1600x600")}, QByteArray());
    QVERIFY(host.isReady());
    session = std::make_unique<WaylandSession>(host, 2, TestSupport::defaultsWith(sceneKeys));
    QVERIFY2(session->isReady(), qPrintable(session->log()));
    // The protocol trace tells when the new output showed its first frame; a screenshot takes
    // too long to tell that to the tenth of a second. It goes to a file: a pipe nobody reads
    // while the case waits would fill up and stop the saver.
    const QString traceFile = session->dir.filePath(QStringLiteral("trace"));
    saver->setStandardOutputFile(traceFile);
    session->start(*saver, {QStringLiteral("/s")}, {QStringLiteral("WAYLAND_DEBUG=1")});
    QElapsedTimer since;
    since.start();
    QStringList problems = waitForCoverage(*session, {"WL-1", "WL-2"}, since);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char(';'))));

    QVERIFY(session->swaymsg({"create_output"}));
    since.restart();
    problems = waitForCoverage(*session, {"WL-3"}, since);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char(';'))));
    QFile trace(traceFile);
    QVERIFY(trace.open(QIODevice::ReadOnly));
    const OutputTimes times = outputTimes(trace.readAll()).value(QStringLiteral("WL-3"));
    QVERIFY(times.announced >= 0 && times.shown >= 0);
    // A figure for the notes, not a limit: on a software renderer sharing two cores with the
    // compositor and the screenshots it is about a second.
    qInfo() << "the new output showed its first frame after (ms):" << times.shown - times.announced;

    QByteArray outputs;
    QVERIFY(host.swaymsg({"[title=\"wlroots - WL-2\"]", "kill"}));
    QTRY_VERIFY_WITH_TIMEOUT(session->run("swaymsg", {"-t", "get_outputs"}, &outputs) &&
                                 !outputs.contains("\"WL-2\""),
                             10000);
    // The saver was told the output went, and has drawn since.
    const QRegularExpression removed(QStringLiteral("wl_registry@\\d+\\.global_remove\\("));
    QTRY_VERIFY_WITH_TIMEOUT(
        saver->state() == QProcess::NotRunning ||
            (traced(traceFile, removed).count >= 1 && traced(traceFile, removed).framesSince >= 2),
        10000);
    QVERIFY(saverRuns());
    QCOMPARE(session->flag("1F"), QStringLiteral("true"));
    since.restart();
    problems = waitForCoverage(*session, {"WL-1", "WL-3"}, since, 5000);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char(';'))));
    QVERIFY(pressKeyUntil(*session, [&] { return saver->state() == QProcess::NotRunning; }));
    QVERIFY(endsWith(0));
    QCOMPARE(session->flag("1F"), QStringLiteral("false"));
}

QStringList TestSway::waitForBlack(const QStringList& outputNames, int ms)
{
    QStringList problems;
    const bool black = QTest::qWaitFor(
        [&] {
            problems.clear();
            for (const QString& name : outputNames) {
                const QString problem = SeaShot::blackProblem(session->screenshot(name));
                if (!problem.isEmpty())
                    problems << name + QStringLiteral(": ") + problem;
            }
            return problems.isEmpty();
        },
        ms);
    return black ? QStringList() : problems;
}

// "Screens" names the second output: the sea there, black on the others, over the bar and the
// desktop (a colour of its own here, which a window that lets it through would show).
void TestSway::sceneOnChosenOutput()
{
    session = std::make_unique<WaylandSession>(
        WaylandSession::Compositor::Sway, outputs,
        TestSupport::defaultsWith(sceneKeys) + "\nScreens=HEADLESS-2\n",
        QStringList{QStringLiteral("output * bg #336699 solid_color")});
    QVERIFY2(session->isReady(), qPrintable(session->log()));
    QElapsedTimer since;
    since.start();
    session->start(*saver, {QStringLiteral("/s")});
    QStringList problems = waitForCoverage(*session, {names[1]}, since);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char(';'))));
    problems = waitForBlack({names[0], names[2]});
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char(';'))));
    QCOMPARE(session->flag("1F"), QStringLiteral("true"));
    QVERIFY(pressKeyUntil(*session, [&] { return saver->state() == QProcess::NotRunning; }));
    QVERIFY(endsWith(0));
    QCOMPARE(session->flag("Screens"), QStringLiteral("HEADLESS-2"));
}

// The chosen output comes while the saver runs: it gets the sea, and the first output, which
// showed it while the chosen was not there, goes black (outputs of a nested sway, as above).
void TestSway::chosenOutputComes()
{
    WaylandSession host(WaylandSession::Compositor::Sway,
                        {QStringLiteral("output HEADLESS-1 resolution 1600x600")}, QByteArray());
    QVERIFY(host.isReady());
    session = std::make_unique<WaylandSession>(
        host, 2, TestSupport::defaultsWith(sceneKeys) + "\nScreens=WL-3\n");
    QVERIFY2(session->isReady(), qPrintable(session->log()));
    QElapsedTimer since;
    since.start();
    session->start(*saver, {QStringLiteral("/s")});
    QStringList problems = waitForCoverage(*session, {"WL-1"}, since);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char(';'))));
    problems = waitForBlack({"WL-2"});
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char(';'))));

    QVERIFY(session->swaymsg({"create_output"}));
    since.restart();
    problems = waitForCoverage(*session, {"WL-3"}, since);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char(';'))));
    problems = waitForBlack({"WL-1", "WL-2"});
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char(';'))));
    QVERIFY(saverRuns());
    QVERIFY(pressKeyUntil(*session, [&] { return saver->state() == QProcess::NotRunning; }));
    QVERIFY(endsWith(0));
}

// While the compositor asks for no frame the saver draws none: its processor time nearly stops,
// and comes back when frames are asked for again. Headless outputs cannot be powered off, so the
// windows are hidden: full-screen windows (the way without layer surfaces) moved to a workspace
// nobody sees.
void TestSway::noFramesWhileHidden()
{
    QVERIFY(startSession());
    QVERIFY(startSaver({QStringLiteral("QT_WAYLAND_SHELL_INTEGRATION=xdg-shell")}));
    const qint64 pid = saver->processId();
    auto ticksOver = [&](int ms) {
        const qint64 before = cpuTicks(pid);
        QTest::qWait(ms);
        return cpuTicks(pid) - before;
    };
    const qint64 shown = ticksOver(2000);
    QVERIFY(session->swaymsg({"[app_id=\"Marivo\"]", "move", "to", "workspace", "9"}));
    QTest::qWait(1000);
    const qint64 off = ticksOver(2000);
    QVERIFY(session->swaymsg({"[app_id=\"Marivo\"]", "move", "to", "workspace", "1"}));
    QTest::qWait(1000);
    const qint64 again = ticksOver(2000);
    qInfo() << "processor ticks over 2 s: shown" << shown << "hidden" << off << "shown again"
            << again;
    QVERIFY2(off * 5 < shown, qPrintable(QStringLiteral("%1 of %2").arg(off).arg(shown)));
    QVERIFY2(off * 5 < again, qPrintable(QStringLiteral("%1 of %2").arg(off).arg(again)));
    QVERIFY(saverRuns());
}

// As a user sets it up: swayidle starts the saver once the session is idle; a key ends it.
void TestSway::startedWhenIdle()
{
    QVERIFY(startSession());
    const QString exitFile = session->dir.filePath(QStringLiteral("shots/exit-code"));
    QProcess idle;
    idle.setProcessEnvironment(session->environment());
    // The session's user runs it, as the saver's own copy beside its settings.
    const QStringList command = TestUser::command(
        QStringLiteral("swayidle"),
        {QStringLiteral("-w"), QStringLiteral("timeout"), QStringLiteral("1"),
         QStringLiteral("'%1' /s; echo $? > '%2'").arg(session->programPath(), exitFile)});
    idle.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer since;
    since.start();
    idle.start(command.first(), command.mid(1));
    const QStringList problems = waitForCoverage(*session, names, since, 20000);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char(';'))));
    QCOMPARE(session->flag("1F"), QStringLiteral("true"));
    // The shell makes the file before it writes the code: wait for the whole line.
    QVERIFY(
        pressKeyUntil(*session, [&] { return TestSupport::fileBytes(exitFile).endsWith('\n'); }));
    QCOMPARE(TestSupport::fileBytes(exitFile).trimmed(), QByteArray("0"));
    QCOMPARE(session->flag("1F"), QStringLiteral("false"));
    idle.kill();
    idle.waitForFinished();
}

void TestSway::x11ModesNeedX11_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("/p") << QStringList{"/p", "12345"};
    QTest::newRow("--root") << QStringList{"--root"};
    QTest::newRow("--window-id") << QStringList{"--window-id", "0x400001"};
    // A display name no X server can answer, whichever displays the machine has (xvfb-run -a
    // holds :99, say): X reads the part before its last slash as a transport, and there is none
    // of that name, so the name is refused without any connection tried.
    QTest::newRow("/P, -display") << QStringList{"-display", "/nonexistent/x:0", "/P", "12345"};
}

// In a Wayland session without an X server, the modes that draw into an X window say so.
void TestSway::x11ModesNeedX11()
{
    QFETCH(QStringList, args);
    QVERIFY(startSession());
    session->start(*saver, args);
    QVERIFY(endsWith(2));
    const QByteArray output = saver->readAll();
    QVERIFY2(output.contains("needs an X11 display"), output.constData());
    QCOMPARE(output.count('\n'), 1);
}

void TestSway::x11ModesUseX11InWaylandSession_data()
{
    QTest::addColumn<bool>("displayOption");
    QTest::newRow("DISPLAY") << false;
    QTest::newRow("-display") << true;
}

// With an X server at hand (the session's Xwayland; here the suite's own), a preview goes into
// the X window it is given, although the session is a Wayland one.
void TestSway::x11ModesUseX11InWaylandSession()
{
    QFETCH(bool, displayOption);
    QVERIFY(startSession());
    XDisplay x;
    const quint32 host = x.createWindow(QRect(0, 0, 320, 240));
    // Run as ourselves: the X server is the suite's, which the session's user may not reach.
    QProcessEnvironment env = session->environment();
    QStringList args = {QStringLiteral("/p"), QString::number(host)};
    if (displayOption)
        args = QStringList{QStringLiteral("-display"), qEnvironmentVariable("DISPLAY")} + args;
    else
        env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
    if (qEnvironmentVariableIsSet("XAUTHORITY"))
        env.insert(QStringLiteral("XAUTHORITY"), qEnvironmentVariable("XAUTHORITY"));
    saver->setProcessEnvironment(env);
    saver->start(QStringLiteral(MARIVO_EXECUTABLE), args);
    QVERIFY(saver->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!x.children(host).isEmpty() || saver->state() != QProcess::Running,
                             10000);
    QVERIFY2(!x.children(host).isEmpty(), saver->readAll().constData());
    x.destroyWindow(host);
    QVERIFY2(endsWith(0), saver->readAll().constData());
}

void TestSway::sessionStartedFromConsole_data()
{
    QTest::addColumn<QString>("sessionType");
    QTest::newRow("tty") << "XDG_SESSION_TYPE=tty";
    QTest::newRow("unset") << "XDG_SESSION_TYPE";
}

// Sway started from a text console keeps the login's session type (tty), or none: the saver
// still covers every output as a Wayland client.
void TestSway::sessionStartedFromConsole()
{
    QFETCH(QString, sessionType);
    QVERIFY(startSession());
    QVERIFY(startSaver({sessionType}));
    QCOMPARE(session->flag("1F"), QStringLiteral("true"));
    QVERIFY(pressKeyUntil(*session, [&] { return saver->state() == QProcess::NotRunning; }));
    QVERIFY(endsWith(0));
}

// An X session that a nested compositor's socket variable leaked into: the saver is an X11
// client, on the X server the session names.
void TestSway::x11SessionStaysX11()
{
    QVERIFY(startSession());
    XDisplay x;
    QProcessEnvironment env = session->environment();
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
    if (qEnvironmentVariableIsSet("XAUTHORITY"))
        env.insert(QStringLiteral("XAUTHORITY"), qEnvironmentVariable("XAUTHORITY"));
    // Run as ourselves: the X server is the suite's, which the session's user may not reach.
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("Marivo"));
    QVERIFY(QFile::copy(QStringLiteral(MARIVO_EXECUTABLE), program));
    saver->setProcessEnvironment(env);
    saver->start(program, {QStringLiteral("/s")});
    QVERIFY(saver->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(
        !x.windowsOf(saver->processId()).isEmpty() || saver->state() != QProcess::Running, 20000);
    QVERIFY2(!x.windowsOf(saver->processId()).isEmpty(), saver->readAll().constData());
    QVERIFY(TestSupport::xdotool({QStringLiteral("key"), QStringLiteral("space")}));
    QVERIFY2(endsWith(0), saver->readAll().constData());
}

QTEST_MAIN(TestSway)
#include "tst_sway.moc"
