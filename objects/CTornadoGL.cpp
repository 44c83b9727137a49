/*
 * Builds the funnel's drops around two borrowed trig tables, which must outlive the set.
 */
#include "objects/CTornadoGL.h"

CTornadoGL::CTornadoGL(const CTrigTable* cosTable, const CTrigTable* sinTable)
    : CDropSet(QColor(Qt::lightGray)), m_cosTable(cosTable), m_sinTable(sinTable)
{}

void CTornadoGL::setDropCount(const int& count)
{
    refill(count, [this] { return CTornadoDrop(m_cosTable, m_sinTable); });
}
