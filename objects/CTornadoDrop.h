#ifndef CTORNADODROP_H
#define CTORNADODROP_H

class CTrigTable;
struct GlRgb;

// One point of the funnel: turns about the funnel's axis while it rises, on a circle that
// widens with height around a foot that itself wanders on a circle of radius 20, and starts
// again from the bottom once above its own top.
class CTornadoDrop
{
public:
    CTornadoDrop(const CTrigTable* cosTable, const CTrigTable* sinTable);

    void reset();
    void place();
    void move();
    void draw(const GlRgb& color) const;

    // Radians; they grow without bound, the tables bring them back within one turn.
    double angle = 0.0;
    double spin = 0.0;
    double twist = 0.0;
    double orbit = 0.0;
    double brightness = 0.0;
    double baseRadius = 1.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double rise = 0.0;
    double top = 0.0;

private:
    const CTrigTable* m_cosTable = nullptr;
    const CTrigTable* m_sinTable = nullptr;
};

#endif
