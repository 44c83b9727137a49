#include "render/view/QtSea.h"

#include "render/settingsfile/CSettingsFile.h"
#include "render/settingsfile/CSettingsTable.h"
#include "render/view/CSceneSettings.h"

#include "objects/CBalloonGL.h"
#include "objects/CRainGL.h"
#include "objects/CTornadoGL.h"
#include "platform/windowing.h"
#include "render/base/CTrigTable.h"
#include "sea/CSeaGL.h"

#include <QMediaPlayer>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#else
#include <QMediaContent>
#endif
#include <QOpenGLContext>
#include <QSurface>
#include <QTime>
#include <QTimer>
#include <QUrl>

#include <GL/gl.h>

#include <cstdlib>

namespace {

QUrl soundUrl()
{
    return QUrl(QStringLiteral("qrc:/media/Marivo.mp3"));
}

} // namespace

QtSea::QtSea(QWidget* parent) : QtWidgetGL(parent)
{
    settingsFile = new CSettingsFile();

    const QTime now = QTime::currentTime();
    std::srand(now.isValid() ? static_cast<unsigned>(now.msecsSinceStartOfDay()) : 0u);

    cosTable = new CTrigTable(CTrigTable::Cosine);
    sinTable = new CTrigTable(CTrigTable::Sine);
    balloonGL = new CBalloonGL();
    rainGL = new CRainGL();
    seaGL = new CSeaGL(cosTable);
    tornadoGL = new CTornadoGL(cosTable, sinTable);

    loadSettings();
    connect(this, &QOpenGLWidget::frameSwapped, this, &QtSea::slotFrameSwapped);
}

QtSea::~QtSea()
{
    delete settingsFile;
    if (player)
        player->stop();
    releaseTextures();
    // The base class destroys the context afterwards; this part of the widget is gone by then.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
    delete balloonGL;
    delete rainGL;
    delete seaGL;
    delete tornadoGL;
    delete cosTable;
    delete sinTable;
    delete player;
}

void QtSea::setSettingsDirectory(const QString& directory)
{
    CSettingsFile::setDirectory(directory);
}

void QtSea::initializeGL()
{
    QtWidgetGL::initializeGL();
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_POLYGON_SMOOTH);
    // The balloon's first picture is painted here, later ones again for a new context.
    if (!paintBalloon())
        balloonGL->initTexture();
    seaGL->initTexture();
    // The context goes away before the widget when the widget moves to another window.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &QtSea::releaseTextures,
            Qt::UniqueConnection);
}

// The sea's heights are computed by its workers while the other objects are drawn.
void QtSea::drawScene()
{
    seaGL->startCompute();
    if (balloonOn)
        balloonGL->draw();
    if (rainOn)
        rainGL->draw();
    if (tornadoOn)
        tornadoGL->draw();
    seaGL->draw();
}

// Textures belong to this widget's context: release them with it current, whichever context
// was current before, and give that one back afterwards.
void QtSea::releaseTextures()
{
    QOpenGLContext* own = context();
    if (!own || !own->isValid())
        return;
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    QSurface* previousSurface = previous ? previous->surface() : nullptr;
    makeCurrent();
    balloonGL->releaseTexture();
    seaGL->releaseTexture();
    doneCurrent();
    if (previous && previous != own && previousSurface)
        previous->makeCurrent(previousSurface);
}

void QtSea::setBalloon(const bool& on)
{
    balloonOn = on;
}

bool QtSea::isBalloon() const
{
    return balloonOn;
}

void QtSea::setBalloonColor(const QColor& color)
{
    if (balloonHeld)
        heldBalloonColor = color;
    else
        balloonGL->setColor(color);
}

QColor QtSea::balloonColor() const
{
    return balloonHeld ? heldBalloonColor : balloonGL->color();
}

void QtSea::setBalloonTexture(const bool& on)
{
    if (balloonHeld)
        heldBalloonTexture = on;
    else
        balloonGL->setTextured(on);
}

bool QtSea::isBalloonTexture() const
{
    return balloonHeld ? heldBalloonTexture : balloonGL->isTextured();
}

bool QtSea::paintBalloon()
{
    if (!balloonHeld)
        return false;
    balloonHeld = false;
    balloonGL->setTextured(heldBalloonTexture);
    balloonGL->setColor(heldBalloonColor);
    return true;
}

void QtSea::setRain(const bool& on)
{
    rainOn = on;
}

bool QtSea::isRain() const
{
    return rainOn;
}

void QtSea::setRainColor(const QColor& color)
{
    rainGL->setColor(color);
}

QColor QtSea::rainColor() const
{
    return rainGL->color();
}

void QtSea::setRainDrop(const int& count)
{
    rainGL->setDropCount(count);
}

int QtSea::rainDrop() const
{
    return rainGL->dropCount();
}

void QtSea::setSeaColor(const QColor& color)
{
    seaGL->setColor(color);
}

QColor QtSea::seaColor() const
{
    return seaGL->color();
}

void QtSea::setSeaFog(const bool& on)
{
    seaGL->setFog(on);
}

bool QtSea::isSeaFog() const
{
    return seaGL->isFog();
}

void QtSea::setSeaTextured(const bool& on)
{
    seaGL->setTextured(on);
}

bool QtSea::isSeaTextured() const
{
    return seaGL->isTextured();
}

void QtSea::setSeaWave(const int& count)
{
    seaGL->setWaveCount(count);
}

int QtSea::seaWave() const
{
    return seaGL->waveCount();
}

void QtSea::setSeaWired(const bool& on)
{
    seaGL->setWired(on);
}

bool QtSea::isSeaWired() const
{
    return seaGL->isWired();
}

void QtSea::setTornado(const bool& on)
{
    tornadoOn = on;
}

bool QtSea::isTornado() const
{
    return tornadoOn;
}

void QtSea::setTornadoColor(const QColor& color)
{
    tornadoGL->setColor(color);
}

QColor QtSea::tornadoColor() const
{
    return tornadoGL->color();
}

void QtSea::setTornadoDrop(const int& count)
{
    tornadoGL->setDropCount(count);
}

int QtSea::tornadoDrop() const
{
    return tornadoGL->dropCount();
}

void QtSea::setSeaFlow(const bool& on)
{
    setFlow(on);
}

bool QtSea::isSeaFlow() const
{
    return isFlow();
}

// On while playing changes nothing; after stop or the end of the sound it starts again.
void QtSea::setSound(const bool& on)
{
    soundOn = on;
    if (!on) {
        if (player)
            player->stop();
        return;
    }
    // The player, its output and the sound are made when the event loop runs, for a scene whose
    // sound is still on then: loading the media back end would hold up the window's start, Qt 6's
    // player can crash when it is destroyed while it still loads (so a scene closed at once
    // never loads it), and finding Qt 6's output opens the sound system at once.
    QTimer::singleShot(0, this, &QtSea::startSound);
}

// A scene on screen starts its sound once its first frame is there, not before; a paused one
// once it runs again.
void QtSea::startSound()
{
    if (!soundOn)
        return;
    if (pause() != Pause::None) {
        soundWaitsForPause = true;
        return;
    }
    soundWaitsForFrame = isVisible() && !frameShown;
    if (!soundWaitsForFrame && (player || makePlayer()))
        player->play();
}

void QtSea::slotFrameSwapped()
{
    frameShown = true;
    if (soundWaitsForFrame)
        startSound();
}

void QtSea::setPause(Pause pause)
{
    QtWidgetGL::setPause(pause);
    if (pause != Pause::None) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        const bool playing = player && player->playbackState() == QMediaPlayer::PlayingState;
#else
        const bool playing = player && player->state() == QMediaPlayer::PlayingState;
#endif
        if (playing) {
            player->pause();
            soundWaitsForPause = true;
        }
        return;
    }
    if (soundWaitsForPause) {
        soundWaitsForPause = false;
        startSound();
    }
}

// Made only once the sound is on: the player loads the whole media back end, which the many
// silent scenes (previews, benchmarks) would carry for nothing.
bool QtSea::makePlayer()
{
    Platform::prepareSoundThreads();
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Without an output device the scene stays silent: Qt 6.4's GStreamer player can hang in
    // play() when its sink has no sound server.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    player = new QMediaPlayer(this);
    player->setAudioOutput(new QAudioOutput(device, player));
    player->setSource(soundUrl());
#else
    player = new QMediaPlayer(this);
    player->setMedia(QMediaContent(soundUrl()));
#endif
    return true;
}

bool QtSea::isSound() const
{
    return soundOn;
}

void QtSea::loadSettings()
{
    const QVariantMap values = settingsFile->read();
    for (const CSetting& setting : CSettingsTable::all()) {
        if (setting.owner == CSetting::Scene)
            CSceneSettings::set(*this, setting.key, values.value(setting.key));
    }
}

void QtSea::saveSettings(const QVariantMap& others)
{
    QVariantMap values = settingValues();
    for (auto other = others.begin(); other != others.end(); ++other)
        values.insert(other.key(), other.value());
    settingsFile->write(values);
}

QVariantMap QtSea::storedSettings() const
{
    return settingsFile->read();
}

QVariantMap QtSea::settingValues() const
{
    QVariantMap values;
    for (const CSetting& setting : CSettingsTable::all()) {
        if (setting.owner == CSetting::Scene)
            values.insert(setting.key, CSceneSettings::get(*this, setting.key));
    }
    return values;
}

void QtSea::writeRunFlag(const QString& flag, const bool& value)
{
    settingsFile->writeRunFlag(flag, value, settingValues());
}

bool QtSea::readRunFlag(const QString& flag) const
{
    return settingsFile->readRunFlag(flag);
}
