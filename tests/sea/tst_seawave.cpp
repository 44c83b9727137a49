#include "render/base/CTrigTable.h"
#include "sea/CSeaGL.h"
#include "sea/CSeaWave.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>

class TestSeaWave : public QObject
{
    Q_OBJECT

private slots:
    void parametersFollowDraws_data();
    void parametersFollowDraws();
    void parametersInRange();
    void distances_data();
    void distances();
    void heightReadsTable_data();
    void heightReadsTable();
    void advanceAddsTenth();
    void sameCountReplacesEveryWave();

private:
    const CTrigTable cosTable{CTrigTable::Cosine};
};

// Each wave takes five draws of rand(), in this order: phase, amplitude, wave number (which
// also grows with the amplitude), centre x, centre y; wave i of a set takes draws 5i+1 to 5i+5.
// Worked out once from the C library's draws, and again by a separate script that repeats its
// generator. srand(1) draws 1804289383, 846930886, 1681692777, 1714636915, 1957747793, so the
// first wave has phase 0.383 of the turn, amplitude 8.86 + 0.4, wave number
// 0.777 + 0.05 x 9.26 and centre (115 - 100, 193 - 100); its second wave starts at 424238335.
// srand(7)'s second wave takes a centre x draw ending in 00: the lowest centre, -100.
void TestSeaWave::parametersFollowDraws_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("wave");
    QTest::addColumn<double>("phase");
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<double>("waveNumber");
    QTest::addColumn<double>("centerX");
    QTest::addColumn<double>("centerY");
    QTest::newRow("srand(1), first") << 1u << 0 << 2.40645997264994 << 9.26 << 1.24 << 15.0 << 93.0;
    QTest::newRow("srand(1), second")
        << 1u << 1 << 2.1048670779053 << 4.26 << 0.705 << -51.0 << -79.0;
    QTest::newRow("srand(1), fourth")
        << 1u << 3 << 5.81822959444868 << 5.8 << 0.716 << 72.0 << 36.0;
    QTest::newRow("srand(7), first")
        << 7u << 0 << 4.253716452960861 << 3.39 << 1.0685 << -29.0 << 25.0;
    QTest::newRow("srand(7), second")
        << 7u << 1 << 2.78345109108074 << 6.26 << 0.41 << -100.0 << 53.0;
}

void TestSeaWave::parametersFollowDraws()
{
    QFETCH(unsigned, seed);
    QFETCH(int, wave);
    QFETCH(double, phase);
    QFETCH(double, amplitude);
    QFETCH(double, waveNumber);
    QFETCH(double, centerX);
    QFETCH(double, centerY);
    CSeaGL sea(&cosTable);
    std::srand(seed);
    sea.setWaveCount(wave + 1);
    const CSeaWave* w = sea.waves()[wave];
    QCOMPARE(w->phase(), phase);
    QCOMPARE(w->amplitude(), amplitude);
    QCOMPARE(w->waveNumber(), waveNumber);
    QCOMPARE(w->centerX(), centerX);
    QCOMPARE(w->centerY(), centerY);
}

// A thousand waves reach from end to end of every range and never past it: phase in
// [0, 0.999] of a turn, amplitude in [0.4, 10.39], wave number in [0.02, 0.999 + 0.5195],
// whole centres in [-100, 99], so no point lies further than 149 along x and y from a centre.
void TestSeaWave::parametersInRange()
{
    CSeaGL sea(&cosTable);
    std::srand(1);
    sea.setWaveCount(1000);
    QCOMPARE(sea.waves().size(), 1000);
    double low[5] = {1e9, 1e9, 1e9, 1e9, 1e9};
    double high[5] = {-1e9, -1e9, -1e9, -1e9, -1e9};
    double farthest = 0.0;
    for (const CSeaWave* w : sea.waves()) {
        const double p[5] = {w->phase(), w->amplitude(), w->waveNumber(), w->centerX(),
                             w->centerY()};
        for (int i = 0; i < 5; ++i) {
            low[i] = std::min(low[i], p[i]);
            high[i] = std::max(high[i], p[i]);
        }
        QCOMPARE(w->centerX(), std::round(w->centerX()));
        QCOMPARE(w->centerY(), std::round(w->centerY()));
        QCOMPARE(w->distances().size(), 10000);
        for (double d : w->distances())
            farthest = std::max(farthest, d);
    }
    const QString ranges = QStringLiteral("phase %1..%2, amplitude %3..%4, wave number %5..%6, "
                                          "centre x %7..%8, y %9..%10")
                               .arg(low[0])
                               .arg(high[0])
                               .arg(low[1])
                               .arg(high[1])
                               .arg(low[2])
                               .arg(high[2])
                               .arg(low[3])
                               .arg(high[3])
                               .arg(low[4])
                               .arg(high[4]);
    QVERIFY2(low[0] >= 0.0 && low[0] < 0.05 && high[0] <= 6.277 && high[0] > 6.2,
             qPrintable(ranges));
    QVERIFY2(low[1] >= 0.4 && low[1] < 0.5 && high[1] <= 10.39 + 1e-12 && high[1] > 10.2,
             qPrintable(ranges));
    QVERIFY2(low[2] >= 0.02 && low[2] < 0.2 && high[2] <= 1.5185 + 1e-12 && high[2] > 1.3,
             qPrintable(ranges));
    for (int i : {3, 4})
        QVERIFY2(low[i] == -100.0 && high[i] == 99.0, qPrintable(ranges));
    QVERIFY2(farthest <= 149.0 * std::sqrt(2.0) + 1e-9, qPrintable(QString::number(farthest)));
}

// Distances from points of the grid (point n at x = n % 100 - 50, y = n / 100 - 50) to the
// centres above, squared by hand: srand(1)'s first wave is centred at (15, 93), its second at
// (-51, -79); srand(7)'s first at (-29, 25), on the grid.
void TestSeaWave::distances_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("wave");
    QTest::addColumn<int>("point");
    QTest::addColumn<double>("squared");
    QTest::newRow("straight below the centre") << 1u << 0 << 9965 << 44.0 * 44.0;
    QTest::newRow("corner (-50, -50)") << 1u << 0 << 0 << 65.0 * 65.0 + 143.0 * 143.0;
    QTest::newRow("corner (49, -50)") << 1u << 0 << 99 << 34.0 * 34.0 + 143.0 * 143.0;
    QTest::newRow("corner (49, 49)") << 1u << 0 << 9999 << 34.0 * 34.0 + 44.0 * 44.0;
    QTest::newRow("second wave, (-29, -7)") << 1u << 1 << 4321 << 22.0 * 22.0 + 72.0 * 72.0;
    QTest::newRow("its own centre") << 7u << 0 << 7521 << 0.0;
    QTest::newRow("beside its centre") << 7u << 0 << 7522 << 1.0;
}

void TestSeaWave::distances()
{
    QFETCH(unsigned, seed);
    QFETCH(int, wave);
    QFETCH(int, point);
    QFETCH(double, squared);
    CSeaGL sea(&cosTable);
    std::srand(seed);
    sea.setWaveCount(wave + 1);
    const double d = sea.waves()[wave]->distances()[point];
    QVERIFY2(std::fabs(d * d - squared) < 1e-9, qPrintable(QString::number(d, 'g', 17)));
}

// srand(1)'s first wave (amplitude 9.26, wave number 1.24, phase 2.40645997264994) reads the
// table's step at or below its angle, never the exact cosine, which differs already in the
// third decimal here: 44 from the centre the angle is 56.96645997264994, step 239 (23.9
// degrees), height 9.26 x 0.914253... Worked out once with the product, and again by a separate
// script taking the step's cosine to 60 digits.
void TestSeaWave::heightReadsTable_data()
{
    QTest::addColumn<int>("point");
    QTest::addColumn<double>("height");
    QTest::newRow("44 from the centre, step 239") << 9965 << 8.46599162546918;
    QTest::newRow("corner (-50, -50), step 1378") << 0 << -6.85985056161629;
    QTest::newRow("(0, 0), step 3506") << 5050 << 9.135658216481145;
    QTest::newRow("(-27, -49), step 2185") << 123 << -7.246951532451906;
}

void TestSeaWave::heightReadsTable()
{
    QFETCH(int, point);
    QFETCH(double, height);
    const CSeaGL sea(&cosTable);
    std::srand(1);
    const CSeaWave wave(&cosTable, sea.grid());
    QVERIFY2(std::fabs(wave.height(point) - height) < 1e-12,
             qPrintable(QString::number(wave.height(point), 'g', 17)));
}

void TestSeaWave::advanceAddsTenth()
{
    const CSeaGL sea(&cosTable);
    CSeaWave wave(&cosTable, sea.grid());
    double expected = wave.phase();
    for (int k = 0; k < 25; ++k) {
        wave.advance();
        expected += 0.1;
    }
    QCOMPARE(wave.phase(), expected);
}

// The same count again is a whole new set, taking the draws that follow the seed. After
// srand(12) draws 1, 6, 11 and 16 give the four waves phases of 0.760, 0.855, 0.778 and 0.104
// of the turn; draws 9 and 10 (1378701697, 1054489464) centre the second wave at (-3, -36).
// Worked out as the rows of parametersFollowDraws.
void TestSeaWave::sameCountReplacesEveryWave()
{
    CSeaGL sea(&cosTable);
    std::srand(11);
    sea.setWaveCount(4);
    std::srand(12);
    sea.setWaveCount(4);
    QCOMPARE(sea.waveCount(), 4);
    const double phases[4] = {4.7752208334568005, 5.3721234376389, 4.88831816898604,
                              0.65345127194672};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(sea.waves()[i]->phase(), phases[i]);
    QCOMPARE(sea.waves()[1]->centerX(), -3.0);
    QCOMPARE(sea.waves()[1]->centerY(), -36.0);
}

QTEST_APPLESS_MAIN(TestSeaWave)
#include "tst_seawave.moc"
