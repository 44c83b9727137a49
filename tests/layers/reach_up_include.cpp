// Compiled as the scene library compiles its sources: with CROSS_LAYER it includes the scene
// widget, which the scene cannot see, and must not compile.
#include "render/base/CVector3.h"
#ifdef CROSS_LAYER
#include "render/view/QtSea.h"
#endif

double reachUpInclude()
{
    return CVector3(1.0, 0.0, 0.0).cross(CVector3(0.0, 1.0, 0.0)).getZ();
}
