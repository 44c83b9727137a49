/*
 * Stores three components and computes cross products; swapping the two operands flips the
 * result's sign.
 */
#include "render/base/CVector3.h"

CVector3::CVector3(const double& x, const double& y, const double& z) : x(x), y(y), z(z) {}

CVector3 CVector3::cross(const CVector3& other) const
{
    return CVector3(y * other.z - z * other.y, z * other.x - x * other.z,
                    x * other.y - y * other.x);
}
