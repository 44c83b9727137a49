#include "tests/support/PowerBus.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

namespace {

// Allows everyone everything: the test's own bus, reached only through its socket.
const char config[] = "<busconfig>\n"
                      "  <listen>unix:path=%1/system_bus_socket</listen>\n"
                      "  <auth>EXTERNAL</auth>\n"
                      "  <policy context='default'>\n"
                      "    <allow user='*'/>\n"
                      "    <allow own='*'/>\n"
                      "    <allow send_destination='*' eavesdrop='true'/>\n"
                      "    <allow eavesdrop='true'/>\n"
                      "  </policy>\n"
                      "</busconfig>\n";

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

// The stand-ins' properties as their services export them.
class UPowerStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower")
    Q_PROPERTY(bool OnBattery READ onBattery)

public:
    bool battery = false;
    bool onBattery() const { return battery; }
};

// Q_CLASSINFO fixes the interface name per class, so the two names of the profile service need two
// classes with the same body.
class HadessProfilesStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile READ activeProfile)

public:
    QString profile;
    QString activeProfile() const { return profile; }
};

class UPowerProfilesStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile READ activeProfile)

public:
    QString profile;
    QString activeProfile() const { return profile; }
};

// UPower's OnBattery answered by hand, late.
class SlowUPowerStandIn : public QDBusVirtualObject
{
    Q_OBJECT

public:
    bool battery = false;
    int delay = 0;

    // Answers any Get with battery, whichever property it names; false tells QtDBus that the
    // message was not handled here.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("Get"))
            return false;
        // The value is taken when the question arrives, not when the answer leaves. With a delay
        // of 500, a Get at 0 ms and a flip from false to true at 200 ms, the client gets the
        // signal with true first and the reply with false at 500 ms. Get returns a D-Bus variant,
        // hence the QDBusVariant.
        const QDBusMessage reply = message.createReply(QVariant::fromValue(QDBusVariant(battery)));
        QTimer::singleShot(delay, this, [reply, connection] { connection.send(reply); });
        return true;
    }
    QString introspect(const QString&) const override { return QString(); }
};

PowerBus::PowerBus() = default;

PowerBus::~PowerBus()
{
    // The name is still empty when start() failed before connecting.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(3000))
        m_daemon.kill();
    // Collects the daemon after a kill; returns at once if it has already ended.
    m_daemon.waitForFinished(3000);
}

bool PowerBus::start()
{
    QFile conf(m_dir.filePath("bus.conf"));
    if (!m_dir.isValid() || !conf.open(QIODevice::WriteOnly) ||
        conf.write(QString::fromLatin1(config).arg(m_dir.path()).toUtf8()) < 0) {
        m_error = "cannot write the bus configuration";
        return false;
    }
    // Closing flushes the text to disk before the daemon reads it.
    conf.close();
    // --nofork keeps the daemon the direct child of m_daemon, so that the destructor's terminate()
    // reaches it. The address goes to standard output, where it is read below.
    m_daemon.start("dbus-daemon", {"--nofork", "--nopidfile", "--print-address=1",
                                   "--config-file=" + conf.fileName()});
    if (!m_daemon.waitForStarted(5000)) {
        m_error = "dbus-daemon did not start: " + m_daemon.errorString();
        return false;
    }
    // Output may come in pieces, so this waits for a whole line. It gives up when the daemon ends
    // or stays silent for 10 seconds, and the address is then checked for being empty.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
    }
    m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty()) {
        m_error = "dbus-daemon said no address: " + m_daemon.readAllStandardError();
        return false;
    }
    // Qt keeps connections in a table for the whole process; the folder's path keeps the names of
    // several buses apart. The connection stays open there after the local handle goes, until
    // disconnectFromBus().
    m_connectionName = "power-standin-" + m_dir.path();
    const QDBusConnection bus = QDBusConnection::connectToBus(m_address, m_connectionName);
    if (!bus.isConnected()) {
        m_error = "cannot connect to the test's bus: " + bus.lastError().message();
        return false;
    }
    return true;
}

bool PowerBus::ownUPower(bool onBattery)
{
    auto* upower = new UPowerStandIn;
    upower->battery = onBattery;
    m_upower.reset(upower);
    QDBusConnection bus(m_connectionName);
    // The object is exported before the name is claimed, so a client that sees the name appear
    // already finds the object. QtDBus does not own it; m_upower does.
    return bus.registerObject("/org/freedesktop/UPower", upower,
                              QDBusConnection::ExportAllProperties) &&
           bus.registerService("org.freedesktop.UPower");
}

bool PowerBus::ownSlowUPower(bool onBattery, int ms)
{
    auto* upower = new SlowUPowerStandIn;
    upower->battery = onBattery;
    upower->delay = ms;
    m_slowUPower.reset(upower);
    QDBusConnection bus(m_connectionName);
    return bus.registerVirtualObject("/org/freedesktop/UPower", upower) &&
           bus.registerService("org.freedesktop.UPower");
}

// Needs ownUPower() or ownSlowUPower() first. The field changes before the signal goes out, so a
// client that reads the property on the signal gets the new value.
void PowerBus::setOnBattery(bool onBattery)
{
    if (auto* slow = qobject_cast<SlowUPowerStandIn*>(m_slowUPower.get()))
        slow->battery = onBattery;
    else
        static_cast<UPowerStandIn*>(m_upower.get())->battery = onBattery;
    sendChanged("/org/freedesktop/UPower", "org.freedesktop.UPower", "OnBattery", onBattery);
}

bool PowerBus::ownProfiles(const QString& service, const QString& profile)
{
    if (service == QLatin1String("net.hadess.PowerProfiles")) {
        auto* p = new HadessProfilesStandIn;
        p->profile = profile;
        m_profiles.reset(p);
        m_profilesPath = "/net/hadess/PowerProfiles";
    } else {
        auto* p = new UPowerProfilesStandIn;
        p->profile = profile;
        m_profiles.reset(p);
        m_profilesPath = "/org/freedesktop/UPower/PowerProfiles";
    }
    // The service name is also the interface name, which setProfile() needs for its signal.
    m_profilesInterface = service;
    QDBusConnection bus(m_connectionName);
    return bus.registerObject(m_profilesPath, m_profiles.get(),
                              QDBusConnection::ExportAllProperties) &&
           bus.registerService(service);
}

void PowerBus::setProfile(const QString& profile)
{
    // m_profiles holds either of two unrelated classes, and the casts find out which.
    if (auto* p = qobject_cast<HadessProfilesStandIn*>(m_profiles.get()))
        p->profile = profile;
    else if (auto* p = qobject_cast<UPowerProfilesStandIn*>(m_profiles.get()))
        p->profile = profile;
    sendChanged(m_profilesPath, m_profilesInterface, "ActiveProfile", profile);
}

bool PowerBus::ownEmpty(const QString& service)
{
    return QDBusConnection(m_connectionName).registerService(service);
}

void PowerBus::sendChanged(const QString& path, const QString& interface, const QString& property,
                           const QVariant& value, const QString& connection)
{
    // QtDBus does not send this signal for exported properties by itself. Its arguments are the
    // interface, the changed values and the names of properties changed without a value, here
    // none.
    QDBusMessage changed =
        QDBusMessage::createSignal(path, propertiesInterface, QStringLiteral("PropertiesChanged"));
    changed << interface << QVariantMap{{property, value}} << QStringList();
    QDBusConnection(connection.isEmpty() ? m_connectionName : connection).send(changed);
}

bool PowerBus::sendOnBatteryAsStranger(bool onBattery)
{
    const QString stranger = m_connectionName + "-stranger";
    if (!QDBusConnection::connectToBus(m_address, stranger).isConnected())
        return false;
    sendChanged("/org/freedesktop/UPower", "org.freedesktop.UPower", "OnBattery", onBattery,
                stranger);
    return true;
}

#include "PowerBus.moc"
