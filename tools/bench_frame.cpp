// Whole-frame benchmark of the scene widget in a real window.
//
//   bench_frame [frames]          runs every case below in a child process of its own and
//                                 prints one table; run it under Xvfb with a screen of at least
//                                 1920 x 1080, e.g. xvfb-run -s "-screen 0 1920x1080x24".
//
// Frames are driven back to back (the 40 ms timer is stopped; each frameSwapped asks for the
// next frame), timed between frameSwapped signals so that Qt's composition is included. The
// split: the sea's height computation and the object updates measured by a pass without GL,
// the time spent issuing GL calls (drawScene less that pass) and the time in glFinish. Memory is
// the peak resident size of the child, next to that of an empty GL window of the same size.
#include "objects/CRainDrop.h"
#include "objects/CRainGL.h"
#include "objects/CTornadoDrop.h"
#include "objects/CTornadoGL.h"
#include "render/QtSea.h"
#include "sea/CSeaGL.h"
#include "sea/CSeaWave.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

namespace {

struct Load
{
    const char* name;
    int waves;
    int drops;
};
const Load loads[] = {{"default", 10, 20000}, {"maximum", 100, 100000}};
const QSize sizes[] = {{1920, 1080}, {640, 480}};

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

double median(QVector<double> v)
{
    if (v.isEmpty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double percentile95(QVector<double> v)
{
    if (v.isEmpty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min<int>(v.size() - 1, v.size() * 95 / 100)];
}

// The scene with its drawing timed; the frame timer is left to the benchmark.
class TimedSea : public QtSea
{
public:
    QVector<double> drawMs, finishMs;

protected:
    void drawScene() override
    {
        QElapsedTimer t;
        t.start();
        QtSea::drawScene();
        drawMs << t.nsecsElapsed() / 1e6;
        t.restart();
        glFinish();
        finishMs << t.nsecsElapsed() / 1e6;
    }
};

// An empty GL window of the same size: the toolkit's and the driver's own share.
class EmptyView : public QtWidgetGL
{
protected:
    void drawScene() override {}
};

void stopTimer(QWidget* w)
{
    for (QTimer* t : w->findChildren<QTimer*>())
        t->stop();
}

// Runs frames back to back and returns the gaps between frameSwapped signals.
QVector<double> runFrames(QOpenGLWidget* view, int frames)
{
    QVector<double> gaps;
    QElapsedTimer clock;
    int swapped = 0;
    QObject::connect(view, &QOpenGLWidget::frameSwapped, view, [&] {
        if (swapped++ > 0)
            gaps << clock.nsecsElapsed() / 1e6;
        clock.restart();
        if (swapped <= frames)
            view->update();
        else
            qApp->quit();
    });
    view->show();
    view->update();
    qApp->exec();
    return gaps;
}

// The program's own per-frame work without GL: sea heights, particle moves, wave steps.
void ownWork(QtSea& scene, int frames, QVector<double>& seaMs, QVector<double>& allMs)
{
    for (int i = 0; i < frames; ++i) {
        QElapsedTimer t;
        t.start();
        scene.sea()->compute();
        seaMs << t.nsecsElapsed() / 1e6;
        for (CRainDrop* d : scene.rain()->drops())
            d->move();
        for (CTornadoDrop* d : scene.tornado()->drops())
            d->move();
        for (CSeaWave* w : scene.sea()->waves())
            w->advance();
        allMs << t.nsecsElapsed() / 1e6;
    }
}

int child(const QStringList& a)
{
    const QSize size(a[1].toInt(), a[2].toInt());
    const int frames = a[4].toInt();
    if (a[0] == "empty") {
        EmptyView view;
        view.setGeometry(QRect(QPoint(0, 0), size));
        stopTimer(&view);
        const QVector<double> gaps = runFrames(&view, frames);
        std::printf("%.3f %.3f 0 0 0 0 0 %ld\n", median(gaps), percentile95(gaps), peakKb());
        return 0;
    }
    const Load& load = loads[a[3].toInt()];
    QTemporaryDir dir;
    QFile ini(dir.filePath("Marivo.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(QString("[General]\nBalloon=true\nBalloonTexture=true\nRain=true\nRainDrop=%1\n"
                      "SeaFog=true\nSeaTextured=true\nSeaWave=%2\nTornado=true\nTornadoDrop=%1\n"
                      "Flow=true\nSound=false\n")
                  .arg(load.drops)
                  .arg(load.waves)
                  .toLatin1());
    ini.close();
    QtSea::setSettingsDirectory(dir.path());
    QElapsedTimer sinceBuild;
    sinceBuild.start();
    TimedSea scene;
    double firstFrameMs = -1.0;
    QObject::connect(&scene, &QOpenGLWidget::frameSwapped, &scene, [&] {
        if (firstFrameMs < 0.0)
            firstFrameMs = sinceBuild.nsecsElapsed() / 1e6;
    });
    scene.setGeometry(QRect(QPoint(0, 0), size));
    stopTimer(&scene);
    const QVector<double> gaps = runFrames(&scene, frames);
    QVector<double> seaMs, ownMs;
    ownWork(scene, std::min(frames, 200), seaMs, ownMs);
    const double draw = median(scene.drawMs);
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %.3f %ld %.1f\n", median(gaps), percentile95(gaps),
                median(seaMs), draw - median(ownMs), median(scene.finishMs), median(ownMs), draw,
                peakKb(), firstFrameMs);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Marivo");
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 6 && args[0] == "--child")
        return child(args.mid(1));

    const int frames = args.isEmpty() ? 300 : std::max(10, args[0].toInt());
    std::printf("frames per case: %d; times in ms (median unless marked), memory in MB\n", frames);
    std::printf("%-9s %-9s %7s %7s %7s %7s %7s %7s %8s %8s %8s\n", "size", "load", "frame", "p95",
                "sea", "GL", "finish", "own", "peak", "added", "first");
    for (const QSize& size : sizes) {
        auto run = [&](const QString& kind, int load) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(),
                    {"--child", kind, QString::number(size.width()), QString::number(size.height()),
                     QString::number(load), QString::number(frames)});
            p.waitForFinished(-1);
            return QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(' ');
        };
        const QStringList empty = run("empty", 0);
        const double emptyMb = empty.value(7).toDouble() / 1024.0;
        std::printf("%4dx%-4d %-9s %7s %7s %7s %7s %7s %7s %8.1f %8s\n", size.width(),
                    size.height(), "empty GL", qPrintable(empty.value(0)),
                    qPrintable(empty.value(1)), "-", "-", "-", "-", emptyMb, "-");
        for (int l = 0; l < 2; ++l) {
            const QStringList r = run("scene", l);
            if (r.size() < 8) {
                std::printf("%4dx%-4d %-9s failed\n", size.width(), size.height(), loads[l].name);
                continue;
            }
            const double mb = r[7].toDouble() / 1024.0;
            std::printf("%4dx%-4d %-9s %7s %7s %7s %7s %7s %7s %8.1f %8.1f %8s\n", size.width(),
                        size.height(), loads[l].name, qPrintable(r[0]), qPrintable(r[1]),
                        qPrintable(r[2]), qPrintable(r[3]), qPrintable(r[4]), qPrintable(r[5]), mb,
                        mb - emptyMb, qPrintable(r.value(8)));
        }
    }
    std::printf(
        "frame: between frameSwapped; sea: height computation; GL: issuing GL calls "
        "(drawScene less own work); finish: glFinish; own: sea + particle + wave updates "
        "without GL; added: peak over the empty GL window; first: from building the scene to its "
        "first frame on screen\n");
    return 0;
}
