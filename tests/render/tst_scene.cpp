#include "objects/CBalloonGL.h"
#include "objects/CRainDrop.h"
#include "objects/CRainGL.h"
#include "objects/CTornadoDrop.h"
#include "objects/CTornadoGL.h"
#include "render/QtSea.h"
#include "sea/CSeaGL.h"
#include "tests/support/SettingsFolder.h"
#include "tests/support/WarningRecorder.h"
#include "tests/support/testsupport.h"

#include <QOpenGLContext>
#include <QtTest>

#include <GL/gl.h>

#include <memory>

namespace {

// GL state right after a frame, read while the frame's context is still current.
struct FrameState
{
    bool texture = false;
    bool lighting = false;
    bool fog = false;
    GLint polygonMode[2] = {};
};

} // namespace

class TestScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void resourcesAreEmbedded();
    void initialisationEnables();
    void seaIsDrawnLast();
    void hiddenObjectsStandStill();
    void onlySeaWhenObjectsOff();
    void teardownReleasesTexturesInOwnContext();

private:
    std::unique_ptr<QtSea> scene(const QByteArray& ini);
    std::unique_ptr<SettingsFolder> folder;
    std::unique_ptr<WarningRecorder> warnings;
};

void TestScene::initTestCase()
{
    // Only the GL side matters here; the media framework complains of a missing sound server.
    warnings = std::make_unique<WarningRecorder>(
        QRegularExpression("GL|context|texture", QRegularExpression::CaseInsensitiveOption));
}

void TestScene::init()
{
    folder = std::make_unique<SettingsFolder>();
    warnings->clear();
}

std::unique_ptr<QtSea> TestScene::scene(const QByteArray& ini)
{
    folder->write(ini);
    auto s = folder->scene();
    s->resize(320, 240);
    return s;
}

void TestScene::resourcesAreEmbedded()
{
    const QImage photo(":/Images/Marivo.jpg");
    QCOMPARE(photo.size(), QSize(1000, 750));
    QFile sound(":/media/Marivo.mp3");
    QVERIFY(sound.open(QIODevice::ReadOnly));
    QCOMPARE(sound.read(4), QByteArray("ID3\x04", 4));
    QCOMPARE(sound.size(), 480741);
    QCOMPARE(QDir(":/Images").entryList(), QStringList{"Marivo.jpg"});
    QCOMPARE(QDir(":/media").entryList(), QStringList{"Marivo.mp3"});
}

void TestScene::initialisationEnables()
{
    const auto s = scene("[General]\nSeaWave=2\n");
    s->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.get()));
    s->makeCurrent();
    QVERIFY(glIsEnabled(GL_LIGHT0));
    QVERIFY(glIsEnabled(GL_NORMALIZE));
    QVERIFY(glIsEnabled(GL_POLYGON_SMOOTH));
    QVERIFY(glIsEnabled(GL_DEPTH_TEST));
    s->doneCurrent();
    QVERIFY(s->sea()->hasTexture());
}

void TestScene::seaIsDrawnLast()
{
    // Every object is on; the state left at the end of the frame is the sea's.
    const auto s = scene("[General]\nBalloon=true\nRain=true\nRainDrop=50\nTornado=true\n"
                         "TornadoDrop=50\nSeaWave=2\nSeaTextured=true\nSeaWired=true\n");
    FrameState state;
    int frames = 0;
    connect(s.get(), &QtWidgetGL::drawEvent, this, [&] {
        state.texture = glIsEnabled(GL_TEXTURE_2D);
        state.lighting = glIsEnabled(GL_LIGHTING);
        state.fog = glIsEnabled(GL_FOG);
        glGetIntegerv(GL_POLYGON_MODE, state.polygonMode);
        ++frames;
    });
    s->show();
    QTRY_VERIFY(frames >= 2);
    QVERIFY(state.texture);
    QVERIFY(!state.lighting);
    QVERIFY(!state.fog);
    QCOMPARE(state.polygonMode[0], GLint(GL_LINE));
}

void TestScene::hiddenObjectsStandStill()
{
    const auto s = scene("[General]\nRain=true\nRainDrop=20\nTornado=true\nTornadoDrop=20\n"
                         "SeaWave=2\n");
    int frames = 0;
    connect(s.get(), &QtWidgetGL::drawEvent, this, [&] { ++frames; });
    s->show();
    QTRY_VERIFY(frames >= 2);
    s->setRain(false);
    s->setTornado(false);
    s->setBalloon(false);
    const double rainZ = s->rain()->drops()[0]->z;
    const double tornadoZ = s->tornado()->drops()[0]->z;
    const double orbit = CBalloonGL::orbitAngle();
    const int seen = frames;
    QTRY_VERIFY(frames >= seen + 3);
    QCOMPARE(s->rain()->drops()[0]->z, rainZ);
    QCOMPARE(s->tornado()->drops()[0]->z, tornadoZ);
    QCOMPARE(CBalloonGL::orbitAngle(), orbit);

    s->setRain(true);
    s->setTornado(true);
    s->setBalloon(true);
    const int resumed = frames;
    QTRY_VERIFY(frames >= resumed + 2);
    QVERIFY(s->rain()->drops()[0]->z != rainZ);
    QVERIFY(s->tornado()->drops()[0]->z != tornadoZ);
    QVERIFY(CBalloonGL::orbitAngle() > orbit);
}

void TestScene::onlySeaWhenObjectsOff()
{
    // Coloured, unfogged sea under a black sky; nothing else may show anywhere.
    const auto s = scene("[General]\nSeaWave=0\nSeaColor=#00ff00\nRainDrop=500\nTornadoDrop=500\n");
    int frames = 0;
    connect(s.get(), &QtWidgetGL::drawEvent, this, [&] { ++frames; });
    s->show();
    QTRY_VERIFY(frames >= 2);
    const QImage frame = s->grabFramebuffer();
    for (int y = 0; y < frame.height(); y += 4) {
        for (int x = 0; x < frame.width(); x += 4) {
            const QColor c = frame.pixelColor(x, y);
            QVERIFY2(
                c.red() == 0 && c.blue() == 0,
                qPrintable(QString("(%1, %2) %3").arg(x).arg(y).arg(TestSupport::describe(c))));
        }
    }
    QVERIFY(frame.pixelColor(160, 230).green() > 0);
    QCOMPARE(frame.pixelColor(160, 10), QColor(0, 0, 0));
}

void TestScene::teardownReleasesTexturesInOwnContext()
{
    auto first = scene("[General]\nBalloon=true\nSeaWave=2\nSeaTextured=true\n");
    auto second = scene("[General]\nBalloon=true\nSeaWave=2\nSeaTextured=true\n");
    int frames = 0;
    connect(first.get(), &QtWidgetGL::drawEvent, this, [&] { ++frames; });
    connect(second.get(), &QtWidgetGL::drawEvent, this, [&] { ++frames; });
    first->show();
    second->show();
    QTRY_VERIFY(frames >= 4);
    // Another window's context is current when the first scene goes.
    second->makeCurrent();
    first.reset();
    const int seen = frames;
    QTRY_VERIFY(frames >= seen + 2);
    second.reset();
    QVERIFY2(warnings->messages().isEmpty(), qPrintable(warnings->messages().join('\n')));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Marivo");
    TestScene test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scene.moc"
