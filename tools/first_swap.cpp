// Preloaded into a program under measurement (LD_PRELOAD): passes every buffer swap on to the
// real GL library and, after the first one (the program's first frame on screen), writes the
// monotonic clock in nanoseconds to the file named by FIRST_SWAP_FILE. bench_frame uses it to
// time the first frame of Marivo and of the baseline alike, from the moment each was started.
#include <GL/glx.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

void noteFirstSwap()
{
    static bool noted = false;
    if (noted)
        return;
    noted = true;
    const char* path = getenv("FIRST_SWAP_FILE");
    if (!path)
        return;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::FILE* f = std::fopen(path, "w");
    if (!f)
        return;
    std::fprintf(f, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fclose(f);
}

} // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    using Swap = void (*)(Display*, GLXDrawable);
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    real(display, drawable);
    noteFirstSwap();
}
