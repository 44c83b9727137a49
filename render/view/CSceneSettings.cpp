/*
 * Reads and changes a scene's settings by key, so that loading and saving can walk the settings
 * table without naming each property. Both directions look the key up in one table shared by all
 * scenes; its entries hold member function pointers and receive the scene at each call. A key
 * without an entry changes nothing, and the caller can tell from the result.
 */
#include "render/view/CSceneSettings.h"

#include "render/view/QtSea.h"

#include <QColor>
#include <QHash>

#include <functional>

namespace {

struct Binding
{
    std::function<QVariant(const QtSea&)> get;
    std::function<void(QtSea&, const QVariant&)> set;
};

// T is deduced from getter and setter together, so a pair of different types does not compile. A
// variant that cannot become a T arrives as a default value: an invalid one sets RainDrop to 0.
template <typename T> Binding bound(T (QtSea::*getter)() const, void (QtSea::*setter)(const T&))
{
    return {[getter](const QtSea& scene) { return QVariant::fromValue((scene.*getter)()); },
            [setter](QtSea& scene, const QVariant& value) { (scene.*setter)(value.value<T>()); }};
}

// Each Scene row of CSettingsTable needs an entry here: QtSea::loadSettings ignores a false from
// set, and settingValues would pass on an invalid variant, which a Bool row stores as false.
const QHash<QString, Binding>& bindings()
{
    static const QHash<QString, Binding> table = {
        {QStringLiteral("Balloon"), bound(&QtSea::isBalloon, &QtSea::setBalloon)},
        {QStringLiteral("BalloonColor"), bound(&QtSea::balloonColor, &QtSea::setBalloonColor)},
        {QStringLiteral("BalloonTexture"),
         bound(&QtSea::isBalloonTexture, &QtSea::setBalloonTexture)},
        {QStringLiteral("Rain"), bound(&QtSea::isRain, &QtSea::setRain)},
        {QStringLiteral("RainColor"), bound(&QtSea::rainColor, &QtSea::setRainColor)},
        {QStringLiteral("RainDrop"), bound(&QtSea::rainDrop, &QtSea::setRainDrop)},
        {QStringLiteral("SeaColor"), bound(&QtSea::seaColor, &QtSea::setSeaColor)},
        {QStringLiteral("SeaFog"), bound(&QtSea::isSeaFog, &QtSea::setSeaFog)},
        {QStringLiteral("SeaTextured"), bound(&QtSea::isSeaTextured, &QtSea::setSeaTextured)},
        {QStringLiteral("SeaWave"), bound(&QtSea::seaWave, &QtSea::setSeaWave)},
        {QStringLiteral("SeaWired"), bound(&QtSea::isSeaWired, &QtSea::setSeaWired)},
        {QStringLiteral("Tornado"), bound(&QtSea::isTornado, &QtSea::setTornado)},
        {QStringLiteral("TornadoColor"), bound(&QtSea::tornadoColor, &QtSea::setTornadoColor)},
        {QStringLiteral("TornadoDrop"), bound(&QtSea::tornadoDrop, &QtSea::setTornadoDrop)},
        {QStringLiteral("Flow"), bound(&QtSea::isSeaFlow, &QtSea::setSeaFlow)},
        {QStringLiteral("Sound"), bound(&QtSea::isSound, &QtSea::setSound)},
    };
    return table;
}

} // namespace

QVariant CSceneSettings::get(const QtSea& scene, const QString& key)
{
    const auto binding = bindings().constFind(key);
    return binding == bindings().constEnd() ? QVariant() : binding->get(scene);
}

bool CSceneSettings::set(QtSea& scene, const QString& key, const QVariant& value)
{
    const auto binding = bindings().constFind(key);
    if (binding == bindings().constEnd())
        return false;
    binding->set(scene, value);
    return true;
}
