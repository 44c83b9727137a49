// Whole-frame benchmark of the scene widget in a real window, side by side with a baseline.
//
//   bench_frame [--frames N] [--rounds R] [--baseline PROGRAM] [--swap-shim LIBRARY]
//               [--executable MARIVO] [--only 640x480:maximum]
//
// Runs under an X server with a screen of at least 1920 x 1080 (tools/bench-baseline starts one
// and builds everything). Every case (default and maximum load, at 1920 x 1080 and 640 x 480) runs
// in a child process of its own. With --baseline, each round runs the baseline program and
// Marivo's scene for every case, one after the other, in alternating order from round to round;
// the table gives, per case, the median over the rounds of the per-round ratios (or
// differences) with their spread. With --swap-shim (tools/first_swap.cpp) both programs' first
// frames on screen are timed from the moment each process was started. With --executable, the
// real program's full-screen mode is timed the same way, to its first frame.
//
// Frames are driven back to back (the 40 ms timer is stopped; each frameSwapped asks for the
// next frame) and timed between frameSwapped signals, so that Qt's composition is included; the
// first 10 are left out, as the baseline does. The sea's height computation is timed inside the
// frames (where Marivo's runs while the other objects are drawn) and, like the particle and wave
// updates, alone in a pass without GL after the frames. Like
// the baseline, each frame ends its drawing with glFinish, so both are measured alike.
// Memory is the peak resident size of each child.
#include "objects/CRainDrop.h"
#include "objects/CRainGL.h"
#include "objects/CTornadoDrop.h"
#include "objects/CTornadoGL.h"
#include "render/settingsfile/CSettingsFile.h"
#include "render/view/QtSea.h"
#include "sea/CSeaGL.h"
#include "sea/CSeaWave.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

namespace {

constexpr int SkippedFrames = 10;

struct Load
{
    const char* name;
    int waves;
    int drops;
};
const Load loads[] = {{"default", 10, 20000}, {"maximum", 100, 100000}};
const QSize sizes[] = {{1920, 1080}, {640, 480}};

using Figures = QMap<QString, double>;

long peakKb()
{
    QFile f("/proc/self/status");
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

qint64 monotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double median(QVector<double> v)
{
    if (v.isEmpty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ms(qint64 ns)
{
    return ns / 1e6;
}

// The default scene with the load's waves and drops, silent.
void writeIni(const QString& folder, const Load& load)
{
    const CSettingsFile file(folder + "/Marivo.ini");
    QVariantMap values = file.read();
    values["RainDrop"] = load.drops;
    values["TornadoDrop"] = load.drops;
    values["SeaWave"] = load.waves;
    values["Sound"] = false;
    file.write(values);
}

// The program started by p stamps its first buffer swap into swapFile (tools/first_swap.cpp).
void stampFirstSwap(QProcess& p, const QString& shim, const QString& swapFile)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", shim);
    env.insert("FIRST_SWAP_FILE", swapFile);
    p.setProcessEnvironment(env);
}

// From the program's start to its first frame on screen; -1 without a stamp.
double firstSwapMs(const QString& swapFile, qint64 startedNs)
{
    QFile swap(swapFile);
    if (!swap.open(QIODevice::ReadOnly))
        return -1.0;
    return ms(swap.readAll().trimmed().toLongLong() - startedNs);
}

// The frame's clock, and the moment its last band of heights was done.
QElapsedTimer frameClock;
std::atomic<qint64> lastBandNs{0};

} // namespace

// Called by this tool's own copy of the sea (sea/CSeaGL.cpp built with MARIVO_SEA_BAND_CLOCK)
// on the thread that computed a band, as soon as it is done.
void marivoSeaBandDone()
{
    const qint64 at = frameClock.nsecsElapsed();
    qint64 last = lastBandNs.load();
    while (at > last && !lastBandNs.compare_exchange_weak(last, at)) {
    }
}

namespace {

// The scene with its start and its frames timed; the frame timer is left to the benchmark.
// The sea's heights count from the start of the frame's drawing (its first step starts them) to
// the moment the last band is done, whichever thread computed it.
class TimedSea : public QtSea
{
public:
    QVector<double> drawMs, seaMs, finishMs;
    double setupMs = -1.0;

protected:
    void initializeGL() override
    {
        QElapsedTimer t;
        t.start();
        QtSea::initializeGL();
        setupMs = t.nsecsElapsed() / 1e6;
    }
    void drawScene() override
    {
        lastBandNs = 0;
        frameClock.start();
        QtSea::drawScene();
        drawMs << frameClock.nsecsElapsed() / 1e6;
        seaMs << ms(lastBandNs.load());
        // As the baseline does after its drawing: the frame's GL work is done here.
        QElapsedTimer t;
        t.start();
        glFinish();
        finishMs << t.nsecsElapsed() / 1e6;
    }
};

// The sea's heights, particle and wave updates of one frame, each alone and without GL.
void updatesWithoutGl(QtSea& scene, int frames, QVector<double>& seaMs, QVector<double>& particleMs,
                      QVector<double>& waveMs)
{
    for (int i = 0; i < frames; ++i) {
        QElapsedTimer t;
        t.start();
        scene.sea()->compute();
        seaMs << t.nsecsElapsed() / 1e6;
        t.restart();
        for (CRainDrop* d : scene.rain()->drops())
            d->move();
        for (CTornadoDrop* d : scene.tornado()->drops())
            d->move();
        particleMs << t.nsecsElapsed() / 1e6;
        t.restart();
        for (CSeaWave* w : scene.sea()->waves())
            w->advance();
        waveMs << t.nsecsElapsed() / 1e6;
    }
}

// Prints the child's figures as name=value on one line.
int child(const QSize& size, const Load& load, int frames)
{
    QTemporaryDir dir;
    writeIni(dir.path(), load);
    QtSea::setSettingsDirectory(dir.path());

    QElapsedTimer sinceBuild;
    sinceBuild.start();
    TimedSea scene;
    const double buildMs = sinceBuild.nsecsElapsed() / 1e6;
    scene.setGeometry(QRect(QPoint(0, 0), size));
    for (QTimer* t : scene.findChildren<QTimer*>())
        t->stop();

    QVector<double> gaps;
    QElapsedTimer clock;
    double firstMs = -1.0;
    int swapped = 0;
    QObject::connect(&scene, &QOpenGLWidget::frameSwapped, &scene, [&] {
        if (firstMs < 0.0)
            firstMs = sinceBuild.nsecsElapsed() / 1e6;
        if (swapped++ > SkippedFrames)
            gaps << clock.nsecsElapsed() / 1e6;
        clock.restart();
        if (swapped < frames)
            scene.update();
        else
            qApp->quit();
    });
    scene.show();
    qApp->exec();

    QVector<double> seaAloneMs, particleMs, waveMs;
    updatesWithoutGl(scene, std::min(frames, 200), seaAloneMs, particleMs, waveMs);
    const QVector<double> inFrame = scene.seaMs.mid(SkippedFrames);
    std::printf("frame_med_ms=%.3f compute_med_ms=%.3f sea_alone_med_ms=%.3f draw_med_ms=%.3f "
                "finish_med_ms=%.3f particles_med_ms=%.3f waves_med_ms=%.4f peak_rss_mb=%.1f "
                "build_ms=%.1f setup_ms=%.1f first_draw_ms=%.1f first_from_build_ms=%.1f\n",
                median(gaps), median(inFrame), median(seaAloneMs),
                median(scene.drawMs.mid(SkippedFrames)), median(scene.finishMs.mid(SkippedFrames)),
                median(particleMs), median(waveMs), peakKb() / 1024.0, buildMs, scene.setupMs,
                scene.drawMs.value(0, -1.0), firstMs);
    return 0;
}

struct Runner
{
    QString self;
    QString baseline;
    QString shim;
    QString executable;
    QString only;
    int frames = 300;
};

Figures parse(const QByteArray& line)
{
    Figures f;
    for (const QByteArray& pair : line.trimmed().split(' ')) {
        const int eq = pair.indexOf('=');
        bool ok = false;
        const double value = pair.mid(eq + 1).toDouble(&ok);
        if (eq > 0 && ok)
            f.insert(QString::fromLatin1(pair.left(eq)), value);
    }
    return f;
}

// Runs one program to its end and adds the first frame's time from its start, when the shim
// is given.
Figures runTimed(const Runner& r, const QString& program, const QStringList& args)
{
    QTemporaryDir dir;
    const QString swapFile = dir.filePath("first-swap");
    QProcess p;
    if (!r.shim.isEmpty())
        stampFirstSwap(p, r.shim, swapFile);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 started = monotonicNs();
    p.start(program, args);
    p.waitForFinished(-1);
    Figures f = parse(p.readAllStandardOutput());
    const double first = firstSwapMs(swapFile, started);
    if (first >= 0.0)
        f.insert("first_from_start_ms", first);
    return f;
}

Figures runMarivo(const Runner& r, const QSize& size, int load)
{
    return runTimed(r, r.self,
                    {"--child", QString::number(size.width()), QString::number(size.height()),
                     QString::number(load), QString::number(r.frames)});
}

Figures runBaseline(const Runner& r, const QSize& size, const Load& load)
{
    return runTimed(r, r.baseline,
                    {"--size", QString("%1x%2").arg(size.width()).arg(size.height()), "--waves",
                     QString::number(load.waves), "--rain", QString::number(load.drops),
                     "--tornado", QString::number(load.drops), "--frames",
                     QString::number(r.frames)});
}

// The real program full screen with the default load and sound off, from its start to its first
// frame; it is ended as soon as that frame is there.
double firstFrameOfProgram(const Runner& r)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath("Marivo");
    QFile::copy(r.executable, copy);
    writeIni(dir.path(), loads[0]);
    const QString swapFile = dir.filePath("first-swap");
    QProcess p;
    stampFirstSwap(p, r.shim, swapFile);
    const qint64 started = monotonicNs();
    p.start(copy, {"/s"});
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(swapFile) && waited.elapsed() < 30000 &&
           p.state() != QProcess::NotRunning)
        p.waitForFinished(5);
    p.terminate();
    if (!p.waitForFinished(10000))
        p.kill();
    return firstSwapMs(swapFile, started);
}

QString spread(QVector<double> v, const char* format)
{
    std::sort(v.begin(), v.end());
    if (v.isEmpty())
        return "-";
    return QString::asprintf(format, median(v)) + " [" + QString::asprintf(format, v.first()) +
           ".." + QString::asprintf(format, v.last()) + "]";
}

void printRound(int round, const char* who, const QSize& size, const Load& load, const Figures& f)
{
    // The baseline calls its drawing time "issue"; both include the sea's heights.
    const double draw = f.value("draw_med_ms", f.value("issue_med_ms", -1));
    std::printf("round %d %-8s %4dx%-4d %-8s frame %7.2f  draw %6.2f  sea %6.2f (alone %6.2f)  "
                "finish %6.2f  peak %6.1f MB  first %7.1f\n",
                round, who, size.width(), size.height(), load.name, f.value("frame_med_ms", -1),
                draw, f.value("compute_med_ms", -1), f.value("sea_alone_med_ms", -1),
                f.value("finish_med_ms", -1), f.value("peak_rss_mb", -1),
                f.value("first_from_start_ms", -1));
    std::fflush(stdout);
}

QString loadAverage()
{
    QFile f("/proc/loadavg");
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(f.readAll()).section(' ', 0, 2);
}

int compare(const Runner& r, int rounds)
{
    std::printf("frames per run: %d (first %d left out), rounds: %d, load average: %s\n", r.frames,
                SkippedFrames, rounds, qPrintable(loadAverage()));
    struct Case
    {
        QSize size;
        int load;
        QVector<double> frame, peak, sea, first, programFirst;
        QVector<Figures> marivo;
    };
    QVector<Case> cases;
    for (const QSize& size : sizes) {
        for (int l = 0; l < 2; ++l) {
            const QString name =
                QString("%1x%2:%3").arg(size.width()).arg(size.height()).arg(loads[l].name);
            if (r.only.isEmpty() || r.only == name)
                cases.append({size, l, {}, {}, {}, {}, {}, {}});
        }
    }
    for (int round = 1; round <= rounds; ++round) {
        for (Case& c : cases) {
            const Load& load = loads[c.load];
            Figures m, b;
            const bool baselineFirst = round % 2 == 1;
            if (baselineFirst)
                b = runBaseline(r, c.size, load);
            m = runMarivo(r, c.size, c.load);
            if (!baselineFirst)
                b = runBaseline(r, c.size, load);
            printRound(round, "Marivo", c.size, load, m);
            printRound(round, "baseline", c.size, load, b);
            if (!m.contains("frame_med_ms") || !b.contains("frame_med_ms"))
                continue;
            c.frame << m["frame_med_ms"] / b["frame_med_ms"];
            c.peak << m["peak_rss_mb"] - b["peak_rss_mb"];
            c.sea << m["sea_alone_med_ms"] / b["compute_med_ms"];
            if (m.contains("first_from_start_ms") && b.contains("first_from_start_ms"))
                c.first << m["first_from_start_ms"] - b["first_from_start_ms"];
            c.marivo << m;
        }
        if (!r.executable.isEmpty() && !r.shim.isEmpty() && r.only.isEmpty()) {
            const double program = firstFrameOfProgram(r);
            std::printf("round %d Marivo /s 1920x1080 default first frame %7.1f ms from start\n",
                        round, program);
            cases[0].programFirst << program;
        }
    }

    std::printf("\nMarivo against the baseline: median over the rounds [lowest..highest]\n");
    std::printf("%-9s %-8s %-22s %-24s %-22s %-26s\n", "size", "load", "frame ratio",
                "peak memory diff MB", "sea heights ratio", "first frame diff ms");
    for (const Case& c : cases) {
        std::printf("%4dx%-4d %-8s %-22s %-24s %-22s %-26s\n", c.size.width(), c.size.height(),
                    loads[c.load].name, qPrintable(spread(c.frame, "%.2f")),
                    qPrintable(spread(c.peak, "%+.1f")), qPrintable(spread(c.sea, "%.2f")),
                    qPrintable(spread(c.first, "%+.0f")));
    }
    std::printf("\nMarivo's own figures, median over the rounds (ms)\n");
    std::printf("%-9s %-8s %8s %8s %8s %8s %10s %8s %8s %8s %8s %10s\n", "size", "load", "sea",
                "alone", "draw", "finish", "particles", "waves", "build", "GL setup", "1st draw",
                "1st frame");
    for (const Case& c : cases) {
        auto med = [&](const char* key) {
            QVector<double> v;
            for (const Figures& f : c.marivo)
                v << f.value(key, -1);
            return median(v);
        };
        std::printf("%4dx%-4d %-8s %8.2f %8.2f %8.2f %8.2f %10.2f %8.4f %8.1f %8.1f %8.1f %10.1f\n",
                    c.size.width(), c.size.height(), loads[c.load].name, med("compute_med_ms"),
                    med("sea_alone_med_ms"), med("draw_med_ms"), med("finish_med_ms"),
                    med("particles_med_ms"), med("waves_med_ms"), med("build_ms"), med("setup_ms"),
                    med("first_draw_ms"), med("first_from_build_ms"));
    }
    if (!cases.isEmpty() && !cases[0].programFirst.isEmpty())
        std::printf("\nMarivo /s, 1920x1080, default load, sound off: first frame %s ms from "
                    "the start of the process\n",
                    qPrintable(spread(cases[0].programFirst, "%.0f")));
    std::printf("\nframe: between frame swaps; sea: height computation inside the frames (Marivo's "
                "overlaps the drawing of the other objects); alone: the same computation after the "
                "frames, with nothing drawn beside it (the sea ratio compares it with the "
                "baseline's in-frame figure); draw: the scene's drawing call (GL calls issued, "
                "heights and updates included); "
                "finish: glFinish after it, as the baseline does; particles, waves: updates alone, "
                "without GL; build: making the scene; GL setup: "
                "its initializeGL; 1st frame: from building the scene to its first frame on "
                "screen; first frame diff: from each process's start (needs --swap-shim)\n"
                "load average at the end: %s\n",
                qPrintable(loadAverage()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Marivo");
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 5 && args[0] == "--child") {
        const int load = std::clamp(args[3].toInt(), 0, 1);
        return child(QSize(args[1].toInt(), args[2].toInt()), loads[load],
                     std::max(SkippedFrames + 2, args[4].toInt()));
    }

    Runner r;
    r.self = QCoreApplication::applicationFilePath();
    int rounds = 3;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        const QString& value = args[i + 1];
        if (args[i] == "--frames")
            r.frames = std::max(SkippedFrames + 2, value.toInt());
        else if (args[i] == "--rounds")
            rounds = std::max(1, value.toInt());
        else if (args[i] == "--baseline")
            r.baseline = QDir(value).absolutePath();
        else if (args[i] == "--swap-shim")
            r.shim = QDir(value).absolutePath();
        else if (args[i] == "--executable")
            r.executable = QDir(value).absolutePath();
        else if (args[i] == "--only")
            r.only = value;
    }
    if (args.size() % 2 != 0 || r.baseline.isEmpty()) {
        std::fprintf(stderr,
                     "usage: bench_frame --baseline PROGRAM [--frames N] [--rounds R] "
                     "[--swap-shim LIBRARY] [--executable MARIVO] [--only WxH:default|maximum]\n");
        return 2;
    }
    return compare(r, rounds);
}
