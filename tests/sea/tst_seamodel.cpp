#include "render/base/CTrigTable.h"
#include "sea/CSeaGL.h"
#include "sea/CSeaWave.h"

#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <cstring>

class TestSeaModel : public QObject
{
    Q_OBJECT

private slots:
    void initialGrid();
    void bands_data();
    void bands();
    void fewerThanOneProcessor();
    void parallelEqualsSerial_data();
    void parallelEqualsSerial();
    void heightIsScaledMean_data();
    void heightIsScaledMean();
    void emptySetIsCalm();
    void settingsLeaveHeights();
    void bandGuard_data();
    void bandGuard();

private:
    const CTrigTable cosTable{CTrigTable::Cosine};
};

void TestSeaModel::initialGrid()
{
    const CSeaGL sea(&cosTable);
    const QVector<double>& g = sea.grid();
    QCOMPARE(g.size(), 30000);
    for (int r = 0; r < 100; ++r) {
        for (int c = 0; c < 100; ++c) {
            const int n = 100 * r + c;
            QCOMPARE(g[3 * n], c - 50.0);
            QCOMPARE(g[3 * n + 1], r - 50.0);
            QCOMPARE(g[3 * n + 2], 0.0);
        }
    }
    QVERIFY(sea.isFog());
    QVERIFY(sea.isTextured());
    QVERIFY(!sea.isWired());
    QCOMPARE(sea.color(), QColor(0, 0, 255));
    QCOMPARE(sea.waveCount(), 0);
}

void TestSeaModel::bands_data()
{
    QTest::addColumn<int>("processors");
    QTest::addColumn<QVector<int>>("starts");
    QTest::newRow("1") << 1 << QVector<int>{0, 100};
    QTest::newRow("3") << 3 << QVector<int>{0, 33, 66, 100};
    QTest::newRow("7") << 7 << QVector<int>{0, 14, 28, 42, 57, 71, 85, 100};
    QTest::newRow("8") << 8 << QVector<int>{0, 12, 25, 37, 50, 62, 75, 87, 100};
    // More bands than rows: the first band is empty, every other one holds one row.
    QVector<int> oneRowEach{0};
    for (int row = 0; row <= 100; ++row)
        oneRowEach << row;
    QTest::newRow("101") << 101 << oneRowEach;
}

void TestSeaModel::bands()
{
    QFETCH(int, processors);
    QFETCH(QVector<int>, starts);
    QVector<int> got;
    for (int i = 0; i <= processors; ++i)
        got << CSeaGL::bandStart(i, processors);
    QCOMPARE(got, starts);
    // Every row in exactly one band; with more bands than rows some are empty.
    QVector<int> covered(100, 0);
    int empty = 0;
    for (int i = 0; i < processors; ++i) {
        const int from = CSeaGL::bandStart(i, processors),
                  to = CSeaGL::bandStart(i + 1, processors);
        empty += from == to;
        for (int r = from; r < to; ++r)
            ++covered[r];
    }
    QCOMPARE(covered, QVector<int>(100, 1));
    QCOMPARE(empty, processors > 100 ? 1 : 0);
}

void TestSeaModel::fewerThanOneProcessor()
{
    QCOMPARE(CSeaGL::bandCount(0), 1);
    QCOMPARE(CSeaGL::bandCount(-1), 1);
    QCOMPARE(CSeaGL::bandCount(2), 2);
}

// Without workers every band is computed by the thread that finishes the frame, as when the
// system refuses the pool its threads.
void TestSeaModel::parallelEqualsSerial_data()
{
    QTest::addColumn<int>("waves");
    QTest::addColumn<bool>("workers");
    for (int w : {1, 2, 10, 100})
        QTest::addRow("%d, workers", w) << w << true;
    for (int w : {1, 100})
        QTest::addRow("%d, no worker", w) << w << false;
}

void TestSeaModel::parallelEqualsSerial()
{
    QFETCH(int, waves);
    QFETCH(bool, workers);
    CSeaGL sea(&cosTable);
    sea.setWorkers(workers);
    std::srand(unsigned(waves));
    sea.setWaveCount(waves);
    for (int frame = 0; frame < 3; ++frame) {
        sea.compute();
        // pointHeight() is the serial computation, point by point.
        for (int n = 0; n < 10000; ++n) {
            const double got = sea.grid()[3 * n + 2];
            const double serial = sea.pointHeight(n);
            QVERIFY2(std::memcmp(&got, &serial, sizeof got) == 0,
                     qPrintable(QStringLiteral("point %1: %2 vs %3")
                                    .arg(n)
                                    .arg(got, 0, 'g', 17)
                                    .arg(serial, 0, 'g', 17)));
        }
        for (CSeaWave* w : sea.waves())
            w->advance();
    }
}

// The height of a point is 0.15 times the mean of the waves' heights there. srand(1)'s first
// wave has height 8.46599162546918 at point 9965 (15, 49) and -6.85985056161629 at point 0
// (-50, -50); its second wave -4.25686002390928 and -3.58483593108644 (table steps 239, 1378,
// 1778 and 2127). Worked out once with the product, and again by a separate script repeating
// the C library's draws and taking each step's cosine to 60 digits.
void TestSeaModel::heightIsScaledMean_data()
{
    QTest::addColumn<int>("waves");
    QTest::addColumn<int>("point");
    QTest::addColumn<double>("height");
    QTest::newRow("one wave, (15, 49)") << 1 << 9965 << 1.2698987438203768;  // 0.15 x 8.466
    QTest::newRow("one wave, (-50, -50)") << 1 << 0 << -1.0289775842424436;  // 0.15 x -6.860
    QTest::newRow("two waves, (15, 49)") << 2 << 9965 << 0.3156848701169925; // 0.15 x 4.209 / 2
    QTest::newRow("two waves, (-50, -50)") << 2 << 0 << -0.783351486952705;  // 0.15 x -10.445 / 2
}

void TestSeaModel::heightIsScaledMean()
{
    QFETCH(int, waves);
    QFETCH(int, point);
    QFETCH(double, height);
    CSeaGL sea(&cosTable);
    std::srand(1);
    sea.setWaveCount(waves);
    QVERIFY2(std::fabs(sea.pointHeight(point) - height) < 1e-12,
             qPrintable(QString::number(sea.pointHeight(point), 'g', 17)));
    sea.compute();
    QVERIFY2(std::fabs(sea.grid()[3 * point + 2] - height) < 1e-12,
             qPrintable(QString::number(sea.grid()[3 * point + 2], 'g', 17)));
}

void TestSeaModel::emptySetIsCalm()
{
    CSeaGL sea(&cosTable);
    sea.setWaveCount(0);
    sea.compute();
    for (int n = 0; n < 10000; ++n)
        QCOMPARE(sea.grid()[3 * n + 2], 0.0);
    QCOMPARE(sea.pointHeight(0), 0.0);
}

void TestSeaModel::settingsLeaveHeights()
{
    CSeaGL sea(&cosTable);
    sea.setWaveCount(5);
    sea.compute();
    const QVector<double> before = sea.grid();
    sea.setColor(Qt::red);
    sea.setFog(false);
    sea.setTextured(false);
    sea.setWired(true);
    sea.compute();
    QCOMPARE(sea.grid(), before);
}

// The test writes straight into the sea's heights, so that any row a call computes shows.
void TestSeaModel::bandGuard_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("firstComputed");
    QTest::addColumn<int>("endComputed");
    QTest::newRow("empty") << 50 << 50 << 0 << 0;
    QTest::newRow("empty at the end") << 100 << 100 << 0 << 0;
    QTest::newRow("reversed") << 60 << 10 << 0 << 0;
    QTest::newRow("reversed by one") << 51 << 50 << 0 << 0;
    QTest::newRow("one row") << 50 << 51 << 50 << 51;
    QTest::newRow("every row") << 0 << 100 << 0 << 100;
}

void TestSeaModel::bandGuard()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, firstComputed);
    QFETCH(int, endComputed);
    constexpr double Sentinel = 1234.5; // far above any wave: heights stay within 0.15 * 10.39
    CSeaGL sea(&cosTable);
    sea.setWaveCount(3);
    auto& grid = const_cast<QVector<double>&>(sea.grid());
    for (int n = 0; n < 10000; ++n)
        grid[3 * n + 2] = Sentinel;
    sea.computeRows(from, to);
    for (int n = 0; n < 10000; ++n) {
        const int row = n / 100;
        const double z = sea.grid()[3 * n + 2];
        if (row >= firstComputed && row < endComputed)
            QVERIFY2(z == sea.pointHeight(n),
                     qPrintable(QStringLiteral("point %1: %2").arg(n).arg(z)));
        else
            QVERIFY2(z == Sentinel, qPrintable(QStringLiteral("point %1: %2").arg(n).arg(z)));
        QCOMPARE(sea.grid()[3 * n], n % 100 - 50.0);
        QCOMPARE(sea.grid()[3 * n + 1], row - 50.0);
    }
}

QTEST_APPLESS_MAIN(TestSeaModel)
#include "tst_seamodel.moc"
