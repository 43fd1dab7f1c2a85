// The sound library at rest: while nothing sounds its timer and its device sleep, the timer's
// calls keep to the clock, a sound wakes both; a missing device is one line of the program's own.
#include "platform/internal.h"
#include "platform/platform.h"
#include "support.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace plat_internal;

std::atomic<int64_t> g_calls{0};
void count_call() { g_calls.fetch_add(1); }

// Waits for the condition, polling; a hang guard, not a bound the result depends on.
template <typename Condition>
bool eventually(Condition condition) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// SDL's threads that play a device are named SDLAudioP and the device's number.
int sdl_audio_threads() {
    int n = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    while (dirent* e = readdir(tasks)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        n += name.rfind("SDLAudioP", 0) == 0;
    }
    closedir(tasks);
    return n;
}

// A short unlooped click of a sample in a pool of the test's own, played on channel 0.
struct one_sample {
    std::vector<uint8_t> pool = std::vector<uint8_t>(1 << 16);
    one_sample() {
        plat_audio_set_pool(pool.data(), pool.size());
        constexpr int32_t LENGTH = 800;
        auto* r = static_cast<plat_sample_record*>(plat_audio_pool_take(LENGTH + 1048, "SMPL"));
        *r = {{'S', 'M', 'P', 'L'}, LENGTH, LENGTH, {}};
        for (int i = 0; i < LENGTH + PLAT_AUDIO_TAIL; ++i) r->data()[i] = static_cast<int8_t>(i % 16 < 8 ? 90 : -90);
        plat_audio_set_sample(1, r);
    }
    ~one_sample() { plat_audio_set_pool(nullptr, 0); }
    // An open forgets the channels' voices: the binding comes after it.
    static void play() {
        plat_audio_bind(0, PLAT_AUDIO_DEVICE_MIX, 0);
        plat_audio_play(0, 1, 64, PLAT_AUDIO_PERIOD_CLOCK / 16000);
    }
};

// The ticks the clock shows on either side of the timer's start.
struct started_between {
    int64_t first, last;
};

// The calls made against the ticks the clock has shown since the timer started, each read
// between two reads of the clock (a busy machine may stretch them apart): the timer's ticks fall
// a fraction of a tick away from the clock's, one either way, but never a rest's length behind.
std::string calls_keep_to_clock(started_between start) {
    const int64_t before = plat_ticks();
    plat_timer_catch_up();
    const int64_t calls = g_calls.load();
    const int64_t after = plat_ticks();
    if (calls >= before - start.last - 1 && calls <= after - start.first + 1) return "kept";
    return std::to_string(calls) + " calls in " + std::to_string(after - start.first) + " ticks";
}

// A device on SDL's disk driver, which plays into a file from a thread of its own.
TEST(AudioRest, TheDeviceAndTheTimerSleepWhileNothingSoundsAndASoundWakesThem) {
    temp_dir dir;
    child_result r = run_in_child([&] {
        real_clock();
        g_calls = 0;
        core_set_headless(false);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", dir.file("device.raw").c_str(), 1);
        one_sample sample;
        plat_audio_setup(2, 35, PLAT_AUDIO_VOICES);
        plat_audio_open(PLAT_AUDIO_DEVICE_MIX);
        // SDL names its thread once the thread runs.
        const bool playing = eventually([] { return sdl_audio_threads() == 1; });
        std::printf("open: %s, %s; ", plat_audio_renders_to_memory() ? "memory" : "device", playing ? "1 playing" : "none playing");
        started_between start{plat_ticks(), 0};
        plat_audio_timer_start(count_call, 100);
        start.last = plat_ticks();
        std::printf("silent: %s, ", eventually(plat_timer_resting) ? "rests" : "never rests");
        std::printf("%d playing, ", sdl_audio_threads());
        const int64_t wakeups = plat_timer_wakeups();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::printf("woken %lld times, calls %s; ", static_cast<long long>(plat_timer_wakeups() - wakeups),
                    calls_keep_to_clock(start).c_str());
        one_sample::play();
        bool woke = eventually([] { return !plat_timer_resting() && sdl_audio_threads() == 1; });
        std::printf("a sound: %s; ", woke ? "awake, 1 playing" : "still asleep");
        bool rests = eventually([] { return plat_timer_resting() && sdl_audio_threads() == 0; });
        std::printf("played out: %s, calls %s", rests ? "rests, 0 playing" : "awake", calls_keep_to_clock(start).c_str());
        plat_audio_timer_stop();
        plat_audio_close();
    });
    EXPECT_EQ(r.out,
              "open: device, 1 playing; silent: rests, 0 playing, woken 0 times, calls kept; "
              "a sound: awake, 1 playing; played out: rests, 0 playing, calls kept");
    EXPECT_EQ(r.err, "") << "SDL's own word on its disk driver stays in SDL";
}

// Without a device the timer mixes into memory; after a rest that mix is brought to now before
// a sound starts, so the capture hears the sound when it was played, not when the rest began.
TEST(AudioRest, ASoundAfterARestIsMixedFromWhenItWasPlayed) {
    temp_dir dir;
    const std::string wav = dir.file("capture.wav");
    child_result r = run_in_child([&] {
        real_clock();
        core_set_headless(true);
        setenv("TORVANE_AUDIO_CAPTURE", wav.c_str(), 1);
        one_sample sample;
        plat_audio_setup(2, 35, PLAT_AUDIO_VOICES);
        plat_audio_open(PLAT_AUDIO_DEVICE_MIX);
        plat_audio_timer_start(count_call, 100);
        std::printf("%s; ", plat_audio_renders_to_memory() && eventually(plat_timer_resting) ? "rests" : "never rests");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::printf("played at %lld; ", static_cast<long long>(plat_ticks()));
        one_sample::play();
        // Awake, the timer mixes the sound; played out, it rests again. On a busy machine the
        // timer's thread may be woken some ticks late: the sound cannot start before it is.
        eventually([] { return !plat_timer_resting(); });
        std::printf("awake by %lld; ", static_cast<long long>(plat_ticks()));
        eventually(plat_timer_resting);
        plat_audio_timer_stop();
        plat_audio_close();
    });
    std::istringstream said(r.out);
    std::string rests;
    long long played = -1, awake = -1;
    said >> rests;
    said.ignore(std::strlen(" played at"));
    said >> played;
    said.ignore(std::strlen("; awake by"));
    said >> awake;
    EXPECT_EQ(rests, "rests;") << r.out << r.err;
    const std::string bytes = read_file(wav);
    long long first = -1;
    for (size_t at = 44; at + 1 < bytes.size(); at += 2)
        if (bytes[at] != 0 || bytes[at + 1] != 0) {
            first = static_cast<long long>((at - 44) / 2);
            break;
        }
    // 160 samples a tick: the mix stands at the end of the tick the play came in, which may have
    // turned once since the tick was read, or of the tick the sleeping timer woke in; never at
    // the tick the rest began nor after the timer was seen awake.
    ASSERT_GE(awake, played) << r.out;
    EXPECT_GE(first / 160, played + 1) << r.out;
    EXPECT_LE(first / 160, awake + 2) << r.out;
}

// A window run with no sound device says so once, in a line of its own, and nothing else: not
// what the libraries say as they look for one. The game goes on silent, its mix into memory.
TEST(AudioRest, NoSoundDeviceIsOneLineOfTheProgramsOwn) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> env;
    } cases[] = {
        {"ALSA without the card it is given", {{"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", "hw:99"}}},
        {"a driver that does not exist", {{"SDL_AUDIODRIVER", "nosuchdriver"}}},
        {"a sound server that is not there, without XDG_RUNTIME_DIR",
         {{"SDL_AUDIODRIVER", "pulseaudio"}, {"PULSE_SERVER", "unix:/nonexistent/native"}, {"XDG_RUNTIME_DIR", nullptr}}},
    };
    for (const auto& c : cases) {
        child_result r = run_in_child([&] {
            real_clock();
            core_set_headless(false);
            for (const auto& [name, value] : c.env) value != nullptr ? setenv(name, value, 1) : unsetenv(name);
            for (int open = 0; open < 2; ++open) {
                plat_audio_open(PLAT_AUDIO_DEVICE_MIX);
                std::printf("%s ", plat_audio_renders_to_memory() ? "memory" : "device");
                plat_audio_close();
            }
        });
        EXPECT_EQ(r.out, "memory memory ") << c.name;
        EXPECT_EQ(r.err, "torvane: no sound device: the game runs silent\n") << c.name;
    }
}

// A player who meets that line looks it up in the README, which quotes it and says it does no harm.
TEST(AudioRest, TheReadmeQuotesTheSilentRunsLineAndCallsItHarmless) {
    const std::string readme = read_file(std::string(TORVANE_SOURCE_DIR) + "/README.md");
    EXPECT_NE(readme.find("A machine without a sound device prints \"torvane: no sound device: the game runs silent\" when\n"
                          "the game starts: that is harmless, and the game plays on without sound."),
              std::string::npos);
}

}  // namespace
