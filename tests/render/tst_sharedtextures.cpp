#include "render/view/QtSea.h"
#include "tests/support/ChildRun.h"
#include "tests/support/ObjectView.h"
#include "tests/support/SettingsFolder.h"
#include "tests/support/WarningRecorder.h"

#include <QFile>
#include <QOpenGLContext>
#include <QSet>
#include <QtTest>

#include <GL/gl.h>

#include <memory>

using namespace ObjectFrames;

// The sea's photograph and the balloon's picture are made once per process and their textures
// once per share group: one for a process whose contexts all share, one per window otherwise.
// Each texture stays for every scene that still draws with it, whichever scene goes first. Every
// case runs in a child of its own, which shares its contexts or not, so that each starts with
// the process's first scene.
namespace {

const char shareVariable[] = "MARIVO_TEST_SHARED_CONTEXTS";

// A flat, unfogged sea (one plain colour unless the photograph is on it) under a plain green
// balloon whose white lettering shows only through its picture; nothing else, nothing turns.
const QByteArray settings = "[General]\nBalloon=true\nBalloonTexture=false\n"
                            "BalloonColor=#00ff00\nRain=false\nTornado=false\nSeaWave=0\n"
                            "SeaTextured=true\nSeaFog=false\nSeaColor=#0000ff\nFlow=false\n"
                            "Sound=false\n";

// A shown scene and the last frame it drew, read back in its own context with the texture the
// sea, drawn last, left bound.
struct Watched
{
    std::unique_ptr<QtSea> scene;
    QImage frame;
    GLint texture = 0;
    int frames = 0;
};

std::unique_ptr<Watched> watch(std::unique_ptr<QtSea> scene)
{
    auto watched = std::make_unique<Watched>();
    watched->scene = std::move(scene);
    Watched* w = watched.get();
    QObject::connect(w->scene.get(), &QtWidgetGL::drawEvent, w->scene.get(), [w] {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        QImage image(viewport[2], viewport[3], QImage::Format_RGBA8888);
        glReadPixels(0, 0, viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        w->frame = image.mirrored();
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &w->texture);
        ++w->frames;
    });
    w->scene->resize(320, 240);
    w->scene->show();
    return watched;
}

// The lower part of the frame is sea only; drawn in its plain colour it is one colour.
bool seaShowsPhotograph(const QImage& frame)
{
    QSet<QRgb> colours;
    for (int y = frame.height() * 3 / 4; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x)
            colours.insert(frame.pixel(x, y));
    }
    return colours.size() > 50;
}

// The envelope shows green (drawn without its picture it would be white), with some of the white
// lettering on it while that side faces the camera.
bool balloonShowsLettering(const QImage& frame)
{
    const Spot green = findSpot(frame, Green);
    if (green.count < 200)
        return false;
    int white = 0;
    const QRect around(green.centre.toPoint() - QPoint(30, 30), QSize(60, 60));
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            if (!frame.rect().contains(x, y))
                continue;
            const QRgb p = frame.pixel(x, y);
            white += qMin(qRed(p), qMin(qGreen(p), qBlue(p))) >= 180;
        }
    }
    return white >= 15;
}

// Both pictures in a frame drawn after the ones seen so far.
bool showsBoth(const Watched& w, int after)
{
    return w.frames > after && seaShowsPhotograph(w.frame) && balloonShowsLettering(w.frame);
}

} // namespace

class TestSharedTextures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sceneGoneBeforeItsFirstFrame_data();
    void sceneGoneBeforeItsFirstFrame();
    void texturesOutliveTheFirstScene_data();
    void texturesOutliveTheFirstScene();
    void picturesWithoutThreads();

private:
    std::unique_ptr<Watched> scene();

    std::unique_ptr<SettingsFolder> folder;
    std::unique_ptr<WarningRecorder> warnings;
};

// True in the child, which shares its contexts as the row says; the parent runs the case there.
bool inChild()
{
    QFETCH(bool, shared);
    if (ChildRun::isChild())
        return true;
    ChildRun::runCase({QStringLiteral("%1=%2").arg(shareVariable).arg(shared ? 1 : 0)});
    return false;
}

void addRows()
{
    QTest::addColumn<bool>("shared");
    QTest::addRow("one share group") << true;
    QTest::addRow("a group per window") << false;
}

void TestSharedTextures::initTestCase()
{
    warnings = std::make_unique<WarningRecorder>(
        QRegularExpression("GL|context|texture", QRegularExpression::CaseInsensitiveOption));
}

void TestSharedTextures::init()
{
    if (!ChildRun::isChild())
        return;
    folder = std::make_unique<SettingsFolder>();
    QVERIFY(folder->write(settings));
    warnings->clear();
}

void TestSharedTextures::cleanup()
{
    if (!ChildRun::isChild())
        return;
    QVERIFY2(warnings->messages().isEmpty(), qPrintable(warnings->messages().join('\n')));
}

std::unique_ptr<Watched> TestSharedTextures::scene()
{
    return watch(folder->scene());
}

// Within a few seconds: the lettering faces the camera for a good part of each turn of the
// balloon.
bool showsBothSoon(const Watched& w)
{
    const int seen = w.frames;
    return QTest::qWaitFor([&] { return showsBoth(w, seen); }, 15000);
}

void TestSharedTextures::sceneGoneBeforeItsFirstFrame_data()
{
    addRows();
}

// The pictures are prepared for the first scene of the process; one that goes before it has
// drawn leaves them to the next.
void TestSharedTextures::sceneGoneBeforeItsFirstFrame()
{
    if (!inChild())
        return;
    QFETCH(bool, shared);
    QCOMPARE(QOpenGLContext::globalShareContext() != nullptr, shared);
    folder->scene().reset();
    const auto next = scene();
    QVERIFY(showsBothSoon(*next));
}

void TestSharedTextures::texturesOutliveTheFirstScene_data()
{
    addRows();
}

// Each scene lets the textures go with its own context current; the others keep drawing with
// theirs (the same ones where the contexts share), a scene made meanwhile takes the same ones,
// and once all have gone a new scene gets new ones.
void TestSharedTextures::texturesOutliveTheFirstScene()
{
    if (!inChild())
        return;
    QFETCH(bool, shared);
    QCOMPARE(QOpenGLContext::globalShareContext() != nullptr, shared);
    auto first = scene();
    const auto second = scene();
    QVERIFY(showsBothSoon(*first));
    QVERIFY(showsBothSoon(*second));
    QCOMPARE(QOpenGLContext::areSharing(first->scene->context(), second->scene->context()), shared);
    if (shared)
        QCOMPARE(first->texture, second->texture);

    first.reset();
    QVERIFY(showsBothSoon(*second));
    first = scene();
    QVERIFY(showsBothSoon(*first));
    QVERIFY(showsBothSoon(*second));
    if (shared)
        QCOMPARE(first->texture, second->texture);

    first.reset();
    second->scene.reset();
    const auto last = scene();
    QVERIFY(showsBothSoon(*last));
}

// The system refuses every new thread (the user's process limit is full) from before the first
// scene on: its pictures are painted on the GUI thread instead.
void TestSharedTextures::picturesWithoutThreads()
{
#ifndef MARIVO_REFUSE_THREADS_SHIM
    QSKIP("The stand-in for pthread_create is built without the sanitizers only");
#else
    if (!ChildRun::isChild()) {
        QTemporaryDir dir;
        ChildRun::runCase({QStringLiteral("LD_PRELOAD=%1").arg(MARIVO_REFUSE_THREADS_SHIM),
                           QStringLiteral("MARIVO_REFUSE_THREADS=%1").arg(dir.filePath("no"))});
        return;
    }
    // The threads of GL and of Qt's own (its bus connection, which a shown window asks for, and
    // its pool, which converts large pictures) start before the refusal, as in a program that
    // meets the limit as it starts its scene.
    ObjectView first;
    first.resize(64, 64);
    first.show();
    QTRY_VERIFY(first.frameCount() > 0);
    QImage large(1000, 750, QImage::Format_RGB32);
    large.fill(Qt::black);
    large.convertTo(QImage::Format_RGBA8888);
    QFile refuse(qEnvironmentVariable("MARIVO_REFUSE_THREADS"));
    QVERIFY(refuse.open(QIODevice::WriteOnly));
    const auto only = scene();
    QVERIFY(showsBothSoon(*only));
#endif
}

int main(int argc, char** argv)
{
    if (qgetenv(shareVariable) == "1")
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Marivo"));
    TestSharedTextures test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedtextures.moc"
