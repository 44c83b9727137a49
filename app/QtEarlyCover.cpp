#include "app/QtEarlyCover.h"

QtEarlyCover::QtEarlyCover(QObject* parent) : QObject(parent) {}

QtEarlyCover::~QtEarlyCover() = default;

bool QtEarlyCover::covers(const QRect&) const
{
    return false;
}

void QtEarlyCover::uncover(const QRect&) {}
