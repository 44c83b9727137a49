#include "render/GlDriverPin.h"

// Linked into every test program: runs before the test's main.
namespace {
const bool pinned = (pinGlDriverForLeakReports(), true);
} // namespace
