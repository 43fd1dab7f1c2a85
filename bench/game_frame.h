// A game frame to measure: the flight started as the program starts it, over a scene of the busy
// strike mission, presented into a window surface at twice the size. The whole-frame benchmarks
// and the test that checks their picture both build it here.
#pragma once

#include "cockpit/cockpit.h"
#include "cockpit/mfd.h"
#include "control_center/cc.h"
#include "control_center/skp.h"
#include "control_center/theater.h"
#include "formats/acm_writer.h"
#include "formats/byte_writer.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/screen.h"
#include "frame/settings.h"
#include "game/flight.h"
#include "game/menus.h"
#include "game/modules.h"
#include "game/startup.h"
#include "maps/map.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "sim/te.h"
#include "sound/snd.h"
#include "view/panels.h"
#include "view/view.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Passes flown from the scene's start before the game's own restart takes it back there: the
// measured frames all show the scene, however many a run takes.
constexpr int GAME_FRAME_SCENE_PASSES = 100;
constexpr int GAME_FRAME_WINDOW_SCALE = 2;

namespace game_frame_detail {

constexpr double DEGREES = 57.29577951308232;

inline std::string read_bytes(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

inline bool write_bytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

template <typename T>
bool read_at(const std::string& bytes, size_t at, T* value) {
    if (at + sizeof(T) > bytes.size()) return false;
    std::memcpy(value, bytes.data() + at, sizeof(T));
    return true;
}

// An air base of the theater's air base file, with the heading of its first runway.
struct air_base_place {
    double north = 0.0, east = 0.0;
    float elevation = 0.0f, runway_heading = 0.0f;
};

inline bool read_air_base(const std::string& path, int wanted, air_base_place* b) {
    // Count; each base: name (10), briefed, side, north, east, elevation, runway count (42 bytes),
    // then its runways, 64 bytes each: two names (10 each), threshold north and east, heading, ...
    constexpr size_t BASE_SIZE = 42, RUNWAY_SIZE = 64;
    const std::string bytes = read_bytes(path);
    int32_t bases = 0;
    if (!read_at(bytes, 0, &bases) || wanted >= bases) return false;
    size_t at = 4;
    for (int i = 0;; ++i) {
        int32_t runways = 0;
        if (!read_at(bytes, at + 38, &runways) || runways < 1 || runways > 64) return false;
        if (i == wanted)
            return read_at(bytes, at + 18, &b->north) && read_at(bytes, at + 26, &b->east) &&
                   read_at(bytes, at + 34, &b->elevation) && read_at(bytes, at + BASE_SIZE + 36, &b->runway_heading);
        at += BASE_SIZE + RUNWAY_SIZE * static_cast<size_t>(runways);
    }
}

// A point `ahead` ft along the heading from (north, east) and `right` ft across it.
struct scene_point {
    double north, east;
};
inline scene_point along(const scene_point& p, double heading_degrees, double ahead, double right) {
    const double h = heading_degrees / DEGREES;
    return {p.north + std::cos(h) * ahead - std::sin(h) * right, p.east + std::sin(h) * ahead + std::cos(h) * right};
}

// The busy strike mission's enemy strike group and escort flown low over the enemy's field, just
// ahead of the ownship, which runs in on the field's buildings. Everything else (the ownship's
// stores, the buildings, the time of day, the terrain) is the mission's own. Written into the game
// copy `game` as the mission "gframe"; the settings are pointed at it by the caller.
inline bool write_scene_mission(const std::string& game, std::string* error) {
    const std::string tvx = game + "/theater/tvx/";
    // The enemy's field at Varn Pass, high in the hills: the second base of the file.
    air_base_place base;
    if (!read_air_base(tvx + "tvx.abf", 1, &base)) {
        *error = "no second air base in " + tvx + "tvx.abf";
        return false;
    }
    // The buildings stand in a row along the runway 1800 ft to its left: the ownship flies low
    // along the row, the first of them 1600 ft ahead, and slowly, so that through a scene's passes
    // the row stays ahead, above the panel's edge. The models are small: only this close does a
    // building, or an aircraft, show more than a few pixels.
    const float heading = base.runway_heading;
    const scene_point own = along({base.north, base.east}, heading, -3100.0, -1750.0);
    const float own_altitude = base.elevation + 250.0f, speed = 350.0f;

    std::string own_file = read_bytes(tvx + "instant1.own");
    byte_writer start;
    start.i32(1);   // airborne
    start.f32(speed);
    start.f32(own_altitude);
    start.f64(own.north);
    start.f64(own.east);
    start.f32(heading);
    start.f32(0.0f);
    start.f32(0.0f);
    // The start follows the model and side at the file's head.
    if (own_file.size() < 8 + start.bytes.size()) {
        *error = "no ownship file " + tvx + "instant1.own";
        return false;
    }
    own_file.replace(8, start.bytes.size(), start.bytes);

    enum : int32_t { FIGHTER = 0, LIGHT = 1, HEAVY = 2 };                     // flight-model classes
    enum : int32_t { MIG23 = 101, MIG29 = 103, SU24 = 106 };                  // visual models
    enum : int32_t { SHORT_IR_MISSILE = 3, SHORT_RADAR_MISSILE = 4, BOMB = 8, CANNON = 14 };   // stores
    using load = std::vector<std::pair<int32_t, int32_t>>;
    const load strike_load = {{SHORT_IR_MISSILE, 2}, {BOMB, 4}, {CANNON, 250}},
               fighter_load = {{SHORT_IR_MISSILE, 2}, {SHORT_RADAR_MISSILE, 2}, {CANNON, 250}};
    // The strikers in a loose box ahead and a little below, the escort higher and further on, all
    // on the ownship's heading at its speed, so they stay in the head-up display's glass.
    struct placed {
        int32_t model, cls;
        bool escort;
        double ahead, right;
        float above;
    };
    const placed group[] = {{SU24, HEAVY, false, 300.0, -45.0, -60.0f},  {SU24, HEAVY, false, 380.0, 55.0, -70.0f},
                            {MIG23, LIGHT, false, 520.0, -100.0, -50.0f}, {MIG23, LIGHT, false, 600.0, 110.0, -75.0f},
                            {MIG29, FIGHTER, true, 1200.0, -150.0, 120.0f}, {MIG29, FIGHTER, true, 1350.0, 170.0, 150.0f}};
    std::vector<acm_aircraft> aircraft;
    int32_t id = 1;
    for (const placed& p : group) {
        acm_aircraft a;
        a.id = id++;
        a.model = p.model;
        a.cls = p.cls;
        a.side = 2;
        a.free_engage = p.escort ? 1 : 0;
        a.speed = speed;
        a.altitude = own_altitude + p.above;
        const scene_point at = along(own, heading, p.ahead, p.right);
        a.north = at.north;
        a.east = at.east;
        a.heading = heading;
        a.stations = p.escort ? fighter_load : strike_load;
        a.chaff = a.flares = 20;
        a.fuel = 6000.0f;
        // Straight on across the base, as the run-in goes.
        const scene_point on = along(at, a.heading, 60000.0, 0.0);
        a.route = {{.speed = speed, .north = on.north, .east = on.east, .altitude = a.altitude}};
        a.targets = {0};
        aircraft.push_back(a);
    }

    // The mission text names its own ownship and aircraft files in place of the mission's.
    std::string text = read_bytes(tvx + "instant1.mis");
    for (const char* file : {"own", "acm"}) {
        const std::string from = std::string("instant1.") + file, to = std::string("gframe.") + file;
        const size_t at = text.find(from);
        if (at == std::string::npos) {
            *error = "no " + from + " in " + tvx + "instant1.mis";
            return false;
        }
        text.replace(at, from.size(), to);
    }
    if (!write_bytes(tvx + "gframe.own", own_file) || !write_bytes(tvx + "gframe.acm", acm_file_bytes(aircraft)) ||
        !write_bytes(tvx + "gframe.mis", text)) {
        *error = "cannot write the scene into " + tvx;
        return false;
    }
    return true;
}

// A key pressed for one pass, as the pilot would.
inline void press_for_a_pass(const char* key) {
    const int id = plat_key_by_name(key);
    plat_key_press(id, 0);
    flight_pass();
    plat_key_release(id);
}

// The pilot's first act in a fight: the radar on, so the left display shows it. The light comes
// back over the first passes after a start or a restart; the scene's passes begin once it is full.
inline void fly_into_scene() {
    if (flight_state != FLIGHT_FLYING) flight_pass();
    press_for_a_pass("R");
    constexpr int FULL_LIGHT = 100, LONGEST_FADE_PASSES = 50;
    const auto dimmed = [] { return palette_effect_counters[0] < FULL_LIGHT || palette_effect_counters[1] < FULL_LIGHT; };
    for (int i = 0; i < LONGEST_FADE_PASSES && dimmed(); ++i) flight_pass();
}

}  // namespace game_frame_detail

// Copies the generated game into `folder`, writes the scene into the copy and starts the flight
// there as the program does after the Control Center, at the detail level the program picks for
// this machine's memory, with the main window open at twice the size on SDL's dummy driver, on
// the virtual clock. Once a process. False, with the reason, when something is missing.
inline bool game_frame_open(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code failed;
    const std::string game = folder + "/game";
    fs::remove_all(game, failed);
    fs::copy(TORVANE_GAME_DIR, game, fs::copy_options::recursive, failed);
    if (failed) {
        *error = "cannot copy the generated game from " TORVANE_GAME_DIR ": " + failed.message();
        return false;
    }
    if (!game_frame_detail::write_scene_mission(game, error)) return false;
    // One event far ahead keeps the clock on virtual time: the retrace waits take no real time.
    const std::string script = folder + "/virtual_clock.script";
    if (!game_frame_detail::write_bytes(script, "100000000 close\n") || chdir(game.c_str()) != 0) {
        *error = "cannot work in " + game;
        return false;
    }
    setenv("TORVANE_HEADLESS", "1", 0);
    setenv("TORVANE_FLY", "1", 1);

    // The entry's hand-over of hooks and the platform, then the run's set-up without its opening
    // pictures, and the Control Center going straight to the settings' mission.
    register_modules();
    mfd_register_draw_hooks();
    cockpit_register_view_hooks();
    mfd_set_hooks({[] { return flight_state; }});
    plat_init();
    // The clock as a fresh process has it, on virtual time, whatever ran in this process before.
    plat_internal::script_unload();
    plat_internal::clock_restart();
    plat_load_input_script(script.c_str());
    memory_class = memory_class_for(read_cmos_memory() + 384);
    init_memstack();
    init_main_arena();
    snd_init();
    init_low_arena();
    settings_load(memory_class);
    std::memset(settings_block.main_mission_file_name, 0, sizeof settings_block.main_mission_file_name);
    std::snprintf(settings_block.main_mission_file_name, sizeof settings_block.main_mission_file_name, "%s",
                  "cd:theater\\tvx\\gframe.mis");
    alloc_path_buffers();
    image_reset_slots();
    init_vesa();
    // The window a player sees, in memory: every present converts and scales the frame into it.
    plat_display_close();
    if (!plat_internal::display_open_window(GAME_FRAME_WINDOW_SCALE)) {
        *error = "no window on SDL's dummy driver";
        return false;
    }
    plat_display_open();
    view_read_cockpit_views();
    theater_init_list();
    cc_run_session();
    map_free();
    map_free_icons();
    theater_free_list();

    prepare_flight(-1);
    flight_flown = 1;
    skp_flight_begins();
    flight_enter();
    game_frame_detail::fly_into_scene();
    return true;
}

// Back to the scene's start as a player restarts a mission: from the pause menu, which keeps the
// displays' pages and gives them back when the flight resumes.
inline void game_frame_restart() {
    open_flight_menu();
    flight_state = FLIGHT_RESTART;
    flight_pass();
    game_frame_detail::fly_into_scene();
}
