#ifndef CRAINDROP_H
#define CRAINDROP_H

struct GlRgb;

// One streak of rain: falls from z = 50 by (dx, dy, -dz) per frame and starts again from the
// top at a new place once it has passed below the ground.
class CRainDrop
{
public:
    CRainDrop();

    void reset();
    void move();
    void draw(const GlRgb& color) const;

    double x = 0.0;
    double dx = 0.0;
    double y = 0.0;
    double dy = 0.0;
    double z = 0.0;
    double dz = 0.0;
};

#endif
