#ifndef GLDRIVERPIN_H
#define GLDRIVERPIN_H

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

// Under AddressSanitizer only: keeps Mesa's software driver loaded until the process ends. It
// is otherwise unloaded before the leak report, whose entries from inside it then name no
// module and cannot be told apart from the program's own.
inline void pinGlDriverForLeakReports()
{
#if defined(__SANITIZE_ADDRESS__)
    static void* const driver = dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                       RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    static_cast<void>(driver);
#endif
}

#endif
