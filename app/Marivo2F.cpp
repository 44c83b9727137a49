#include "app/Marivo2F.h"

#include "app/platform.h"

#include <QTimer>

Marivo2F::Marivo2F(const int& handle, QWidget* parent) : QtSea(parent), host(handle)
{
    writeRunFlag(QStringLiteral("2F"), true);
    // Outside a host (none there, or one that refuses our window as its child) the preview
    // would be a stray frameless top-level window: never map it, and go.
    if (!Platform::windowExists(handle) || !Platform::embed(winId(), handle)) {
        setAttribute(Qt::WA_DontShowOnScreen);
        QTimer::singleShot(0, this, &QWidget::close);
    } else {
        const Platform::Rect r = Platform::clientRect(handle);
        move(r.left, r.top);
        resize(r.right - r.left, r.bottom - r.top);
    }
    QTimer* timer = new QTimer(this);
    timer->start(1000);
    connect(timer, SIGNAL(timeout()), this, SLOT(slotTimer()));
}

Marivo2F::~Marivo2F()
{
    writeRunFlag(QStringLiteral("2F"), false);
}

void Marivo2F::slotTimer()
{
    if (readRunFlag(QStringLiteral("1F"))) {
        close();
        return;
    }
    if (readRunFlag(QStringLiteral("3F"))) {
        close();
        return;
    }
    // A host that vanished without telling us must not leave the preview running.
    if (!Platform::windowExists(host))
        close();
}

bool Marivo2F::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    if (Platform::closesOnNativeMessage(eventType.constData(), message)) {
        close();
        return true;
    }
    return QtSea::nativeEvent(eventType, message, result);
}
