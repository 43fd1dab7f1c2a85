// How late a sound is mixed after the sound library's rest, against one played while its device
// is awake: from the play to the moment the device's thread first reads the sound's samples. The
// play ends its pass as the flight loop's cue player does: the pass hook, with its retrace wait.
// The device is SDL's disk driver unless SDL_AUDIODRIVER names another (the machine's own).
#include "platform/platform.h"
#include "platform/test_hooks.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using steady = std::chrono::steady_clock;

constexpr size_t POOL_SIZE = 1 << 16;
constexpr int32_t SAMPLE_LENGTH = 800;

uint8_t* g_pool = nullptr;
size_t g_page = 4096;
// When the mixer first touched the sample's page since it was shut, in steady-clock nanoseconds.
std::atomic<int64_t> g_touched{0};

// The sample's page is shut before each play: the mixer's first read of the sound traps here,
// which notes the time and opens the page again for the read to go on.
void on_fault(int, siginfo_t* info, void*) {
    auto* at = static_cast<uint8_t*>(info->si_addr);
    if (at < g_pool || at >= g_pool + g_page) {
        signal(SIGSEGV, SIG_DFL);
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    g_touched.store(static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec);
    mprotect(g_pool, g_page, PROT_READ | PROT_WRITE);
}

int64_t now_ns() { return std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now().time_since_epoch()).count(); }

void tick() {}

template <typename Condition>
void pump_until(Condition condition) {
    while (!condition()) {
        plat_pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void open_once() {
    static bool opened = false;
    if (opened) return;
    opened = true;
    g_page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    g_pool = static_cast<uint8_t*>(mmap(nullptr, POOL_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    struct sigaction sa {};
    sa.sa_sigaction = on_fault;
    sa.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &sa, nullptr);
    plat_internal::core_set_headless(false);
    setenv("SDL_AUDIODRIVER", "disk", 0);
    static const std::string device_file = "/tmp/audio_rest_bench." + std::to_string(getpid()) + ".raw";
    setenv("SDL_DISKAUDIOFILE", device_file.c_str(), 0);
    std::atexit([] { unlink(device_file.c_str()); });
    plat_audio_set_pool(g_pool, POOL_SIZE);
    auto* r = static_cast<plat_sample_record*>(plat_audio_pool_take(SAMPLE_LENGTH + 1048, "SMPL"));
    *r = {{'S', 'M', 'P', 'L'}, SAMPLE_LENGTH, SAMPLE_LENGTH, {}};
    for (int i = 0; i < SAMPLE_LENGTH + PLAT_AUDIO_TAIL; ++i) r->data()[i] = static_cast<int8_t>(i % 16 < 8 ? 90 : -90);
    plat_audio_set_sample(1, r);
    plat_audio_setup(2, 35, PLAT_AUDIO_VOICES);
    plat_audio_open(PLAT_AUDIO_DEVICE_MIX);
    plat_audio_bind(0, PLAT_AUDIO_DEVICE_MIX, 0);
    plat_audio_timer_start(tick, 100);
}

// Plays the sample with its page shut and ends the pass; the time until the mixer reads it.
double play_and_time() {
    g_touched = 0;
    mprotect(g_pool, g_page, PROT_NONE);
    const int64_t played = now_ns();
    plat_audio_play(0, 1, 64, PLAT_AUDIO_PERIOD_CLOCK / 16000);
    plat_pass_hook();
    pump_until([] { return g_touched.load() != 0; });
    return static_cast<double>(g_touched.load() - played) / 1e9;
}

void BM_FirstSoundAfterARest(benchmark::State& state) {
    open_once();
    for (auto _ : state) {
        pump_until(plat_timer_resting);
        // The pump after the rest closes the device.
        plat_pump();
        state.SetIterationTime(play_and_time());
    }
}
BENCHMARK(BM_FirstSoundAfterARest)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_SoundWithTheDeviceAwake(benchmark::State& state) {
    open_once();
    for (auto _ : state) {
        // A sound a little while ago keeps the device awake; it has played out by now.
        plat_audio_play(0, 1, 64, PLAT_AUDIO_PERIOD_CLOCK / 16000);
        pump_until([] { return !plat_timer_resting(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        state.SetIterationTime(play_and_time());
    }
}
BENCHMARK(BM_SoundWithTheDeviceAwake)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
