#include "app/Marivo2F.h"

#include <QTimer>

#include <algorithm>

namespace {

// The flags whose holders the preview gives way to.
const CRunFlag::Flag yieldsTo[] = {CRunFlag::Saver, CRunFlag::Dialog};

} // namespace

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
    const bool yields = std::any_of(std::begin(yieldsTo), std::end(yieldsTo),
                                    [this](auto flag) { return readRunFlag(CRunFlag::key(flag)); });
    // A host that vanished without telling us must not leave the preview running.
    if (yields || !hostExists())
        close();
}
