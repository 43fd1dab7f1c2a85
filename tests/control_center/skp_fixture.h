// Fixtures for the scorekeeper's tests: a small world, a theater with rank-worded missions and a pilot's folder.
#pragma once

#include "control_center/pilot_file.h"
#include "control_center/skp.h"
#include "control_center/skp_internal.h"
#include "forces/ac.h"
#include "forces/se.h"
#include "frame/random.h"
#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/os_public.h"
#include "sim/te.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace skp_test {

// Paths relative to the sandbox directory that the tests read and write, beside the theater and
// mission names in the form the settings and the theater file hold them.
constexpr const char* PILOT_FILE = "pilots/tvnp0001.plt";
constexpr const char* TEMP_FILE = "pilots/tvnp0001.TMP";
constexpr const char* THEATER = "theater\\tvx.thr";
constexpr const char* MISSION_ONE = "cd:theater\\tvx\\m1.mis";
constexpr const char* MISSION_TWO = "cd:theater\\tvx\\m2.mis";

// Fills a fixed char field of the C-style blocks from a std::string.
template <size_t N>
void set_text(char (&field)[N], const std::string& text) {
    // Zeroing the whole field first leaves no bytes from an earlier text and guarantees a
    // terminating NUL.
    std::memset(field, 0, N);
    // At most N - 1 characters are copied, so a long text is cut: with N = 8, "Mira Holt" keeps
    // "Mira Ho" followed by NULs.
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// A name right-aligned in a field, as the pilot file stores it.
inline std::string padded(const std::string& s, size_t width) { return std::string(width - s.size(), ' ') + s; }

// The scorekeeper over a world of one ownship on side 1, active and on the ground at a
// friendly air base, with settings that name a pilot, the theater and its first mission, and
// a flight under way.
struct skp_fixture : sandbox_test {
    // The sandbox comes up first because the directories and files below are made through its dir.
    void SetUp() override {
        sandbox_test::SetUp();
        std::filesystem::create_directories(dir.file("pilots"));
        std::filesystem::create_directories(dir.file("theater/tvx"));
        world_tables = {};
        // Every model id starts with index -1, i.e. no record, until add_model fills one in.
        for (int id = 0; id < VM_IDS; ++id) world_tables.vm_index[id] = -1;
        world_tables.random_seed = -7;
        os_public = {};
        // A hull of 1.0 over a threshold of 0.0, and a negative minimum flight time, which the
        // evaluation cases use for "no time asked".
        os_public.os_hull = 1.0f;
        os_public.os_hull_threshold = 0.0f;
        os_public.os_min_flight_time = -1.0f;
        os_public.instrument.total_fuel = 3000;
        te_block = {};
        air_base_table = {};
        se_list = {};
        settings_block = {};
        set_text(settings_block.pilot_callsign, "Anvil");
        set_text(settings_block.pilot_name, "Mira Holt");
        set_text(settings_block.pilot_file_path, "hd:pilots\\tvnp0001.plt");
        set_text(settings_block.theater_file_name, THEATER);
        set_text(settings_block.main_mission_file_name, MISSION_ONE);
        set_text(settings_block.save_file_path, "save0001.sav");
        settings_block.mission_kind = 1;
        settings_block.flight_day = 15;
        settings_block.flight_month = 6;
        settings_block.flight_year = 96;
        // The ownship and the friendly base share the origin, so at zero altitude the ownship is
        // on the ground at that base.
        place(0, ENTITY_OWNSHIP, 1, 0.0, 0.0, 0.0f);
        add_air_base(1, 0.0, 0.0);
        // Missions m1 and m2 carry the rank words "lieutenant" and "captain" on their third lines.
        write_theater({{"m1", "lieutenant"}, {"m2", "captain"}});
        // Set before skp_init so the scorekeeper starts as if a flight is under way; TearDown
        // clears it again so it does not carry over to the next test.
        flight_flown = 1;
        skp_init();
    }
    // Clears the flight flag before the sandbox goes away.
    void TearDown() override {
        flight_flown = 0;
        sandbox_test::TearDown();
    }

    // The third position component is stored as -altitude, so it points down. State 1 marks the
    // entity as present; the evaluation tests use 0 and 2 for destroyed ones. The default model id
    // 1 is what a shot reports as the launcher type.
    static void place(int slot, uint8_t cls, uint8_t side, double north, double east, float altitude, int32_t vm = 1) {
        world_tables.entity_class[slot] = cls;
        world_tables.entity_side[slot] = side;
        world_tables.entity_state[slot] = 1;
        world_tables.entity_vm_id[slot] = vm;
        world_tables.entity_position[slot] = {north, east, -altitude};
    }
    // A surface entity of the mission's list.
    static void add_surface_unit(int slot, uint8_t side, double north, double east, int32_t vm = 440) {
        place(slot, ENTITY_MOVING_UNIT, side, north, east, 0.0f, vm);
        // The slot is appended to the mission's surface list and also placed in the world tables.
        se_list.entity[se_list.count++] = slot;
    }
    static void add_air_base(uint8_t side, double north, double east) {
        // Each call appends the next base record, so the table grows in call order.
        air_base_record& b = air_base_table.bases[air_base_table.count++];
        b.air_base_side = side;
        b.north = north;
        b.east = east;
    }
    static void add_model(int index, int32_t id, const char* name) {
        // Links the model id to its record index both ways, from id to index and from the record
        // back to its id.
        world_tables.vm_index[id] = index;
        world_tables.vm_records[index].id = id;
        set_text(world_tables.vm_records[index].name, name);
    }
    // The theater's mission list, each mission file with its rank word on its third line.
    void write_theater(const std::vector<std::pair<std::string, std::string>>& missions) const {
        // Two name lines, a bitmap path, a description and a '#' come first. Each mission path
        // follows on its own CRLF line, and a closing '#' ends the list.
        std::string thr = "Kestrel Coast\r\nKestrel Coast\r\ncd:theater\\tvx\\tvx.bmp\r\nA coast.\r\n#\r\n";
        for (const auto& [name, rank] : missions) {
            thr += "cd:theater\\tvx\\" + name + ".mis\r\n";
            // The rank word opens the third line of each mission file, followed by the issuing
            // officer.
            write_file(dir.file("theater/tvx/" + name + ".mis"),
                       name + "\r\nA - active duty\r\n" + rank + " Eirik Sand, wing operations\r\nText.\r\n");
        }
        write_file(dir.file("theater/tvx.thr"), thr + "#\r\n");
    }

    // The message payload holds the ids in order: launcher, target, weapon.
    static void shoot(int32_t launcher, int32_t target, int32_t weapon) {
        const int32_t ids[3] = {launcher, target, weapon};
        skp_handle_message(SKP_CODE_SHOT, ids);
    }
    static void report(uint8_t weapon_class, int32_t weapon, int32_t result, float damage, float time, float miss) {
        // The field after the weapon class is left value-initialized.
        const skp_shot_report r{weapon_class, {}, weapon, result, damage, time, miss};
        skp_handle_message(SKP_CODE_RESULT, &r);
    }
    static void end_mission() { skp_handle_message(SKP_CODE_END_MISSION, nullptr); }

    std::string pilot_bytes() const { return read_file(dir.file(PILOT_FILE)); }
    // The pilot file as the scorekeeper wrote it, parsed back.
    plt_file_record pilot() const {
        const std::string bytes = pilot_bytes();
        plt_file_record out;
        // EXPECT rather than ASSERT: a bad parse is reported, but whatever record was parsed is
        // still returned.
        EXPECT_EQ(plt_parse(bytes.data(), bytes.size(), out), PLT_READ_WHOLE);
        return out;
    }
    void write_pilot(const plt_file_record& file) const { write_file(dir.file(PILOT_FILE), plt_format(file)); }
    static plt_mission_entry entry(const std::string& mission, uint8_t success, int32_t difficulty, int shots = 0) {
        plt_mission_entry e{};
        // Names are right-padded to the long field width, as padded stores them, so entries
        // compare equal with the ones the scorekeeper writes.
        e.theater = padded(THEATER, PLT_LONG_FIELD);
        e.mission = padded(mission, PLT_LONG_FIELD);
        e.result.mission_kind = 1;
        e.result.flight_date = {15, 6, 96};
        e.result.success = success;
        e.result.difficulty = difficulty;
        for (int i = 0; i < shots; ++i) {
            // Each shot starts from the scorekeeper's blank record. Weapons 150, 151 and so on
            // keep the shots apart.
            shot_record s = skp_free_shot();
            s.weapon_entity = 150 + i;
            e.shots.push_back(s);
        }
        return e;
    }
    // Builds a pilot file with the fixture's callsign and name, pilot state 1 and a rank date
    // equal to the flight date.
    static plt_file_record career_of(uint8_t rank, std::vector<plt_mission_entry> entries) {
        plt_file_record f{};
        f.callsign = padded("Anvil", PLT_SHORT_FIELD);
        f.name = padded("Mira Holt", PLT_SHORT_FIELD);
        f.career.rank = rank;
        f.career.pilot_state = 1;
        f.career.rank_date = {15, 6, 96};
        f.entries = std::move(entries);
        return f;
    }
};

}  // namespace skp_test
