// The briefing entity files read into their tables, their refusals, and the selected mission
// plotted from them onto the briefing map.
#include "control_center/missions.h"
#include "control_center/missions_briefing.h"
#include "formats/acm_writer.h"
#include "formats/mission_files.h"
#include "formats/sem_writer.h"
#include "frame/image.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "maps/map.h"
#include "mission_fixture.h"
#include "support.h"
#include "view/group.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace cc_test;

// Reads a T out of a fixed-size record at a byte offset through memcpy, so fields at unaligned
// offsets such as 12 or 36 can be checked without alignment trouble; offset plus sizeof(T) has to
// stay within N, since the copy is not bounded by the record's size.
template <typename T, size_t N>
T field(const std::array<uint8_t, N>& record, size_t offset) {
    T value{};
    std::memcpy(&value, record.data() + offset, sizeof value);
    return value;
}

// Every briefing test runs in its own sandbox. The base SetUp runs first so that dir exists before
// the map symbols are copied into it, and the image slots are reset so that pictures an earlier
// test loaded are not seen here.
struct Briefing : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        image_reset_slots();
        copy_map_symbols(dir);
    }
    // Builds a surface file holding only n static entities, with ids from 10 upward and all of
    // model 401. So statics(165) ends with id 174, and statics(2) leaves the site and unit
    // sections empty.
    static sem_file statics(int n) {
        sem_file f;
        for (int i = 0; i < n; ++i) f.statics.push_back({.e = {.id = 10 + i, .model = 401}});
        return f;
    }
    // Drops the last drop bytes: cutting a 100-byte file by 4 leaves 96. drop must be at most the
    // string's size.
    static std::string cut(const std::string& bytes, size_t drop) { return bytes.substr(0, bytes.size() - drop); }
};

// Writes one entity of each section, reads the file, and checks each table record field by field
// at byte offsets, so any change to a record's layout shows up here as a moved offset.
TEST_F(Briefing, SurfaceEntitiesInTheirThreeTables) {
    sem_file f;
    f.statics.push_back({.e = {.id = 21, .model = 401, .side = 2, .north = 1000.0, .east = 2000.0, .heading = 0.5f}, .threshold = 0.7f});
    f.sites.push_back({.e = {.id = 22, .model = 405}, .cls = 9,
                       .d = {.state = 2, .site_type = 3, .linked = {5, 6}, .targets = {0, 7, 8}}, .threshold = 0.25f,
                       .mask = {1.0f, 2.0f}});
    f.units.push_back({.e = {.id = 23, .model = 5, .side = 1}, .d = {.linked = {9}, .targets = {}}, .threshold = 0.5f,
                       .route_start = 12.0f, .route_loop = 0,
                       .route = {{10.0f, 5000.0, 6000.0}, {20.0f, 7000.0, 8000.0}}, .mask = {3.0f}});
    write_file(dir.file("e.sem"), sem_file_bytes(f));
    missions_read_surface_entities("e.sem");

    ASSERT_EQ(missions_static_targets.count, 1);
    const auto& s = missions_static_targets.records[0];
    // Static record layout: id at 0, model at 8, the side as a single byte at 12, north and east
    // as doubles at 16 and 24, heading at 36 and threshold at 40.
    EXPECT_EQ(field<int32_t>(s, 0), 21);
    EXPECT_EQ(field<int32_t>(s, 4), 1) << "shown on the briefing map";
    EXPECT_EQ(field<int32_t>(s, 8), 401);
    EXPECT_EQ(s[12], 2);
    EXPECT_EQ(field<double>(s, 16), 1000.0);
    EXPECT_EQ(field<double>(s, 24), 2000.0);
    EXPECT_EQ(field<float>(s, 36), 0.5f);
    EXPECT_EQ(field<float>(s, 40), 0.7f);

    ASSERT_EQ(missions_threat_sites.count, 1);
    const auto& t = missions_threat_sites.records[0];
    EXPECT_EQ(field<int32_t>(t, 0), 22);
    EXPECT_EQ(field<float>(t, 40), 0.25f) << "the threshold, which the file holds after the lists";
    // The site's class (9) is at 44 and its state (2) at 48. The linked list keeps its count at 72
    // and its ids from 76.
    EXPECT_EQ(field<int32_t>(t, 44), 9);
    EXPECT_EQ(field<int32_t>(t, 48), 2);
    EXPECT_EQ(field<int32_t>(t, 72), 2);
    EXPECT_EQ(field<int32_t>(t, 76), 5);
    EXPECT_EQ(field<int32_t>(t, 80), 6);
    EXPECT_EQ(field<int32_t>(t, 84), 0) << "past the list's count";
    EXPECT_EQ(field<int32_t>(t, 92), 3);
    EXPECT_EQ(field<int32_t>(t, 104), 8);
    // The two mask values start at 136, past the site's lists.
    EXPECT_EQ(field<float>(t, 136), 1.0f);
    EXPECT_EQ(field<float>(t, 140), 2.0f);

    ASSERT_EQ(missions_moving_targets.count, 1);
    const auto& m = missions_moving_targets.records[0];
    // Moving targets share the static layout at the front: model at 8 and threshold at 40.
    EXPECT_EQ(field<int32_t>(m, 8), 5);
    EXPECT_EQ(field<float>(m, 40), 0.5f);
    // The linked list holds a count of 1 at 84 and id 9 at 88. The empty target list reads a count
    // of 0 at 104.
    EXPECT_EQ(field<int32_t>(m, 84), 1);
    EXPECT_EQ(field<int32_t>(m, 88), 9);
    EXPECT_EQ(field<int32_t>(m, 104), 0);
    // The route start time is at 148, the loop flag at 152 and the point count at 156.
    EXPECT_EQ(field<float>(m, 148), 12.0f);
    EXPECT_EQ(field<int32_t>(m, 152), 0);
    EXPECT_EQ(field<int32_t>(m, 156), 2);
    // Route points start at 160 and take 24 bytes each: a float, then north and east doubles at +4
    // and +12. The second point's north is therefore at 188 and its east at 196.
    EXPECT_EQ(field<double>(m, 160 + 24 + 4), 7000.0);
    EXPECT_EQ(field<double>(m, 160 + 24 + 12), 8000.0);
    // The unit's mask begins at 400, after the whole route area.
    EXPECT_EQ(field<float>(m, 400), 3.0f);

    // Another mission refills every table from its own counts.
    write_file(dir.file("e.sem"), sem_file_bytes(statics(2)));
    missions_read_surface_entities("e.sem");
    EXPECT_EQ(missions_static_targets.count, 2);
    // Both counts are zero, which shows that the first file's site and unit are not kept when the
    // next file has none.
    EXPECT_EQ(missions_threat_sites.count, 0);
    EXPECT_EQ(missions_moving_targets.count, 0);
}

// Each section holds up to 165 records, and the last one lands in slot 164. One record more in any
// section ends the read with a message that names that section.
TEST_F(Briefing, SectionsHoldAtMost165) {
    write_file(dir.file("e.sem"), sem_file_bytes(statics(165)));
    missions_read_surface_entities("e.sem");
    EXPECT_EQ(missions_static_targets.count, 165);
    // statics numbers its ids from 10, so slot 164 holds 10 + 164 = 174. This shows the last
    // record is read whole and in order.
    EXPECT_EQ(field<int32_t>(missions_static_targets.records[164], 0), 174);

    sem_file sites, units;
    // Default entities are enough here, because only the section's count is checked against the
    // limit.
    for (int i = 0; i < 166; ++i) sites.sites.push_back({});
    for (int i = 0; i < 166; ++i) units.units.push_back({});
    const struct {
        sem_file file;
        const char* message;
    } cases[] = {{statics(166), "Too many fixed surface targets"},
                 {sites, "Too many fixed threat sites"},
                 {units, "Too many moving surface targets"}};
    for (const auto& c : cases) {
        write_file(dir.file("e.sem"), sem_file_bytes(c.file));
        // The same file name is rewritten for each case and read from the start, so the oversized
        // section is caught whichever of the three it is.
        const fatal_error e = fatal_of([] { missions_read_surface_entities("e.sem"); });
        EXPECT_EQ(e.message, c.message);
    }
}

// Writes two bases: one with two runways, and one whose name fills its whole field.
TEST_F(Briefing, AirBasesKeepShortNamesAndReadOnTenBytesLater) {
    air_base_desc base{"AB", 2, 1000.0, 2000.0, 55.0f,
                       {{"09", "27L", 1100.0, 2100.0, 90.0f, 9000.0f, 150.0f, 1.0f, 2.0f, 1},
                        {"27", "09R", 1200.0, 2200.0, 270.0f, 9000.0f, 150.0f, 1.0f, 2.0f, 0}}};
    air_base_desc full{"ABCDEFGHIJ", 1, 0.0, 0.0, 0.0f, {}};
    write_file(dir.file("a.abf"), air_base_file_bytes({base, full}));
    missions_read_airbase_file("a.abf");
    ASSERT_EQ(missions_air_bases.count, 2);
    const auto& b = missions_air_bases.records[0];
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data()), "AB");
    EXPECT_EQ(field<int32_t>(b, 12), 1);
    // The base's second value (2) is stored as one byte at 16, and its north as a double at 20.
    EXPECT_EQ(b[16], 2);
    EXPECT_EQ(field<double>(b, 20), 1000.0);
    // The runway count is at 40. Each runway's two names take ten bytes apiece, at 44 and 54.
    EXPECT_EQ(field<int32_t>(b, 40), 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 44)), "09");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 54)), "27L");
    EXPECT_EQ(field<double>(b, 64), 1100.0);
    EXPECT_EQ(field<float>(b, 80), 90.0f);
    // Runways are 64 bytes apart: the first runway's north is at 64 and the second's at 128.
    EXPECT_EQ(field<double>(b, 128), 1200.0);
    // A name that fills its field is cut there, and the record still ends it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(missions_air_bases.records[1].data())), "ABCDEFGHIJ");
    // The byte at 16 still reads 1, the value given for this base, so the ten-character name did
    // not push the fields after it.
    EXPECT_EQ(missions_air_bases.records[1][16], 1);
}

// Writes two identical aircraft and checks the second record. A wrong record stride would show
// here even if the first record read correctly.
TEST_F(Briefing, AircraftAndTheOwnship) {
    acm_aircraft a{.id = 4, .model = 2, .side = 2, .north = 3000.0, .east = 4000.0, .heading = 45.0f,
                   .stations = {{1, 2}, {3, 4}}, .route = {{.north = 10.0, .east = 20.0}}, .targets = {7, 8}};
    write_file(dir.file("a.acm"), acm_file_bytes({a, a}));
    missions_read_aircraft_file("a.acm");
    ASSERT_EQ(missions_aircraft.count, 2);
    const auto& r = missions_aircraft.records[1];
    EXPECT_EQ(field<int32_t>(r, 8), 2);
    EXPECT_EQ(r[16], 2);
    EXPECT_EQ(field<double>(r, 40), 3000.0);
    EXPECT_EQ(field<double>(r, 48), 4000.0);
    EXPECT_EQ(field<float>(r, 56), 45.0f);
    // The station count is at 68, followed by pairs of int32 from 72. The second pair's first
    // value, 3, is therefore at 80.
    EXPECT_EQ(field<int32_t>(r, 68), 2);
    EXPECT_EQ(field<int32_t>(r, 80), 3);
    // The route count is at 132. The point's north double sits 4 bytes into the point, at 140.
    EXPECT_EQ(field<int32_t>(r, 132), 1);
    EXPECT_EQ(field<double>(r, 136 + 4), 10.0);
    // The target count is at 656 and the ids start at 660, so the second target, 8, is at 664.
    EXPECT_EQ(field<int32_t>(r, 656), 2);
    EXPECT_EQ(field<int32_t>(r, 664), 8);

    own_file_desc own{.vm_id = 1, .north = 5000.0, .east = 6000.0, .heading = 90.0f, .fuel = 6500.0f,
                      .route = {{0.0f, 100.0, 200.0, -900.0f}, {0.0f, 300.0, 400.0, -900.0f}}, .priority = {21, 22}};
    write_file(dir.file("o.own"), own_file_bytes(own));
    missions_read_ownship_file("o.own");
    const auto& o = missions_ownship_block;
    // In the ownship block, north is at 20, fuel at 132 and the route count at 136.
    EXPECT_EQ(field<double>(o, 20), 5000.0);
    EXPECT_EQ(field<float>(o, 132), 6500.0f);
    EXPECT_EQ(field<int32_t>(o, 136), 2);
    // Route points start at 140 and take 24 bytes each, as for moving targets. The second point's
    // north is at 168 and its east at 176.
    EXPECT_EQ(field<double>(o, 140 + 24 + 4), 300.0);
    EXPECT_EQ(field<double>(o, 140 + 24 + 12), 400.0);
    // The objective count is at 380 and the ids start at 384, so the second objective, 22, is at
    // 388.
    EXPECT_EQ(field<int32_t>(o, 380), 2);
    EXPECT_EQ(field<int32_t>(o, 388), 22);
    // Reading the ownship file marks its objective ids on the map's list: 22 is an objective, and
    // 23 is not.
    EXPECT_EQ(map_id_listed(22), 1);
    EXPECT_EQ(map_id_listed(23), 0);
}

// Each reader names the file it was given. A missing file gives ERR_FILE_NOT_FOUND. A file with a
// count the reader refuses, or one that ends early, gives ERR_GENERAL with that reader's "damaged"
// message.
TEST_F(Briefing, MissingAndDamagedFilesNameTheFile) {
    own_file_desc eleven;
    for (int i = 0; i < 11; ++i) eleven.route.push_back({0.0f, 1.0, 2.0, 0.0f});
    own_file_desc objectives;
    objectives.priority.assign(11, 5);
    // Builds an aircraft with six stations, the count the "six stores" case expects to be refused.
    acm_aircraft many_stations{.stations = std::vector<std::pair<int32_t, int32_t>>(6, {1, 1})};
    sem_file five_links;
    five_links.sites.push_back({.d = {.linked = {1, 2, 3, 4, 5}}});
    air_base_desc five_runways{"X", 1, 0.0, 0.0, 0.0f, std::vector<runway_desc>(5)};
    const struct {
        const char* what;
        std::string bytes;   // empty: no file at all
        void (*read)(const char*);
        const char* message;
        int32_t number;
    } cases[] = {
        {"no surface file", "", missions_read_surface_entities, "surface entity file not found", ERR_FILE_NOT_FOUND},
        {"no ownship file", "", missions_read_ownship_file, "ownship file not found", ERR_FILE_NOT_FOUND},
        {"no aircraft file", "", missions_read_aircraft_file, "vudor aircraft file not found", ERR_FILE_NOT_FOUND},
        {"no air base file", "", missions_read_airbase_file, "airbase file not found", ERR_FILE_NOT_FOUND},
        {"11 waypoints", own_file_bytes(eleven), missions_read_ownship_file, "ownship file is damaged", ERR_GENERAL},
        {"11 objectives", own_file_bytes(objectives), missions_read_ownship_file, "ownship file is damaged", ERR_GENERAL},
        {"an ownship file cut short", cut(own_file_bytes({}), 12 + 8 + 4), missions_read_ownship_file, "ownship file is damaged",
         ERR_GENERAL},
        {"six stores", acm_file_bytes({many_stations}), missions_read_aircraft_file, "vudor aircraft file is damaged", ERR_GENERAL},
        {"eleven aircraft", acm_file_bytes(std::vector<acm_aircraft>(11)), missions_read_aircraft_file,
         "vudor aircraft file is damaged", ERR_GENERAL},
        {"an aircraft cut short", cut(acm_file_bytes({acm_aircraft{}}), 4), missions_read_aircraft_file,
         "vudor aircraft file is damaged", ERR_GENERAL},
        {"five linked sites", sem_file_bytes(five_links), missions_read_surface_entities, "surface entity file is damaged",
         ERR_GENERAL},
        {"a negative count", std::string("\xff\xff\xff\xff", 4), missions_read_surface_entities, "surface entity file is damaged",
         ERR_GENERAL},
        {"a unit cut short", cut(sem_file_bytes({.units = {sem_unit{}}}), 1), missions_read_surface_entities,
         "surface entity file is damaged", ERR_GENERAL},
        {"five runways", air_base_file_bytes({five_runways}), missions_read_airbase_file, "airbase file is damaged", ERR_GENERAL},
        {"21 air bases", air_base_file_bytes(std::vector<air_base_desc>(21, air_base_desc{"B", 1, 0.0, 0.0, 0.0f, {}})),
         missions_read_airbase_file, "airbase file is damaged", ERR_GENERAL},
        {"a count cut short", std::string(2, '\0'), missions_read_airbase_file, "airbase file is damaged", ERR_GENERAL},
    };
    for (const auto& c : cases) {
        // The readers open "x.bin" from the working directory, the sandbox. This removes the
        // previous case's file there; without it, a case with empty bytes would read the last
        // case's file instead of finding none.
        std::remove("x.bin");
        if (!c.bytes.empty()) write_file(dir.file("x.bin"), c.bytes);
        const fatal_error e = fatal_of([&] { c.read("x.bin"); });
        EXPECT_EQ(e.message, c.message) << c.what;
        // The error carries the file name as it was passed, not the sandbox path.
        EXPECT_EQ(e.file_name, "x.bin") << c.what;
        EXPECT_EQ(e.number, c.number) << c.what;
    }
}

// ---- the plot ---------------------------------------------------------------------------------------

struct BriefingPlot : Briefing {
    // The path buffers are allocated before the map is reset, and TearDown frees them before the
    // sandbox's own teardown runs.
    void SetUp() override {
        Briefing::SetUp();
        alloc_path_buffers();
        map_reset();
        // The ownship at the theater's (3, 2) cell, flying north-east, told to destroy slot 21.
        own_file_desc own{.vm_id = 1, .side = 1, .north = 2.5 * MAP_CELL_FEET, .east = 3.5 * MAP_CELL_FEET, .heading = 60.0f,
                          .route = {{0.0f, 3.2 * MAP_CELL_FEET, 4.1 * MAP_CELL_FEET, 0.0f}}, .priority = {21}};
        write_file(dir.file("m.own"), own_file_bytes(own));
        sem_file sem;
        // Slot 21 at (3, 3) cells is the ownship's objective. Slot 22 is written with briefed 0:
        // the plot must leave it out, but group loading still flags its model.
        sem.statics.push_back({.e = {.id = 21, .model = 406, .side = 2, .north = 3.0 * MAP_CELL_FEET, .east = 3.0 * MAP_CELL_FEET}});
        sem.statics.push_back({.e = {.id = 22, .model = 407, .side = 2, .north = 2.0 * MAP_CELL_FEET, .east = 2.0 * MAP_CELL_FEET,
                                     .briefed = 0}});
        // A column of tanks heading east: the file holds radians.
        sem.units.push_back({.e = {.id = 23, .model = 5, .side = 2, .north = 1.0 * MAP_CELL_FEET, .east = 1.0 * MAP_CELL_FEET,
                                   .heading = static_cast<float>(std::numbers::pi / 2)}});
        write_file(dir.file("m.sem"), sem_file_bytes(sem));
        // The aircraft file holds its heading in degrees, 180 for south, unlike the radians of the
        // surface file.
        write_file(dir.file("m.acm"), acm_file_bytes({{.id = 1, .model = 2, .side = 2, .north = 4.0 * MAP_CELL_FEET,
                                             .east = 4.0 * MAP_CELL_FEET, .heading = 180.0f}}));
        // Runways 09 and 27 sit at east 5.0 and 5.2 cells, so HOME is plotted at their midpoint,
        // 5.1. STRIP has a single runway at 1.0. HIDDEN carries a 0 in its extra field: it is
        // read, but not plotted.
        runway_desc r09{"09", "27", 2.0 * MAP_CELL_FEET, 5.0 * MAP_CELL_FEET, 90.0f, 9000.0f, 150.0f, 0.0f, 0.0f, 1};
        runway_desc r27{"27", "09", 2.0 * MAP_CELL_FEET, 5.2 * MAP_CELL_FEET, 270.0f, 9000.0f, 150.0f, 0.0f, 0.0f, 0};
        runway_desc lone{"36", "18", 1.0 * MAP_CELL_FEET, 1.0 * MAP_CELL_FEET, 0.0f, 9000.0f, 150.0f, 0.0f, 0.0f, 0};
        air_base_desc shown{"HOME", 1, 0.0, 0.0, 0.0f, {r09, r27}};
        air_base_desc one_runway{"STRIP", 3, 0.0, 0.0, 0.0f, {lone}};
        air_base_desc hidden{"HIDDEN", 1, 0.0, 0.0, 0.0f, {r09, r27}, 0};
        write_file(dir.file("m.abf"), air_base_file_bytes({shown, one_runway, hidden}));
        write_mission_text();
    }
    void TearDown() override {
        free_path_buffers();
        Briefing::TearDown();
    }
    void write_mission_text() {
        mission_desc d;
        write_file(dir.file("m.mis"), mission_text(d));
    }
    // The three counters passed by reference start at 0. Each test hands the returned record back
    // to missions_free_record once loading is done.
    static mission_record* read_mission() {
        int32_t t = 0, a = 0, i = 0;
        return missions_read_mission_file("m.mis", t, a, i);
    }
    // Returns the first plotted object of the given kind, or nullptr. A kind that is plotted more
    // than once, such as air bases, needs its own loop in the test.
    static const map_object* find(int32_t kind) {
        for (int32_t i = 0; i < map_object_list.count; ++i)
            if (map_object_list.objects[static_cast<size_t>(i)].kind == kind) return &map_object_list.objects[static_cast<size_t>(i)];
        return nullptr;
    }
};

// Group 299 is flagged before loading; after loading its flag is gone, while the groups of this
// mission's entities carry it.
TEST_F(BriefingPlot, TheMissionsFilesGroupsAndPathBuffers) {
    group_set_flags(299, GROUP_BRIEFING);   // left by another mission
    mission_record* m = read_mission();
    ASSERT_NE(m, nullptr);
    missions_load_briefing_entities_of(*m);
    missions_free_record(m);
    // Path buffers 1 to 8 receive the group names and the r-file names, alternating in this order.
    const char* expected[] = {"g8.grp", "r0.grp", "g1.grp", "r1.grp", "g2.grp", "r2.grp", "g3.grp", "r3.grp"};
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(path_buffers[1 + i], expected[i]) << "buffer " << 1 + i;
    // Model 407 is flagged even though its slot is not briefed: group loading follows the file's
    // models, not what the map will show.
    for (int g : {406, 407, 5, 2, 1}) EXPECT_EQ(group_table[static_cast<size_t>(g)].flags & GROUP_BRIEFING, GROUP_BRIEFING) << g;
    EXPECT_EQ(group_table[299].flags & GROUP_BRIEFING, 0);
    EXPECT_EQ(group_table[3].flags & GROUP_BRIEFING, 0);
    // All three bases are read, HIDDEN included; only the plot leaves it out.
    EXPECT_EQ(missions_air_bases.count, 3);
}

TEST_F(BriefingPlot, ThePlotTakesWhatTheMapShows) {
    mission_record* m = read_mission();
    ASSERT_NE(m, nullptr);
    missions_load_briefing_entities_of(*m);
    missions_free_record(m);
    // Cleared first, so the check below shows that the plot itself sets the rebuild flag.
    map_rebuild_flag = 0;
    map_plot_entities();
    EXPECT_EQ(map_rebuild_flag, 1);
    // The target, the tanks, the aircraft, two of three air bases and the ownship; the building
    // the file does not brief is left out.
    EXPECT_EQ(map_object_list.count, 6);
    EXPECT_EQ(find(407), nullptr);
    // Slot 21 is listed because the ownship's objectives name it; the tanks are not among them.
    const map_object* target = find(406);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->listed, 1);
    const map_object* tanks = find(5);
    ASSERT_NE(tanks, nullptr);
    EXPECT_EQ(tanks->listed, 0);
    // The tanks' heading of pi/2 radians is east.
    EXPECT_EQ(map_symbol_for_entity(*tanks).index, 1) << "heading east";
    const map_object* aircraft = find(2);
    ASSERT_NE(aircraft, nullptr);
    EXPECT_EQ(map_symbol_for_entity(*aircraft).base + map_symbol_for_entity(*aircraft).index, 4 + 4 + 2) << "a fighter of force 2 heading south";
    std::vector<const map_object*> bases;
    for (int32_t i = 0; i < map_object_list.count; ++i)
        if (map_object_list.objects[static_cast<size_t>(i)].kind == MAP_KIND_AIR_BASE) bases.push_back(&map_object_list.objects[static_cast<size_t>(i)]);
    ASSERT_EQ(bases.size(), 2u);
    // Air bases are plotted in file order, HOME then STRIP. x is east and y is north, so HOME sits
    // at (5.0 + 5.2) / 2 = 5.1 cells.
    EXPECT_DOUBLE_EQ(bases[0]->x, 5.1 * MAP_CELL_FEET) << "between the two thresholds";
    EXPECT_DOUBLE_EQ(bases[0]->y, 2.0 * MAP_CELL_FEET);
    EXPECT_EQ(bases[0]->force, 1);
    EXPECT_DOUBLE_EQ(bases[1]->x, 1.0 * MAP_CELL_FEET) << "a single runway's threshold";
    EXPECT_EQ(bases[1]->force, 3);
    const map_object* own = find(MAP_KIND_OWNSHIP);
    ASSERT_NE(own, nullptr);
    // The ownship's x is its east coordinate, 3.5 cells, and its force comes from the .own file's
    // side.
    EXPECT_DOUBLE_EQ(own->x, 3.5 * MAP_CELL_FEET);
    EXPECT_EQ(own->force, 1);
    ASSERT_EQ(map_routes.count, 1);
    // Extent points: the objective, the ownship, the waypoint.
    ASSERT_EQ(map_extent_count, 3);
    // The waypoint at east 4.1 and north 3.2 cells falls in cell (4, 3).
    EXPECT_EQ(map_extent_points[2].cell_x, 4);
    EXPECT_EQ(map_extent_points[2].cell_y, 3);
    // The extent covers only those three points, from east 3.0 (the objective) to 4.1 (the
    // waypoint). The tanks at 1.0 would have lowered the smallest x if they counted.
    EXPECT_DOUBLE_EQ(map_extent.smallest_x, 3.0 * MAP_CELL_FEET);
    EXPECT_DOUBLE_EQ(map_extent.largest_x, 4.1 * MAP_CELL_FEET);
    // The flight keeps the points after the Control Center.
    map_free();
    // map_free leaves the three route points standing for the flight.
    EXPECT_EQ(map_route_points_kept, 3);
}

}  // namespace
