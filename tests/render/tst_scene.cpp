#include "objects/CBalloonGL.h"
#include "objects/CRainDrop.h"
#include "objects/CRainGL.h"
#include "objects/CTornadoDrop.h"
#include "objects/CTornadoGL.h"
#include "render/view/QtSea.h"
#include "sea/CSeaGL.h"
#include "tests/support/ObjectView.h"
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

// The scene's objects that move from frame to frame.
enum class Mover { Rain, Tornado, Balloon };

const char* settingOf(Mover mover)
{
    switch (mover) {
    case Mover::Rain:
        return "Rain";
    case Mover::Tornado:
        return "Tornado";
    case Mover::Balloon:
        return "Balloon";
    }
    return nullptr;
}

void setOn(QtSea& scene, Mover mover, bool on)
{
    switch (mover) {
    case Mover::Rain:
        return scene.setRain(on);
    case Mover::Tornado:
        return scene.setTornado(on);
    case Mover::Balloon:
        return scene.setBalloon(on);
    }
}

// Where an object is: every drop's height, or the balloon's angles. Each of them changes in
// every frame the object is drawn.
QVector<double> placesOf(const QtSea& scene, Mover mover)
{
    QVector<double> out;
    switch (mover) {
    case Mover::Rain:
        for (const CRainDrop* drop : scene.rain()->drops())
            out << drop->z;
        break;
    case Mover::Tornado:
        for (const CTornadoDrop* drop : scene.tornado()->drops())
            out << drop->z;
        break;
    case Mover::Balloon:
        out << CBalloonGL::orbitAngle() << CBalloonGL::spinAngle();
        break;
    }
    return out;
}

// What an object counts its frames by, each with a fixed step a frame: the first tornado
// drop's orbit, the balloon's orbit and spin (the process's own). The rain counts none.
QVector<double> clocksOf(const QtSea& scene, Mover mover)
{
    switch (mover) {
    case Mover::Rain:
        return {};
    case Mover::Tornado:
        return {scene.tornado()->drops().first()->orbit};
    case Mover::Balloon:
        return {CBalloonGL::orbitAngle(), CBalloonGL::spinAngle()};
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Mover)

class TestScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void resourcesAreEmbedded();
    void initialisationEnables();
    void seaIsDrawnLast();
    void hiddenObjectsStandStill_data();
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
    // A settings file that cannot be written leaves no scene: the case fails where it checks.
    if (!folder->write(ini))
        return nullptr;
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
    QVERIFY(s);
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
    QVERIFY(s);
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

void TestScene::hiddenObjectsStandStill_data()
{
    QTest::addColumn<Mover>("mover");
    QTest::addColumn<bool>("switchedOff");
    QTest::addColumn<QVector<double>>("steps");
    const struct
    {
        const char* name;
        Mover mover;
        QVector<double> steps;
    } movers[] = {
        {"rain", Mover::Rain, {}},
        {"tornado", Mover::Tornado, {0.01}},
        {"balloon", Mover::Balloon, {0.01, -1.0}},
    };
    for (const auto& m : movers) {
        QTest::addRow("%s switched off", m.name) << m.mover << true << m.steps;
        QTest::addRow("%s, scene hidden", m.name) << m.mover << false << m.steps;
    }
}

// An object out of sight, switched off in a scene that goes on drawing the sea or in a hidden
// scene, stands still however long: it moves with the frames it is drawn in, not with time. A
// view beside the scene is the clock that proves time went by. Seen again, the object moves on
// from where it stopped, one step a frame.
void TestScene::hiddenObjectsStandStill()
{
    QFETCH(Mover, mover);
    QFETCH(bool, switchedOff);
    QFETCH(QVector<double>, steps);
    QByteArray ini = "[General]\nRainDrop=200\nTornadoDrop=200\nSeaWave=2\n";
    for (Mover other : {Mover::Rain, Mover::Tornado, Mover::Balloon})
        ini += QByteArray(settingOf(other)) + (other == mover ? "=true\n" : "=false\n");
    const auto s = scene(ini);
    QVERIFY(s);
    QVector<QVector<double>> places;
    QVector<QVector<double>> clocks;
    connect(s.get(), &QtWidgetGL::drawEvent, this, [&] {
        places.append(placesOf(*s, mover));
        clocks.append(clocksOf(*s, mover));
    });
    ObjectView clock;
    clock.resize(64, 48);
    s->show();
    clock.show();
    QTRY_VERIFY(places.size() >= 2);

    if (switchedOff)
        setOn(*s, mover, false);
    else
        s->hide();
    const int held = places.size();
    const QVector<double> heldPlaces = placesOf(*s, mover);
    QVector<double> expectedClocks = clocksOf(*s, mover);
    const int ticks = clock.frameCount();
    QTRY_VERIFY(clock.frameCount() >= ticks + 5 && (!switchedOff || places.size() >= held + 3));
    if (!switchedOff)
        QCOMPARE(places.size(), held);
    for (int f = held; f < places.size(); ++f)
        QCOMPARE(places[f], heldPlaces);
    QCOMPARE(placesOf(*s, mover), heldPlaces);
    QCOMPARE(clocksOf(*s, mover), expectedClocks);

    const int back = places.size();
    if (switchedOff)
        setOn(*s, mover, true);
    else
        s->show();
    QTRY_VERIFY(places.size() >= back + 3);
    for (int i = 0; i < heldPlaces.size(); ++i)
        QVERIFY2(places[back][i] != heldPlaces[i], qPrintable(QString::number(i)));
    for (int f = back; f < clocks.size(); ++f) {
        for (int i = 0; i < steps.size(); ++i) {
            expectedClocks[i] = expectedClocks[i] + steps[i];
            QCOMPARE(clocks[f][i], expectedClocks[i]);
        }
    }
}

void TestScene::onlySeaWhenObjectsOff()
{
    // Coloured, unfogged sea under a black sky; nothing else may show anywhere.
    const auto s = scene("[General]\nSeaWave=0\nSeaColor=#00ff00\nRainDrop=500\nTornadoDrop=500\n");
    QVERIFY(s);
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
    QVERIFY(first);
    auto second = scene("[General]\nBalloon=true\nSeaWave=2\nSeaTextured=true\n");
    QVERIFY(second);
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
