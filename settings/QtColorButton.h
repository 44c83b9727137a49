#ifndef QTCOLORBUTTON_H
#define QTCOLORBUTTON_H

#include <QColor>
#include <QPushButton>

class QMouseEvent;
class QPaintEvent;

// A push button that shows its colour as a swatch and lets the user pick another one with the
// standard colour dialog, opened by a press of any mouse button.
class QtColorButton : public QPushButton
{
    Q_OBJECT

public:
    QtColorButton(const QColor& color, QWidget* parent);

    QColor color() const;
    // Stores the colour only: no signal, no repaint.
    void setColor(const QColor& color);

signals:
    void colorChange(const QColor& _cColor);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

#endif
