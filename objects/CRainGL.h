#ifndef CRAINGL_H
#define CRAINGL_H

#include <QColor>
#include <QVector>

#include <vector>

class CRainDrop;

// The rain: a set of drops drawn as short lines, each moved one step per frame.
class CRainGL
{
public:
    static constexpr int MaxDrops = 1000000;

    CRainGL();
    ~CRainGL();
    CRainGL(const CRainGL&) = delete;
    CRainGL& operator=(const CRainGL&) = delete;

    void setColor(const QColor& color);
    QColor color() const;
    // Negative counts give no drops; counts above MaxDrops are limited to it.
    void setDropCount(const int& count);
    int dropCount() const;

    void draw();

    const QVector<CRainDrop*>& drops() const { return m_drops; }

private:
    QColor m_color{85, 0, 127};
    std::vector<CRainDrop> m_block;
    QVector<CRainDrop*> m_drops;
};

#endif
