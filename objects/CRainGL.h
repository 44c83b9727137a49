#ifndef CRAINGL_H
#define CRAINGL_H

#include "objects/CDropSet.h"
#include "objects/CRainDrop.h"

// The rain: a set of drops drawn as short lines, each moved one step per frame.
class CRainGL : public CDropSet<CRainDrop>
{
public:
    CRainGL();

    // Every call starts a fresh set from the top, also for an unchanged count.
    void setDropCount(const int& count);
};

#endif
