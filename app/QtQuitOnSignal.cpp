#include "app/QtQuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int wakeUp[2] = {-1, -1};
// The end the handler writes to; a plain int could be seen half-written by a handler.
volatile sig_atomic_t wakeUpWriter = -1;
const int stopSignals[] = {SIGTERM, SIGINT, SIGHUP};

#ifdef MSG_NOSIGNAL
const int sendFlags = MSG_NOSIGNAL;
#else
const int sendFlags = 0;
#endif

// Runs between any two instructions of the program: only async-signal-safe calls, and errno
// as the interrupted code left it.
void onSignal(int)
{
    const int savedErrno = errno;
    // Asked once, we stop the normal way; asked again, the default action ends a process that
    // got stuck on the way out.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int s : stopSignals)
        ::sigaction(s, &fallback, nullptr);
    const char byte = 1;
    // Never blocks: a full socket already holds a wake-up.
    const ssize_t sent = ::send(wakeUpWriter, &byte, 1, sendFlags);
    static_cast<void>(sent);
    errno = savedErrno;
}

// Neither end may block the event loop or the handler, nor leak into programs we start.
bool makePrivateAndNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    const int fdFlags = ::fcntl(fd, F_GETFD);
    return flags != -1 && fdFlags != -1 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 &&
           ::fcntl(fd, F_SETFD, fdFlags | FD_CLOEXEC) == 0;
}

} // namespace

QtQuitOnSignal::QtQuitOnSignal(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, wakeUp) != 0)
        return;
    if (!makePrivateAndNonBlocking(wakeUp[0]) || !makePrivateAndNonBlocking(wakeUp[1])) {
        ::close(wakeUp[0]);
        ::close(wakeUp[1]);
        wakeUp[0] = wakeUp[1] = -1;
        return;
    }
    wakeUpWriter = wakeUp[0];
    notifier = new QSocketNotifier(wakeUp[1], QSocketNotifier::Read, this);
    connect(notifier, SIGNAL(activated(int)), this, SLOT(slotSignal()));
    struct sigaction action = {};
    action.sa_handler = onSignal;
    // No second stop signal runs the handler while it still runs.
    sigemptyset(&action.sa_mask);
    for (int s : stopSignals)
        sigaddset(&action.sa_mask, s);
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
    wakeUpWriter = -1;
    delete notifier;
    ::close(wakeUp[0]);
    ::close(wakeUp[1]);
    wakeUp[0] = wakeUp[1] = -1;
}

void QtQuitOnSignal::slotSignal()
{
    char bytes[16];
    while (::read(wakeUp[1], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
}

#else

// Elsewhere the system ends a screensaver through its windows.
QtQuitOnSignal::QtQuitOnSignal(QObject* parent) : QObject(parent) {}
QtQuitOnSignal::~QtQuitOnSignal() = default;
void QtQuitOnSignal::slotSignal() {}

#endif
