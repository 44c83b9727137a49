#ifndef GLCOLOR_H
#define GLCOLOR_H

#include <QColor>

#include <GL/gl.h>

// A colour of the settings with its channels (0 to 255) read out once, for objects that send
// it for every one of their drops in a frame.
struct GlRgb
{
    explicit GlRgb(const QColor& color) : red(color.red()), green(color.green()), blue(color.blue())
    {}

    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
};

// The current GL colour from a colour of the settings, scaled by brightness (1 leaves it as is).
inline void sendColor(const GlRgb& color, double brightness = 1.0)
{
    glColor3d(brightness * color.red / 255.0, brightness * color.green / 255.0,
              brightness * color.blue / 255.0);
}

inline void sendColor(const QColor& color, double brightness = 1.0)
{
    sendColor(GlRgb(color), brightness);
}

#endif
