/*
 * Folds the platform's answer and, where built in, the bus's into one battery flag. A bus signal
 * or a one-second timer leads to slotLook(), which works the flag out again and signals only a
 * difference; pauseOnBattery() turns that signal into the view's pause.
 */
#include "app/QtPowerState.h"

#include "platform/power.h"
#include "render/settingsfile/CSettingsFile.h"
#include "render/view/QtWidgetGL.h"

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

void QtPowerState::pauseOnBattery(QtWidgetGL* view)
{
    const Choice choice = chosen();
    if (choice == Choice::Run)
        return;
    const QtWidgetGL::Pause pause =
        choice == Choice::Black ? QtWidgetGL::Pause::Black : QtWidgetGL::Pause::Still;
    auto* power = new QtPowerState(view);
    connect(power, &QtPowerState::onBatteryChanged, view, [view, pause](bool onBattery) {
        view->setPause(onBattery ? pause : QtWidgetGL::Pause::None);
    });
    // The constructor sets the first state without a signal, so it is applied by hand here.
    if (power->onBattery())
        view->setPause(pause);
}

QtPowerState::QtPowerState(QObject* parent) : QObject(parent)
{
#ifdef MARIVO_POWER_BUS
    bus = new QtPowerBus(this);
    connect(bus, &QtPowerBus::changed, this, &QtPowerState::slotLook);
    // The state first, then who waits for the first answer.
    connect(bus, &QtPowerBus::answered, this, [this] {
        slotLook();
        emit answered();
    });
#else
    poll = new QTimer(this);
    poll->setInterval(1000);
    connect(poll, &QTimer::timeout, this, &QtPowerState::slotLook);
    poll->start();
#endif
    battery = Platform::onBatteryPower();
}

QtPowerState::~QtPowerState() = default;

// Check this before waiting for answered(): without a bus connection, or in the polling build, it
// is true from the start and the signal never comes.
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
    // Asked in both builds; the bus can add a battery answer to this one but not take it away.
    bool now = Platform::onBatteryPower();
#ifdef MARIVO_POWER_BUS
    now = now || bus->onBattery();
#endif
    if (now == battery)
        return;
    battery = now;
    emit onBatteryChanged(battery);
}
