// Every test program starts as the game does: the executive holds the modules' entry points
// before any test runs. Compiled into each test program, so it is there even in one that calls
// nothing else of the support library.
#include "game/modules.h"

namespace {

struct modules_at_start {
    modules_at_start() { register_modules(); }
} g_modules_at_start;

}  // namespace
