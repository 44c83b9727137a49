/*
 * Turns input on one saver window into the end of the whole program. Presses, and movement once
 * SaverInput says so, call close(), and closeEvent then quits the application.
 */
#include "app/Marivo1F.h"

#include "app/SaverInput.h"
#include "platform/windowing.h"

#include <QCoreApplication>
#include <QCursor>

Marivo1F::Marivo1F(QWidget* parent) : QtSea(parent)
{
    setCursor(SaverInput::hiddenPointer());
    // Without tracking, Qt reports movement only while a button is held.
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
    return SaverInput::moveCount();
}

void Marivo1F::mousePressEvent(QMouseEvent*)
{
    close();
}

void Marivo1F::mouseMoveEvent(QMouseEvent*)
{
    if (SaverInput::movementEnds())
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
    // One closed window ends the saver on every screen.
    QCoreApplication::quit();
}
