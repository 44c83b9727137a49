// Median time of the sea's height computation for 10 and 100 waves: serial on one thread,
// and through the fresh per-frame pool the sea uses when it draws.
#include "render/base/CTrigTable.h"
#include "sea/CSeaGL.h"

#include <QElapsedTimer>
#include <QThread>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

template <typename F> double medianMs(int runs, F work)
{
    QVector<double> times;
    times.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[runs / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const CTrigTable cosTable(CTrigTable::Cosine);
    std::printf("processors reported: %d, runs per figure: %d\n", QThread::idealThreadCount(),
                runs);
    std::printf("%6s %12s %12s %8s\n", "waves", "serial ms", "pool ms", "speed-up");
    for (int waves : {10, 100}) {
        CSeaGL sea(&cosTable);
        std::srand(1);
        sea.setWaveCount(waves);
        // Interleave the two so that machine noise hits both alike.
        QVector<double> serial, pooled;
        for (int round = 0; round < 5; ++round) {
            serial << medianMs(runs / 5 + 1, [&] { sea.computeRows(0, CSeaGL::Side); });
            pooled << medianMs(runs / 5 + 1, [&] { sea.compute(); });
        }
        std::sort(serial.begin(), serial.end());
        std::sort(pooled.begin(), pooled.end());
        const double s = serial[2], p = pooled[2];
        std::printf("%6d %12.3f %12.3f %7.2fx\n", waves, s, p, s / p);
    }
    return 0;
}
