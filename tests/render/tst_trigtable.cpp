#include "render/base/CTrigTable.h"
#include "render/base/CVector3.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

class TestTrigTable : public QObject
{
    Q_OBJECT

private slots:
    void vectorKeepsComponents_data();
    void vectorKeepsComponents();
    void entries_data();
    void entries();
    void stepIsATenthOfADegree();
    void lookupIndex_data();
    void lookupIndex();
    void everyIndexInRange();
};

void TestTrigTable::vectorKeepsComponents_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    QTest::newRow("upright") << 0.0 << 0.0 << 4.0;
    QTest::newRow("mixed, tiny y") << -1.5 << 1e-300 << 7.25;
}

void TestTrigTable::vectorKeepsComponents()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    const CVector3 v(x, y, z);
    QCOMPARE(v.getX(), x);
    QCOMPARE(v.getY(), y);
    QCOMPARE(v.getZ(), z);
}

void TestTrigTable::entries_data()
{
    QTest::addColumn<int>("i");
    QTest::addColumn<double>("cosine");
    QTest::addColumn<double>("sine");
    // Worked out to 60 digits from the exact value of each step, outside the maths library.
    // Step i is i tenths of a degree; the turn is 2 pi rounded to eleven decimals, so the
    // known values (1/2, sqrt(2)/2, sqrt(3)/2, 0) show that rounding from the 13th decimal on.
    QTest::newRow("0") << 0 << 1.0 << 0.0;
    QTest::newRow("30 degrees") << 300 << 0.8660254037844214 << 0.5000000000000299;
    QTest::newRow("45 degrees") << 450 << 0.7071067811865109 << 0.7071067811865841;
    QTest::newRow("60 degrees") << 600 << 0.49999999999994027 << 0.8660254037844731;
    QTest::newRow("quarter") << 900 << -1.0341155355510722e-13 << 1.0;
    QTest::newRow("half") << 1800 << -1.0 << -2.0682310711021444e-13;
    QTest::newRow("three quarters") << 2700 << 3.1067874987517174e-13 << -1.0;
    QTest::newRow("last") << 3599 << 0.9999984769132885 << -0.0017453283654845547;
}

void TestTrigTable::entries()
{
    QFETCH(int, i);
    QFETCH(double, cosine);
    QFETCH(double, sine);
    const CTrigTable cosTable(CTrigTable::Cosine);
    const CTrigTable sinTable(CTrigTable::Sine);
    QVERIFY2(std::fabs(cosTable.entry(i) - cosine) < 1e-15,
             qPrintable(QString::number(cosTable.entry(i), 'g', 17)));
    QVERIFY2(std::fabs(sinTable.entry(i) - sine) < 1e-15,
             qPrintable(QString::number(sinTable.entry(i), 'g', 17)));
}

// Every step of the whole table, against the cosine and sine of its angle in tenths of a
// degree: 3600 entries make one turn, none missing, none repeated.
void TestTrigTable::stepIsATenthOfADegree()
{
    const CTrigTable cosTable(CTrigTable::Cosine);
    const CTrigTable sinTable(CTrigTable::Sine);
    const double radiansPerTenth = std::acos(-1.0) / 1800.0;
    for (int i = 0; i < 3600; ++i) {
        const double cosine = std::cos(i * radiansPerTenth);
        const double sine = std::sin(i * radiansPerTenth);
        QVERIFY2(std::fabs(cosTable.entry(i) - cosine) < 1e-12 &&
                     std::fabs(sinTable.entry(i) - sine) < 1e-12,
                 qPrintable(QStringLiteral("step %1: %2, %3")
                                .arg(i)
                                .arg(cosTable.entry(i), 0, 'g', 17)
                                .arg(sinTable.entry(i), 0, 'g', 17)));
    }
}

// The expected cosines are the table's entries worked out to 60 digits from the exact value of
// each step (a Taylor series in decimal arithmetic), not with the maths library.
void TestTrigTable::lookupIndex_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("cosine");
    const double pi = 3.141592653589793;
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("0") << 0.0 << 3599 << 0.9999984769132885;
    QTest::newRow("-0") << -0.0 << 3599 << 0.9999984769132885;
    QTest::newRow("+0.0001") << 0.0001 << 0 << 1.0;
    QTest::newRow("-0.0001") << -0.0001 << 3599 << 0.9999984769132885;
    QTest::newRow("0.1") << 0.1 << 57 << 0.9950555699612257;
    QTest::newRow("100") << 100.0 << 3295 << 0.8616291604417178;
    QTest::newRow("-0.1") << -0.1 << 3542 << 0.9948807088288294;
    QTest::newRow("-0.002") << -0.002 << 3598 << 0.9999939076577918;
    QTest::newRow("-0.05") << -0.05 << 3571 << 0.998719357184207;
    QTest::newRow("pi") << pi << 1799 << -0.999998476913288;
    QTest::newRow("-pi") << -pi << 1800 << -1.0;
    QTest::newRow("2pi") << 2 * pi << 3599 << 0.9999984769132885;
    QTest::newRow("-2pi") << -2 * pi << 0 << 1.0;
    // The last angles whose step count still fits 32 bits keep the plain rule.
    QTest::newRow("just inside +") << 3748066.0 << 831 << 0.12013683883455242;
    QTest::newRow("just inside -") << -3748066.0 << 3599 - 831 << 0.11840396830681621;
    // Past the limit the angle is first brought back within one turn (the exact remainder of
    // the angle by the double nearest 6.28318530718, worked out in 1200-digit arithmetic).
    QTest::newRow("past limit +") << 3748067.1 << 1461 << -0.8300122850954612;
    QTest::newRow("past limit -") << -3748067.1 << 2138 << -0.8309844692741917;
    QTest::newRow("1e300") << 1e300 << 2511 << -0.3239174181978764;
    QTest::newRow("-1e300") << -1e300 << 1088 << -0.3222656952306296;
    QTest::newRow("1e12") << 1e12 << 3185 << 0.7489557207892449;
    QTest::newRow("max double") << std::numeric_limits<double>::max() << 375 << 0.793353340291209;
    QTest::newRow("+inf") << inf << 3599 << 0.9999984769132885;
    QTest::newRow("-inf") << -inf << 3599 << 0.9999984769132885;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 3599 << 0.9999984769132885;
}

void TestTrigTable::lookupIndex()
{
    QFETCH(double, angle);
    QFETCH(int, index);
    QFETCH(double, cosine);
    QCOMPARE(CTrigTable::index(angle), index);
    const CTrigTable cosTable(CTrigTable::Cosine);
    const double got = cosTable.lookup(angle);
    QVERIFY2(std::fabs(got - cosine) < 1e-15,
             qPrintable(QString::number(got, 'g', 17) + " expected " +
                        QString::number(cosine, 'g', 17)));
    // The sine table reads the same step.
    const CTrigTable sinTable(CTrigTable::Sine);
    QVERIFY(got == cosTable.entry(index));
    QVERIFY(sinTable.lookup(angle) == sinTable.entry(index));

    // Many at once reads the same entries: the angle alone, and at the start, inside and at
    // the end of a run of ordinary angles longer than one batch.
    constexpr int Run = 300;
    for (int at : {-1, 0, 150, Run - 1}) {
        QVector<double> angles(Run);
        for (int i = 0; i < Run; ++i)
            angles[i] = 0.37 * i - 50.0;
        const int count = at < 0 ? 1 : Run;
        angles[std::max(at, 0)] = angle;
        QVector<double> values(Run);
        cosTable.lookupMany(angles.constData(), values.data(), count);
        for (int i = 0; i < count; ++i) {
            const double one = cosTable.lookup(angles[i]);
            QVERIFY2(std::memcmp(&values[i], &one, sizeof one) == 0,
                     qPrintable(QStringLiteral("at %1, angle %2: %3 vs %4")
                                    .arg(at)
                                    .arg(angles[i], 0, 'g', 17)
                                    .arg(values[i], 0, 'g', 17)
                                    .arg(one, 0, 'g', 17)));
        }
    }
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
