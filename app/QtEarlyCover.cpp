#include "app/QtEarlyCover.h"

#include "app/SaverInput.h"
#include "platform/windowing.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>

namespace {

Platform::Rect rectOf(const QRect& r)
{
    return Platform::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Also from the constructor, before the event loop runs, where a quit would be lost.
void endSaver()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

} // namespace

QtEarlyCover::QtEarlyCover(Platform::Cover* cover, QObject* parent) : QObject(parent), cover(cover)
{
    if (!cover)
        return;
    // Made for X11, where Qt did not go after all (-platform on the command line): it would
    // hide the saver's windows for good.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        end();
        return;
    }
    notifier = new QSocketNotifier(Platform::coverDescriptor(cover), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QtEarlyCover::slotInput);
    // A screen that goes takes its black along, as it takes the saver's window there.
    connect(qApp, &QGuiApplication::screenRemoved, this,
            [this](QScreen* screen) { uncover(screen->geometry()); });
    // What arrived while Qt started.
    slotInput();
}

QtEarlyCover::~QtEarlyCover()
{
    end();
}

bool QtEarlyCover::covers(const QRect& area) const
{
    return Platform::covers(cover, rectOf(area));
}

void QtEarlyCover::uncover(const QRect& area)
{
    Platform::uncover(cover, rectOf(area));
}

void QtEarlyCover::slotInput()
{
    const Platform::CoverInput input = Platform::readCover(cover);
    bool ends = input.pressed;
    for (int i = 0; i < input.movements && !ends; ++i)
        ends = SaverInput::movementEnds();
    if (ends)
        endSaver();
    if (!input.broken)
        return;
    // A broken connection stays readable for ever.
    end();
    emit lost();
}

// Also from the notifier's own signal: it goes once that has returned, and it watches no longer
// before the descriptor closes.
void QtEarlyCover::end()
{
    if (notifier) {
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }
    Platform::endCover(cover);
    cover = nullptr;
}
