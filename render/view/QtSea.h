#ifndef QTSEA_H
#define QTSEA_H

#include "render/view/QtWidgetGL.h"

#include <QColor>
#include <QString>
#include <QVariantMap>

class CBalloonGL;
class CRainGL;
class CSeaGL;
class CSettingsFile;
class CTornadoGL;
class CTrigTable;
class QMediaPlayer;

// The scene widget every run mode shows: owns the sea, the balloon, the rain, the tornado,
// their trigonometric tables and the background sound, and keeps them in the settings file
// "Marivo.ini" (CSettingsFile, which also says where it lives).
class QtSea : public QtWidgetGL
{
    Q_OBJECT

public:
    explicit QtSea(QWidget* parent = nullptr);
    ~QtSea() override;

    void setBalloon(const bool& on);
    bool isBalloon() const;
    void setBalloonColor(const QColor& color);
    QColor balloonColor() const;
    void setBalloonTexture(const bool& on);
    bool isBalloonTexture() const;
    void setRain(const bool& on);
    bool isRain() const;
    void setRainColor(const QColor& color);
    QColor rainColor() const;
    void setRainDrop(const int& count);
    int rainDrop() const;
    void setSeaColor(const QColor& color);
    QColor seaColor() const;
    void setSeaFog(const bool& on);
    bool isSeaFog() const;
    void setSeaTextured(const bool& on);
    bool isSeaTextured() const;
    void setSeaWave(const int& count);
    int seaWave() const;
    void setSeaWired(const bool& on);
    bool isSeaWired() const;
    void setTornado(const bool& on);
    bool isTornado() const;
    void setTornadoColor(const QColor& color);
    QColor tornadoColor() const;
    void setTornadoDrop(const int& count);
    int tornadoDrop() const;
    void setSeaFlow(const bool& on);
    bool isSeaFlow() const;
    void setSound(const bool& on);
    bool isSound() const;
    // Also the sound: it stops where it is while paused and plays on afterwards.
    void setPause(Pause pause) override;

    void loadSettings();
    // Writes the scene's settings, and in the same write those of others (the saver's, by key).
    void saveSettings(const QVariantMap& others = {});
    // Every setting as the settings file holds it now, the saver's included.
    QVariantMap storedSettings() const;
    void writeRunFlag(const QString& flag, const bool& value);
    bool readRunFlag(const QString& flag) const;

    // Null until the scene first starts its sound.
    QMediaPlayer* mediaPlayer() const { return player; }
    CBalloonGL* balloon() const { return balloonGL; }
    CRainGL* rain() const { return rainGL; }
    CSeaGL* sea() const { return seaGL; }
    CTornadoGL* tornado() const { return tornadoGL; }

    // Folder that holds the settings file for scenes built from now on; empty means the folder
    // the process chose (CSettingsFile::setDirectory).
    static void setSettingsDirectory(const QString& directory);

protected:
    void initializeGL() override;
    void drawScene() override;

private:
    void releaseTextures();
    void startSound();
    void slotFrameSwapped();
    bool paintBalloon();
    bool makePlayer();
    QVariantMap settingValues() const;

    // Holds the run flags this scene has set true; they stop counting when it goes.
    CSettingsFile* settingsFile = nullptr;
    bool balloonOn = false;
    bool rainOn = false;
    bool soundOn = false;
    bool tornadoOn = false;
    CTrigTable* cosTable = nullptr;
    CTrigTable* sinTable = nullptr;
    CBalloonGL* balloonGL = nullptr;
    CRainGL* rainGL = nullptr;
    CSeaGL* seaGL = nullptr;
    CTornadoGL* tornadoGL = nullptr;
    QMediaPlayer* player = nullptr;
    // The balloon's picture (its label is drawn with the system's fonts, slow to load) is painted
    // when GL is first set up; until then its settings are kept here.
    bool balloonHeld = true;
    QColor heldBalloonColor;
    bool heldBalloonTexture = false;
    bool frameShown = false;
    bool soundWaitsForFrame = false;
    // The sound was playing, or about to start, when the scene was paused.
    bool soundWaitsForPause = false;
};

#endif
