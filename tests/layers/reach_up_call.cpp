// A scene object that asks the platform: with CROSS_LAYER it calls a function of a library the
// scene does not link (only marivo, above it, does) and must not link without it.
#ifdef CROSS_LAYER
#include "platform/windowing.h"
#endif

class CReachUp
{
public:
    bool visible() const
    {
#ifdef CROSS_LAYER
        return Platform::displayIsOn();
#else
        return true;
#endif
    }
};

bool reachUpCall()
{
    return CReachUp().visible();
}
