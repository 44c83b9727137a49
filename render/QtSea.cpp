#include "render/QtSea.h"

#include "app/platform.h"
#include "render/CRunFlagLocks.h"
#include "render/CSettingsTable.h"

#include "objects/CBalloonGL.h"
#include "objects/CRainGL.h"
#include "objects/CTornadoGL.h"
#include "render/CTrigTable.h"
#include "sea/CSeaGL.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QTimer>
#else
#include <QMediaContent>
#endif
#include <QOpenGLContext>
#include <QSettings>
#include <QStandardPaths>
#include <QSurface>
#include <QTemporaryFile>
#include <QTime>
#include <QUrl>

#include <GL/gl.h>

#include <cstdlib>

namespace {

QUrl soundUrl()
{
    return QUrl(QStringLiteral("qrc:/media/Marivo.mp3"));
}

QString& settingsDirectory()
{
    static QString directory;
    return directory;
}

// Whether this process may create files in the folder. Trying it is the only answer that also
// holds for access lists and read-only mounts.
bool isWritableFolder(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/Marivo-XXXXXX.tmp"));
    return probe.open();
}

// Whether this program runs from the folder the Windows installer registered.
bool isInstalledCopy(const QString& programFolder)
{
    const QString registered = QString::fromStdWString(Platform::installedFolder());
    if (registered.isEmpty())
        return false;
    const QString a = QFileInfo(registered).canonicalFilePath();
    return !a.isEmpty() &&
           a.compare(QFileInfo(programFolder).canonicalFilePath(), Qt::CaseInsensitive) == 0;
}

// The executable's folder when this process may write there, otherwise the user's
// configuration folder, so that a system-wide installation still keeps settings and run flags.
// An installed copy always uses the user's folder: run with rights to write into its folder (or
// under Wine, where everyone may), it would share one file among all users and leave it behind
// when uninstalled. Chosen once: every window of the process must use the same file.
const QString& processSettingsDirectory()
{
    static const QString directory = [] {
        const QString beside = QCoreApplication::applicationDirPath();
        if (!isInstalledCopy(beside) && isWritableFolder(beside))
            return beside;
        const QString user = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QDir().mkpath(user);
        return user;
    }();
    return directory;
}

} // namespace

QtSea::QtSea(QWidget* parent) : QtWidgetGL(parent)
{
    const QString directory =
        settingsDirectory().isEmpty() ? processSettingsDirectory() : settingsDirectory();
    iniPath = directory + QStringLiteral("/Marivo.ini");

    const QTime now = QTime::currentTime();
    std::srand(now.isValid() ? static_cast<unsigned>(now.msecsSinceStartOfDay()) : 0u);

    cosTable = new CTrigTable(CTrigTable::Cosine);
    sinTable = new CTrigTable(CTrigTable::Sine);
    balloonGL = new CBalloonGL();
    rainGL = new CRainGL();
    seaGL = new CSeaGL(cosTable);
    tornadoGL = new CTornadoGL(cosTable, sinTable);

    loadSettings();
}

QtSea::~QtSea()
{
    for (const QString& flag : qAsConst(flagsHeld))
        CRunFlagLocks::release(iniPath, flag);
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
    settingsDirectory() = directory;
}

void QtSea::initializeGL()
{
    QtWidgetGL::initializeGL();
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_POLYGON_SMOOTH);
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
    balloonGL->setColor(color);
}

QColor QtSea::balloonColor() const
{
    return balloonGL->color();
}

void QtSea::setBalloonTexture(const bool& on)
{
    balloonGL->setTextured(on);
}

bool QtSea::isBalloonTexture() const
{
    return balloonGL->isTextured();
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
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6's player is silent until it has an output, and finding the output opens the sound
    // system at once (Qt 5's player does that on its own, once running). So the player, its
    // output and the sound are made when the event loop runs, for a scene whose sound is still
    // on then: that player can also crash when it is destroyed while it still loads, so a scene
    // closed at once never loads it.
    QTimer::singleShot(0, this, [this] {
        if (soundOn && (player || makePlayer()))
            player->play();
    });
#else
    if (player || makePlayer())
        player->play();
#endif
}

// Made only once the sound is on: the player loads the whole media back end, which the many
// silent scenes (previews, benchmarks) would carry for nothing.
bool QtSea::makePlayer()
{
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

// Without a file every setting takes its default; with one, a key that is missing or unreadable
// reads as false, 0 or an invalid colour.
void QtSea::loadSettings()
{
    if (!QFile::exists(iniPath)) {
        for (const CSetting& setting : CSettingsTable::all())
            setting.set(*this, setting.byDefault);
        return;
    }
    const QSettings s(iniPath, QSettings::IniFormat);
    for (const CSetting& setting : CSettingsTable::all())
        setting.set(*this, setting.fromFile(s.value(setting.key)));
}

void QtSea::saveSettings()
{
    QSettings s(iniPath, QSettings::IniFormat);
    for (const CSetting& setting : CSettingsTable::all())
        s.setValue(setting.key, setting.get(*this));
}

void QtSea::writeRunFlag(const QString& flag, const bool& value)
{
    if (value && !flagsHeld.contains(flag)) {
        CRunFlagLocks::hold(iniPath, flag);
        flagsHeld << flag;
    }
    if (!value && flagsHeld.removeAll(flag) > 0) {
        CRunFlagLocks::release(iniPath, flag);
        // Another window of this process still shows (a screen of the saver that went away
        // while the others stay): the file goes on saying so.
        if (CRunFlagLocks::heldHere(iniPath, flag))
            return;
    }
    if (!QFile::exists(iniPath))
        saveSettings();
    QSettings s(iniPath, QSettings::IniFormat);
    s.setValue(flag, value);
}

// A flag counts while a live process holds it: one left true in the file by a process that was
// killed means nothing. With several holders the flag counts until the last lets it go; the
// last holder of a process writes false into the file.
bool QtSea::readRunFlag(const QString& flag)
{
    return CRunFlagLocks::isHeld(iniPath, flag);
}
