#ifndef QTQUITONSIGNAL_H
#define QTQUITONSIGNAL_H

#include <QObject>

class QSocketNotifier;

// Ends the event loop the normal way when the process is asked to stop (SIGTERM, SIGINT,
// SIGHUP), so that every window's destructor runs and writes its run flag false. The signal
// handler only writes a byte to a socket; the quit happens in the event loop. The first stop
// signal puts all three back to their default action, so a second one ends a process that
// hangs on its way out.
class QtQuitOnSignal : public QObject
{
    Q_OBJECT

public:
    explicit QtQuitOnSignal(QObject* parent = nullptr);
    ~QtQuitOnSignal() override;

private slots:
    void slotSignal();

private:
    QSocketNotifier* notifier = nullptr;
};

#endif
