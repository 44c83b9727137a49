#include "objects/CRainDrop.h"
#include "objects/CRainGL.h"
#include "tests/support/ObjectView.h"

#include <QtTest>

#include <cstdlib>

namespace {

struct Place
{
    double x, y, z;
};

QVector<Place> places(const CRainGL& rain)
{
    QVector<Place> out;
    for (const CRainDrop* d : rain.drops())
        out.append({d->x, d->y, d->z});
    return out;
}

} // namespace

class TestRain : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void randomOrder();
    void groundIsInclusive_data();
    void groundIsInclusive();
    void drawMovesOneStep();
};

void TestRain::defaults()
{
    const CRainGL rain;
    QCOMPARE(rain.color(), QColor(85, 0, 127));
    QCOMPARE(rain.dropCount(), 0);
}

// A drop draws x, y, dx, dy and dz, in that order. After srand(1) the C library's first draws
// are 1804289383, 846930886, 1681692777, 1714636915 and 1957747793, worked out once into
// x = 9383 x 0.01 - 100, y = 10886 x 0.01 - 100, dx = 777 x 0.0001, dy = 915 x 0.0001 and
// dz = 793 x 0.00075 + 0.2.
void TestRain::randomOrder()
{
    std::srand(1);
    const CRainDrop drop;
    QCOMPARE(drop.x, -6.17);
    QCOMPARE(drop.y, 8.86);
    QCOMPARE(drop.dx, 0.0777);
    QCOMPARE(drop.dy, 0.0915);
    QCOMPARE(drop.dz, 0.79475);
    QCOMPARE(drop.z, 50.0);
}

void TestRain::groundIsInclusive_data()
{
    QTest::addColumn<double>("z");
    QTest::addColumn<bool>("restarts");
    QTest::newRow("onto the ground") << 0.5 << false;
    QTest::newRow("just below") << 0.499 << true;
}

void TestRain::groundIsInclusive()
{
    QFETCH(double, z);
    QFETCH(bool, restarts);
    CRainDrop drop;
    drop.x = 1.0;
    drop.dx = 0.25;
    drop.z = z;
    drop.dz = 0.5;
    drop.move();
    if (restarts) {
        QCOMPARE(drop.z, 50.0);
    } else {
        QCOMPARE(drop.z, 0.0);
        QCOMPARE(drop.x, 1.25);
    }
}

// Fresh drops are all high up, so none restarts during the step.
void TestRain::drawMovesOneStep()
{
    CRainGL rain;
    rain.setDropCount(100);
    const QVector<Place> before = places(rain);
    ObjectView view;
    view.resize(64, 64);
    view.show();
    QTRY_VERIFY(view.frameCount() >= 1);
    view.makeCurrent();
    rain.draw();
    view.doneCurrent();
    for (int i = 0; i < rain.dropCount(); ++i) {
        const CRainDrop* d = rain.drops()[i];
        QCOMPARE(d->x, before[i].x + d->dx);
        QCOMPARE(d->y, before[i].y + d->dy);
        QCOMPARE(d->z, before[i].z - d->dz);
    }
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Marivo"));
    TestRain test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rain.moc"
