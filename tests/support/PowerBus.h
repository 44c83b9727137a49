#ifndef POWERBUS_H
#define POWERBUS_H

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QObject;

// A private system bus for a test: a real dbus-daemon of its own, and on it stand-ins for the
// desktop's power services (UPower, the power profile daemon under either of its names) that
// this process owns and flips. A saver started with DBUS_SYSTEM_BUS_ADDRESS=address() asks them
// as it would ask the real ones; the test's event loop answers.
class PowerBus
{
public:
    PowerBus();
    ~PowerBus();
    PowerBus(const PowerBus&) = delete;
    PowerBus& operator=(const PowerBus&) = delete;

    // Starts the daemon and connects to it; false with error() when it cannot.
    [[nodiscard]] bool start();
    QString error() const { return m_error; }
    QString address() const { return m_address; }

    // UPower on the bus with OnBattery as given; later flips send its change signal.
    [[nodiscard]] bool ownUPower(bool onBattery);
    // The same, answering each question only after ms (a busy service).
    [[nodiscard]] bool ownSlowUPower(bool onBattery, int ms);
    void setOnBattery(bool onBattery);
    // The profile daemon under service (net.hadess.PowerProfiles or
    // org.freedesktop.UPower.PowerProfiles) with ActiveProfile as given.
    [[nodiscard]] bool ownProfiles(const QString& service, const QString& profile);
    void setProfile(const QString& profile);
    // UPower's change signal with OnBattery as given, sent by another connection than the one
    // that owns the service (any client of the bus may send signals).
    [[nodiscard]] bool sendOnBatteryAsStranger(bool onBattery);
    // The name owned with nothing behind it: every question to it gets an error.
    [[nodiscard]] bool ownEmpty(const QString& service);

private:
    void sendChanged(const QString& path, const QString& interface, const QString& property,
                     const QVariant& value, const QString& connection = QString());

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    QString m_connectionName;
    std::unique_ptr<QObject> m_upower;
    std::unique_ptr<QObject> m_slowUPower;
    std::unique_ptr<QObject> m_profiles;
    QString m_profilesPath;
    QString m_profilesInterface;
};

#endif
