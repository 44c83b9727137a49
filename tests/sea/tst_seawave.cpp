#include "render/CTrigTable.h"
#include "sea/CSeaGL.h"
#include "sea/CSeaWave.h"

#include <QtTest>

#include <cmath>
#include <cstdlib>

class TestSeaWave : public QObject
{
    Q_OBJECT

private slots:
    void parametersFollowDraws_data();
    void parametersFollowDraws();
    void distances();
    void heightReadsTable();
    void advanceAddsTenth();
    void waveCount_data();
    void waveCount();
    void sameCountReplacesEveryWave();

private:
    const CTrigTable cosTable{CTrigTable::Cosine};
};

void TestSeaWave::parametersFollowDraws_data()
{
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed : {1u, 7u, 4242u, 86399999u})
        QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

void TestSeaWave::parametersFollowDraws()
{
    QFETCH(unsigned, seed);
    const CSeaGL sea(&cosTable);
    std::srand(seed);
    const CSeaWave wave(&cosTable, sea.grid());
    std::srand(seed);
    const int d[5] = {std::rand(), std::rand(), std::rand(), std::rand(), std::rand()};
    const double amplitude = (d[1] % 1000) * 0.01 + 0.4;
    QCOMPARE(wave.phase(), (d[0] % 1000) * 0.001 * 6.28318530718);
    QCOMPARE(wave.amplitude(), amplitude);
    QCOMPARE(wave.waveNumber(), (d[2] % 1000) * 0.001 + 0.05 * amplitude);
    QCOMPARE(wave.centerX(), double(d[3] % 200 - 100));
    QCOMPARE(wave.centerY(), double(d[4] % 200 - 100));
    QVERIFY(wave.amplitude() >= 0.4 && wave.amplitude() <= 10.39 + 1e-12);
    QVERIFY(wave.waveNumber() >= 0.02);
    QVERIFY(wave.centerX() >= -100 && wave.centerX() <= 99);
}

void TestSeaWave::distances()
{
    const CSeaGL sea(&cosTable);
    for (unsigned seed = 1; seed < 40; ++seed) {
        std::srand(seed);
        const CSeaWave wave(&cosTable, sea.grid());
        QCOMPARE(wave.distances().size(), 10000);
        for (int n : {0, 99, 4321, 9999}) {
            const double x = n % 100 - 50.0, y = n / 100 - 50.0;
            QCOMPARE(wave.distances()[n], std::sqrt((x - wave.centerX()) * (x - wave.centerX()) +
                                                    (y - wave.centerY()) * (y - wave.centerY())));
            QVERIFY(wave.distances()[n] <= std::sqrt(149.0 * 149.0 * 2) + 1e-9);
        }
        // A centre on the grid is at distance 0 from its own point.
        if (wave.centerX() >= -50 && wave.centerX() <= 49 && wave.centerY() >= -50 &&
            wave.centerY() <= 49) {
            const int n = int(wave.centerY() + 50) * 100 + int(wave.centerX() + 50);
            QCOMPARE(wave.distances()[n], 0.0);
        }
    }
}

void TestSeaWave::heightReadsTable()
{
    const CSeaGL sea(&cosTable);
    std::srand(3);
    const CSeaWave wave(&cosTable, sea.grid());
    for (int n : {0, 50, 5050, 9999}) {
        const double arg = wave.waveNumber() * wave.distances()[n] + wave.phase();
        QCOMPARE(wave.height(n), wave.amplitude() * cosTable.lookup(arg));
    }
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

void TestSeaWave::waveCount_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("held");
    QTest::newRow("10") << 10 << 10;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("negative") << -5 << 0;
    QTest::newRow("most negative") << std::numeric_limits<int>::min() << 0;
    QTest::newRow("cap") << 1000 << 1000;
    QTest::newRow("above cap") << 1001 << 1000;
    QTest::newRow("huge") << std::numeric_limits<int>::max() << 1000;
}

void TestSeaWave::waveCount()
{
    QFETCH(int, requested);
    QFETCH(int, held);
    CSeaGL sea(&cosTable);
    sea.setWaveCount(3);
    sea.setWaveCount(requested);
    QCOMPARE(sea.waveCount(), held);
    QCOMPARE(sea.waves().size(), held);
}

void TestSeaWave::sameCountReplacesEveryWave()
{
    CSeaGL sea(&cosTable);
    std::srand(11);
    sea.setWaveCount(4);
    QVector<double> before;
    for (const CSeaWave* w : sea.waves())
        before << w->phase() << w->amplitude() << w->centerX();
    std::srand(12);
    sea.setWaveCount(4);
    QVector<double> after;
    for (const CSeaWave* w : sea.waves())
        after << w->phase() << w->amplitude() << w->centerX();
    QCOMPARE(sea.waveCount(), 4);
    QVERIFY(before != after);
    // Wave i takes draws 5i+1 to 5i+5 of the call.
    std::srand(12);
    for (int i = 0; i < 5; ++i)
        std::rand();
    QCOMPARE(sea.waves()[1]->phase(), (std::rand() % 1000) * 0.001 * 6.28318530718);
}

QTEST_APPLESS_MAIN(TestSeaWave)
#include "tst_seawave.moc"
