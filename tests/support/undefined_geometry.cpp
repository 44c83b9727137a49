// Preloaded into Marivo by the host-window test (e2e/hostgone). When the X server refuses a
// geometry request (the window is gone), Xlib leaves the caller's width and height untouched,
// and a caller that reads them anyway gets whatever its stack held. Here they are given the
// garbage seen in a crashing run (a huge width, no height), so that such a reader in the
// program fails often instead of now and then.
#include <X11/Xlib.h>
#include <dlfcn.h>

extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y,
                               unsigned* width, unsigned* height, unsigned* border, unsigned* depth)
{
    using Get = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*,
                           unsigned*);
    static const Get real = reinterpret_cast<Get>(dlsym(RTLD_NEXT, "XGetGeometry"));
    const Status status = real(display, drawable, root, x, y, width, height, border, depth);
    if (status == 0) {
        *width = 2785535489u;
        *height = 0;
    }
    return status;
}
