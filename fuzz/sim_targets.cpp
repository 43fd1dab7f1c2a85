// Fuzz targets of the simulation's readers: the input script, the main mission file, the
// visual-model database, the height field, the mission save, the .own, air base and button files.
#include "harness.h"

#include "forces/ac.h"
#include "forces/se.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "ownship/os.h"
#include "ownship/os_internal.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "sim/bkp.h"
#include "sim/joystick.h"
#include "sim/mission_file.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/pio.h"
#include "sim/save.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "sim/vmdb.h"

#include <cstring>
#include <set>
#include <string>

namespace {

// The modules that read the main mission file at a mission's start, with the files it names.
void start_mission_modules() {
        world_tables = {};
        te_module_table_reset();
        msg_queue_init();
        bkp_init();
        ac_load_air_bases();
        os_init();
}

}  // namespace

void fuzz_script(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    fuzz_write("fuzz.script", data, size);
    fuzz_run([] { plat_load_input_script("fuzz.script"); }, [] { plat_internal::script_unload(); });
}

void fuzz_mission(const uint8_t* data, size_t size) {
    fuzz_world_fixture();
    fuzz_write("fuzz.mis", data, size);
    std::strcpy(settings_block.main_mission_file_name, "cd:fuzz.mis");
    // The reader as every module uses it.
    fuzz_run([] {
        mission_file_reader reader("BKP");
        char line[MISSION_LINE_SIZE];
        while (reader.next(line)) {
            if (std::strlen(line) > MISSION_LINE_SIZE - 2) fuzz_finding("a mission line longer than kept");
            if (reader.line_number() != MISSION_START_TIME_LINE) continue;
            // The clock's readers take whole seconds of one day.
            const float start = mission_parse_start_time(line);
            if (!(start >= 0.0f && start < SECONDS_PER_DAY)) fuzz_finding("a start time outside its day");
        }
    });
    for (int n = 1; n <= MISSION_FILE_NAMES; ++n)
        fuzz_run([n] { mission_file_reader("OS").file_name(n); });
    fuzz_run(start_mission_modules);
}

void fuzz_vmdb(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    fuzz_write("fuzz.vmd", data, size);
    fuzz_run([] {
        world_tables = {};
        vm_load_database("cd:fuzz.vmd");
        for (int slot = 0; slot < ENTITY_SLOTS; ++slot) {
            world_tables.entity_vm_id[slot] = slot;
            const vm_record& r = vm_record_of_slot(slot);
            if (r.station_count < 0 || r.station_count > VM_STATIONS) fuzz_finding("a model with a station count out of its table");
        }
        for (int32_t id = -1; id <= VM_IDS; ++id) {
            int index = vm_index_of(id);
            if (index >= VM_RECORDS) fuzz_finding("a model index out of its table");
        }
    });
}

void fuzz_terrain(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    fuzz_write("fuzz.grp", data, size);
    fuzz_run(
        [] {
            alloc_path_buffers();
            std::strcpy(path_buffers[0], "cd:fuzz.grp");
            terrain_load_height_field();
            // Every tile and descriptor of the grids and a margin around them, and ground
            // heights across the field and far outside it.
            for (int which = 0; which < 3; ++which) {
                terrain_grid_size g = terrain_grid(which);
                for (int x = -2; x <= g.columns + 1 && x < 300; ++x)
                    for (int y = -2; y <= g.rows + 1 && y < 300; ++y) {
                        if (which == 0) terrain_tile_group(x, y);
                        if (which == 1) terrain_tile_param(x, y);
                        if (which == 2) terrain_height_cell(x, y);
                    }
            }
            terrain_grid_size c = terrain_grid(2);
            for (int i = -3; i <= 2 * c.columns + 3 && i < 200; ++i)
                for (int j = -3; j <= 2 * c.rows + 3 && j < 200; ++j)
                    terrain_ground_height(j * TERRAIN_CELL * 0.5 + 1234.5, i * TERRAIN_CELL * 0.5 + 777.25);
            terrain_ground_height(1e30, -1e30);
            terrain_free_height_field();
            free_path_buffers();
        },
        [] {
            terrain_free_height_field();
            free_path_buffers();
        });
}

void fuzz_fresh_flight() {
    world_tables = {};
    os_public = {};
    os_internal = {};
    pio_state = {};
    pilot_control = {};
    te_module_table_reset();
}

void fuzz_save(const uint8_t* data, size_t size) {
    fuzz_world_fixture();
    fuzz_write("fuzz.sav", data, size);
    fuzz_run([] {
        // A restore starts a process's first flight.
        fuzz_fresh_flight();
        restore_saved_mission_flag = 1;
        te_restore_all();
        // The time of day is read in whole seconds into an int before a frame sets it again.
        if (!(world_tables.time_of_day >= 0.0f && world_tables.time_of_day < 2147483648.0f))
            fuzz_finding("a restored time of day outside what its readers take");
        // The clock becomes the flight's and the career's flight time, which a pilot file holds
        // within these.
        auto clock_fits_a_pilot_file = [] {
            return world_tables.sim_time >= 0.0f && world_tables.sim_time <= FLIGHT_TIME_MAX;
        };
        if (!clock_fits_a_pilot_file()) fuzz_finding("a restored clock a pilot file could not hold");
        // A restored flight runs on: a frame over what was read.
        te_frame();
        if (!clock_fits_a_pilot_file()) fuzz_finding("a clock run past what a pilot file holds");
        restore_saved_mission_flag = 0;
    }, [] { restore_saved_mission_flag = 0; });
}

std::string fuzz_save_seed() {
    fuzz_world_fixture();
    std::string bytes;
    fuzz_run([&] {
        world_tables = {};
        te_module_table_reset();
        restore_saved_mission_flag = 0;
        te_init_all();
        te_frame();
        te_save_all();
        int32_t length = 0;
        char* saved = read_whole_file("fuzz.sav", &length);
        if (saved == nullptr) fuzz_finding("the save was not written");
        bytes.assign(saved, static_cast<size_t>(length));
        mfree(saved);
    });
    return bytes;
}

void fuzz_own(const uint8_t* data, size_t size) {
    fuzz_world_fixture();
    fuzz_write("fuzz.own", data, size);
    static bool mission_written = false;
    if (!mission_written) {
        mission_written = true;
        fuzz_write("own.mis", fuzz_mission_text("cd:fuzz.own", "cd:m.abf", "cd:m.vmd"));
    }
    std::strcpy(settings_block.main_mission_file_name, "cd:own.mis");
    fuzz_run([] {
        start_mission_modules();
        // The first frames fly what the file set up.
        for (int i = 0; i < 3; ++i) {
            world_tables.sim_dt = 0.05f;
            os_update();
            msg_dispatch(world_tables.sim_time);
            world_tables.sim_time += 0.05f;
        }
    });
}

void fuzz_air_base(const uint8_t* data, size_t size) {
    fuzz_world_fixture();
    fuzz_write("fuzz.abf", data, size);
    fuzz_run([] { ac_read_air_base_file("cd:fuzz.abf"); });
}

namespace {

// The fixture world with the input as the file of that extension its mission names ("fuzz." +
// extension), under a mission of its own that the settings then name.
void fuzz_mission_with_input(const std::string& extension, const std::string& mission, const uint8_t* data, size_t size) {
    fuzz_world_fixture();
    fuzz_write("fuzz." + extension, data, size);
    static std::set<std::string> written;
    if (written.insert(mission).second) {
        std::string text = fuzz_mission_text("cd:m.own", "cd:m.abf", "cd:m.vmd");
        text.replace(text.find("cd:m." + extension), 5 + extension.size(), "cd:fuzz." + extension);
        fuzz_write(mission, text);
    }
    std::strcpy(settings_block.main_mission_file_name, ("cd:" + mission).c_str());
}

// A fresh world with the bookkeeper and the aircraft of the mission started.
void start_forces() {
    world_tables = {};
    te_module_table_reset();
    msg_queue_init();
    bkp_init();
    ac_init();
}

}  // namespace

// The aircraft mission file through the module's whole mission start, then a few frames flown
// on what it set up and a save and restore of the result.
void fuzz_aircraft(const uint8_t* data, size_t size) {
    fuzz_mission_with_input("acm", "aircraft.mis", data, size);
    fuzz_run([] {
        start_forces();
        for (int i = 0; i < 3; ++i) {
            world_tables.sim_dt = 0.25f;
            ac_update();
            msg_dispatch(world_tables.sim_time);
            world_tables.sim_time += 0.25f;
        }
        save_file_begin();
        ac_save();
        save_file_commit();
        ac_restore();
    });
}

// The surface entity file through the module's start with the aircraft it names, sites and
// units stepped for a while, then a save and restore of the result.
void fuzz_surface(const uint8_t* data, size_t size) {
    fuzz_mission_with_input("sem", "surface.mis", data, size);
    fuzz_run([] {
        start_forces();
        se_init();
        if (se_list.count < 0 || se_list.count > SE_MAX_ENTITIES || se_moving_list.count < 0 ||
            se_moving_list.count > SE_MAX_MOVING_TARGETS)
            fuzz_finding("a surface list count out of its table");
        // Sites search and fire, units drive, through a save and its restore.
        for (int i = 0; i < 20; ++i) {
            world_tables.sim_dt = 0.5f;
            se_update();
            msg_dispatch(world_tables.sim_time);
            world_tables.sim_time += 0.5f;
        }
        save_file_begin();
        se_save();
        save_file_commit();
        se_restore();
        se_update();
    });
}

void fuzz_buttons(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    fuzz_write("config.btn", data, size);
    fuzz_run([] { pio_read_button_config(); });
}
