#include "app/Marivo2F.h"

#include <QTimer>

Marivo2F::Marivo2F(const int& handle, QWidget* parent) : QtEmbeddedSea(handle, parent)
{
    embedIntoHost();
    QTimer* timer = new QTimer(this);
    timer->start(1000);
    connect(timer, SIGNAL(timeout()), this, SLOT(slotTimer()));
}

Marivo2F::~Marivo2F() = default;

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
    if (!hostExists())
        close();
}
