// The sound library at rest: while nothing sounds its timer and its device sleep, the timer's
// calls keep to the clock, a sound wakes both; the device is closed at the main thread's pump and
// opened by that thread as it asks for a sound; a missing device is one line of the program's own.
#include "platform/platform.h"
#include "platform/test_hooks.h"
#include "support.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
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

// A short click, sample 1, and the same wave looped as sample 2, in a pool of the test's own,
// played on channel 0.
struct one_sample {
    std::vector<uint8_t> pool = std::vector<uint8_t>(1 << 16);
    one_sample() {
        plat_audio_set_pool(pool.data(), pool.size());
        constexpr int32_t LENGTH = 800;
        auto* r = static_cast<plat_sample_record*>(plat_audio_pool_take(LENGTH + 1048, "SMPL"));
        *r = {{'S', 'M', 'P', 'L'}, LENGTH, LENGTH, {}};
        for (int i = 0; i < LENGTH + PLAT_AUDIO_TAIL; ++i) r->data()[i] = static_cast<int8_t>(i % 16 < 8 ? 90 : -90);
        plat_audio_set_sample(1, r);
        // Looped, it sounds until stopped.
        auto* looped = static_cast<plat_sample_record*>(plat_audio_pool_take(LENGTH + 1048, "SMPL"));
        std::memcpy(static_cast<void*>(looped), r, LENGTH + 1048);
        looped->loop_start = 0;
        plat_audio_set_sample(2, looped);
    }
    ~one_sample() { plat_audio_set_pool(nullptr, 0); }
    // An open forgets the channels' voices: the binding comes after it.
    static void play(int sample = 1) {
        plat_audio_bind(0, PLAT_AUDIO_DEVICE_MIX, 0);
        plat_audio_play(0, sample, 64, PLAT_AUDIO_PERIOD_CLOCK / 16000);
    }
    static void stop() { plat_audio_play(0, 0, 0, 0); }
};

// A run in a window whose sound device is SDL's disk driver, which plays into a file of the
// folder from a thread of its own, a buffer at a time.
void open_on_the_disk_driver(const temp_dir& dir, int buffers_per_second = 35) {
    core_set_headless(false);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", dir.file("device.raw").c_str(), 1);
    plat_audio_setup(2, buffers_per_second, PLAT_AUDIO_VOICES);
    plat_audio_open(PLAT_AUDIO_DEVICE_MIX);
}

// Pumps as the main thread's loops do until the condition holds (a hang guard as above).
template <typename Condition>
bool pumped_until(Condition condition) {
    return eventually([&] {
        plat_pump();
        return condition();
    });
}

bool resting_and_closed() { return plat_timer_resting() && sdl_audio_threads() == 0; }
bool awake_and_playing() { return !plat_timer_resting() && sdl_audio_threads() == 1; }

// Opened on the disk driver with the timer started, pumped until both rest: false if they never do.
bool at_rest_on_the_disk_driver(const temp_dir& dir, int buffers_per_second = 35) {
    open_on_the_disk_driver(dir, buffers_per_second);
    plat_audio_timer_start(count_call, 100);
    return pumped_until(resting_and_closed);
}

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

// The timer's thread makes no call of SDL: the device closes at the main thread's pump and opens
// as that thread asks for a sound.
TEST(AudioRest, TheDeviceAndTheTimerSleepWhileNothingSoundsAndASoundWakesThem) {
    temp_dir dir;
    child_result r = run_in_child([&] {
        real_clock();
        g_calls = 0;
        one_sample sample;
        open_on_the_disk_driver(dir);
        // SDL names its thread once the thread runs.
        const bool playing = eventually([] { return sdl_audio_threads() == 1; });
        std::printf("open: %s, %s; ", plat_audio_renders_to_memory() ? "memory" : "device", playing ? "1 playing" : "none playing");
        started_between start{plat_ticks(), 0};
        plat_audio_timer_start(count_call, 100);
        start.last = plat_ticks();
        const bool rests = eventually(plat_timer_resting);
        std::printf("silent: %s, %d playing, ", rests ? "rests" : "never rests", sdl_audio_threads());
        plat_pump();
        std::printf("pumped: %d playing; ", sdl_audio_threads());
        // Read without a catch-up, the calls count only what the timer's thread makes.
        const int64_t calls = g_calls.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int64_t made = g_calls.load() - calls;
        std::printf("its thread made %lld calls, calls %s; ", static_cast<long long>(made), calls_keep_to_clock(start).c_str());
        one_sample::play();
        std::printf("a sound, not pumped: %s; ", eventually(awake_and_playing) ? "awake, 1 playing" : "still asleep");
        const bool rests_again = pumped_until(resting_and_closed);
        std::printf("played out: %s, calls %s", rests_again ? "rests, 0 playing" : "awake", calls_keep_to_clock(start).c_str());
        plat_audio_timer_stop();
        plat_audio_close();
    });
    EXPECT_EQ(r.out,
              "open: device, 1 playing; silent: rests, 1 playing, pumped: 0 playing; "
              "its thread made 0 calls, calls kept; a sound, not pumped: awake, 1 playing; "
              "played out: rests, 0 playing, calls kept");
    EXPECT_EQ(r.err, "") << "SDL's own word on its disk driver stays in SDL";
}

// The process's threads: SDL's thread that plays a device is among them from the moment the
// device opens, before it has named itself.
int threads() {
    int n = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    while (dirent* e = readdir(tasks)) n += e->d_name[0] != '.';
    closedir(tasks);
    return n;
}

// A sound asked for while the device rests starts as it is asked for, whether the main thread
// pumps its events at once or only after a stretch without them (a texture read as the ground
// first shows it, a flight's load): the device opens then, on that thread, before any pump. It is
// heard when the device opened and played what came before it in the disk driver's file, which
// begins anew at each open: a buffer of a tick at a time, at the clock's pace. A sound that waited
// for the pump is seen closed through the whole stretch, whatever the machine's load, and is heard
// after the stretch: five seconds in the longest, 9000 units, against a bound of a second, which a
// busy machine's delays in opening the device and starting its thread stay well under. How soon
// the sound is heard on a quiet machine is bench/audio_rest_bench.cpp's figure.
TEST(AudioRest, ASoundWhileTheDeviceRestsStartsWithoutWaitingForThePump) {
    constexpr double UNITS_HEARD_AT_MOST = 1800;   // a second
    const struct {
        const char* what;
        int no_pump_ms;
    } cases[] = {
        {"pumped at once", 0},
        {"a tenth of a second without a pump", 100},
        {"a second without a pump", 1000},
        {"five seconds without a pump", 5000},
    };
    for (const auto& c : cases) {
        temp_dir dir;
        child_result r = run_in_child([&] {
            real_clock();
            one_sample sample;
            const bool rests = at_rest_on_the_disk_driver(dir, 100);
            const int idle = threads();
            const int64_t asked = plat_time_units();
            one_sample::play();
            // The stretch: the clock is read as the device is seen open, and nothing is pumped.
            int64_t opened = -1;
            const auto stretch_end = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.no_pump_ms);
            do {
                if (threads() > idle) opened = plat_time_units();
                else std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } while (opened < 0 && std::chrono::steady_clock::now() < stretch_end);
            const char* when = opened >= 0 ? "before-the-pump" : "at-the-pump";
            if (opened < 0 && pumped_until([&] { return threads() > idle; })) opened = plat_time_units();
            pumped_until(awake_and_playing);
            pumped_until(resting_and_closed);
            plat_audio_timer_stop();
            plat_audio_close();
            std::printf("%s %s %lld", rests ? "rests" : "never-rests", when, static_cast<long long>(opened - asked));
        });
        std::istringstream said(r.out);
        std::string rests, when;
        long long opened = -1;
        said >> rests >> when >> opened;
        ASSERT_EQ(rests, "rests") << c.what << ": " << r.out << r.err;
        EXPECT_EQ(when, "before-the-pump") << c.what << ": the device opened " << opened << " units after the sound was asked for";
        EXPECT_GE(opened, 0) << c.what;
        const std::string played = read_file(dir.file("device.raw"));
        const size_t sound = played.find_first_not_of('\0');
        ASSERT_NE(sound, std::string::npos) << c.what << ": the device never played the sound";
        // In the clock's units, 1800 a second: a sample is 1800 / 16000.
        const double heard = static_cast<double>(opened) + static_cast<double>(sound / 2) * 1800.0 / 16000.0;
        EXPECT_LE(heard, UNITS_HEARD_AT_MOST) << c.what << ": the device opened " << opened << " units after the sound was asked for "
                                              << "and played " << sound / 2 << " samples before it";
    }
}

// Counted as the program's counters are: a read or a write first catches up with the clock.
plat_tick_count g_count{0};
plat_tick_count g_since_set{0};
void count_tick() {
    g_count.fetch_add(1);
    g_since_set.fetch_add(1);
}

// How far the counts stray from the clock, watched from a thread of its own while the main thread
// plays, pumps and waits. The clock's ticks less the count stay the same while the timer keeps
// up: their spread is the most the count fell behind. Every tenth of a second a second count is
// set to 0, and each later read of it is held against the ticks the clock showed since: a value
// ahead of them was overtaken by ticks owed from before it was set. Each read lies between two
// reads of the clock, taken so that a busy machine's delays make the figures smaller, not larger.
class count_watch {
public:
    count_watch() : thread_([this] { watch(); }) {}
    ~count_watch() { stop(); }
    void stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int64_t worst_lag() const { return most_behind_ - least_behind_; }
    int64_t worst_overtaking() const { return worst_overtaking_; }

private:
    void watch() {
        int64_t set_at = plat_ticks();
        g_since_set = 0;
        for (int n = 1; !done_; ++n) {
            const int64_t before = plat_ticks();
            const int64_t count = g_count.load();
            const int64_t since_set = g_since_set.load();
            const int64_t after = plat_ticks();
            most_behind_ = std::max(most_behind_, before - count);
            least_behind_ = std::min(least_behind_, after - count);
            worst_overtaking_ = std::max(worst_overtaking_, since_set - (after - set_at));
            if (n % 100 == 0) {
                set_at = plat_ticks();
                g_since_set = 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::atomic<bool> done_{false};
    int64_t most_behind_ = INT64_MIN / 2;
    int64_t least_behind_ = INT64_MAX / 2;
    int64_t worst_overtaking_ = 0;
    std::thread thread_;
};

// A device slow to close and to open (SDL's disk driver waiting four seconds a buffer, each buffer
// holding the whole sound): over rests and wakes the counts keep to the clock as a timer that never
// rests does, and no value set is overtaken by ticks owed. A timer that waited on this device would
// fall about 300 ticks behind at each rest, the driver's four seconds less the second of silence
// before the rest. The bound, a second, leaves room for a busy machine, which wakes a timer's
// thread late by a scheduler's delays, far short of a second.
TEST(AudioRest, TheCountsKeepToTheClockWhileASlowDeviceClosesAndOpens) {
    temp_dir dir;
    child_result r = run_in_child([&] {
        real_clock();
        setenv("SDL_DISKAUDIODELAY", "4000", 1);
        one_sample sample;
        open_on_the_disk_driver(dir, 10);
        g_count = 0;
        plat_audio_timer_start(count_tick, 100);
        count_watch watch;
        int rests = 0;
        for (int cycle = 0; cycle < 4; ++cycle) {
            if (cycle > 0) one_sample::play();
            pumped_until(awake_and_playing);
            rests += pumped_until(resting_and_closed);
        }
        watch.stop();
        plat_audio_timer_stop();
        plat_audio_close();
        constexpr int64_t TICKS_LATE_AT_MOST = 100;
        const int64_t lag = watch.worst_lag(), overtaking = watch.worst_overtaking();
        std::printf("%d rests; lag %s; set values %s", rests,
                    lag <= TICKS_LATE_AT_MOST ? "kept" : (std::to_string(lag) + " ticks").c_str(),
                    overtaking <= TICKS_LATE_AT_MOST ? "kept" : ("overtaken by " + std::to_string(overtaking) + " ticks").c_str());
        std::fprintf(stderr, "lag %lld ticks, set values overtaken by %lld at most\n", static_cast<long long>(lag),
                     static_cast<long long>(overtaking));
    });
    EXPECT_EQ(r.out, "4 rests; lag kept; set values kept") << r.err;
}

// A device that will not open again after a rest (here the driver is changed for one with no
// sound server) leaves the sound to the mix in memory and is tried again a while later, not given
// up for the rest of the run; what the libraries say as they look stays off the terminal at
// every open, not only the first.
TEST(AudioRest, ADeviceThatWillNotOpenAfterARestIsTriedAgainLater) {
    temp_dir dir;
    child_result r = run_in_child([&] {
        real_clock();
        one_sample sample;
        std::printf("%s; ", at_rest_on_the_disk_driver(dir) ? "rests" : "never rests");
        // The sound server's library, told to log what it does, says so on standard error as it
        // looks for a server that is not there.
        setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);
        setenv("PULSE_LOG", "4", 1);
        unsetenv("XDG_RUNTIME_DIR");
        one_sample::play(2);
        pumped_until([] { return !plat_timer_resting(); });
        std::printf("a sound without a device: %s, %d playing; ", plat_audio_renders_to_memory() ? "memory" : "device",
                    sdl_audio_threads());
        setenv("SDL_AUDIODRIVER", "disk", 1);
        const bool back = pumped_until([] { return !plat_audio_renders_to_memory() && sdl_audio_threads() == 1; });
        std::printf("tried again: %s; ", back ? "device, 1 playing" : "still memory");
        one_sample::stop();
        std::printf("stopped: %s", pumped_until(resting_and_closed) ? "rests, 0 playing" : "awake");
        plat_audio_timer_stop();
        plat_audio_close();
    });
    EXPECT_EQ(r.out, "rests; a sound without a device: memory, 0 playing; tried again: device, 1 playing; "
                     "stopped: rests, 0 playing");
    EXPECT_EQ(r.err, "torvane: no sound device: the game runs silent\n");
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
