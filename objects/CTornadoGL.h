#ifndef CTORNADOGL_H
#define CTORNADOGL_H

#include <QColor>
#include <QVector>

#include <vector>

class CTornadoDrop;
class CTrigTable;

// The tornado: a set of points drawn one pixel each, each moved one step per frame.
class CTornadoGL
{
public:
    static constexpr int MaxDrops = 1000000;

    CTornadoGL(const CTrigTable* cosTable, const CTrigTable* sinTable);
    ~CTornadoGL();
    CTornadoGL(const CTornadoGL&) = delete;
    CTornadoGL& operator=(const CTornadoGL&) = delete;

    void setColor(const QColor& color);
    QColor color() const;
    // Negative counts give no drops; counts above MaxDrops are limited to it.
    void setDropCount(const int& count);
    int dropCount() const;

    void draw();

    const QVector<CTornadoDrop*>& drops() const { return m_drops; }

private:
    QColor m_color = Qt::lightGray;
    const CTrigTable* m_cosTable = nullptr;
    const CTrigTable* m_sinTable = nullptr;
    std::vector<CTornadoDrop> m_block;
    QVector<CTornadoDrop*> m_drops;
};

#endif
