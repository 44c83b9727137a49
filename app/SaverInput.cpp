#include "app/SaverInput.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

namespace {
// Shared by every full-screen window and never reset: a pointer that drifts onto a second
// screen keeps counting where it left off.
quint8 moves = 0;
} // namespace

// Qt's Wayland platform hides only a pointer image it set itself and leaves the compositor's own
// showing for a blank cursor, so there the pointer is an image with nothing in it.
QCursor SaverInput::hiddenPointer()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return QCursor(Qt::BlankCursor);
    QPixmap nothing(1, 1);
    nothing.fill(Qt::transparent);
    return QCursor(nothing, 0, 0);
}

bool SaverInput::movementEnds()
{
    const quint8 taken = moves++;
    return taken > 10;
}

quint8 SaverInput::moveCount()
{
    return moves;
}
