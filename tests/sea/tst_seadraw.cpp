#include "render/base/CTrigTable.h"
#include "sea/CSeaGL.h"
#include "sea/CSeaWave.h"
#include "tests/support/ObjectView.h"
#include "tests/support/testsupport.h"

#include <QtTest>

#include <GL/gl.h>

#include <dlfcn.h>

#include <cmath>
#include <functional>

namespace {

// The mesh goes to GL in immediate mode, so the test stands between the sea and the GL
// library: glBegin, glNormal3d and glVertex3d below are linked in before the library's own
// and pass every call on to it. With a tap set they record every vertex of the sea's strips
// with the normal current for it, and, at the first strip of a frame (after the heights of
// the frame are computed, before any is sent), may overwrite the heights with chosen ones.
struct MeshTap
{
    struct Vertex
    {
        double x, y, z;    // as sent
        double nx, ny, nz; // the normal current when it was sent
    };
    CSeaGL* sea = nullptr;
    std::function<double(double x, double y)> height; // none: the computed heights stay
    bool frameStarted = false;
    double normal[3] = {0.0, 0.0, 1.0};
    QVector<QVector<Vertex>> strips;

    void startFrame()
    {
        frameStarted = true;
        strips.clear();
    }
};
MeshTap* tap = nullptr;

template <typename Function> Function next(const char* name)
{
    void* symbol = dlsym(RTLD_NEXT, name);
    Q_ASSERT(symbol);
    return reinterpret_cast<Function>(symbol);
}

} // namespace

extern "C" {

void glBegin(GLenum mode)
{
    static const auto real = next<void (*)(GLenum)>("glBegin");
    if (tap && mode == GL_TRIANGLE_STRIP) {
        if (tap->frameStarted && tap->height) {
            // The sea's own grid; written here, between its computation and the mesh.
            auto& grid = const_cast<QVector<double>&>(tap->sea->grid());
            for (int n = 0; n < grid.size() / 3; ++n)
                grid[3 * n + 2] = tap->height(grid[3 * n], grid[3 * n + 1]);
        }
        tap->frameStarted = false;
        tap->strips.append(QVector<MeshTap::Vertex>());
    }
    real(mode);
}

void glNormal3d(GLdouble x, GLdouble y, GLdouble z)
{
    static const auto real = next<void (*)(GLdouble, GLdouble, GLdouble)>("glNormal3d");
    if (tap) {
        tap->normal[0] = x;
        tap->normal[1] = y;
        tap->normal[2] = z;
    }
    real(x, y, z);
}

void glVertex3d(GLdouble x, GLdouble y, GLdouble z)
{
    static const auto real = next<void (*)(GLdouble, GLdouble, GLdouble)>("glVertex3d");
    if (tap && !tap->strips.isEmpty())
        tap->strips.last().append({x, y, z, tap->normal[0], tap->normal[1], tap->normal[2]});
    real(x, y, z);
}

} // extern "C"

namespace {

// The sea alone in the frame loop, with the polygon mode and fog it leaves behind as well.
class SeaView : public ObjectView
{
public:
    CTrigTable cosTable{CTrigTable::Cosine};
    CSeaGL sea{&cosTable};
    GLint polygonMode[2] = {};
    GLfloat fog[3] = {}; // mode, start, end
    // What the first framesToRecord frames did to the sea: the phases before and after the
    // frame, the heights the serial computation gives for the phases the frame began with,
    // and the heights it drew.
    int framesToRecord = 0;
    QVector<QVector<double>> phasesBefore;
    QVector<QVector<double>> phasesAfter;
    QVector<QVector<double>> serialHeights;
    QVector<QVector<double>> heights;
    MeshTap tap;

    SeaView()
    {
        resize(320, 240);
        tap.sea = &sea;
        setUp = [this] { sea.initTexture(); };
        drawObject = [this] { drawSea(); };
    }
    ~SeaView() override
    {
        makeCurrent();
        sea.releaseTexture();
        doneCurrent();
        if (::tap == &tap)
            ::tap = nullptr;
    }

    // From the next frame on, the mesh of every frame is recorded, and drawn with these
    // heights instead of the computed ones when height is set.
    void tapMesh(const std::function<double(double, double)>& height = {})
    {
        tap.height = height;
        ::tap = &tap;
    }

private:
    void drawSea()
    {
        const bool recording = phasesBefore.size() < framesToRecord;
        if (recording) {
            phasesBefore.append(phases());
            QVector<double> z(CSeaGL::Side * CSeaGL::Side);
            for (int n = 0; n < z.size(); ++n)
                z[n] = sea.pointHeight(n);
            serialHeights.append(z);
        }
        tap.startFrame();
        sea.draw();
        if (recording) {
            phasesAfter.append(phases());
            QVector<double> z(CSeaGL::Side * CSeaGL::Side);
            for (int n = 0; n < z.size(); ++n)
                z[n] = sea.grid()[3 * n + 2];
            heights.append(z);
        }
        glGetIntegerv(GL_POLYGON_MODE, polygonMode);
        glGetFloatv(GL_FOG_MODE, &fog[0]);
        glGetFloatv(GL_FOG_START, &fog[1]);
        glGetFloatv(GL_FOG_END, &fog[2]);
    }

    QVector<double> phases() const
    {
        QVector<double> p;
        for (const CSeaWave* wave : sea.waves())
            p.append(wave->phase());
        return p;
    }
};

// A frame of a sea set up by the caller, after a couple of painted frames.
QImage frameOf(const std::function<void(CSeaGL&)>& setUp)
{
    SeaView view;
    setUp(view.sea);
    view.show();
    if (!QTest::qWaitFor([&] { return view.frameCount() >= 2; }))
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
    void framesMoveTheSea();
    void cellNormals_data();
    void cellNormals();
    void litSeaFollowsSlope_data();
    void litSeaFollowsSlope();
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

// Each frame's heights are those of the phases the frame began with; the waves step after.
void TestSeaDraw::framesMoveTheSea()
{
    SeaView view;
    view.sea.setWaveCount(5);
    view.sea.setFog(false);
    view.framesToRecord = 3;
    QVector<double> initial;
    for (const CSeaWave* w : view.sea.waves())
        initial.append(w->phase());
    view.show();
    QTRY_VERIFY(view.heights.size() == 3);
    QCOMPARE(view.phasesBefore.first(), initial);
    const QVector<CSeaWave*>& waves = view.sea.waves();
    for (int f = 0; f < 3; ++f) {
        const QVector<double>& before = view.phasesBefore[f];
        for (int i = 0; i < waves.size(); ++i)
            QCOMPARE(view.phasesAfter[f][i], before[i] + 0.1);
        if (f > 0)
            QCOMPARE(before, view.phasesAfter[f - 1]);
        int wrong = 0, first = -1;
        for (int n = 0; n < 10000; ++n) {
            if (std::fabs(view.heights[f][n] - view.serialHeights[f][n]) > 1e-12) {
                ++wrong;
                first = first < 0 ? n : first;
            }
        }
        QVERIFY2(wrong == 0, qPrintable(QStringLiteral("frame %1: %2 heights not those of its "
                                                       "phases, the first at point %3")
                                            .arg(f)
                                            .arg(wrong)
                                            .arg(first)));
        if (f > 0) {
            int moved = 0;
            for (int n = 0; n < 10000; ++n)
                moved += std::fabs(view.heights[f][n] - view.heights[f - 1][n]) > 1e-6;
            QVERIFY2(moved > 5000, qPrintable(QString::number(moved)));
        }
    }
}

// Corner heights of one cell and the normals its two triangles must get: the upward cross
// products of their edges, worked out by hand. P is the cell's corner at (x, y), Q at
// (x, y + 1), P' at (x + 1, y) and Q' at (x + 1, y + 1).
void TestSeaDraw::cellNormals_data()
{
    QTest::addColumn<QVector<double>>("corners"); // zP, zQ, zP', zQ'
    QTest::addColumn<QVector<double>>("n1");      // triangle P, Q, Q'
    QTest::addColumn<QVector<double>>("n2");      // triangle P, P', Q'
    using V = QVector<double>;
    QTest::newRow("flat") << V{0, 0, 0, 0} << V{0, 0, 1} << V{0, 0, 1};
    QTest::newRow("rising along x") << V{0, 0, 1, 1} << V{-1, 0, 1} << V{-1, 0, 1};
    QTest::newRow("rising along y") << V{0, 0.5, 0, 0.5} << V{0, -0.5, 1} << V{0, -0.5, 1};
    QTest::newRow("falling along x and y")
        << V{0, -0.5, -0.25, -0.75} << V{0.25, 0.5, 1} << V{0.25, 0.5, 1};
    QTest::newRow("only P' raised") << V{0, 0, 2, 0} << V{0, 0, 1} << V{-2, 2, 1};
    QTest::newRow("only Q raised") << V{0, 1.5, 0, 0} << V{1.5, -1.5, 1} << V{0, 0, 1};
    QTest::newRow("mixed") << V{0.25, -1, -0.5, 0.75} << V{-1.75, 1.25, 1} << V{0.75, -1.25, 1};
}

void TestSeaDraw::cellNormals()
{
    QFETCH(QVector<double>, corners);
    QFETCH(QVector<double>, n1);
    QFETCH(QVector<double>, n2);
    // The cell of row 20 and column 70: P at (20, -30).
    constexpr int Row = 20, Column = 70;
    const double x = Column - 50, y = Row - 50;
    SeaView view;
    view.sea.setWaveCount(3);
    view.tapMesh([&](double px, double py) {
        const int corner = int(px - x) * 2 + int(py - y); // P 0, Q 1, P' 2, Q' 3
        const bool inCell = px >= x && px <= x + 1 && py >= y && py <= y + 1;
        return inCell ? corners[corner] : 0.0;
    });
    view.show();
    QTRY_VERIFY(view.frameCount() >= 2);
    const QVector<QVector<MeshTap::Vertex>>& strips = view.tap.strips;
    QCOMPARE(strips.size(), 99);
    for (const QVector<MeshTap::Vertex>& strip : strips)
        QCOMPARE(strip.size(), 4 * 99);
    // Sent as Q, P, Q', P'.
    const MeshTap::Vertex* sent = strips[Row].constData() + 4 * Column;
    const double where[4][3] = {{x, y + 1, corners[1]},
                                {x, y, corners[0]},
                                {x + 1, y + 1, corners[3]},
                                {x + 1, y, corners[2]}};
    for (int v = 0; v < 4; ++v) {
        QCOMPARE(sent[v].x, where[v][0]);
        QCOMPARE(sent[v].y, where[v][1]);
        QCOMPARE(sent[v].z, where[v][2]);
        const QVector<double>& normal = v < 3 ? n1 : n2;
        const QVector<double> got{sent[v].nx, sent[v].ny, sent[v].nz};
        QVERIFY2(got == normal, qPrintable(QStringLiteral("vertex %1: (%2, %3, %4)")
                                               .arg(v)
                                               .arg(got[0])
                                               .arg(got[1])
                                               .arg(got[2])));
    }
}

// Light 0 shines along the line of sight (world +x): a normal n receives n.x / |n| of the light
// as diffuse, added to the ambient fifth of the colour. An upward normal gets no diffuse light,
// one tilted towards the eye gets more the steeper it is, one tilted away or sideways none.
// The sloped seas are planes z = ax x + ay y + z0 put in place of the computed heights.
void TestSeaDraw::litSeaFollowsSlope_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QVector<double>>("plane"); // ax, ay, z0; empty: the computed calm sea
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<QVector<int>>("rows");
    using V = QVector<double>;
    const QVector<int> nearAndMiddle{NearRow, MiddleRow};
    const QVector<int> nearOnly{NearRow};
    QTest::newRow("calm, white") << QColor(255, 255, 255) << V{} << QColor(51, 51, 51)
                                 << nearAndMiddle;
    QTest::newRow("calm, orange") << QColor(250, 125, 0) << V{} << QColor(50, 25, 0)
                                  << nearAndMiddle;
    // n = (0.25, 0, 1): 0.2 + 0.25 / sqrt(1.0625) = 0.4425 of the colour.
    QTest::newRow("towards the eye, 1 in 4")
        << QColor(255, 255, 255) << V{-0.25, 0, 0} << QColor(113, 113, 113) << nearAndMiddle;
    // n = (1, 0, 1): 0.2 + sqrt(0.5) = 0.9071.
    QTest::newRow("towards the eye, 1 in 1")
        << QColor(255, 255, 255) << V{-1, 0, 0} << QColor(231, 231, 231) << nearAndMiddle;
    QTest::newRow("towards the eye, orange")
        << QColor(250, 125, 0) << V{-1, 0, 0} << QColor(227, 113, 0) << nearOnly;
    QTest::newRow("away from the eye")
        << QColor(255, 255, 255) << V{0.25, 0, -16} << QColor(51, 51, 51) << nearOnly;
    QTest::newRow("sideways") << QColor(255, 255, 255) << V{0, 0.5, 0} << QColor(51, 51, 51)
                              << nearAndMiddle;
}

void TestSeaDraw::litSeaFollowsSlope()
{
    QFETCH(QColor, color);
    QFETCH(QVector<double>, plane);
    QFETCH(QColor, expected);
    QFETCH(QVector<int>, rows);
    SeaView view;
    view.sea.setWaveCount(plane.isEmpty() ? 0 : 4);
    view.sea.setFog(false);
    view.sea.setTextured(false);
    view.sea.setColor(color);
    if (!plane.isEmpty())
        view.tapMesh(
            [plane](double x, double y) { return plane[0] * x + plane[1] * y + plane[2]; });
    view.show();
    QTRY_VERIFY(view.frameCount() >= 2);
    const QImage f = view.grabFramebuffer();
    for (int row : rows) {
        const QColor got = meanColor(f, 160, row, 3);
        QVERIFY2(TestSupport::near(got, expected, 2),
                 qPrintable(QStringLiteral("row %1: ").arg(row) + describe(got) + " expected " +
                            describe(expected)));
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
    QTRY_VERIFY(view.frameCount() >= 1);
    QCOMPARE(view.enabledAfter[GL_TEXTURE_2D], textured);
    QCOMPARE(view.enabledAfter[GL_LIGHTING], !textured);
    QCOMPARE(view.enabledAfter[GL_COLOR_MATERIAL], !textured);
    QCOMPARE(view.enabledAfter[GL_FOG], fog);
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
        QVERIFY2(qAbs(view.colorAfter[i] - expected[i]) < 1e-6,
                 qPrintable(QString::number(view.colorAfter[i])));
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
