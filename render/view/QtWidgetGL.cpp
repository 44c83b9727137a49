#include "render/view/QtWidgetGL.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>

#include <GL/gl.h>

QtWidgetGL::QtWidgetGL(QWidget* parent)
    : QOpenGLWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    timer = new QTimer(this);
    timer->setInterval(40);
    connect(timer, SIGNAL(timeout()), this, SLOT(slotTimer()));
    timer->start();
    connect(this, &QOpenGLWidget::frameSwapped, this, &QtWidgetGL::slotFrameSwapped);
}

void QtWidgetGL::setFlow(const bool& flow)
{
    this->flow = flow;
}

bool QtWidgetGL::isFlow() const
{
    return flow;
}

// The frame timer stops while paused, so a paused view costs nothing, but only once a frame
// has been drawn that could be seen: a view paused from its start shows its first frame (a
// paint before the window is exposed may never reach the screen). A Black pause draws its
// black frame the same way.
void QtWidgetGL::setPause(Pause pause)
{
    const Pause before = paused;
    paused = pause;
    if (pause == Pause::None)
        timer->start();
    else if (pausedFrameShown && pause == before)
        timer->stop();
    pausedFrameShown = pausedFrameShown && pause == before;
    if (pause == Pause::Black && before != Pause::Black)
        update();
}

void QtWidgetGL::framePainted()
{
    // A frame drawn before the compositor made the window full screen may never show.
    shownFrameDrawn = shownFrameDrawn || isFullScreenNow();
    if (paused == Pause::None || !canBeSeen())
        return;
    pausedFrameShown = true;
    timer->stop();
}

void QtWidgetGL::setBlackBeneath(bool black)
{
    blackBeneath = black;
    blackFramesLeft = black ? 0 : 2;
}

// Two logical inches square.
QSize QtWidgetGL::sizeHint() const
{
    return QSize(2 * metric(PdmDpiX), 2 * metric(PdmDpiY));
}

void QtWidgetGL::initializeGL()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
}

void QtWidgetGL::resizeGL(int w, int h)
{
    glViewport(0, 0, w, h);
}

// The base class draws a frame into the new buffer at every resize, also at its set-up and at
// a hidden child's first resize. Nobody sees that frame: the paint that follows the show draws
// the first one on screen. Kept left out: the first frame is a start's slowest step (in
// tools/bench-cover's runs most of the time from the map to the scene), drawing it twice would
// hold the scene back by as much, and it would turn the scene once before anyone saw it.
void QtWidgetGL::resizeEvent(QResizeEvent* event)
{
    if (waitsForScreen()) {
        QWidget::resizeEvent(event);
        return;
    }
    resizingHidden = !isVisible();
    QOpenGLWidget::resizeEvent(event);
    resizingHidden = false;
}

// A window sets up GL (its context, buffers, textures: the most of a start's work) only once
// it has been mapped, so that the screen is covered (black) first; until then the base class
// sees neither its resize, its show nor a paint. The compositor's first expose can come before
// the set-up, and a paint then would make Qt 6's base class make its context without a buffer:
// the set-up would find GL started and the window would stay black.
bool QtWidgetGL::event(QEvent* event)
{
    if (waitsForScreen()) {
        if (event->type() == QEvent::Show) {
            askedFullScreen = windowState() & Qt::WindowFullScreen;
            QTimer::singleShot(0, this, &QtWidgetGL::startGL);
            return QWidget::event(event);
        }
        if (event->type() == QEvent::Paint)
            return true;
    }
    return QOpenGLWidget::event(event);
}

bool QtWidgetGL::waitsForScreen() const
{
    return isWindow() && !glStarted && !context();
}

// The frame the base class draws while it sets up is left out: the paint that follows draws
// the first one, at the first angle.
void QtWidgetGL::startGL()
{
    if (!isVisible() || !waitsForScreen())
        return;
    glStarted = true;
    resizingHidden = true;
    QResizeEvent setUp(size(), size());
    QOpenGLWidget::resizeEvent(&setUp);
    resizingHidden = false;
    update();
}

void QtWidgetGL::paintGL()
{
    if (resizingHidden)
        return;
    // The window covers its output at once in black; the first scene frame (at angle 0, the
    // scene's first step) follows as soon as the compositor takes another frame. A compositor
    // shows none of the frames a toplevel draws before it has been made full-screen, and may
    // make it full-screen twice, the first time at no size (before it has placed the output),
    // showing nothing of the frame drawn for that: two black frames once it is full-screen.
    // Over black of its own screen the scene comes at once, but only once full screen: a frame
    // drawn before may show smaller than the output.
    if (blackBeneath && showsNothingBeforeFirstFrame() && !isFullScreenNow()) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        update();
        return;
    }
    if (blackFramesLeft > 0) {
        if (showsNothingBeforeFirstFrame()) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            if (isFullScreenNow())
                --blackFramesLeft;
            update();
            return;
        }
        blackFramesLeft = 0;
    }
    if (paused == Pause::Black) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        framePainted();
        return;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const QRect g = geometry();
    const double r = static_cast<double>(g.bottom() - g.top() + 1) / (g.right() - g.left() + 1);
    glFrustum(-0.5, 0.5, -0.5 * r, r + (-0.5 * r), 0.5, 1000.0);
    glMatrixMode(GL_MODELVIEW);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    applyCamera();
    glRotated(angle, 0.0, 0.0, 1.0);
    drawScene();
    glFlush();

    if (flow)
        angle = angle - 0.1;
    framePainted();
    emit drawEvent();
}

void QtWidgetGL::slotFrameSwapped()
{
    if (!shownFrameDrawn || firstShown)
        return;
    firstShown = true;
    emit firstFrameShown();
}

// A view nobody can see (its window unmapped, minimised or hidden) draws nothing, so its scene
// stands still and goes on from where it stopped once it is seen again.
void QtWidgetGL::slotTimer()
{
    if (canBeSeen())
        update();
}

bool QtWidgetGL::canBeSeen() const
{
    const QWindow* shownIn = window()->windowHandle();
    return shownIn && shownIn->isExposed();
}

// As the windowing system last said: a full-screen request made before the window was shown
// counts once the compositor has granted it (a layer surface keeps what was asked).
bool QtWidgetGL::isFullScreenNow() const
{
    const QWindow* shownIn = window()->windowHandle();
    return !askedFullScreen || !shownIn || (shownIn->windowStates() & Qt::WindowFullScreen);
}

bool QtWidgetGL::showsNothingBeforeFirstFrame() const
{
    return isWindow() && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Rows of the view matrix are side, up and axis: the eye stands at center + distance * axis
// and looks back along the axis.
void QtWidgetGL::applyCamera()
{
    const CVector3& a = cameraAxis;
    const CVector3& s = cameraSide;
    const CVector3& c = cameraCenter;
    const double d = cameraDistance;
    const CVector3 u = a.cross(s);
    const GLdouble m[16] = {s.getX(), u.getX(), a.getX(), 0.0, s.getY(), u.getY(), a.getY(), 0.0,
                            s.getZ(), u.getZ(), a.getZ(), 0.0, 0.0,      0.0,      0.0,      1.0};
    glLoadIdentity();
    glMultMatrixd(m);
    glTranslated(-c.getX() - d * a.getX(), -c.getY() - d * a.getY(), -c.getZ() - d * a.getZ());
}
