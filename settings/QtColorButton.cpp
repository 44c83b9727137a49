#include "settings/QtColorButton.h"

#include <QColorDialog>
#include <QPainter>
#include <QPointer>

QtColorButton::QtColorButton(const QColor& color, QWidget* parent)
    : QPushButton(parent), m_color(color)
{}

QColor QtColorButton::color() const
{
    return m_color;
}

void QtColorButton::setColor(const QColor& color)
{
    m_color = color;
}

// Every mouse button picks a colour. The base class is left out on purpose, so the button never
// looks pressed and a mouse press never gives clicked().
void QtColorButton::mousePressEvent(QMouseEvent* /*event*/)
{
    QPointer<QColorDialog> dialog = new QColorDialog(this);
    dialog->setCurrentColor(m_color);
    const int result = dialog->exec();
    // Destroyed during exec(), most likely together with this button, its parent.
    if (!dialog)
        return;
    if (result) {
        // Stored first, so a receiver asking the button gets the new colour; an unchanged
        // colour is announced as well.
        m_color = dialog->currentColor();
        emit colorChange(m_color);
    }
    delete dialog;
}

// The swatch covers the face except a 4-pixel frame, which keeps the button's border visible.
void QtColorButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(4, 4, width() - 8, height() - 8, m_color);
}
