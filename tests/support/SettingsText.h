#ifndef SETTINGSTEXT_H
#define SETTINGSTEXT_H

#include "render/view/QtSea.h"
#include "tests/support/SettingsLiterals.h"

#include <QColor>
#include <QStringList>
#include <QVariant>

#include <algorithm>

// Settings as comparable text, "Key=text" in the order of the keys, so that a failing comparison
// names the setting. A case lists only the settings it is about (keyed), the rest follow a rule:
// their defaults, or what a file without them gives.
namespace SettingsText {

// A value as text, read as the setting's kind: "1" or "0", the count, the colour's name or
// "invalid". An absent value reads as false, 0 or an invalid colour.
inline QString text(const QString& key, const QVariant& value)
{
    switch (SettingsLiterals::byDefault(key).userType()) {
    case QMetaType::Bool:
        return value.toBool() ? "1" : "0";
    case QMetaType::Int:
        return QString::number(value.toInt());
    case QMetaType::QColor: {
        const QColor color = value.value<QColor>();
        return color.isValid() ? color.name() : QStringLiteral("invalid");
    }
    }
    return QStringLiteral("no such setting");
}

inline QString defaultText(const QString& key)
{
    return text(key, SettingsLiterals::byDefault(key));
}

inline QString absentText(const QString& key)
{
    return text(key, QVariant());
}

// Every setting: the given "Key=text" entries for their keys, what otherwise(key) says for the
// rest. Entries for no setting (a misspelt key) are kept at the end, so that a comparison with
// them fails.
inline QStringList keyed(QStringList given, QString (*otherwise)(const QString&))
{
    QStringList all;
    for (const QString& key : SettingsLiterals::keys()) {
        const auto at = std::find_if(given.begin(), given.end(), [&](const QString& entry) {
            return entry.startsWith(key + '=');
        });
        if (at == given.end()) {
            all << key + '=' + otherwise(key);
        } else {
            all << *at;
            given.erase(at);
        }
    }
    return all + given;
}

// Every setting as a map of values (bool, int, QColor) shows it.
inline QStringList fromValues(const QVariantMap& values)
{
    QStringList all;
    for (const QString& key : SettingsLiterals::keys())
        all << key + '=' + (values.contains(key) ? text(key, values.value(key)) : "missing");
    return all;
}

// Every setting as the scene shows it through its own accessors (not through the settings
// table, whose mapping this checks).
inline QStringList sceneState(const QtSea& s)
{
    const QVariantMap values = {
        {"Balloon", s.isBalloon()},
        {"BalloonColor", s.balloonColor()},
        {"BalloonTexture", s.isBalloonTexture()},
        {"Rain", s.isRain()},
        {"RainColor", s.rainColor()},
        {"RainDrop", s.rainDrop()},
        {"SeaColor", s.seaColor()},
        {"SeaFog", s.isSeaFog()},
        {"SeaTextured", s.isSeaTextured()},
        {"SeaWave", s.seaWave()},
        {"SeaWired", s.isSeaWired()},
        {"Tornado", s.isTornado()},
        {"TornadoColor", s.tornadoColor()},
        {"TornadoDrop", s.tornadoDrop()},
        {"Flow", s.isSeaFlow()},
        {"Sound", s.isSound()},
    };
    return fromValues(values);
}

} // namespace SettingsText

#endif
