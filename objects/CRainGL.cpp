#include "objects/CRainGL.h"

#include "objects/CRainDrop.h"

#include <GL/gl.h>

#include <algorithm>

CRainGL::CRainGL() = default;

CRainGL::~CRainGL()
{
    qDeleteAll(m_drops);
}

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
    qDeleteAll(m_drops);
    m_drops.fill(nullptr);
    m_drops.resize(std::clamp(count, 0, MaxDrops));
    for (CRainDrop*& drop : m_drops)
        drop = new CRainDrop;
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
    for (CRainDrop* drop : m_drops) {
        drop->draw(m_color);
        drop->move();
    }
}
