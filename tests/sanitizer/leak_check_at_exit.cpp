// Ends with threads that hold a block of dynamic TLS, as every test with Mesa's driver does: the
// leak checker then runs over them at exit. Exits 0 when it finished (no leak, no crash of its
// own); run with the suite's sanitizer options.
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>

namespace {

int (*touchThreadLocal)() = nullptr;
pthread_barrier_t allTouched;

void* touchAndStay(void*)
{
    touchThreadLocal();
    pthread_barrier_wait(&allTouched);
    for (;;)
        pause();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    touchThreadLocal = reinterpret_cast<int (*)()>(dlsym(library, "touchThreadLocal"));
    if (!touchThreadLocal) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    constexpr unsigned threads = 8;
    pthread_barrier_init(&allTouched, nullptr, threads + 1);
    for (unsigned i = 0; i < threads; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, touchAndStay, nullptr) != 0) {
            std::fprintf(stderr, "no thread\n");
            return 2;
        }
    }
    pthread_barrier_wait(&allTouched);
    return 0;
}
