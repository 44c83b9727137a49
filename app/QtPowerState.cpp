#include "app/QtPowerState.h"

#include "platform/power.h"
#include "render/settingsfile/CSettingsFile.h"

#include <QTimer>

#ifdef MARIVO_POWER_BUS
#include "app/QtPowerBus.h"
#endif

QtPowerState::Choice QtPowerState::chosen()
{
    const QString word = CSettingsFile().read().value(QStringLiteral("OnBattery")).toString();
    if (word == QLatin1String("still"))
        return Choice::Still;
    if (word == QLatin1String("black"))
        return Choice::Black;
    return Choice::Run;
}

QtPowerState::QtPowerState(QObject* parent) : QObject(parent)
{
#ifdef MARIVO_POWER_BUS
    bus = new QtPowerBus(this);
    connect(bus, &QtPowerBus::changed, this, &QtPowerState::slotLook);
    connect(bus, &QtPowerBus::answered, this, &QtPowerState::answered);
#else
    poll = new QTimer(this);
    poll->setInterval(1000);
    connect(poll, &QTimer::timeout, this, &QtPowerState::slotLook);
    poll->start();
#endif
    battery = Platform::onBatteryPower();
}

QtPowerState::~QtPowerState() = default;

bool QtPowerState::hasAnswered() const
{
#ifdef MARIVO_POWER_BUS
    return bus->hasAnswered();
#else
    return true;
#endif
}

void QtPowerState::slotLook()
{
    bool now = Platform::onBatteryPower();
#ifdef MARIVO_POWER_BUS
    now = now || bus->onBattery();
#endif
    if (now == battery)
        return;
    battery = now;
    emit onBatteryChanged(battery);
}
