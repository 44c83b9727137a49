#include "objects/CRainGL.h"

#include "objects/CRainDrop.h"
#include "render/GlColor.h"
#include "render/RefillSet.h"

#include <GL/gl.h>

CRainGL::CRainGL() = default;

CRainGL::~CRainGL() = default;

void CRainGL::setColor(const QColor& color)
{
    m_color = color;
}

QColor CRainGL::color() const
{
    return m_color;
}

// Every call starts a fresh set from the top, also for an unchanged count.
void CRainGL::setDropCount(const int& count)
{
    refillBlock(m_block, m_drops, count, MaxDrops, [] { return CRainDrop(); });
}

int CRainGL::dropCount() const
{
    return m_drops.size();
}

void CRainGL::draw()
{
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    const GlRgb color(m_color);
    for (CRainDrop* drop : qAsConst(m_drops)) {
        drop->draw(color);
        drop->move();
    }
}
