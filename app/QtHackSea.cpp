#include "app/QtHackSea.h"

#include "platform/windowing.h"

#include <QSocketNotifier>
#include <QTimer>

QtHackSea::QtHackSea(Platform::WindowHandle window, QWidget* parent) : QtEmbeddedSea(window, parent)
{
    // The daemon owns the screen and the input: no window manager, no focus, and every event
    // passes through to the daemon's window below.
    setWindowFlags(windowFlags() | Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Watching starts before the size is read, so no change of size falls in between.
    startWatch();
    embedIntoHost();
}

QtHackSea::~QtHackSea()
{
    delete notifier;
    Platform::endWatch(watch);
}

void QtHackSea::startWatch()
{
    watch = Platform::watchWindow(host());
    if (!watch)
        return;
    notifier = new QSocketNotifier(Platform::watchDescriptor(watch), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QtHackSea::slotWatch);
    // Events read while the watch was set up wait in the queue without waking the notifier.
    QTimer::singleShot(0, this, &QtHackSea::slotWatch);
}

void QtHackSea::slotWatch()
{
    const Platform::WindowNews news = Platform::readWatch(watch);
    if (news.gone) {
        notifier->setEnabled(false);
        close();
        return;
    }
    if (news.resized)
        setGeometry(0, 0, news.width, news.height);
}
