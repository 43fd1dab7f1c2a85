// Small main mission files and visual-model databases written into a test's folder.
#pragma once

#include "formats/mission_files.h"
#include "frame/memstack.h"
#include "frame/settings.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A main mission file in CR LF lines, naming the database as its fifth file.
inline std::string mission_fixture_text(const std::string& start_line, const std::string& database,
                                        const std::string& eol = "\r\n") {
    return mission_text({.header = {"TEST_FLIGHT", "T", "captain Test Officer", "free", start_line, "0", "0"},
                         .briefing = {"Briefing text."},
                         .summary = {"Summary."},
                         .files = {"cd:m.own", "cd:m.acm", "cd:m.sem", "cd:m.abf", database, "b1.bmp", "b2.bmp", "g8", "r0",
                                   "g1", "r1", "g2", "r2", "g3", "r3"},
                         .line_end = eol});
}

// The ownship file the fixture mission names: model 1 airborne at 10000 ft, nothing carried.
inline std::string own_fixture_bytes() {
    own_file_desc own;
    own.north = 300000.0;
    own.east = 40000.0;
    own.gun = own.chaff = own.flares = 0;
    own.fuel = 5000.0f;
    own.min_time = -1.0f;
    return own_file_bytes(own);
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
