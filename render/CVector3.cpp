/*
 * Builds a vector from its three coordinates, neither normalising nor checking them.
 */
#include "render/CVector3.h"

CVector3::CVector3(const double& x, const double& y, const double& z) : x(x), y(y), z(z) {}
