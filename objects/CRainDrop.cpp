#include "objects/CRainDrop.h"

#include "render/base/GlColor.h"

#include <GL/gl.h>

#include <cstdlib>

CRainDrop::CRainDrop()
{
    reset();
}

// The random values are drawn in the order x, y, dx, dy, dz.
void CRainDrop::reset()
{
    x = (std::rand() % 20000) * 0.01 - 100.0;
    y = (std::rand() % 20000) * 0.01 - 100.0;
    dx = (std::rand() % 1000) * 0.0001;
    dy = (std::rand() % 1000) * 0.0001;
    dz = (std::rand() % 1000) * 0.00075 + 0.2;
    z = 50.0;
}

// A drop lying exactly on the ground still shows for one more frame.
void CRainDrop::move()
{
    x = x + dx;
    y = y + dy;
    z = z - dz;
    if (z < 0.0)
        reset();
}

// Grey at the tail, the rain's colour at the head one step ahead.
void CRainDrop::draw(const GlRgb& color) const
{
    glBegin(GL_LINES);
    glColor3d(0.5, 0.5, 0.5);
    glVertex3d(x, y, z);
    sendColor(color);
    glVertex3d(x + dx, y + dy, z - dz);
    glEnd();
}
