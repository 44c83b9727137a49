#include "objects/CTornadoDrop.h"
#include "objects/CTornadoGL.h"
#include "render/base/CTrigTable.h"
#include "tests/support/ObjectView.h"

#include <QtTest>

#include <cmath>
#include <cstdlib>

class TestTornado : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void newDropAtFoot();
    void placeAfterMoves_data();
    void placeAfterMoves();
    void randomOrder();
    void topIsInclusive_data();
    void topIsInclusive();
    void drawMovesOneStep();

private:
    const CTrigTable cosTable{CTrigTable::Cosine};
    const CTrigTable sinTable{CTrigTable::Sine};
};

void TestTornado::defaults()
{
    const CTornadoGL tornado(&cosTable, &sinTable);
    QCOMPARE(tornado.color(), QColor(192, 192, 192));
    QCOMPARE(tornado.dropCount(), 0);
}

// Radius 0.85 at z = -1 around a foot 20 along x, leaning 4 towards -0.05 radians; an angle of
// 0 reads the tables' last entry, a tenth of a degree short of a full turn.
void TestTornado::newDropAtFoot()
{
    const CTornadoDrop drop(&cosTable, &sinTable);
    QCOMPARE(drop.angle, 0.0);
    QCOMPARE(drop.twist, 0.0);
    QCOMPARE(drop.orbit, 0.0);
    QCOMPARE(drop.baseRadius, 1.0);
    QCOMPARE(drop.z, -1.0);
    QVERIFY2(qAbs(drop.x - 24.844846) < 1e-6, qPrintable(QString::number(drop.x, 'g', 10)));
    QVERIFY2(qAbs(drop.y + 0.238762) < 1e-6, qPrintable(QString::number(drop.y, 'g', 10)));
}

// Expected points worked out apart from the placement code: the steps repeated in double
// arithmetic by a separate script, each table entry taken from a 60-digit series of its step.
// Tops far above the climb, so no drop restarts.
void TestTornado::placeAfterMoves_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("spin");
    QTest::addColumn<double>("rise");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::newRow("one step") << 1 << 0.25 << 0.5 << 24.884835921732606 << 0.695957585246588;
    QTest::newRow("two steps") << 2 << 0.25 << 0.5 << 24.795381916347726 << 1.6532700674510101;
    QTest::newRow("a turn of the lean")
        << 63 << 0.237 << 0.02 << 19.438784266191238 << 12.603907044252443;
    QTest::newRow("a quarter orbit")
        << 157 << 0.299 << 0.5 << -9.386860368547659 << 24.92950393991475;
    QTest::newRow("half an orbit")
        << 314 << 0.2 << 0.001 << -15.108485320807567 << -0.19720870352336367;
    QTest::newRow("a long climb") << 1000 << 0.2 << 1.0 << 59.22177503910728 << -145.6678517270473;
}

void TestTornado::placeAfterMoves()
{
    QFETCH(int, steps);
    QFETCH(double, spin);
    QFETCH(double, rise);
    QFETCH(double, x);
    QFETCH(double, y);
    CTornadoDrop drop(&cosTable, &sinTable);
    drop.spin = spin;
    drop.rise = rise;
    drop.top = 1e9;
    for (int i = 0; i < steps; ++i)
        drop.move();
    const QString where = QStringLiteral("(%1, %2) expected (%3, %4)")
                              .arg(drop.x, 0, 'g', 17)
                              .arg(drop.y, 0, 'g', 17)
                              .arg(x, 0, 'g', 17)
                              .arg(y, 0, 'g', 17);
    QVERIFY2(qAbs(drop.x - x) < 1e-9 && qAbs(drop.y - y) < 1e-9, qPrintable(where));

    // The funnel's foot goes anticlockwise round the radius-20 circle, 0.01 rad a step; the
    // point stays within its ring plus the lean of 4 of it. The tables read up to a tenth of a
    // degree short, which moves the foot by at most 20 x 0.00175.
    const double orbit = 0.01 * steps;
    const double radius = 0.15 * drop.z + 1.0;
    const double fromFoot =
        std::hypot(drop.x - 20.0 * std::cos(orbit), drop.y - 20.0 * std::sin(orbit));
    QVERIFY2(fromFoot <= radius + 4.0 + 0.05,
             qPrintable(QStringLiteral("%1 from the foot, ring %2").arg(fromFoot).arg(radius)));
}

// A drop draws its brightness, spin, rise and top when made, and spin, rise and top again
// (not the brightness) each time it starts again. After srand(1) the C library's draws are
// 1804289383, 846930886, 1681692777, 1714636915, then 1957747793, 424238335, 719885386,
// worked out once into brightness = 383 x 0.0005 + 0.5, spin = 86 x 0.001 + 0.2,
// rise = 777 x 0.001 + 0.001, top = 6915 x 0.05 + 40; then spin = 93 x 0.001 + 0.2,
// rise = 335 x 0.001 + 0.001 and top = 5386 x 0.05 + 40.
void TestTornado::randomOrder()
{
    std::srand(1);
    CTornadoDrop drop(&cosTable, &sinTable);
    QCOMPARE(drop.brightness, 0.6915);
    QCOMPARE(drop.spin, 0.286);
    QCOMPARE(drop.rise, 0.778);
    QCOMPARE(drop.top, 385.75);

    drop.z = drop.top;
    drop.move();
    QCOMPARE(drop.z, -1.0);
    QCOMPARE(drop.spin, 0.293);
    QCOMPARE(drop.rise, 0.336);
    QCOMPARE(drop.top, 309.3);
    QCOMPARE(drop.brightness, 0.6915);
}

void TestTornado::topIsInclusive_data()
{
    QTest::addColumn<double>("z");
    QTest::addColumn<bool>("restarts");
    QTest::newRow("onto the top") << 9.5 << false;
    QTest::newRow("just above") << 9.501 << true;
}

void TestTornado::topIsInclusive()
{
    QFETCH(double, z);
    QFETCH(bool, restarts);
    CTornadoDrop drop(&cosTable, &sinTable);
    drop.z = z;
    drop.rise = 0.5;
    drop.top = 10.0;
    drop.move();
    QCOMPARE(drop.z, restarts ? -1.0 : 10.0);
}

// Tops are at least 40 up, so none restarts during the step.
void TestTornado::drawMovesOneStep()
{
    CTornadoGL tornado(&cosTable, &sinTable);
    tornado.setDropCount(100);
    ObjectView view;
    view.resize(64, 64);
    view.show();
    QTRY_VERIFY(view.frameCount() >= 1);
    view.makeCurrent();
    tornado.draw();
    view.doneCurrent();
    for (const CTornadoDrop* d : tornado.drops()) {
        QCOMPARE(d->angle, d->spin);
        QCOMPARE(d->twist, 0.1);
        QCOMPARE(d->orbit, 0.01);
        QCOMPARE(d->z, -1.0 + d->rise);
    }
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Marivo"));
    TestTornado test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tornado.moc"
