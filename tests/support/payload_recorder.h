// A stand-in for module message handlers that keeps every message's whole payload, and may
// hand it on to the module's own handler.
#pragma once

#include "sim/msg.h"
#include "sim/te.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <cstring>
#include <vector>

struct payload_message {
    int module;
    uint32_t code;
    uint8_t payload[MSG_PAYLOAD_SIZE];

    template <typename T>
    T as() const {
        T v;
        std::memcpy(&v, payload, sizeof v);
        return v;
    }
    int32_t i32(int index) const {
        int32_t v;
        std::memcpy(&v, payload + 4 * index, sizeof v);
        return v;
    }
};

inline std::vector<payload_message>& payload_log() {
    static std::vector<payload_message> log;
    return log;
}

// The real handler of each module a recorder hands messages on to (null: keep only).
inline std::array<void (*)(uint32_t, const void*), TE_MODULE_COUNT>& payload_forward() {
    static std::array<void (*)(uint32_t, const void*), TE_MODULE_COUNT> forward{};
    return forward;
}

template <int ID>
void payload_recorded(uint32_t code, const void* payload) {
    payload_message m{ID, code, {}};
    std::memcpy(m.payload, payload, MSG_PAYLOAD_SIZE);
    payload_log().push_back(m);
    if (payload_forward()[ID] != nullptr) payload_forward()[ID](code, payload);
}

// Every module keeps its messages; the listed ones also hand them to their own handlers.
inline void install_payload_recorders(std::initializer_list<int> forwarded = {}) {
    te_module_table_reset();
    payload_forward() = {};
    for (int id : forwarded) payload_forward()[static_cast<size_t>(id)] = te_module_table[static_cast<size_t>(id)].handle_message;
    auto set = [](int id, void (*fn)(uint32_t, const void*)) { te_module_table[static_cast<size_t>(id)].handle_message = fn; };
    set(0, payload_recorded<0>);
    set(1, payload_recorded<1>);
    set(2, payload_recorded<2>);
    set(3, payload_recorded<3>);
    set(4, payload_recorded<4>);
    set(5, payload_recorded<5>);
    set(6, payload_recorded<6>);
    set(7, payload_recorded<7>);
    set(8, payload_recorded<8>);
    set(9, payload_recorded<9>);
    set(10, payload_recorded<10>);
    set(11, payload_recorded<11>);
    payload_log().clear();
}

inline std::vector<payload_message> messages_to(int module, uint32_t code) {
    std::vector<payload_message> out;
    for (const payload_message& m : payload_log())
        if (m.module == module && m.code == code) out.push_back(m);
    return out;
}
