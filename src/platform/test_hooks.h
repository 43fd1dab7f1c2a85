// Hooks into the platform layer for tests and benchmarks. They are built into a library of their
// own (platform_test_hooks) that only tests and benchmarks link: the program carries none.
#pragma once

// True while the sound library's timer rests: its thread sleeps until a sound wakes it.
bool plat_timer_resting();

namespace plat_internal {

// A process that stands for a run in a window (false) or a headless one (true), so a test takes
// the paths to a sound device that such a run takes.
void core_set_headless(bool on);

}  // namespace plat_internal
