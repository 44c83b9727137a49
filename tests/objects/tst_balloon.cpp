#include "objects/CBalloonGL.h"
#include "tests/support/ObjectView.h"
#include "tests/support/WarningRecorder.h"
#include "tests/support/testsupport.h"

#include <QOpenGLContext>
#include <QtTest>

#include <cmath>

using namespace ObjectFrames;

namespace {

// Draws the balloon every frame and notes the shared orbit angle each frame starts with.
class BalloonView : public ObjectView
{
public:
    explicit BalloonView(CBalloonGL* balloon, bool initTexture = true) : m_balloon(balloon)
    {
        resize(320, 240);
        if (initTexture)
            setUp = [balloon] { balloon->initTexture(); };
        drawObject = [this, balloon] {
            orbits.append(CBalloonGL::orbitAngle());
            balloon->draw();
        };
    }

    // Where the centre of the envelope is drawn in frame i.
    QPointF centreIn(int i) const
    {
        const double a = orbits[i];
        return project(30.0 * std::cos(a), 30.0 * std::sin(a), 12.0);
    }

    // As the scene does: the texture goes with the context it was made in.
    ~BalloonView() override
    {
        makeCurrent();
        m_balloon->releaseTexture();
        doneCurrent();
    }

    QVector<double> orbits;

private:
    CBalloonGL* m_balloon = nullptr;
};

// In a 320-pixel-wide view the envelope is a disc of about 22 pixels radius, and even with the
// lettering in front more than 500 of its pixels show the colour. Seen from below, the middle
// of its outline lies a few pixels above the image of its centre.
bool envelopeShows(const BalloonView& view, int i, Channel channel, QString* why)
{
    const Spot spot = findSpot(view.frames[i], channel);
    const QPointF expected = view.centreIn(i);
    const QPointF d = spot.centre - expected;
    *why = QStringLiteral("frame %1: %2 pixels around (%3, %4), expected (%5, %6)")
               .arg(i)
               .arg(spot.count)
               .arg(spot.centre.x())
               .arg(spot.centre.y())
               .arg(expected.x())
               .arg(expected.y());
    return spot.count > 500 && std::hypot(d.x(), d.y()) < 5.0;
}

int whitePixels(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += qMin(qRed(p), qMin(qGreen(p), qBlue(p))) >= 200;
        }
    }
    return n;
}

} // namespace

class TestBalloon : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void texturePixel_data();
    void texturePixel();
    void lettering_data();
    void lettering();
    void sameValueRepaints();
    void followsItsCircle();
    void keepsItsColourAfterTheBasket();
    void colorBeforeAnyContext();
    void colorInAnotherContext();
    void leavesState_data();
    void leavesState();
};

// Must stay first: nothing in the process has drawn a balloon yet.
void TestBalloon::defaults()
{
    const CBalloonGL balloon;
    QCOMPARE(balloon.color(), QColor(255, 0, 0));
    QVERIFY(balloon.isTextured());
    QVERIFY(balloon.textureImage().isNull());
    QCOMPARE(CBalloonGL::orbitAngle(), 0.0);
    QCOMPARE(CBalloonGL::spinAngle(), 180.0);
}

void TestBalloon::texturePixel_data()
{
    QTest::addColumn<bool>("textured");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("expected");
    // Row 250, column 370, above the lettering.
    QTest::newRow("pattern") << true << QColor(Qt::blue) << QPoint(370, 250) << QColor(170, 50, 20);
    QTest::newRow("pattern corner")
        << true << QColor(Qt::blue) << QPoint(599, 5) << QColor(199, 5, 4);
    QTest::newRow("plain") << false << QColor(10, 120, 30) << QPoint(0, 0) << QColor(10, 120, 30);
    QTest::newRow("plain corner") << false << QColor(10, 120, 30) << QPoint(599, 599)
                                  << QColor(10, 120, 30);
}

void TestBalloon::texturePixel()
{
    QFETCH(bool, textured);
    QFETCH(QColor, color);
    QFETCH(QPoint, pixel);
    QFETCH(QColor, expected);
    CBalloonGL balloon;
    balloon.setColor(color);
    balloon.setTextured(textured);
    const QImage image = balloon.textureImage();
    QCOMPARE(image.size(), QSize(600, 600));
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QCOMPARE(image.pixelColor(pixel), expected);
}

void TestBalloon::lettering_data()
{
    QTest::addColumn<bool>("textured");
    QTest::newRow("pattern") << true;
    QTest::newRow("plain") << false;
}

// The application's name in white, centred on the picture; no pattern pixel is that light.
void TestBalloon::lettering()
{
    QFETCH(bool, textured);
    CBalloonGL balloon;
    balloon.setTextured(textured);
    const QImage image = balloon.textureImage();
    QCOMPARE(whitePixels(image, QRect(0, 0, 600, 200)), 0);
    QCOMPARE(whitePixels(image, QRect(0, 400, 600, 200)), 0);
    QVERIFY(whitePixels(image, QRect(100, 200, 400, 200)) > 2000);
    QCOMPARE(whitePixels(image, QRect(0, 200, 100, 200)), 0);
    QCOMPARE(whitePixels(image, QRect(500, 200, 100, 200)), 0);
    // Left and right halves about balanced, as are top and bottom.
    const double left = whitePixels(image, QRect(100, 200, 200, 200));
    const double right = whitePixels(image, QRect(300, 200, 200, 200));
    const double above = whitePixels(image, QRect(100, 200, 400, 100));
    const double below = whitePixels(image, QRect(100, 300, 400, 100));
    QVERIFY2(qAbs(left - right) < 0.3 * (left + right),
             qPrintable(QStringLiteral("%1 / %2").arg(left).arg(right)));
    QVERIFY2(qAbs(above - below) < 0.5 * (above + below),
             qPrintable(QStringLiteral("%1 / %2").arg(above).arg(below)));
}

void TestBalloon::sameValueRepaints()
{
    CBalloonGL balloon;
    balloon.initTexture();
    const qint64 first = balloon.textureImage().cacheKey();
    balloon.setColor(balloon.color());
    const qint64 second = balloon.textureImage().cacheKey();
    QVERIFY(second != first);
    balloon.setTextured(balloon.isTextured());
    QVERIFY(balloon.textureImage().cacheKey() != second);
}

// Plain red so that the envelope is easy to find in the frame.
void TestBalloon::followsItsCircle()
{
    CBalloonGL balloon;
    balloon.setTextured(false);
    BalloonView view(&balloon);
    view.show();
    QTRY_VERIFY(view.frameCount() >= 12);
    QString why;
    for (int i : {0, 1, 11})
        QVERIFY2(envelopeShows(view, i, Red, &why), qPrintable(why));
    // A tenth of a radian along the circle moves it by about 22 pixels.
    QVERIFY(view.centreIn(11).x() - view.centreIn(0).x() > 15.0);
}

// The basket leaves yellow as the tracked material; a blue envelope must still show blue in
// every later frame.
void TestBalloon::keepsItsColourAfterTheBasket()
{
    CBalloonGL balloon;
    balloon.setTextured(false);
    balloon.setColor(Qt::blue);
    BalloonView view(&balloon);
    view.show();
    QTRY_VERIFY(view.frameCount() >= 3);
    QString why;
    for (int i : {0, 2})
        QVERIFY2(envelopeShows(view, i, Blue, &why), qPrintable(why));
}

// Settings may be applied before the scene has ever been shown.
void TestBalloon::colorBeforeAnyContext()
{
    WarningRecorder warnings;
    CBalloonGL balloon;
    QVERIFY(!QOpenGLContext::currentContext());
    balloon.setTextured(false);
    balloon.setColor(Qt::green);
    BalloonView view(&balloon, false);
    view.show();
    QTRY_VERIFY(view.frameCount() >= 1);
    QString why;
    QVERIFY2(envelopeShows(view, 0, Green, &why), qPrintable(why));
    QCOMPARE(warnings.messages(), QStringList());
}

// The settings dialog's preview may have its own context current when the colour changes.
void TestBalloon::colorInAnotherContext()
{
    CBalloonGL balloon;
    balloon.setTextured(false);
    BalloonView view(&balloon);
    ObjectView other;
    other.resize(64, 64);
    view.show();
    other.show();
    QTRY_VERIFY(view.frameCount() >= 2 && other.frameCount() >= 1);
    QString why;
    QVERIFY2(envelopeShows(view, view.frameCount() - 1, Red, &why), qPrintable(why));

    WarningRecorder warnings;
    other.makeCurrent();
    balloon.setColor(Qt::green);
    other.doneCurrent();
    const int next = view.frameCount();
    QTRY_VERIFY(view.frameCount() > next);
    QVERIFY2(envelopeShows(view, next, Green, &why), qPrintable(why));
    QCOMPARE(warnings.messages(), QStringList());
}

void TestBalloon::leavesState_data()
{
    QTest::addColumn<bool>("fog");
    QTest::addColumn<bool>("texture");
    QTest::newRow("fog, texture") << true << true;
    QTest::newRow("no fog, no texture") << false << false;
}

// Switches are set the other way round before the draw, so each one is checked.
void TestBalloon::leavesState()
{
    QFETCH(bool, fog);
    QFETCH(bool, texture);
    CBalloonGL balloon;
    BalloonView view(&balloon, texture);
    view.beforeDraw = [fog] {
        // Fog that starts beyond the scene, so the envelope still shows.
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, 500.0f);
        glFogf(GL_FOG_END, 1000.0f);
        fog ? glEnable(GL_FOG) : glDisable(GL_FOG);
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        glEnable(GL_TEXTURE_2D);
        glColor3d(0.1, 0.2, 0.3);
    };
    view.show();
    QTRY_VERIFY(view.frameCount() >= 2);
    QCOMPARE(view.enabledAfter.value(GL_FOG), fog);
    QCOMPARE(view.enabledAfter.value(GL_LIGHTING), true);
    QCOMPARE(view.enabledAfter.value(GL_COLOR_MATERIAL), true);
    QCOMPARE(view.enabledAfter.value(GL_TEXTURE_2D), false);
    QCOMPARE(view.colorAfter, (std::array<GLdouble, 4>{1.0, 1.0, 0.0, 1.0}));
    // Drawn lit, whether or not it has a texture.
    const QPointF c = view.centreIn(view.frameCount() - 1);
    const QColor lit = TestSupport::meanColor(view.frames.last(), int(c.x()), int(c.y()), 3);
    QVERIFY2(lit.red() + lit.green() + lit.blue() > 150, qPrintable(TestSupport::describe(lit)));
}

int main(int argc, char** argv)
{
    // The lettering's size follows the logical resolution.
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Marivo"));
    TestBalloon test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_balloon.moc"
