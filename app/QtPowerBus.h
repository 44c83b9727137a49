#ifndef QTPOWERBUS_H
#define QTPOWERBUS_H

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// The desktop's power services on the system bus (Linux): UPower's OnBattery and the power
// profile daemon's ActiveProfile under both of its names (power-saver counts as battery). Every
// call is asynchronous and starts no service; a service that appears later is asked then, one
// that goes counts as mains. No bus, an error or no answer in time counts as mains too, said
// once on stderr; a service that is not there says nothing. A change signal counts only from the
// connection that owns the service's name: anyone on the bus may send one.
class QtPowerBus : public QObject, protected QDBusContext
{
    Q_OBJECT

public:
    explicit QtPowerBus(QObject* parent = nullptr);

    bool onBattery() const;
    // Every service has answered once (or failed to, or is not there).
    bool hasAnswered() const { return waiting == 0; }

signals:
    void changed();
    void answered();

private slots:
    void slotPropertiesChanged(const QString& interface, const QVariantMap& changedProperties,
                               const QStringList& invalidated);
    void slotRegistered(const QString& service);
    void slotUnregistered(const QString& service);

private:
    void ask(int source);
    void slotReply(int source, QDBusPendingCallWatcher* call);
    void take(int source, bool battery);
    void warnOnce(const QString& what);

    // What each source says: battery (or power saving) or not.
    bool says[3] = {false, false, false};
    // Sources whose first answer has not come.
    int waiting = 3;
    bool firstAsked[3] = {false, false, false};
    // The unique bus name each source answered from: its change signals come from there.
    QString owners[3];
    bool warned = false;
    QDBusServiceWatcher* services = nullptr;
};

#endif
