#include "objects/CTornadoGL.h"

#include "objects/CTornadoDrop.h"
#include "render/GlColor.h"
#include "render/RefillSet.h"

#include <GL/gl.h>

CTornadoGL::CTornadoGL(const CTrigTable* cosTable, const CTrigTable* sinTable)
    : m_cosTable(cosTable), m_sinTable(sinTable)
{}

CTornadoGL::~CTornadoGL() = default;

void CTornadoGL::setColor(const QColor& color)
{
    m_color = color;
}

QColor CTornadoGL::color() const
{
    return m_color;
}

// Every call starts a fresh funnel, also for an unchanged count.
void CTornadoGL::setDropCount(const int& count)
{
    refillBlock(m_block, m_drops, count, MaxDrops,
                [this] { return CTornadoDrop(m_cosTable, m_sinTable); });
}

int CTornadoGL::dropCount() const
{
    return m_drops.size();
}

void CTornadoGL::draw()
{
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    const GlRgb color(m_color);
    for (CTornadoDrop* drop : qAsConst(m_drops)) {
        drop->draw(color);
        drop->move();
    }
}
