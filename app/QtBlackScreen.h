#ifndef QTBLACKSCREEN_H
#define QTBLACKSCREEN_H

#include <QWidget>

// A screen of the full-screen saver that shows no scene: plain black, without GL, frames or
// sound. It hides the pointer and ends the saver on input as the scene's windows do.
class QtBlackScreen : public QWidget
{
    Q_OBJECT

public:
    explicit QtBlackScreen(QWidget* parent = nullptr);

    // Whether the window has painted its black once.
    bool hasPainted() const { return paintedOnce; }

signals:
    // Once, after the first paint.
    void painted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool paintedOnce = false;
    bool askedFullScreen = false;
};

#endif
