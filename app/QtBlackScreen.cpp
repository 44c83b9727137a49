#include "app/QtBlackScreen.h"

#include "app/SaverInput.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

QtBlackScreen::QtBlackScreen(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setCursor(SaverInput::hiddenPointer());
    setMouseTracking(true);
}

void QtBlackScreen::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(event->rect(), Qt::black);
    if (paintedOnce)
        return;
    paintedOnce = true;
    emit painted();
}

// A compositor shows none of the frames a window draws before it has made the window full
// screen, and may grant that without a new size: the black is drawn again for it.
void QtBlackScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange)
        update();
    QWidget::changeEvent(event);
}

void QtBlackScreen::mousePressEvent(QMouseEvent*)
{
    close();
}

void QtBlackScreen::mouseMoveEvent(QMouseEvent*)
{
    if (SaverInput::movementEnds())
        close();
}

void QtBlackScreen::keyPressEvent(QKeyEvent*)
{
    close();
}

void QtBlackScreen::closeEvent(QCloseEvent*)
{
    QCoreApplication::quit();
}
