// The bookkeeper: the world tables, the clock, time compression and time of day, collisions.
#include "sim/bkp.h"

#include "frame/error.h"
#include "frame/settings.h"
#include "platform/platform.h"
#include "sim/ac_records.h"
#include "sim/mission_file.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/save.h"
#include "sim/se_records.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "sim/vmdb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

world_tables_record world_tables{};
float mission_start_time = 0.0f;

namespace {

te_reground_hooks g_reground_hooks{};

constexpr const char* BKP_SECTION = "BOOKKEEPER_SAVE";
// Past this a time of day has no whole number of seconds in an int32.
constexpr float TIME_OF_DAY_LIMIT = 2147483648.0f;
constexpr float PI = 3.14159265358979f;

void clear_world_tables() {
    auto& w = world_tables;
    std::memset(w.entity_vm_id, 0, sizeof w.entity_vm_id);
    std::memset(w.entity_class, 0, sizeof w.entity_class);
    std::memset(w.entity_side, 0, sizeof w.entity_side);
    std::memset(w.entity_state, 0, sizeof w.entity_state);
    std::memset(w.entity_position, 0, sizeof w.entity_position);
    std::memset(w.entity_velocity, 0, sizeof w.entity_velocity);
    std::memset(w.entity_attitude, 0, sizeof w.entity_attitude);
    w.sim_time = 0.0f;
    w.time_of_day = 0.0f;
    w.time_of_day_offset = 0.0f;
    w.sim_dt = 0.0f;
    w.time_compression = 1;
    std::memset(w.vm_index, 0, sizeof w.vm_index);
    std::memset(w.vm_records, 0, sizeof w.vm_records);
}

// The start time (line 5, when it comes before the "#" line) and the database's name.
std::string read_main_mission_file() {
    mission_file_reader file("BKP");
    char line[MISSION_LINE_SIZE];
    while (file.next(line)) {
        if (std::strcmp(line, "#") == 0) break;
        if (file.line_number() == MISSION_START_TIME_LINE) mission_start_time = mission_parse_start_time(line);
    }
    if (std::strcmp(line, "#") != 0) mission_file_error("BKP", "No # line in main mission file", file.name());
    for (int i = 0; i < MISSION_VM_DATABASE_FILE; ++i)
        if (!file.next(line)) mission_file_error("BKP", "Missing file name in main mission file", file.name());
    if (file.last_line_cut()) mission_file_error("BKP", "File name too long in main mission file", file.name());
    file.note_name(line);
    return line;
}

// The clock's time of day from the mission's start, the pilot's shift and the time flown.
void set_time_of_day() {
    auto& w = world_tables;
    w.time_of_day = mission_start_time + w.time_of_day_offset + w.sim_time;
    if (w.time_of_day > SECONDS_PER_DAY) w.time_of_day -= SECONDS_PER_DAY;
    if (w.time_of_day < 0.0f) w.time_of_day += SECONDS_PER_DAY;
}

float wrap_shift(float offset) {
    if (offset > SECONDS_PER_DAY) offset -= SECONDS_PER_DAY;
    if (offset < -SECONDS_PER_DAY) offset += SECONDS_PER_DAY;
    return offset;
}

// The clock as a flight leaves it. The time flown becomes the flight's and the career's flight
// time, which the pilot file's reader holds to 0 to FLIGHT_TIME_MAX: a save past them would leave
// a pilot file the next start refuses. A frame's step is part of the time flown; the pilot's shift
// stays within a day either way and the mission's start within its day, as the shift keys and the
// mission file's reader keep them. The time of day is read in whole seconds into an int before any
// frame sets it again. A NaN fails every comparison.
bool clock_in_range() {
    const auto& w = world_tables;
    return w.sim_time >= 0.0f && w.sim_time <= FLIGHT_TIME_MAX && w.sim_dt >= 0.0f && w.sim_dt <= w.sim_time &&
           w.time_of_day_offset >= -SECONDS_PER_DAY && w.time_of_day_offset <= SECONDS_PER_DAY &&
           mission_start_time >= 0.0f && mission_start_time < SECONDS_PER_DAY && w.time_of_day >= 0.0f &&
           w.time_of_day < TIME_OF_DAY_LIMIT;
}

// A restored block is used as indices and loop bounds: anything out of its table is a
// damaged file.
bool world_tables_in_range() {
    const auto& w = world_tables;
    if (w.time_compression < 1 || w.time_compression > TIME_COMPRESSION_MAX || !clock_in_range()) return false;
    for (int32_t index : w.vm_index)
        if (index < 0 || index >= VM_RECORDS) return false;
    for (const auto& r : w.vm_records)
        if (r.station_count < 0 || r.station_count > VM_STATIONS) return false;
    return true;
}

void place_surface_entity(int slot) {
    auto& p = world_tables.entity_position[slot];
    const vm_record& model = vm_record_of_slot(slot);
    float h = terrain_ground_height(p.north, p.east);
    p.down = model.gear_height > 0.0f ? -(h + model.gear_height) : -(h + model.base_offset);
}

}  // namespace

void bkp_init() {
    clear_world_tables();
    world_tables.random_seed = static_cast<int32_t>(plat_processor_clock() & 0x7FFFFFFF);
    mission_start_time = 0.0f;
    std::string database = read_main_mission_file();
    // The later inits read the mission's start off the clock, before any frame has set it.
    set_time_of_day();
    vm_load_database(database);
    std::memset(vm_used_flags, 0, sizeof vm_used_flags);
}

void bkp_save() {
    save_write_section("BKP", BKP_SECTION,
                       {{&world_tables, sizeof world_tables}, {&mission_start_time, sizeof mission_start_time}});
}

void bkp_restore() {
    if (!save_read_section("BKP", BKP_SECTION,
                           {{&world_tables, sizeof world_tables}, {&mission_start_time, sizeof mission_start_time}}))
        return;
    if (!world_tables_in_range()) save_damaged("BKP");
}

void bkp_update() {
    // The ownship against every computer-flown aircraft, and near the ground against every
    // surface entity.
    for (int k = 0; k < ac_list.count && k < AC_MAX_AIRCRAFT; ++k) {
        int32_t slot = ac_list.entity[k];
        if (!bkp_collision_test(0, slot)) continue;
        msg_post(MODULE_AC, AC_MSG_COLLISION, MSG_NOW, &slot, sizeof slot);
        msg_post(MODULE_OS, OS_MSG_COLLISION, MSG_NOW, nullptr, 0);
    }
    if (os_public.os_height_above_ground < SURFACE_COLLISION_HEIGHT) {
        for (int k = 0; k < se_list.count && k < SE_MAX_ENTITIES; ++k) {
            int32_t slot = se_list.entity[k];
            if (!bkp_collision_test(0, slot)) continue;
            msg_post(MODULE_SE, SE_MSG_COLLISION, MSG_NOW, &slot, sizeof slot);
            msg_post(MODULE_OS, OS_MSG_COLLISION, MSG_NOW, nullptr, 0);
        }
    }
    auto& w = world_tables;
    w.sim_dt = settings_block.frame_dt;
    if (w.time_compression > 1) w.sim_dt *= static_cast<float>(w.time_compression);
    // A pilot file holds no more flight time than this; the clock stops there rather than
    // record a flight its next reading would refuse.
    w.sim_time = std::min(w.sim_time + w.sim_dt, FLIGHT_TIME_MAX);
    set_time_of_day();
}

void bkp_handle_message(uint32_t code, const void*) {
    auto& w = world_tables;
    switch (code) {
    case BKP_MSG_COMPRESSION_UP:
        if (++w.time_compression > TIME_COMPRESSION_MAX) w.time_compression = 1;
        break;
    case BKP_MSG_COMPRESSION_DOWN:
        if (--w.time_compression < 1) w.time_compression = TIME_COMPRESSION_MAX;
        break;
    case BKP_MSG_TIME_FORWARD:
        w.time_of_day_offset = wrap_shift(w.time_of_day_offset + TIME_SHIFT_SECONDS);
        break;
    case BKP_MSG_TIME_BACK:
        w.time_of_day_offset = wrap_shift(w.time_of_day_offset - TIME_SHIFT_SECONDS);
        break;
    default:
        break;
    }
}

int bkp_collision_test(int a, int b) {
    if (a < 0 || a >= ENTITY_SLOTS || b < 0 || b >= ENTITY_SLOTS) return 0;
    const auto& w = world_tables;
    const auto& pa = w.entity_position[a];
    const auto& pb = w.entity_position[b];
    double dn = pa.north - pb.north, de = pa.east - pb.east;
    if (std::fabs(dn) > COLLISION_REACH || std::fabs(de) > COLLISION_REACH) return 0;
    int ra = vm_index_of(w.entity_vm_id[a]), rb = vm_index_of(w.entity_vm_id[b]);
    if (ra < 0 || rb < 0) return 0;
    if (w.entity_vm_id[b] == VM_ID_AIR_BASE && w.entity_state[b] == 1) return 0;
    const vm_record& ma = w.vm_records[ra];
    const vm_record& mb = w.vm_records[rb];
    float bottom_a = -(pa.down + ma.base_offset), top_a = bottom_a + ma.height;
    float bottom_b = -(pb.down + mb.base_offset), top_b = bottom_b + mb.height;
    if (!(bottom_a < top_b && top_a > bottom_b)) return 0;
    double bearing = std::fabs(de) > 1.0 && std::fabs(dn) > 1.0 ? std::atan2(de, dn) : 0.0;
    double rel = bearing - w.entity_attitude[b][0];
    double d = math_sqrt(dn * dn + de * de);
    double along = d * std::cos(rel), across = d * std::sin(rel);
    double r = ma.length * 0.5;
    if (ma.width > r) r = ma.width * 0.5;
    return std::fabs(along) < ma.length * 0.5 + r && std::fabs(across) < ma.width * 0.5 + r ? 1 : 0;
}

void bkp_build_terrain_mask(int slot, float mask[TERRAIN_MASK_SECTORS][TERRAIN_MASK_BANDS]) {
    const auto& p = world_tables.entity_position[slot];
    for (int sector = 0; sector < TERRAIN_MASK_SECTORS; ++sector) {
        float start = sector * PI / 4.0f, end = (sector + 1) * PI / 4.0f;
        for (int band = 0; band < TERRAIN_MASK_BANDS; ++band) {
            float best = TERRAIN_MASK_FLOOR;
            for (float bearing = start; bearing < end; bearing += TERRAIN_MASK_BEARING_STEP) {
                for (float r = TERRAIN_MASK_RANGE_STEP; r < TERRAIN_MASK_BAND_LIMITS[band]; r += TERRAIN_MASK_RANGE_STEP) {
                    float g = terrain_ground_height(p.north + r * std::cos(bearing), p.east + r * std::sin(bearing));
                    best = std::fmax(best, (g + p.down) / r);
                }
            }
            mask[sector][band] = best;
        }
    }
}

void te_set_reground_hooks(const te_reground_hooks& hooks) { g_reground_hooks = hooks; }

void te_reground_entities() {
    auto& w = world_tables;
    for (int slot = 0; slot < ENTITY_SLOTS; ++slot) {
        auto& p = w.entity_position[slot];
        switch (w.entity_class[slot]) {
        case ENTITY_OWNSHIP: {
            if (g_reground_hooks.ownship_starts_airborne()) break;
            float h = terrain_ground_height(p.north, p.east);
            float altitude = h + vm_record_of_slot(slot).gear_height;
            p.down = -altitude;
            g_reground_hooks.ownship_take_ground_start(altitude, h);
            break;
        }
        case ENTITY_SURFACE_OTHER:
        case ENTITY_MOVING_UNIT:
        case ENTITY_STATIC_OBJECT:
            place_surface_entity(slot);
            break;
        case 8:
        case 9:
        case 10: {
            place_surface_entity(slot);
            int32_t g = se_group_index_table[slot];
            if (g >= 0 && g < SE_MAX_THREAT_SITES) bkp_build_terrain_mask(slot, se_threat_site_records[g].se_terrain_mask_table);
            break;
        }
        case ENTITY_AIRCRAFT: {
            int k = g_reground_hooks.aircraft_record_of(slot);
            if (k < 0) break;
            ac_record& a = ac_records[k];
            a.ground_elevation = terrain_ground_height(a.north, a.east);
            if (!a.airborne) {
                a.altitude = a.ground_elevation + vm_record_of_slot(slot).gear_height;
                a.down = -a.altitude;
            }
            ac_height_above_ground_table[k] = a.altitude - a.ground_elevation;
            p.down = -a.altitude;
            break;
        }
        default:
            break;
        }
    }
    // The bases, their runways and the approach points 2000 ft above each runway's own ground.
    int bases = std::clamp(air_base_table.count, 0, AIR_BASES_MAX);
    for (int i = 0; i < bases; ++i) {
        air_base_record& base = air_base_table.bases[i];
        base.down = -terrain_ground_height(base.north, base.east);
        int runways = std::clamp(base.runway_count, 0, RUNWAYS_MAX);
        for (int k = 0; k < runways; ++k) {
            runway_record& runway = base.runways[k];
            float ground = terrain_ground_height(runway.north, runway.east);
            runway.down = -ground;
            runway.approach_far.down = -(ground + RUNWAY_APPROACH_HEIGHT);
            runway.approach_near.down = -(ground + RUNWAY_APPROACH_HEIGHT);
        }
    }
}
