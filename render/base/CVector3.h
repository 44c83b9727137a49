#ifndef CVECTOR3_H
#define CVECTOR3_H

// A point or direction in scene units (z points up).
class CVector3
{
public:
    CVector3(const double& x, const double& y, const double& z);

    double getX() const { return x; }
    double getY() const { return y; }
    double getZ() const { return z; }

    // This vector times other, right-handed: x cross y is z.
    CVector3 cross(const CVector3& other) const;

private:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

#endif
