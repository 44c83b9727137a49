#ifndef CDROPSET_H
#define CDROPSET_H

#include "render/base/GlColor.h"
#include "render/base/RefillSet.h"

#include <QColor>
#include <QVector>

#include <GL/gl.h>

#include <vector>

// What the rain and the tornado share: a set of drops side by side in one block, drawn unlit in
// one colour, each moved one step per frame. Drop gives draw(const GlRgb&) and move().
template <typename Drop> class CDropSet
{
public:
    static constexpr int MaxDrops = 1000000;

    CDropSet(const CDropSet&) = delete;
    CDropSet& operator=(const CDropSet&) = delete;

    void setColor(const QColor& color) { m_color = color; }
    QColor color() const { return m_color; }
    int dropCount() const { return m_drops.size(); }

    // Leaves colour material on, textures and lighting off and the fog as it was.
    void draw()
    {
        glEnable(GL_COLOR_MATERIAL);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        const GlRgb color(m_color);
        for (Drop* drop : qAsConst(m_drops)) {
            drop->draw(color);
            drop->move();
        }
    }

    const QVector<Drop*>& drops() const { return m_drops; }

protected:
    explicit CDropSet(const QColor& color) : m_color(color) {}
    ~CDropSet() = default;

    // Negative counts give no drops; counts above MaxDrops are limited to it. The drops are
    // made by make() in order.
    template <typename Make> void refill(int count, Make make)
    {
        refillBlock(m_block, m_drops, count, MaxDrops, make);
    }

private:
    QColor m_color;
    std::vector<Drop> m_block;
    QVector<Drop*> m_drops;
};

#endif
