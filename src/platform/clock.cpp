// The clock: real time, or virtual time that follows the input script so runs repeat.
#include "platform/internal.h"
#include "platform/platform.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace plat_internal;

namespace {

using steady = std::chrono::steady_clock;

steady::time_point g_start = steady::now();
bool g_virtual = false;
int64_t g_units = 0;                 // virtual time
int64_t g_last_pass_units = 0;
bool g_pass_seen = false;

void (*g_tick_routine)() = nullptr;
int g_tick_hz = 100;
int64_t g_ticks_delivered = 0;      // virtual: ticks handed to the routine so far
std::thread g_timer_thread;
std::atomic<bool> g_timer_running{false};
bool g_timer_exit_registered = false;

// On the real clock the calls fall due at whole periods from the timer's start; whoever makes
// them (the timer's thread, or a reader of a count while the timer rests) holds g_deliver_lock.
std::mutex g_deliver_lock;
steady::time_point g_timer_origin;
std::chrono::nanoseconds g_timer_period{10000000};
int64_t g_timer_delivered = 0;
// Set while this thread runs the routine, which must not start a catch-up of its own.
thread_local bool t_delivering = false;

// The rest: after each tick the thread asks g_may_rest, and on a yes sleeps until timer_wake.
// The question is answered at once (it makes no call that waits on a device), so no tick falls
// due between the last one made and the rest, when readers take over making them.
bool (*g_may_rest)() = nullptr;
std::mutex g_rest_lock;
std::condition_variable g_rest_signal;
bool g_wake_asked = false;          // under g_rest_lock

constexpr int64_t DEFAULT_TICKS_PER_PASS = 2;
constexpr int64_t MAX_TICKS_PER_PASS = 1000;
int64_t g_ticks_per_pass = 0;       // 0 until read

// Whole decimal digits only, kept within the limit as they are read so no value can overflow.
int64_t parse_ticks_per_pass(const char* v) {
    int64_t n = 0;
    for (const char* c = v; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return 0;
        n = n * 10 + (*c - '0');
        if (n > MAX_TICKS_PER_PASS) return 0;
    }
    return n;
}

void deliver_virtual_ticks() {
    int64_t now = g_units / UNITS_PER_TICK;
    if (g_tick_routine != nullptr && g_tick_hz == 100) {
        while (g_ticks_delivered < now) {
            ++g_ticks_delivered;
            g_tick_routine();
        }
    } else {
        g_ticks_delivered = now;
    }
}

// Makes every call due by `now`; the caller holds g_deliver_lock.
void deliver_due(steady::time_point now) {
    const int64_t due = (now - g_timer_origin) / g_timer_period;
    t_delivering = true;
    while (g_timer_delivered < due) {
        ++g_timer_delivered;
        g_tick_routine();
    }
    t_delivering = false;
}

// Sleeps until a sound or the timer's stop wakes it, then makes the calls the rest owes.
void timer_rest() {
    {
        std::unique_lock<std::mutex> hold(g_rest_lock);
        if (!g_wake_asked) {
            clock_timer_resting.store(true);
            g_rest_signal.wait(hold, [] { return g_wake_asked || !g_timer_running.load(); });
        }
        g_wake_asked = false;
    }
    {
        std::lock_guard<std::mutex> hold(g_deliver_lock);
        deliver_due(steady::now());
    }
    clock_timer_resting.store(false);
}

void timer_thread_main() {
    while (g_timer_running.load()) {
        steady::time_point next;
        {
            std::lock_guard<std::mutex> hold(g_deliver_lock);
            next = g_timer_origin + (g_timer_delivered + 1) * g_timer_period;
        }
        std::this_thread::sleep_until(next);
        if (!g_timer_running.load()) break;
        {
            std::lock_guard<std::mutex> hold(g_deliver_lock);
            const auto now = steady::now();
            // After a long stall (a debugger, a suspended laptop) do not replay every lost tick.
            const auto late = now - (g_timer_origin + (g_timer_delivered + 1) * g_timer_period);
            if (late > std::chrono::seconds(1)) g_timer_origin += late;
            deliver_due(now);
        }
        if (g_may_rest == nullptr) continue;
        {
            // A wake asked before this question is answered by it: the sound it announced is seen.
            std::lock_guard<std::mutex> hold(g_rest_lock);
            g_wake_asked = false;
        }
        if (g_may_rest()) timer_rest();
    }
}

}  // namespace

namespace plat_internal {

std::atomic<bool> clock_timer_resting{false};

void clock_start() { g_start = steady::now(); }

void clock_set_virtual(bool on) {
    g_virtual = on;
    g_units = 0;
}

void clock_poll_idle() {
    if (g_virtual) plat_clock_advance(1);
}

void clock_jump_to_tick(int64_t tick) {
    if (!g_virtual) return;
    int64_t target = tick * UNITS_PER_TICK;
    if (target > g_units) plat_clock_advance(target - g_units);
}

void clock_sleep_until(int64_t units) {
    if (g_virtual) {
        if (units > g_units) plat_clock_advance(units - g_units);
        return;
    }
    // The inverse of plat_time_units' rounding down: the first nanosecond that reads `units`.
    int64_t ns = (units * 1000000000LL + UNITS_PER_SECOND - 1) / UNITS_PER_SECOND;
    std::this_thread::sleep_until(g_start + std::chrono::nanoseconds(ns));
}

void clock_restart() {
    clock_set_virtual(false);
    g_last_pass_units = 0;
    g_pass_seen = false;
    g_ticks_delivered = 0;
    g_ticks_per_pass = 0;
    clock_start();
}

int64_t clock_ticks_per_pass() {
    if (g_ticks_per_pass == 0) {
        const char* v = std::getenv("TORVANE_TICKS_PER_PASS");
        g_ticks_per_pass = (v == nullptr || *v == '\0') ? DEFAULT_TICKS_PER_PASS : parse_ticks_per_pass(v);
        if (g_ticks_per_pass < 1) {
            // A pass of no ticks would never move the clock, and a huge one would never end.
            std::fprintf(stderr, "TORVANE_TICKS_PER_PASS must be a whole number from 1 to %lld\n",
                         static_cast<long long>(MAX_TICKS_PER_PASS));
            std::exit(2);
        }
    }
    return g_ticks_per_pass;
}

void clock_forget_ticks_per_pass() { g_ticks_per_pass = 0; }

void timer_start(void (*routine)(), int hz, bool (*may_rest)()) {
    plat_timer_stop();
    if (routine == nullptr || hz <= 0) return;
    g_tick_routine = routine;
    g_tick_hz = hz;
    if (g_virtual) {
        g_ticks_delivered = g_units / UNITS_PER_TICK;
        return;
    }
    g_may_rest = may_rest;
    g_timer_origin = steady::now();
    g_timer_period = std::chrono::nanoseconds(1000000000LL / hz);
    g_timer_delivered = 0;
    g_wake_asked = false;
    g_timer_running.store(true);
    g_timer_thread = std::thread(timer_thread_main);
    if (!g_timer_exit_registered) {
        g_timer_exit_registered = true;
        std::atexit(plat_timer_stop);
    }
}

void timer_wake() {
    std::lock_guard<std::mutex> hold(g_rest_lock);
    g_wake_asked = true;
    g_rest_signal.notify_all();
}

}  // namespace plat_internal

bool plat_virtual_clock() { return g_virtual; }

int64_t plat_time_units() {
    if (g_virtual) return g_units;
    auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now() - g_start).count();
    return elapsed * UNITS_PER_SECOND / 1000000000LL;
}

int64_t plat_ticks() { return plat_time_units() / UNITS_PER_TICK; }

void plat_clock_advance(int64_t units) {
    if (!g_virtual || units <= 0) return;
    g_units += units;
    deliver_virtual_ticks();
    script_check_exhausted(g_units / UNITS_PER_TICK);
}

void plat_delay_ms(int ms) {
    if (ms <= 0) return;
    if (g_virtual) {
        plat_clock_advance(static_cast<int64_t>(ms) * UNITS_PER_SECOND / 1000);
        plat_pump();
        return;
    }
    auto until = steady::now() + std::chrono::milliseconds(ms);
    while (steady::now() < until) {
        plat_pump();
        auto left = until - steady::now();
        std::this_thread::sleep_for(std::min<steady::duration>(left, std::chrono::milliseconds(5)));
    }
}

void plat_wait_until(int64_t units) {
    if (plat_time_units() < units) clock_sleep_until(units);
}

void plat_pass_hook() {
    if (g_virtual) {
        int64_t base = g_pass_seen ? g_last_pass_units : g_units;
        int64_t target = base + clock_ticks_per_pass() * UNITS_PER_TICK;
        if (g_units < target) plat_clock_advance(target - g_units);
        g_last_pass_units = g_units;
        g_pass_seen = true;
    }
    display_pass_end();
}

void plat_timer_start(void (*routine)(), int hz) { timer_start(routine, hz, nullptr); }

void plat_timer_stop() {
    if (g_timer_running.exchange(false)) {
        {
            std::lock_guard<std::mutex> hold(g_rest_lock);
            g_rest_signal.notify_all();
        }
        if (g_timer_thread.joinable()) g_timer_thread.join();
    }
    clock_timer_resting.store(false);
    g_tick_routine = nullptr;
    g_may_rest = nullptr;
}

void plat_timer_catch_up() {
    if (!clock_timer_resting.load() || t_delivering) return;
    // The thread itself is making the calls when the lock is taken: it is awake, not resting.
    std::unique_lock<std::mutex> hold(g_deliver_lock, std::try_to_lock);
    if (hold.owns_lock() && clock_timer_resting.load()) deliver_due(steady::now());
}
