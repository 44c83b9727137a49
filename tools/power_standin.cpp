// Plays UPower on the system bus that DBUS_SYSTEM_BUS_ADDRESS names, saying OnBattery as the
// command line says (battery or mains), until it is stopped: for tools/bench-battery, whose
// private bus has no real one.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QObject>

#include <cstdio>

class UPowerStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower")
    Q_PROPERTY(bool OnBattery READ onBattery)

public:
    bool battery = false;
    bool onBattery() const { return battery; }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 || (args[1] != "battery" && args[1] != "mains")) {
        std::fprintf(stderr, "usage: power_standin battery|mains\n");
        return 2;
    }
    UPowerStandIn upower;
    upower.battery = args[1] == "battery";
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.registerObject("/org/freedesktop/UPower", &upower,
                            QDBusConnection::ExportAllProperties) ||
        !bus.registerService("org.freedesktop.UPower")) {
        std::fprintf(stderr, "power_standin: cannot own UPower's name: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "power_standin.moc"
