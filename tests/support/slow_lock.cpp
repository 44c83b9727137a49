// Preloaded into the run flag holder and readers of the settings file test (render/settingsfile):
// each flock takes MARIVO_SLOW_LOCK_MS, as in processes the system puts aside at the worst
// moment. An exclusive lock waits before it locks (a holder between creating its lock file and
// locking it), a shared one after it locked (a reader still looking at the file). A reader then
// holds its look across the holder's lock every time, not once in thousands of takes.
#include <sys/file.h>

#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

extern "C" int flock(int fd, int operation)
{
    using Flock = int (*)(int, int);
    static const Flock real = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
    const char* ms = std::getenv("MARIVO_SLOW_LOCK_MS");
    const useconds_t wait = ms ? useconds_t(std::atoi(ms)) * 1000 : 0;
    if (operation & LOCK_EX)
        ::usleep(wait);
    const int result = real(fd, operation);
    if ((operation & LOCK_SH) && result == 0)
        ::usleep(wait);
    return result;
}
