// A library with one thread-local variable: loaded with dlopen, each thread that touches it gets
// a block of dynamic TLS that the C library allocates with the (sanitizer's) malloc.
extern "C" int touchThreadLocal()
{
    thread_local int uses = 0;
    return ++uses;
}
