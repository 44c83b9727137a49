/*
 * Keeps one battery answer per power service and merges them into a single state. A source's index
 * in the table also picks its entry in says, firstAsked and owners, and travels with each query to
 * its reply. The constructor subscribes to changes before it asks, so no change falls in between.
 * Replies, property changes and services that leave the bus all end in take(), which decides what
 * to signal. Replies need the event loop, so right after construction every source still reads as
 * mains.
 */
#include "app/QtPowerBus.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <cstdio>
#include <iterator>

namespace {

struct Source
{
    const char* service;
    const char* path;
    const char* interface;
    const char* property;
};

// UPower, and the power profile daemon under its name in Debian 12 and its later one.
const Source sources[] = {
    {"org.freedesktop.UPower", "/org/freedesktop/UPower", "org.freedesktop.UPower", "OnBattery"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles",
     "ActiveProfile"},
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
     "org.freedesktop.UPower.PowerProfiles", "ActiveProfile"},
};
// The header sizes says, firstAsked and owners to 3 and starts waiting at 3, so a new row needs
// all four raised with it.
const int sourceCount = int(std::size(sources));

// A service that answers no later than this has answered; after it, it counts as mains.
const int answerTimeoutMs = 5000;

QString text(const char* s)
{
    return QString::fromLatin1(s);
}

// OnBattery is a boolean, ActiveProfile a name: "balanced" gives false, "power-saver" true. An
// invalid value converts to false or to an empty string and so reads as mains.
bool saysBattery(const Source& source, const QVariant& value)
{
    if (text(source.property) == QLatin1String("OnBattery"))
        return value.toBool();
    return value.toString() == QLatin1String("power-saver");
}

// Not there at all: a machine without the service, nothing to say.
bool isAbsent(const QDBusError& error)
{
    // QDBusError has no type of its own for NameHasNoOwner, so that one is matched by name.
    return error.type() == QDBusError::ServiceUnknown ||
           error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

QDBusConnection systemBus()
{
    return QDBusConnection::systemBus();
}

} // namespace

QtPowerBus::QtPowerBus(QObject* parent) : QObject(parent)
{
    QDBusConnection bus = systemBus();
    if (!bus.isConnected()) {
        warnOnce(QStringLiteral("no system bus (%1)").arg(bus.lastError().message()));
        // Nothing will be asked, so hasAnswered() is true at once and answered() is never emitted.
        waiting = 0;
        return;
    }
    // Signals from whoever owns the path: naming the service would make Qt ask the bus for its
    // owner and wait for the answer.
    QStringList names;
    for (const Source& s : sources) {
        names << text(s.service);
        bus.connect(QString(), text(s.path), QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), this,
                    SLOT(slotPropertiesChanged(QString, QVariantMap, QStringList)));
    }
    services = new QDBusServiceWatcher(this);
    services->setConnection(bus);
    services->setWatchMode(QDBusServiceWatcher::WatchForRegistration |
                           QDBusServiceWatcher::WatchForUnregistration);
    services->setWatchedServices(names);
    connect(services, &QDBusServiceWatcher::serviceRegistered, this, &QtPowerBus::slotRegistered);
    connect(services, &QDBusServiceWatcher::serviceUnregistered, this,
            &QtPowerBus::slotUnregistered);
    for (int i = 0; i < sourceCount; ++i)
        ask(i);
}

bool QtPowerBus::onBattery() const
{
    for (bool battery : says) {
        if (battery)
            return true;
    }
    return false;
}

void QtPowerBus::ask(int source)
{
    const Source& s = sources[source];
    QDBusMessage get = QDBusMessage::createMethodCall(
        text(s.service), text(s.path), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << text(s.interface) << text(s.property);
    get.setAutoStartService(false);
    auto* call = new QDBusPendingCallWatcher(systemBus().asyncCall(get, answerTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, source, call] { slotReply(source, call); });
}

void QtPowerBus::slotReply(int source, QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *call;
    if (reply.isError()) {
        if (!isAbsent(reply.error()))
            warnOnce(QStringLiteral("%1: %2").arg(text(sources[source].service),
                                                  reply.error().message()));
        take(source, false);
        return;
    }
    // The reply carries the sender's unique name, such as ":1.42", not the well-known name we
    // asked; change signals carry the same form, so the two compare.
    owners[source] = reply.reply().service();
    take(source, saysBattery(sources[source], reply.value().variant()));
}

// Signals follow the merged state: with says at {true, false, false}, a true for source 1 emits
// nothing, and changed() comes only when the last true entry turns false. A source's first result,
// an error included, lowers waiting once; the third brings it to 0 and emits answered(), after any
// changed().
void QtPowerBus::take(int source, bool battery)
{
    const bool before = onBattery();
    says[source] = battery;
    if (onBattery() != before)
        emit changed();
    if (!firstAsked[source]) {
        firstAsked[source] = true;
        if (--waiting == 0)
            emit answered();
    }
}

void QtPowerBus::slotPropertiesChanged(const QString& interface,
                                       const QVariantMap& changedProperties,
                                       const QStringList& invalidated)
{
    const QString sender = calledFromDBus() ? message().service() : QString();
    for (int i = 0; i < sourceCount; ++i) {
        const Source& s = sources[i];
        // Until a reply has named the owner, signals for that source are dropped; the reply brings
        // the value itself.
        if (interface != text(s.interface) || owners[i].isEmpty() || sender != owners[i])
            continue;
        const QString property = text(s.property);
        // The signal either carries the new value or only names the property as outdated; then it
        // has to be fetched.
        if (changedProperties.contains(property))
            take(i, saysBattery(s, changedProperties.value(property)));
        else if (invalidated.contains(property))
            ask(i);
    }
}

void QtPowerBus::slotRegistered(const QString& service)
{
    for (int i = 0; i < sourceCount; ++i) {
        if (service == text(sources[i].service)) {
            owners[i].clear();
            ask(i);
        }
    }
}

void QtPowerBus::slotUnregistered(const QString& service)
{
    for (int i = 0; i < sourceCount; ++i) {
        if (service == text(sources[i].service)) {
            owners[i].clear();
            // Also counts as the source's first answer if none has come yet; a reply that still
            // follows leaves waiting alone.
            take(i, false);
        }
    }
}

void QtPowerBus::warnOnce(const QString& what)
{
    if (warned)
        return;
    warned = true;
    std::fprintf(stderr, "Marivo: power state unknown, taken as mains: %s\n", qPrintable(what));
}
