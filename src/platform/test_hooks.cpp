// Hooks into the platform layer for tests and benchmarks, outside the program.
#include "platform/test_hooks.h"

#include "platform/internal.h"

bool plat_timer_resting() { return plat_internal::clock_timer_resting.load(); }

void plat_internal::core_set_headless(bool on) { core_headless = on; }
