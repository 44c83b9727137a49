#include "render/settingsfile/CSettingsTable.h"

#include "render/view/QtSea.h"

#include <QColor>

#include <algorithm>
#include <limits>
#include <type_traits>

namespace {

template <typename T> constexpr CSetting::Type typeOf()
{
    if constexpr (std::is_same_v<T, bool>)
        return CSetting::Bool;
    else if constexpr (std::is_same_v<T, int>)
        return CSetting::Count;
    else
        return CSetting::Colour;
}

template <typename T>
CSetting entry(const char* key, const T& byDefault, T (QtSea::*getter)() const,
               void (QtSea::*setter)(const T&), const CSetting::Slider& slider = {})
{
    return {QString::fromLatin1(key),
            typeOf<T>(),
            QVariant::fromValue(byDefault),
            slider,
            [getter](const QtSea& scene) { return QVariant::fromValue((scene.*getter)()); },
            [setter](QtSea& scene, const QVariant& value) { (scene.*setter)(value.value<T>()); }};
}

QColor colorFrom(const QVariant& value)
{
    QColor color;
    const QString name = value.toString();
    // An empty or unknown name leaves the colour invalid, which reads as black.
    if (QColor::isValidColor(name))
        color.setNamedColor(name);
    return color;
}

} // namespace

QVariant CSetting::fromFile(const QVariant& stored) const
{
    switch (type) {
    case Bool:
        return stored.toBool();
    case Count: {
        // Read wide and held to the int range: a count beyond it is the most or the least there
        // is, not whatever its low bits make.
        bool ok = false;
        const qlonglong count = stored.toLongLong(&ok);
        if (!ok)
            return 0;
        return static_cast<int>(std::clamp<qlonglong>(count, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
    }
    case Colour:
        break;
    }
    return colorFrom(stored);
}

const QVector<CSetting>& CSettingsTable::all()
{
    static const CSetting::Slider waves{2, 100, 1, 10, 10};
    static const CSetting::Slider drops{1000, 100000, 1, 10000, 10000};
    static const QVector<CSetting> table = {
        entry("Balloon", true, &QtSea::isBalloon, &QtSea::setBalloon),
        entry("BalloonColor", QColor(255, 0, 0), &QtSea::balloonColor, &QtSea::setBalloonColor),
        entry("BalloonTexture", true, &QtSea::isBalloonTexture, &QtSea::setBalloonTexture),
        entry("Rain", true, &QtSea::isRain, &QtSea::setRain),
        entry("RainColor", QColor(85, 0, 127), &QtSea::rainColor, &QtSea::setRainColor),
        entry("RainDrop", 20000, &QtSea::rainDrop, &QtSea::setRainDrop, drops),
        entry("SeaColor", QColor(0, 0, 255), &QtSea::seaColor, &QtSea::setSeaColor),
        entry("SeaFog", true, &QtSea::isSeaFog, &QtSea::setSeaFog),
        entry("SeaTextured", true, &QtSea::isSeaTextured, &QtSea::setSeaTextured),
        entry("SeaWave", 10, &QtSea::seaWave, &QtSea::setSeaWave, waves),
        entry("SeaWired", false, &QtSea::isSeaWired, &QtSea::setSeaWired),
        entry("Tornado", true, &QtSea::isTornado, &QtSea::setTornado),
        entry("TornadoColor", QColor(192, 192, 192), &QtSea::tornadoColor, &QtSea::setTornadoColor),
        entry("TornadoDrop", 20000, &QtSea::tornadoDrop, &QtSea::setTornadoDrop, drops),
        entry("Flow", true, &QtSea::isSeaFlow, &QtSea::setSeaFlow),
        entry("Sound", true, &QtSea::isSound, &QtSea::setSound),
    };
    return table;
}

const CSetting* CSettingsTable::find(const QString& key)
{
    for (const CSetting& setting : all()) {
        if (setting.key == key)
            return &setting;
    }
    return nullptr;
}
