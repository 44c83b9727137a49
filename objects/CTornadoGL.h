#ifndef CTORNADOGL_H
#define CTORNADOGL_H

#include "objects/CDropSet.h"
#include "objects/CTornadoDrop.h"

class CTrigTable;

// The tornado: a set of points drawn one pixel each, each moved one step per frame.
class CTornadoGL : public CDropSet<CTornadoDrop>
{
public:
    CTornadoGL(const CTrigTable* cosTable, const CTrigTable* sinTable);

    // Every call starts a fresh funnel, also for an unchanged count.
    void setDropCount(const int& count);

private:
    const CTrigTable* m_cosTable = nullptr;
    const CTrigTable* m_sinTable = nullptr;
};

#endif
