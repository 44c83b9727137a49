#include "app/Marivo1F.h"

#include "platform/windowing.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

namespace {
// Shared by every full-screen window and never reset: a pointer that drifts onto a second
// screen keeps counting where it left off.
quint8 moves = 0;

// No pointer over the saver. Qt's Wayland platform hides only a pointer image it set itself and
// leaves the compositor's own showing for a blank cursor, so there the pointer is an image with
// nothing in it.
QCursor hiddenPointer()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return QCursor(Qt::BlankCursor);
    QPixmap nothing(1, 1);
    nothing.fill(Qt::transparent);
    return QCursor(nothing, 0, 0);
}
} // namespace

Marivo1F::Marivo1F(QWidget* parent) : QtSea(parent)
{
    setCursor(hiddenPointer());
    setMouseTracking(true);
    Platform::setScreenSaverRunning(true);
}

// The notice is withdrawn before the run flag goes false (with the member, after this body).
Marivo1F::~Marivo1F()
{
    Platform::setScreenSaverRunning(false);
}

quint8 Marivo1F::moveCount()
{
    return moves;
}

void Marivo1F::mousePressEvent(QMouseEvent*)
{
    close();
}

// The first eleven movements are the jitter of a pointer at rest; the twelfth is the user.
void Marivo1F::mouseMoveEvent(QMouseEvent*)
{
    const quint8 taken = moves++;
    if (taken > 10)
        close();
}

void Marivo1F::keyPressEvent(QKeyEvent*)
{
    close();
}

bool Marivo1F::canBeSeen() const
{
    return QtSea::canBeSeen() && Platform::displayIsOn();
}

void Marivo1F::closeEvent(QCloseEvent*)
{
    QCoreApplication::quit();
}
