// Preloaded into Marivo by the test that judges every frame a window shows on a Wayland output
// (wayland/cover): right after each buffer swap, when the frame has been committed to the
// compositor and flushed, the process stops itself, and goes on when the test sends SIGCONT.
// So each frame stays on screen until the test has taken its screenshots.
#include <EGL/egl.h>
#include <csignal>
#include <dlfcn.h>

extern "C" EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface)
{
    using Swap = EGLBoolean (*)(EGLDisplay, EGLSurface);
    // Qt's platform plugin brings the EGL library in later, out of reach of RTLD_NEXT.
    static const Swap real =
        reinterpret_cast<Swap>(dlsym(dlopen("libEGL.so.1", RTLD_LAZY), "eglSwapBuffers"));
    const EGLBoolean swapped = real(display, surface);
    std::raise(SIGSTOP);
    return swapped;
}
