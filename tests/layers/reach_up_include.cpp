// A scene source that includes the scene widget, which sits above the scene: it compiles (the
// source root is on the scene's include path too), so the include check must refuse it. Without
// CROSS_LAYER it builds with the project, so the check refuses the crossing alone.
#include "render/base/CVector3.h"
#ifdef CROSS_LAYER
#include "render/view/QtSea.h"
#endif

double reachUpInclude()
{
    return CVector3(1.0, 0.0, 0.0).cross(CVector3(0.0, 1.0, 0.0)).getZ();
}
