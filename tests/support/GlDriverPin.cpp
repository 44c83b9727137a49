// Linked into every program that links the scene in an AddressSanitizer build, and only there
// (CMakeLists.txt).
//
// Mesa's software driver is otherwise unloaded before the leak report, whose entries from inside
// it then name no module and cannot be told apart from the program's own (nor suppressed by
// library name). Loading it once more before main, never to be unloaded, keeps it mapped until
// the process ends. The path is where Debian's Mesa puts it on x86-64.

#include <dlfcn.h>

namespace {

void* const pinnedGlDriver =
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);

} // namespace
