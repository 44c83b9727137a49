// Preloaded into Marivo by the refused-thread test (e2e/refusedthreads). Once the file named by
// MARIVO_REFUSE_THREADS exists, every new thread is refused as a full process limit refuses it
// (EAGAIN), while the threads started before keep running: the same as lowering a running
// program's limit, for any user.
#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    const char* trigger = std::getenv("MARIVO_REFUSE_THREADS");
    if (trigger && ::access(trigger, F_OK) == 0)
        return EAGAIN;
    return real(thread, attr, start, arg);
}
