/*
 * Puts the scene's window inside a foreign host: subclass constructors call embedIntoHost(), which
 * reparents the window before sizing it to the host.
 */
#include "app/QtEmbeddedSea.h"

#include "platform/windowing.h"

#include <QTimer>

QtEmbeddedSea::QtEmbeddedSea(Platform::WindowHandle host, QWidget* parent)
    : QtSea(parent), m_host(host)
{}

QtEmbeddedSea::~QtEmbeddedSea() = default;

bool QtEmbeddedSea::embedIntoHost()
{
    if (!hostExists() || !Platform::embed(winId(), m_host)) {
        setAttribute(Qt::WA_DontShowOnScreen);
        // Subclass constructors get here before show() and the event loop, so the close is queued;
        // closing now would be undone by that show().
        QTimer::singleShot(0, this, &QWidget::close);
        return false;
    }
    fitToHost();
    return true;
}

void QtEmbeddedSea::fitToHost()
{
    const Platform::Rect r = Platform::clientRect(m_host);
    // Right and bottom are exclusive: edges 0, 0, 200, 150 give a window 200 wide and 150 high.
    setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

bool QtEmbeddedSea::hostExists() const
{
    return Platform::windowExists(m_host);
}

bool QtEmbeddedSea::canBeSeen() const
{
    return QtSea::canBeSeen() && Platform::displayIsOn() &&
           Platform::windowState(effectiveWinId()) == Platform::WindowState::Shown;
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
bool QtEmbeddedSea::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
#else
bool QtEmbeddedSea::nativeEvent(const QByteArray& eventType, void* message, long* result)
#endif
{
    if (Platform::closesOnNativeMessage(eventType.constData(), message)) {
        close();
        // True keeps Qt from handling the event as well.
        return true;
    }
    return QtSea::nativeEvent(eventType, message, result);
}
