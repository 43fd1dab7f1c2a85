// A count the platform timer's routine advances, read right even while the timer rests.
#pragma once

#include <atomic>
#include <cstdint>

// Makes the calls of the timer's routine that the clock owes it while the timer rests; nothing
// when it does not rest (its thread makes them then) or on the virtual clock.
void plat_timer_catch_up();

// Each read and each write first brings the timer up to the clock, so the count reads what it
// would if the routine had run at every tick, and a value set is never overtaken by ticks owed
// from before it. The routine's own step, fetch_add, runs inside such a catch-up and starts none.
class plat_tick_count {
public:
    constexpr plat_tick_count(int32_t value) : value_(value) {}
    plat_tick_count(const plat_tick_count&) = delete;
    plat_tick_count& operator=(const plat_tick_count&) = delete;

    int32_t load(std::memory_order order = std::memory_order_seq_cst) const {
        plat_timer_catch_up();
        return value_.load(order);
    }
    void store(int32_t value, std::memory_order order = std::memory_order_seq_cst) {
        plat_timer_catch_up();
        value_.store(value, order);
    }
    int32_t exchange(int32_t value, std::memory_order order = std::memory_order_seq_cst) {
        plat_timer_catch_up();
        return value_.exchange(value, order);
    }
    int32_t fetch_add(int32_t step, std::memory_order order = std::memory_order_seq_cst) {
        return value_.fetch_add(step, order);
    }
    operator int32_t() const { return load(); }
    plat_tick_count& operator=(int32_t value) {
        store(value);
        return *this;
    }
    plat_tick_count& operator+=(int32_t step) {
        plat_timer_catch_up();
        value_.fetch_add(step);
        return *this;
    }

private:
    std::atomic<int32_t> value_;
};
