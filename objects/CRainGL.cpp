/*
 * Sets the rain's starting colour and builds its drops afresh.
 */
#include "objects/CRainGL.h"

CRainGL::CRainGL() : CDropSet(QColor(85, 0, 127)) {}

void CRainGL::setDropCount(const int& count)
{
    refill(count, [] { return CRainDrop(); });
}
