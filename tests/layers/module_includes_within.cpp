// Compiled as the scene library compiles its sources, and read by the include check as one of
// them: the headers the scene may include. Its twin module_includes_crossing.cpp adds a widget.
#include "render/base/CVector3.h"

#include <GL/gl.h>
#include <QColor>
#include <QOpenGLTexture>
#include <QtCore/QVector>
#include <QtGui/QImage>
#include <cmath>
#include <string.h>

double moduleIncludesWithin()
{
    return std::abs(CVector3(1.0, 0.0, 0.0).getX()) + QVector<int>{1}.size() + strlen("sea");
}
