#ifndef GLCOLOR_H
#define GLCOLOR_H

#include <QColor>

#include <GL/gl.h>

// The current GL colour from a colour of the settings, scaled by brightness (1 leaves it as is).
inline void sendColor(const QColor& color, double brightness = 1.0)
{
    glColor3d(brightness * color.red() / 255.0, brightness * color.green() / 255.0,
              brightness * color.blue() / 255.0);
}

#endif
