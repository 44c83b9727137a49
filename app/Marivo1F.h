#ifndef MARIVO1F_H
#define MARIVO1F_H

#include "render/view/CRunFlag.h"
#include "render/view/QtSea.h"

// The full-screen saver window, one per screen. Hides the pointer, tells the system a saver
// runs, holds the saver's run flag ("1F") and ends the program at the first key or button press
// or at the twelfth mouse movement over any of the process's windows.
class Marivo1F : public QtSea
{
    Q_OBJECT

public:
    explicit Marivo1F(QWidget* parent = nullptr);
    ~Marivo1F() override;

    // Movements seen by all full-screen windows of the process so far (wraps at 256).
    static quint8 moveCount();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Also whether the display is on: a saver on a dark screen draws nothing.
    bool canBeSeen() const override;

private:
    CRunFlag m_runFlag{this, CRunFlag::Saver};
};

#endif
