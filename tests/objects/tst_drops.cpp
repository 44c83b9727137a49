#include "objects/CRainGL.h"
#include "objects/CTornadoDrop.h"
#include "objects/CTornadoGL.h"
#include "render/base/CTrigTable.h"
#include "tests/support/ObjectView.h"

#include <QtTest>

using namespace ObjectFrames;

namespace {

enum class Kind { Rain, Tornado };

// Runs check on the rain or the tornado, as a row names it.
template <typename Check> void withDrops(Kind kind, Check check)
{
    const CTrigTable cosTable(CTrigTable::Cosine);
    const CTrigTable sinTable(CTrigTable::Sine);
    CRainGL rain;
    CTornadoGL tornado(&cosTable, &sinTable);
    if (kind == Kind::Rain)
        check(rain);
    else
        check(tornado);
}

// What the last drop's colour is scaled by: the tornado dims each of its drops by the drop's
// brightness, the rain none.
double lastDimming(const CRainGL&)
{
    return 1.0;
}

double lastDimming(const CTornadoGL& tornado)
{
    return tornado.drops().last()->brightness;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

// What the rain and the tornado promise alike: both are sets of drops drawn unlit in their
// colour.
class TestDrops : public QObject
{
    Q_OBJECT

private slots:
    void showInFrame_data();
    void showInFrame();
    void leavesState_data();
    void leavesState();
};

void TestDrops::showInFrame_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("frames");
    // Each rain streak ends in the rain's colour. The tornado's drops all start on one point;
    // after a few frames they have spread up the funnel.
    QTest::newRow("rain: dry") << Kind::Rain << 0 << 3;
    QTest::newRow("rain: raining") << Kind::Rain << 20000 << 3;
    QTest::newRow("tornado: calm") << Kind::Tornado << 0 << 10;
    QTest::newRow("tornado: spinning") << Kind::Tornado << 20000 << 10;
}

// Over black, drops in green come out as green pixels, and no drops as none.
void TestDrops::showInFrame()
{
    QFETCH(Kind, kind);
    QFETCH(int, count);
    QFETCH(int, frames);
    withDrops(kind, [&](auto& drops) {
        drops.setColor(Qt::green);
        drops.setDropCount(count);
        ObjectView view;
        view.resize(320, 240);
        view.drawObject = [&drops] { drops.draw(); };
        view.show();
        QTRY_VERIFY(view.frameCount() >= frames);
        const int green = findSpot(view.frames.last(), Green).count;
        if (count == 0)
            QCOMPARE(green, 0);
        else
            QVERIFY2(green > 100, qPrintable(QString::number(green)));
    });
}

void TestDrops::leavesState_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("fog");
    QTest::addColumn<bool>("dimmed");
    QTest::newRow("rain, fog") << Kind::Rain << true << false;
    QTest::newRow("rain, no fog") << Kind::Rain << false << false;
    QTest::newRow("tornado, fog") << Kind::Tornado << true << true;
    QTest::newRow("tornado, no fog") << Kind::Tornado << false << true;
}

// Switches are set the other way round before the draw, so each one is checked. The fog is
// left as the scene set it. The colour left is the last drop's.
void TestDrops::leavesState()
{
    QFETCH(Kind, kind);
    QFETCH(bool, fog);
    QFETCH(bool, dimmed);
    withDrops(kind, [&](auto& drops) {
        drops.setColor(QColor(51, 102, 204));
        drops.setDropCount(10);
        ObjectView view;
        view.resize(64, 64);
        view.beforeDraw = [fog] {
            fog ? glEnable(GL_FOG) : glDisable(GL_FOG);
            glEnable(GL_LIGHTING);
            glDisable(GL_COLOR_MATERIAL);
            glEnable(GL_TEXTURE_2D);
            glColor3d(1.0, 1.0, 1.0);
        };
        view.drawObject = [&drops] { drops.draw(); };
        view.show();
        QTRY_VERIFY(view.frameCount() >= 1);
        QCOMPARE(view.enabledAfter.value(GL_FOG), fog);
        QCOMPARE(view.enabledAfter.value(GL_LIGHTING), false);
        QCOMPARE(view.enabledAfter.value(GL_COLOR_MATERIAL), true);
        QCOMPARE(view.enabledAfter.value(GL_TEXTURE_2D), false);
        const double k = lastDimming(drops);
        QCOMPARE(k < 1.0, dimmed);
        // The colour is kept in single precision.
        QVERIFY(qAbs(view.colorAfter[0] - 0.2 * k) < 1e-6);
        QVERIFY(qAbs(view.colorAfter[1] - 0.4 * k) < 1e-6);
        QVERIFY(qAbs(view.colorAfter[2] - 0.8 * k) < 1e-6);
    });
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Marivo"));
    TestDrops test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_drops.moc"
