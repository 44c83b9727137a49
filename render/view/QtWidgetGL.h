#ifndef QTWIDGETGL_H
#define QTWIDGETGL_H

#include "render/base/CVector3.h"

#include <QOpenGLWidget>

class QTimer;

// The OpenGL view every animated scene runs through: repaints on a 40 ms timer, sets a
// 90-degree horizontal perspective from the aspect ratio, places the fixed camera, turns the
// scene about the vertical axis when flow is on and hands the frame to drawScene().
class QtWidgetGL : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit QtWidgetGL(QWidget* parent = nullptr);

    void setFlow(const bool& flow);
    bool isFlow() const;
    // Current turn of the scene about the world z axis, in degrees.
    double rotationAngle() const { return angle; }

    // A paused view draws no frames on its own: Still keeps the last frame on screen, Black
    // shows one black frame in its place. None goes on from where the scene stood.
    enum class Pause { None, Still, Black };
    virtual void setPause(Pause pause);
    Pause pause() const { return paused; }

    // Something black lies under the window until its first frame (a black window of its own
    // screen): it draws no black frames before the scene to cover the screen.
    void setBlackBeneath(bool black);

    QSize sizeHint() const override;

signals:
    void drawEvent();
    // Once, when the first frame of the scene (or the black of a Black pause) has reached the
    // window: the black that covered the screen before it can go.
    void firstFrameShown();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void paintGL() override;
    virtual void drawScene() = 0;
    // Whether the view can be seen now: frames are drawn only then.
    virtual bool canBeSeen() const;

private slots:
    void slotTimer();
    void slotFrameSwapped();

private:
    void applyCamera();
    // Whether nothing shows of the window before its first frame: a top-level window on Wayland
    // has no background of its own, so the output keeps showing the desktop until then.
    bool showsNothingBeforeFirstFrame() const;
    bool isFullScreenNow() const;
    bool waitsForScreen() const;
    void startGL();
    void framePainted();

    bool flow = false;
    Pause paused = Pause::None;
    // While paused: the frame the pause shows has been drawn where it could be seen.
    bool pausedFrameShown = false;
    bool resizingHidden = false;
    int blackFramesLeft = 2;
    bool blackBeneath = false;
    bool askedFullScreen = false;
    bool glStarted = false;
    // A frame that shows the scene has been drawn; it shows once swapped.
    bool shownFrameDrawn = false;
    bool firstShown = false;
    double angle = 0.0;
    double cameraDistance = 50.0;
    CVector3 cameraCenter{0.0, 0.0, 4.0};
    CVector3 cameraAxis{1.0, 0.0, 0.0};
    CVector3 cameraSide{0.0, 1.0, 0.0};
    QTimer* timer = nullptr;
};

#endif
