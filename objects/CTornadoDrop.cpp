#include "objects/CTornadoDrop.h"

#include "render/base/CTrigTable.h"
#include "render/base/GlColor.h"

#include <GL/gl.h>

#include <cstdlib>

// The brightness is drawn before the values reset() draws.
CTornadoDrop::CTornadoDrop(const CTrigTable* cosTable, const CTrigTable* sinTable)
    : m_cosTable(cosTable), m_sinTable(sinTable)
{
    brightness = (std::rand() % 1000) * 0.0005 + 0.5;
    reset();
}

void CTornadoDrop::reset()
{
    spin = (std::rand() % 100) * 0.001 + 0.2;
    rise = (std::rand() % 1000) * 0.001 + 0.001;
    top = (std::rand() % 10000) * 0.05 + 40.0;
    z = -1.0;
    place();
}

void CTornadoDrop::place()
{
    const double lean = 0.05 * z + twist;
    const double radius = 0.15 * z + baseRadius;
    // The cosine and the sine of an angle share its step in the tables.
    const int a = CTrigTable::index(angle);
    const int o = CTrigTable::index(orbit);
    const int l = CTrigTable::index(lean);
    x = radius * m_cosTable->entry(a) + 20.0 * m_cosTable->entry(o) + 4.0 * m_cosTable->entry(l);
    y = radius * m_sinTable->entry(a) + 20.0 * m_sinTable->entry(o) + 4.0 * m_sinTable->entry(l);
}

// A drop exactly at its top stays for one more frame.
void CTornadoDrop::move()
{
    angle = angle + spin;
    twist = twist + 0.1;
    orbit = orbit + 0.01;
    z = z + rise;
    if (z > top)
        reset();
    else
        place();
}

void CTornadoDrop::draw(const GlRgb& color) const
{
    sendColor(color, brightness);
    glBegin(GL_POINTS);
    glVertex3d(x, y, z);
    glEnd();
}
