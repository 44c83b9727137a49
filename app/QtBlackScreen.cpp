#include "app/QtBlackScreen.h"

#include "app/SaverInput.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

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
    // A compositor shows a full-screen window only from a frame drawn once it made it so.
    const QWindow* shownIn = windowHandle();
    const bool fullScreen =
        !askedFullScreen || !shownIn || (shownIn->windowStates() & Qt::WindowFullScreen);
    if (paintedOnce || !fullScreen)
        return;
    paintedOnce = true;
    emit painted();
}

// As asked when shown: the window's own state follows what the compositor grants since.
void QtBlackScreen::showEvent(QShowEvent* event)
{
    askedFullScreen = windowState() & Qt::WindowFullScreen;
    if (windowHandle())
        windowHandle()->installEventFilter(this);
    QWidget::showEvent(event);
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

// Qt answers every configure of a Wayland compositor with an expose, also one that changes
// nothing, and then commits nothing new itself. A compositor that waits for that answer (sway
// holds every change of the output back, the scene's window mapped over this one too, for up to
// 200 ms) gets it in a new frame of black, drawn at once: a window under another gets no frame
// callbacks, which an update would wait for.
bool QtBlackScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
        repaint();
    return QWidget::eventFilter(watched, event);
}
