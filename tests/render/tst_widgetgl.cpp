#include "render/view/QtWidgetGL.h"
#include "tests/support/ChildRun.h"

#include <QScreen>
#include <QtTest>

#include <GL/gl.h>

#include <array>

namespace {

using Matrix = std::array<double, 16>;

// Records what the view hands to its subclass in every frame.
class RecordingView : public QtWidgetGL
{
public:
    int scenes = 0;
    int matrixModeInScene = 0;
    Matrix projection{};
    Matrix modelView{};
    QVector<double> angles;

protected:
    void drawScene() override
    {
        ++scenes;
        angles.append(rotationAngle());
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        matrixModeInScene = mode;
        glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView.data());
    }
};

// The matrix glFrustum builds, column-major.
Matrix frustum(double l, double r, double b, double t, double n, double f)
{
    Matrix m{};
    m[0] = 2 * n / (r - l);
    m[5] = 2 * n / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    m[11] = -1;
    m[14] = -2 * f * n / (f - n);
    return m;
}

QString show(const Matrix& m)
{
    QStringList parts;
    for (double v : m)
        parts << QString::number(v, 'g', 8);
    return parts.join(QLatin1Char(' '));
}

bool close(const Matrix& a, const Matrix& b)
{
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a[i] - b[i]) > 1e-5 * (1.0 + std::fabs(b[i])))
            return false;
    }
    return true;
}

} // namespace

class TestWidgetGL : public QObject
{
    Q_OBJECT

private slots:
    void projectionFollowsAspect_data();
    void projectionFollowsAspect();
    void modelViewHoldsCamera();
    void angleSequence();
    void drawEventOncePerFrame();
    void firstFrameShownIsFirstDrawn();
    void paintBeforeSetUp();
    void sizeHintIsTwoInches_data();
    void sizeHintIsTwoInches();
};

void TestWidgetGL::projectionFollowsAspect_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("top");
    QTest::newRow("800x600") << QSize(800, 600) << 0.375;
    QTest::newRow("600x800") << QSize(600, 800) << 2.0 / 3.0;
}

void TestWidgetGL::projectionFollowsAspect()
{
    QFETCH(QSize, size);
    QFETCH(double, top);
    RecordingView view;
    view.resize(size);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.scenes >= 2);
    const Matrix expected = frustum(-0.5, 0.5, -top, top, 0.5, 1000.0);
    QVERIFY2(close(view.projection, expected),
             qPrintable(show(view.projection) + " != " + show(expected)));
    QCOMPARE(view.matrixModeInScene, int(GL_MODELVIEW));
    GLint viewport[4] = {};
    view.makeCurrent();
    glGetIntegerv(GL_VIEWPORT, viewport);
    view.doneCurrent();
    const qreal dpr = view.devicePixelRatioF();
    QCOMPARE(viewport[2], int(size.width() * dpr));
    QCOMPARE(viewport[3], int(size.height() * dpr));
}

void TestWidgetGL::modelViewHoldsCamera()
{
    RecordingView view;
    view.resize(320, 240);
    view.show();
    QTRY_VERIFY(view.scenes >= 1);
    // Rows side (0,1,0), up (0,0,1), axis (1,0,0); the eye at (50, 0, 4).
    const Matrix expected{0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -4, -50, 1};
    QCOMPARE(view.angles.first(), 0.0);
    QVERIFY2(close(view.modelView, expected), qPrintable(show(view.modelView)));
    QCOMPARE(view.modelView[14], -50.0);
    QCOMPARE(view.modelView[13], -4.0);
}

void TestWidgetGL::angleSequence()
{
    RecordingView view;
    view.setFlow(true);
    QVERIFY(view.isFlow());
    view.resize(160, 120);
    view.show();
    QTRY_VERIFY(view.scenes >= 11);
    double expected = 0.0;
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(view.angles[i], expected);
        expected = expected - 0.1;
    }
    QVERIFY(view.angles[10] != -1.0);

    view.setFlow(false);
    const int seen = view.scenes;
    QTRY_VERIFY(view.scenes >= seen + 4);
    // The frame already scheduled may still turn once; after that the angle stands.
    const double held = view.angles.last();
    QCOMPARE(view.angles[view.angles.size() - 2], held);
    QCOMPARE(view.rotationAngle(), held);

    view.setFlow(true);
    const int resumed = view.scenes;
    QTRY_VERIFY(view.scenes >= resumed + 2);
    QCOMPARE(view.angles[resumed], held);
    QCOMPARE(view.angles[resumed + 1], held - 0.1);
}

void TestWidgetGL::drawEventOncePerFrame()
{
    for (bool flow : {false, true}) {
        RecordingView view;
        view.setFlow(flow);
        QSignalSpy spy(&view, &QtWidgetGL::drawEvent);
        view.resize(160, 120);
        view.show();
        QTRY_VERIFY(view.scenes >= 5);
        QCOMPARE(spy.count(), view.scenes);
    }
}

// Showing resizes the widget's buffer, and the base class draws into it at once; the paint that
// follows the show draws again. Only that second frame reaches the screen, so the first is not
// drawn at all. A resize while shown still draws.
void TestWidgetGL::firstFrameShownIsFirstDrawn()
{
    RecordingView view;
    view.resize(160, 120);
    QSignalSpy swapped(&view, &QOpenGLWidget::frameSwapped);
    int drawnAtFirstSwap = -1;
    connect(&view, &QOpenGLWidget::frameSwapped, &view, [&] {
        if (drawnAtFirstSwap < 0)
            drawnAtFirstSwap = view.scenes;
    });
    view.show();
    QTRY_VERIFY(swapped.count() >= 1);
    QCOMPARE(drawnAtFirstSwap, 1);

    const int before = view.scenes;
    view.resize(200, 150);
    QTRY_VERIFY(view.scenes > before);
    QVERIFY2(close(view.projection, frustum(-0.5, 0.5, -0.375, 0.375, 0.5, 1000.0)),
             qPrintable(show(view.projection)));
}

// A window's first paint can come before its GL is set up: the compositor's first expose is
// handled ahead of the set-up the show queued. The view still draws its scene after it.
void TestWidgetGL::paintBeforeSetUp()
{
    RecordingView view;
    view.resize(160, 120);
    view.show();
    QPaintEvent early(view.rect());
    QCoreApplication::sendEvent(&view, &early);
    QTRY_VERIFY(view.scenes >= 1);
}

// The logical resolution is fixed when the application starts, so each one is tried in a child
// run of this program (see main) with its own font resolution.
void TestWidgetGL::sizeHintIsTwoInches_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("hint");
    QTest::newRow("96 dpi") << 96 << QSize(192, 192);
    QTest::newRow("144 dpi") << 144 << QSize(288, 288);
    QTest::newRow("120 dpi") << 120 << QSize(240, 240);
}

// The resolution is Qt's, read once per process: each row runs in a child with its own. Qt 6
// always scales: it keeps the logical resolution at 96 dpi and gives the rest as the screen's
// device pixel ratio, which Qt 5 leaves at 1; the child measures in the screen's device pixels.
void TestWidgetGL::sizeHintIsTwoInches()
{
    QFETCH(int, dpi);
    QFETCH(QSize, hint);
    RecordingView view;
    if (!ChildRun::isChild()) {
        QCOMPARE(view.logicalDpiX(), 96);
        QCOMPARE(view.sizeHint(), QSize(192, 192));
        ChildRun::runCase({QStringLiteral("QT_FONT_DPI=%1").arg(dpi)});
        return;
    }
    const qreal dpr = view.screen()->devicePixelRatio();
    QCOMPARE(qRound(view.logicalDpiX() * dpr), dpi);
    QCOMPARE(qRound(view.logicalDpiY() * dpr), dpi);
    QCOMPARE(view.sizeHint() * dpr, hint);
}

int main(int argc, char** argv)
{
    // Logical resolution fixed at 96 dpi so the size hint has a known answer; a child has its
    // own.
    if (!ChildRun::isChild())
        qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    TestWidgetGL test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_widgetgl.moc"
