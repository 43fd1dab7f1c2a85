// A recording stand-in for every module's entry points, for the executive's and queue's tests.
#pragma once

#include "sim/te.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

struct module_call {
    std::string what;    // "init", "restore", "save", "update", "message"
    int module;
    uint32_t code;
    int32_t payload;
    bool operator==(const module_call&) const = default;
};

inline std::vector<module_call>& module_calls() {
    static std::vector<module_call> calls;
    return calls;
}

// What a handler does besides recording: lets a test post from inside a dispatch.
inline void (*&module_message_action())(int module, uint32_t code) {
    static void (*action)(int, uint32_t) = nullptr;
    return action;
}

template <int ID>
struct recorded_module {
    static void init() { module_calls().push_back({"init", ID, 0, 0}); }
    static void restore() { module_calls().push_back({"restore", ID, 0, 0}); }
    static void save() { module_calls().push_back({"save", ID, 0, 0}); }
    static void update() { module_calls().push_back({"update", ID, 0, 0}); }
    static void message(uint32_t code, const void* payload) {
        int32_t value = 0;
        if (payload != nullptr) std::memcpy(&value, payload, sizeof value);
        module_calls().push_back({"message", ID, code, value});
        if (module_message_action() != nullptr) module_message_action()(ID, code);
    }
    static te_module_entry entry() { return {"REC", init, restore, save, update, message}; }
};

// Replaces every module but the executive (or every module, with all = true) by a recorder.
inline void install_recorders(bool all = false) {
    te_module_table_reset();
    auto set = [&](auto rec, int id) {
        if (all || id != MODULE_TE) te_module_table[id] = rec.entry();
    };
    set(recorded_module<0>{}, 0);
    set(recorded_module<1>{}, 1);
    set(recorded_module<2>{}, 2);
    set(recorded_module<3>{}, 3);
    set(recorded_module<4>{}, 4);
    set(recorded_module<5>{}, 5);
    set(recorded_module<6>{}, 6);
    set(recorded_module<7>{}, 7);
    set(recorded_module<8>{}, 8);
    set(recorded_module<9>{}, 9);
    set(recorded_module<10>{}, 10);
    set(recorded_module<11>{}, 11);
    module_calls().clear();
    module_message_action() = nullptr;
}

inline std::vector<int> modules_called(const std::string& what) {
    std::vector<int> ids;
    for (const auto& c : module_calls())
        if (c.what == what) ids.push_back(c.module);
    return ids;
}
