#ifndef QTPOWERSTATE_H
#define QTPOWERSTATE_H

#include <QObject>

class QTimer;
class QtPowerBus;
class QtWidgetGL;

// Whether the machine runs on battery, as the system tells: running from the battery, or the
// user chose the system's power-saving mode. Mains until the system has answered; each change
// afterwards is signalled. Linux asks the desktop's power services on the system bus
// (QtPowerBus); Windows asks the platform (Platform::onBatteryPower) once a second.
class QtPowerState : public QObject
{
    Q_OBJECT

public:
    // What the full-screen saver and hack mode do on battery (the setting "OnBattery"): go on,
    // stand still, or show black.
    enum class Choice { Run, Still, Black };
    // As the settings file says; a value not understood reads as Run.
    static Choice chosen();
    // Pauses the view while on battery as the settings choose (still or black) and lets it go on
    // on mains; for Run nothing is watched. The watch lives as long as the view.
    static void pauseOnBattery(QtWidgetGL* view);

    explicit QtPowerState(QObject* parent = nullptr);
    ~QtPowerState() override;

    bool onBattery() const { return battery; }
    // The system has given its first answer (or cannot give one).
    bool hasAnswered() const;

signals:
    void onBatteryChanged(bool onBattery);
    void answered();

private slots:
    void slotLook();

private:
    bool battery = false;
#ifdef MARIVO_POWER_BUS
    QtPowerBus* bus = nullptr;
#else
    QTimer* poll = nullptr;
#endif
};

#endif
