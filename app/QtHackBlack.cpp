#include "app/QtHackBlack.h"

#include <QPaintEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>

QtHackBlack::QtHackBlack(Platform::WindowHandle host, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                          Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
      m_host(host)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // Watching starts before the size is read, so no change of size falls in between.
    startWatch();
    embedIntoHost();
}

QtHackBlack::~QtHackBlack()
{
    delete notifier;
    Platform::endWatch(watch);
}

void QtHackBlack::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(event->rect(), Qt::black);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
bool QtHackBlack::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
#else
bool QtHackBlack::nativeEvent(const QByteArray& eventType, void* message, long* result)
#endif
{
    if (Platform::closesOnNativeMessage(eventType.constData(), message)) {
        close();
        return true;
    }
    return QWidget::nativeEvent(eventType, message, result);
}

// Outside the window (gone already, or refusing ours as its child) nothing is shown and the
// mode ends, as the scene's does.
void QtHackBlack::embedIntoHost()
{
    if (!Platform::windowExists(m_host) || !Platform::embed(winId(), m_host)) {
        setAttribute(Qt::WA_DontShowOnScreen);
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    Platform::setBlackBackground(winId());
    const Platform::Rect r = Platform::clientRect(m_host);
    setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void QtHackBlack::startWatch()
{
    watch = Platform::watchWindow(m_host);
    if (!watch)
        return;
    notifier = new QSocketNotifier(Platform::watchDescriptor(watch), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QtHackBlack::slotWatch);
    // Events read while the watch was set up wait in the queue without waking the notifier.
    QTimer::singleShot(0, this, &QtHackBlack::slotWatch);
}

void QtHackBlack::slotWatch()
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
