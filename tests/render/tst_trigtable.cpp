#include "render/CTrigTable.h"
#include "render/CVector3.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestTrigTable : public QObject
{
    Q_OBJECT

private slots:
    void vectorKeepsComponents();
    void entries_data();
    void entries();
    void lookupIndex_data();
    void lookupIndex();
    void lookupReadsThatEntry();
    void everyIndexInRange();
};

void TestTrigTable::vectorKeepsComponents()
{
    const CVector3 v(0.0, 0.0, 4.0);
    QCOMPARE(v.getX(), 0.0);
    QCOMPARE(v.getY(), 0.0);
    QCOMPARE(v.getZ(), 4.0);
    const CVector3 w(-1.5, 1e-300, 7.25);
    QCOMPARE(w.getX(), -1.5);
    QCOMPARE(w.getY(), 1e-300);
    QCOMPARE(w.getZ(), 7.25);
}

void TestTrigTable::entries_data()
{
    QTest::addColumn<int>("i");
    QTest::addColumn<double>("cosine");
    QTest::addColumn<double>("sine");
    const double step = 6.28318530718 / 3600;
    QTest::newRow("0") << 0 << 1.0 << 0.0;
    QTest::newRow("quarter") << 900 << -1.03e-13 << 1.0;
    QTest::newRow("half") << 1800 << -1.0 << -2.07e-13;
    QTest::newRow("last") << 3599 << std::cos(step) << -std::sin(step);
}

void TestTrigTable::entries()
{
    QFETCH(int, i);
    QFETCH(double, cosine);
    QFETCH(double, sine);
    const CTrigTable cosTable(CTrigTable::Cosine);
    const CTrigTable sinTable(CTrigTable::Sine);
    QVERIFY2(std::fabs(cosTable.entry(i) - cosine) < 1e-12,
             qPrintable(QString::number(cosTable.entry(i), 'g', 17)));
    QVERIFY2(std::fabs(sinTable.entry(i) - sine) < 1e-12,
             qPrintable(QString::number(sinTable.entry(i), 'g', 17)));
    const double x = static_cast<double>(i) * 6.28318530718 / 3600;
    QCOMPARE(cosTable.entry(i), std::cos(x));
    QCOMPARE(sinTable.entry(i), std::sin(x));
}

void TestTrigTable::lookupIndex_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("index");
    const double pi = 3.141592653589793;
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("0") << 0.0 << 3599;
    QTest::newRow("-0") << -0.0 << 3599;
    QTest::newRow("+0.0001") << 0.0001 << 0;
    QTest::newRow("-0.0001") << -0.0001 << 3599;
    QTest::newRow("0.1") << 0.1 << 57;
    QTest::newRow("100") << 100.0 << 3295;
    QTest::newRow("-0.1") << -0.1 << 3542;
    QTest::newRow("-0.002") << -0.002 << 3598;
    QTest::newRow("-0.05") << -0.05 << 3571;
    QTest::newRow("pi") << pi << 1799;
    QTest::newRow("-pi") << -pi << 1800;
    QTest::newRow("2pi") << 2 * pi << 3599;
    QTest::newRow("-2pi") << -2 * pi << 0;
    // The last angles whose step count still fits 32 bits keep the plain rule.
    QTest::newRow("just inside +") << 3748066.0 << 831;
    QTest::newRow("just inside -") << -3748066.0 << 3599 - 831;
    // Past the limit the angle is first brought back within one turn.
    QTest::newRow("past limit +") << 3748067.0 + 0.1
                                  << CTrigTable::index(std::fmod(3748067.1, 6.28318530718));
    QTest::newRow("past limit -") << -3748067.1
                                  << CTrigTable::index(std::fmod(-3748067.1, 6.28318530718));
    QTest::newRow("1e300") << 1e300 << CTrigTable::index(std::fmod(1e300, 6.28318530718));
    QTest::newRow("max double") << std::numeric_limits<double>::max()
                                << CTrigTable::index(std::fmod(std::numeric_limits<double>::max(),
                                                               6.28318530718));
    QTest::newRow("+inf") << inf << 3599;
    QTest::newRow("-inf") << -inf << 3599;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 3599;
}

void TestTrigTable::lookupIndex()
{
    QFETCH(double, angle);
    QFETCH(int, index);
    QCOMPARE(CTrigTable::index(angle), index);
}

void TestTrigTable::lookupReadsThatEntry()
{
    const CTrigTable cosTable(CTrigTable::Cosine);
    const CTrigTable sinTable(CTrigTable::Sine);
    QCOMPARE(cosTable.lookup(0.0), cosTable.entry(3599));
    QVERIFY(cosTable.lookup(0.0) < 1.0);
    QCOMPARE(sinTable.lookup(0.0), sinTable.entry(3599));
    QVERIFY(sinTable.lookup(0.0) < 0.0);
    QCOMPARE(cosTable.lookup(0.0001), 1.0);
    QCOMPARE(cosTable.lookup(-0.0001), cosTable.lookup(0.0));
}

void TestTrigTable::everyIndexInRange()
{
    // A long walk through angles of every size a running saver meets, past the limit too.
    for (double a = 1e-9; a < 1e12; a *= 1.37) {
        for (double angle : {a, -a, a + 0.5, -a - 0.5}) {
            const int i = CTrigTable::index(angle);
            QVERIFY2(i >= 0 && i < 3600, qPrintable(QString::number(angle, 'g', 17)));
        }
    }
}

QTEST_APPLESS_MAIN(TestTrigTable)
#include "tst_trigtable.moc"
