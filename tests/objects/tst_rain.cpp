#include "objects/CRainDrop.h"
#include "objects/CRainGL.h"
#include "tests/objects/objectview.h"

#include <QtTest>

#include <climits>
#include <cstdlib>

using namespace ObjectFrames;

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
    void sameCountRestarts();
    void counts_data();
    void counts();
    void drawMovesOneStep();
    void fallsInFrame_data();
    void fallsInFrame();
    void stillWhenNotDrawn();
    void leavesState_data();
    void leavesState();
};

void TestRain::defaults()
{
    const CRainGL rain;
    QCOMPARE(rain.color(), QColor(85, 0, 127));
    QCOMPARE(rain.dropCount(), 0);
}

void TestRain::randomOrder()
{
    std::srand(1234);
    const CRainDrop drop;
    std::srand(1234);
    const int r[5] = {std::rand(), std::rand(), std::rand(), std::rand(), std::rand()};
    QCOMPARE(drop.x, (r[0] % 20000) * 0.01 - 100.0);
    QCOMPARE(drop.y, (r[1] % 20000) * 0.01 - 100.0);
    QCOMPARE(drop.dx, (r[2] % 1000) * 0.0001);
    QCOMPARE(drop.dy, (r[3] % 1000) * 0.0001);
    QCOMPARE(drop.dz, (r[4] % 1000) * 0.00075 + 0.2);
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

void TestRain::sameCountRestarts()
{
    CRainGL rain;
    rain.setDropCount(50);
    for (CRainDrop* d : rain.drops()) {
        for (int i = 0; i < 5; ++i)
            d->move();
        QVERIFY(d->z < 50.0);
    }
    rain.setDropCount(50);
    QCOMPARE(rain.dropCount(), 50);
    for (const CRainDrop* d : rain.drops())
        QCOMPARE(d->z, 50.0);
}

void TestRain::counts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("some") << 20000 << 20000;
    QTest::newRow("negative") << -1 << 0;
    QTest::newRow("most negative") << INT_MIN << 0;
    QTest::newRow("cap") << CRainGL::MaxDrops << 1000000;
    QTest::newRow("largest int") << INT_MAX << 1000000;
}

void TestRain::counts()
{
    QFETCH(int, count);
    QFETCH(int, expected);
    CRainGL rain;
    rain.setDropCount(7);
    rain.setDropCount(count);
    QCOMPARE(rain.dropCount(), expected);
    QCOMPARE(rain.drops().size(), expected);
    QVERIFY(!rain.drops().contains(nullptr));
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

void TestRain::fallsInFrame_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("dry") << 0;
    QTest::newRow("rain") << 20000;
}

// Each streak ends in the rain's colour; over black some of its pixels come out green.
void TestRain::fallsInFrame()
{
    QFETCH(int, count);
    CRainGL rain;
    rain.setColor(Qt::green);
    rain.setDropCount(count);
    ObjectView view;
    view.resize(320, 240);
    view.drawObject = [&rain] { rain.draw(); };
    view.show();
    QTRY_VERIFY(view.frameCount() >= 3);
    const int green = findSpot(view.frames.last(), Green).count;
    if (count == 0)
        QCOMPARE(green, 0);
    else
        QVERIFY2(green > 100, qPrintable(QString::number(green)));
}

void TestRain::stillWhenNotDrawn()
{
    CRainGL rain;
    rain.setDropCount(200);
    ObjectView view;
    view.resize(64, 64);
    view.drawObject = [&rain] { rain.draw(); };
    ObjectView clock;
    clock.resize(64, 64);
    view.show();
    clock.show();
    QTRY_VERIFY(view.frameCount() >= 2);
    view.hide();
    const int drawn = view.frameCount();
    const QVector<Place> held = places(rain);
    const int ticks = clock.frameCount();
    QTRY_VERIFY(clock.frameCount() >= ticks + 5);
    QCOMPARE(view.frameCount(), drawn);
    const QVector<Place> still = places(rain);
    for (int i = 0; i < rain.dropCount(); ++i)
        QCOMPARE(still[i].z, held[i].z);

    view.show();
    QTRY_VERIFY(view.frameCount() > drawn);
    const QVector<Place> moved = places(rain);
    for (int i = 0; i < rain.dropCount(); ++i)
        QVERIFY(moved[i].z != held[i].z);
}

void TestRain::leavesState_data()
{
    QTest::addColumn<bool>("fog");
    QTest::newRow("fog") << true;
    QTest::newRow("no fog") << false;
}

// Switches are set the other way round before the draw, so each one is checked.
void TestRain::leavesState()
{
    QFETCH(bool, fog);
    CRainGL rain;
    rain.setColor(QColor(51, 102, 204));
    rain.setDropCount(10);
    ObjectView view;
    view.resize(64, 64);
    view.beforeDraw = [fog] {
        fog ? glEnable(GL_FOG) : glDisable(GL_FOG);
        glEnable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        glEnable(GL_TEXTURE_2D);
        glColor3d(1.0, 1.0, 1.0);
    };
    view.drawObject = [&rain] { rain.draw(); };
    view.show();
    QTRY_VERIFY(view.frameCount() >= 1);
    QCOMPARE(view.enabledAfter.value(GL_FOG), fog);
    QCOMPARE(view.enabledAfter.value(GL_LIGHTING), false);
    QCOMPARE(view.enabledAfter.value(GL_COLOR_MATERIAL), true);
    QCOMPARE(view.enabledAfter.value(GL_TEXTURE_2D), false);
    // The colour is kept in single precision.
    QVERIFY(qAbs(view.colorAfter[0] - 0.2) < 1e-6);
    QVERIFY(qAbs(view.colorAfter[1] - 0.4) < 1e-6);
    QVERIFY(qAbs(view.colorAfter[2] - 0.8) < 1e-6);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Marivo"));
    TestRain test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rain.moc"
