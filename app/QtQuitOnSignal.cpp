#include "app/QtQuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int wakeUp[2] = {-1, -1};
const int stopSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int)
{
    const char byte = 1;
    const ssize_t written = ::write(wakeUp[0], &byte, 1);
    static_cast<void>(written);
}

} // namespace

QtQuitOnSignal::QtQuitOnSignal(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, wakeUp) != 0)
        return;
    notifier = new QSocketNotifier(wakeUp[1], QSocketNotifier::Read, this);
    connect(notifier, SIGNAL(activated(int)), this, SLOT(slotSignal()));
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : stopSignals)
        ::sigaction(s, &action, nullptr);
}

QtQuitOnSignal::~QtQuitOnSignal()
{
    if (!notifier)
        return;
    for (int s : stopSignals)
        ::signal(s, SIG_DFL);
    delete notifier;
    ::close(wakeUp[0]);
    ::close(wakeUp[1]);
    wakeUp[0] = wakeUp[1] = -1;
}

void QtQuitOnSignal::slotSignal()
{
    char byte = 0;
    const ssize_t got = ::read(wakeUp[1], &byte, 1);
    static_cast<void>(got);
    QCoreApplication::quit();
}

#else

// Elsewhere the system ends a screensaver through its windows.
QtQuitOnSignal::QtQuitOnSignal(QObject* parent) : QObject(parent) {}
QtQuitOnSignal::~QtQuitOnSignal() = default;
void QtQuitOnSignal::slotSignal() {}

#endif
