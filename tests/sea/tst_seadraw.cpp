#include "render/CTrigTable.h"
#include "render/QtWidgetGL.h"
#include "sea/CSeaGL.h"
#include "tests/support/testsupport.h"

#include <QtTest>

#include <GL/gl.h>

#include <functional>

namespace {

// The sea alone in the frame loop, lit the way the scene lights it.
class SeaView : public QtWidgetGL
{
public:
    CTrigTable cosTable{CTrigTable::Cosine};
    CSeaGL sea{&cosTable};
    int frames = 0;
    QMap<GLenum, bool> enabled;
    GLint polygonMode[2] = {};
    GLfloat fog[3] = {}; // mode, start, end
    GLdouble color[4] = {};

    SeaView() { resize(320, 240); }
    ~SeaView() override
    {
        makeCurrent();
        sea.releaseTexture();
        doneCurrent();
    }

protected:
    void initializeGL() override
    {
        QtWidgetGL::initializeGL();
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        sea.initTexture();
    }

    void drawScene() override
    {
        sea.draw();
        for (GLenum cap : {GL_FOG, GL_LIGHTING, GL_COLOR_MATERIAL, GL_TEXTURE_2D})
            enabled[cap] = glIsEnabled(cap);
        glGetIntegerv(GL_POLYGON_MODE, polygonMode);
        glGetFloatv(GL_FOG_MODE, &fog[0]);
        glGetFloatv(GL_FOG_START, &fog[1]);
        glGetFloatv(GL_FOG_END, &fog[2]);
        glGetDoublev(GL_CURRENT_COLOR, color);
        ++frames;
    }
};

// A frame of a sea set up by the caller, after a couple of painted frames.
QImage frameOf(const std::function<void(CSeaGL&)>& setUp)
{
    SeaView view;
    setUp(view.sea);
    view.show();
    if (!QTest::qWaitFor([&] { return view.frames >= 2; }))
        return QImage();
    return view.grabFramebuffer();
}

// Rows of a 320 x 240 frame: the sea nearest the eye at the bottom, the horizon near 126.
constexpr int NearRow = 230;
constexpr int MiddleRow = 140;

} // namespace

using TestSupport::describe;
using TestSupport::meanColor;

class TestSeaDraw : public QObject
{
    Q_OBJECT

private slots:
    void texturedShowsPhotograph();
    void flatLitSeaHasUpwardNormal_data();
    void flatLitSeaHasUpwardNormal();
    void fogDarkensWithDistance();
    void wireFrameLeavesBlack();
    void leavesItsState_data();
    void leavesItsState();
    void withoutPhotographDrawsInColour();
};

void TestSeaDraw::texturedShowsPhotograph()
{
    const QImage f = frameOf([](CSeaGL& s) {
        s.setWaveCount(4);
        s.setFog(false);
    });
    const QColor near = meanColor(f, 160, NearRow, 8);
    QVERIFY2(near.blue() > 90 && near.blue() > near.red() + 40, qPrintable(describe(near)));
    // Not one flat colour: the photograph's ripples show.
    int darkest = 255, brightest = 0;
    for (int x = 0; x < 320; x += 2) {
        darkest = qMin(darkest, f.pixelColor(x, NearRow).blue());
        brightest = qMax(brightest, f.pixelColor(x, NearRow).blue());
    }
    QVERIFY2(brightest - darkest > 20, qPrintable(QString("%1..%2").arg(darkest).arg(brightest)));
    QCOMPARE(f.pixelColor(160, 20), QColor(Qt::black));
}

// Light 0 shines along the line of sight, so an upward normal receives no diffuse light and
// the sea shows only the ambient fifth of its colour; any tilt towards the eye brightens it.
void TestSeaDraw::flatLitSeaHasUpwardNormal_data()
{
    QTest::addColumn<QColor>("color");
    QTest::newRow("white") << QColor(255, 255, 255);
    QTest::newRow("orange") << QColor(250, 125, 0);
}

void TestSeaDraw::flatLitSeaHasUpwardNormal()
{
    QFETCH(QColor, color);
    const QImage f = frameOf([&](CSeaGL& s) {
        s.setWaveCount(0);
        s.setFog(false);
        s.setTextured(false);
        s.setColor(color);
    });
    const QColor expected(qRound(0.2 * color.red()), qRound(0.2 * color.green()),
                          qRound(0.2 * color.blue()));
    for (int row : {NearRow, MiddleRow}) {
        const QColor got = meanColor(f, 160, row, 3);
        QVERIFY2(TestSupport::near(got, expected, 2),
                 qPrintable(describe(got) + " expected " + describe(expected)));
    }
}

void TestSeaDraw::fogDarkensWithDistance()
{
    auto lit = [](bool fog) {
        return frameOf([fog](CSeaGL& s) {
            s.setWaveCount(0);
            s.setFog(fog);
            s.setTextured(false);
            s.setColor(Qt::white);
        });
    };
    const QImage fogged = lit(true);
    const QImage clear = lit(false);
    const int nearFog = meanColor(fogged, 160, NearRow, 3).green();
    const int farFog = meanColor(fogged, 160, MiddleRow, 3).green();
    const int farClear = meanColor(clear, 160, MiddleRow, 3).green();
    QVERIFY2(farFog < nearFog, qPrintable(QString("%1 < %2").arg(farFog).arg(nearFog)));
    QVERIFY2(farClear > farFog + 10, qPrintable(QString("%1 > %2").arg(farClear).arg(farFog)));
    // Even the nearest sea keeps only part of its colour under this fog.
    QVERIFY(nearFog < meanColor(clear, 160, NearRow, 3).green());
}

void TestSeaDraw::wireFrameLeavesBlack()
{
    const QImage f = frameOf([](CSeaGL& s) {
        s.setWaveCount(0);
        s.setFog(false);
        s.setTextured(false);
        s.setColor(Qt::white);
        s.setWired(true);
    });
    int black = 0, lit = 0;
    for (int y = 200; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int g = f.pixelColor(x, y).green();
            black += g == 0;
            lit += g > 30;
        }
    }
    QVERIFY2(black > 4000 && lit > 500,
             qPrintable(QString("black %1, lit %2").arg(black).arg(lit)));
}

void TestSeaDraw::leavesItsState_data()
{
    QTest::addColumn<bool>("textured");
    QTest::addColumn<bool>("fog");
    QTest::addColumn<bool>("wired");
    QTest::newRow("textured, fog") << true << true << false;
    QTest::newRow("coloured, clear, wired") << false << false << true;
}

void TestSeaDraw::leavesItsState()
{
    QFETCH(bool, textured);
    QFETCH(bool, fog);
    QFETCH(bool, wired);
    SeaView view;
    view.sea.setWaveCount(2);
    view.sea.setTextured(textured);
    view.sea.setFog(fog);
    view.sea.setWired(wired);
    view.sea.setColor(QColor(51, 102, 204));
    view.show();
    QTRY_VERIFY(view.frames >= 1);
    QCOMPARE(view.enabled[GL_TEXTURE_2D], textured);
    QCOMPARE(view.enabled[GL_LIGHTING], !textured);
    QCOMPARE(view.enabled[GL_COLOR_MATERIAL], !textured);
    QCOMPARE(view.enabled[GL_FOG], fog);
    const GLint mode = wired ? GL_LINE : GL_FILL;
    QCOMPARE(view.polygonMode[0], mode);
    QCOMPARE(view.polygonMode[1], mode);
    if (fog) {
        QCOMPARE(view.fog[0], GLfloat(GL_LINEAR));
        QCOMPARE(view.fog[1], -50.0f);
        QCOMPARE(view.fog[2], 75.0f);
    }
    const double expected[3] = {textured ? 1.0 : 0.2, textured ? 1.0 : 0.4, textured ? 1.0 : 0.8};
    for (int i = 0; i < 3; ++i)
        QVERIFY2(qAbs(view.color[i] - expected[i]) < 1e-6,
                 qPrintable(QString::number(view.color[i])));
}

void TestSeaDraw::withoutPhotographDrawsInColour()
{
    // The embedded photograph withdrawn: the sea falls back to its lit colour.
    Q_CLEANUP_RESOURCE(Marivo);
    const QImage f = frameOf([](CSeaGL& s) {
        s.setWaveCount(3);
        s.setFog(false);
        s.setColor(Qt::red);
    });
    Q_INIT_RESOURCE(Marivo);
    const QColor near = meanColor(f, 160, NearRow, 8);
    QVERIFY2(near.red() > 30 && near.green() == 0 && near.blue() == 0, qPrintable(describe(near)));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestSeaDraw test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_seadraw.moc"
