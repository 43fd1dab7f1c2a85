// Small main mission files and visual-model databases written into a test's folder.
#pragma once

#include "frame/memstack.h"
#include "frame/settings.h"
#include "support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct vm_fixture_record {
    int32_t id;
    std::string name;
    float dims[9];   // length, width, height, base offset, main gear, half track, gear height, nose gear, rcs
    int32_t emitter;
    std::vector<std::array<float, 3>> stations;
    float vulnerability[17];
};

inline std::string vm_fixture_bytes(const std::vector<vm_fixture_record>& records, int32_t count = INT32_MIN) {
    std::string out;
    auto put = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    int32_t n = count != INT32_MIN ? count : static_cast<int32_t>(records.size());
    put(&n, 4);
    for (const auto& r : records) {
        put(&r.id, 4);
        char name[20] = {};
        std::memcpy(name, r.name.data(), std::min<size_t>(20, r.name.size()));
        put(name, 20);
        put(r.dims, sizeof r.dims);
        put(&r.emitter, 4);
        int32_t stations = static_cast<int32_t>(r.stations.size());
        put(&stations, 4);
        for (const auto& s : r.stations) put(s.data(), 12);
        put(r.vulnerability, sizeof r.vulnerability);
    }
    return out;
}

// A main mission file in CR LF lines, naming the database as its fifth file.
inline std::string mission_fixture_text(const std::string& start_line, const std::string& database,
                                        const std::string& eol = "\r\n") {
    std::vector<std::string> lines = {"TEST_FLIGHT", "T", "captain Test Officer", "free", start_line, "0", "0",
                                      "Briefing text.", "^", "Summary.", "#", "cd:m.own", "cd:m.acm", "cd:m.sem",
                                      "cd:m.abf", database};
    for (const char* label : {"b1.bmp", "b2.bmp", "g8", "r0", "g1", "r1", "g2", "r2", "g3", "r3"}) lines.push_back(label);
    std::string out;
    for (const auto& l : lines) out += l + eol;
    return out;
}

// The ownship file the fixture mission names: model 1 airborne at 10000 ft, nothing carried.
inline std::string own_fixture_bytes() {
    std::string out;
    auto i32 = [&](int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto f32 = [&](float v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto f64 = [&](double v) { out.append(reinterpret_cast<const char*>(&v), 8); };
    i32(1);
    i32(1);
    i32(1);
    f32(600.0f);
    f32(10000.0f);
    f64(300000.0);
    f64(40000.0);
    for (int i = 0; i < 3; ++i) f32(0.0f);
    for (int i = 0; i < 3 + 18; ++i) i32(0);
    f32(5000.0f);
    for (int i = 0; i < 4; ++i) i32(0);
    f32(0.3f);
    f32(-1.0f);
    return out;
}

struct world_fixture : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        std::memset(&settings_block, 0, sizeof settings_block);
        std::strcpy(settings_block.main_mission_file_name, "cd:mission.mis");
        std::strcpy(settings_block.save_file_path, "save.sav");
        write("m.own", own_fixture_bytes());
        write("m.abf", std::string(4, '\0'));
        write("m.acm", std::string(4, '\0'));
        write("m.sem", std::string(12, '\0'));   // no targets, sites or units
    }
    void write(const std::string& name, const std::string& bytes) { write_file(dir.file(name), bytes); }
};
