#include "app/QtBlackScreen.h"

#include "app/SaverInput.h"

#include <QCoreApplication>
#include <QCursor>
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
