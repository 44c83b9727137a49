#ifndef OBJECTVIEW_H
#define OBJECTVIEW_H

#include "render/view/QtWidgetGL.h"

#include <QImage>
#include <QMap>
#include <QPointF>
#include <QVector>

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <functional>

// The frame loop with one scene object in it, lit the way the scene lights it. Keeps every
// finished frame (top row first) and, for the last frame, the matrices the object was drawn
// under and the switches and colour it left behind.
class ObjectView : public QtWidgetGL
{
public:
    std::function<void()> setUp;
    std::function<void()> beforeDraw;
    std::function<void()> drawObject;

    QVector<QImage> frames;
    std::array<GLdouble, 16> modelView{};
    std::array<GLdouble, 16> projection{};
    std::array<GLint, 4> viewport{};
    QMap<GLenum, bool> enabledAfter;
    std::array<GLdouble, 4> colorAfter{};

    int frameCount() const { return frames.size(); }

    // Where a scene point lands in a frame, in pixels from the top-left corner.
    QPointF project(double x, double y, double z) const
    {
        GLdouble wx = 0.0, wy = 0.0, wz = 0.0;
        gluProject(x, y, z, modelView.data(), projection.data(), viewport.data(), &wx, &wy, &wz);
        return QPointF(wx, viewport[3] - wy);
    }

protected:
    void initializeGL() override
    {
        QtWidgetGL::initializeGL();
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        if (setUp)
            setUp();
    }

    void drawScene() override
    {
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView.data());
        glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        if (beforeDraw)
            beforeDraw();
        if (drawObject)
            drawObject();
        for (GLenum cap : {GL_FOG, GL_LIGHTING, GL_COLOR_MATERIAL, GL_TEXTURE_2D})
            enabledAfter[cap] = glIsEnabled(cap);
        glGetDoublev(GL_CURRENT_COLOR, colorAfter.data());
        QImage image(viewport[2], viewport[3], QImage::Format_RGBA8888);
        glReadPixels(0, 0, viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        frames.append(image.mirrored());
    }
};

namespace ObjectFrames {

enum Channel { Red, Green, Blue };

// A clearly coloured pixel: the channel is bright and more than twice each of the others.
inline bool isOfChannel(QRgb p, Channel channel)
{
    const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
    const int v = c[channel];
    return v > 60 && 2 * c[(channel + 1) % 3] < v && 2 * c[(channel + 2) % 3] < v;
}

struct Spot
{
    int count = 0;
    QPointF centre;
};

// How many pixels of the frame are of the channel, and their mean position.
inline Spot findSpot(const QImage& frame, Channel channel)
{
    Spot spot;
    double sx = 0.0, sy = 0.0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (!isOfChannel(frame.pixel(x, y), channel))
                continue;
            ++spot.count;
            sx += x + 0.5;
            sy += y + 0.5;
        }
    }
    if (spot.count > 0)
        spot.centre = QPointF(sx / spot.count, sy / spot.count);
    return spot;
}

} // namespace ObjectFrames

#endif
