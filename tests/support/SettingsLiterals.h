#ifndef SETTINGSLITERALS_H
#define SETTINGSLITERALS_H

#include <QByteArray>
#include <QColor>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The settings as a user knows them, written out once for every test: the keys in the order the
// file is read and written, and what each holds without a file. Deliberately not read from the
// program's settings table, so that a wrong key or default there fails the tests. A new setting
// adds one row here.
namespace SettingsLiterals {

struct Setting
{
    const char* key;
    QVariant byDefault; // bool, int or QColor
};

inline const QVector<Setting>& all()
{
    static const QVector<Setting> settings = {
        {"Balloon", true},
        {"BalloonColor", QColor(255, 0, 0)},
        {"BalloonTexture", true},
        {"Rain", true},
        {"RainColor", QColor(85, 0, 127)},
        {"RainDrop", 20000},
        {"SeaColor", QColor(0, 0, 255)},
        {"SeaFog", true},
        {"SeaTextured", true},
        {"SeaWave", 10},
        {"SeaWired", false},
        {"Tornado", true},
        {"TornadoColor", QColor(192, 192, 192)},
        {"TornadoDrop", 20000},
        {"Flow", true},
        {"Sound", true},
    };
    return settings;
}

inline QStringList keys()
{
    QStringList list;
    for (const Setting& setting : all())
        list << QString::fromLatin1(setting.key);
    return list;
}

inline QVariant byDefault(const QString& key)
{
    for (const Setting& setting : all()) {
        if (key == QLatin1String(setting.key))
            return setting.byDefault;
    }
    return QVariant();
}

// A light scene for the tests that start the real program: every object shown, few waves and
// drops, no sound.
inline QByteArray lightScene()
{
    return "[General]\nSeaWave=2\nRainDrop=100\nTornadoDrop=100\nRain=true\nTornado=true\n"
           "Balloon=true\nSound=false\n";
}

} // namespace SettingsLiterals

#endif
