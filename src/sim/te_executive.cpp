// The simulation executive: module orders, the frame, and the five wrappers the flight uses.
#include "sim/te.h"

#include "frame/error.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "platform/platform.h"
#include "sim/bkp.h"
#include "sim/keyboard.h"
#include "sim/msg.h"
#include "sim/pio.h"
#include "sim/save.h"
#include "sim/vo_records.h"

#include <cstring>
#include <string>

plat_tick_count frame_ticks{0};
te_block_record te_block{};
int32_t te_reserved_word = 0;
uint8_t restore_saved_mission_flag = 0;
uint8_t flight_flown = 0;

std::array<te_module_entry, TE_MODULE_COUNT> te_module_table;

namespace {

constexpr const char* TE_SECTION = "TE_EXEC_SAVE";

// The frame time comes from the platform clock, whose units are 1/1800 s.
constexpr float CLOCK_UNITS_PER_SECOND = 1800.0f;
constexpr float RESTART_FRAME_SECONDS = 0.1f;
bool g_frame_clock_restart = true;   // no reading yet, or the flight asked for a fresh start
int64_t g_frame_clock_units = 0;     // the clock at the previous sim_step

// The orders the executive calls the modules in.
constexpr module_id INIT_ORDER[] = {MODULE_BKP, MODULE_AC, MODULE_SE, MODULE_OS, MODULE_PIO, MODULE_MSL,
                                    MODULE_BMB, MODULE_GUN, MODULE_AO, MODULE_VO, MODULE_SKP};
constexpr module_id SAVE_ORDER[] = {MODULE_PIO, MODULE_OS, MODULE_AC, MODULE_SE, MODULE_MSL, MODULE_BMB,
                                    MODULE_GUN, MODULE_BKP, MODULE_AO, MODULE_VO, MODULE_SKP};
constexpr module_id FRAME_ORDER[] = {MODULE_AC, MODULE_PIO, MODULE_OS, MODULE_SE, MODULE_MSL, MODULE_BMB,
                                     MODULE_GUN, MODULE_AO, MODULE_VO, MODULE_SKP, MODULE_BKP};

// The entries the top-level run handed down; the table goes back to them on a reset.
std::array<te_module_entry, TE_MODULE_COUNT> g_module_entries{};

// The scorekeeper's code that closes the mission's score.
constexpr uint32_t SKP_MSG_END_MISSION = 4;

void clear_te_block() {
    te_block.te_paused = 0;
    te_block.te_last_key = 0;
    te_block.te_flight_over = 0;
    te_block.skp_mission_success = 0;
    te_block.skp_completion_text[0] = '\0';
    te_block.te_end_reason = 0;
    te_reserved_word = 0;
}

void set_typematic_or_fail(int delay_code, int rate_code) {
    if (!set_typematic(delay_code, rate_code))
        raise_dorun_error("Keyboard System Failed to be set correctly", "", ERR_KEYBOARD);
}

void put_text(std::string& out, const char* field, size_t size) {
    out.append(field, strnlen(field, size));
    out.push_back('\0');
}

}  // namespace

void te_set_module_entries(const std::array<te_module_entry, TE_MODULE_COUNT>& entries) {
    g_module_entries = entries;
    te_module_table = entries;
}

void te_module_table_reset() { te_module_table = g_module_entries; }

void te_init_all() {
    clear_te_block();
    msg_queue_init();
    for (module_id id : INIT_ORDER) te_module_table[id].init();
}

void te_restore_all() {
    msg_queue_init();
    clear_te_block();
    // A file that does not start as a save (empty, another kind of file, a folder) holds no
    // flight: restoring it would open a flight with nothing in it, so it is a damaged save.
    if (!save_header_reads()) save_damaged("TE");
    if (!save_read_section("TE", TE_SECTION, {{&te_block, sizeof te_block}, {&te_reserved_word, sizeof te_reserved_word}}))
        save_damaged("TE");
    // The completion text is shown and copied as a string: it ends inside its field.
    te_block.skp_completion_text[sizeof te_block.skp_completion_text - 1] = '\0';
    for (module_id id : SAVE_ORDER) {
        te_module_table[id].init();
        te_module_table[id].restore();
    }
    for (module_id id : SAVE_ORDER)
        if (te_module_table[id].check_references != nullptr) te_module_table[id].check_references();
}

bool te_save_all() {
    save_file_begin();
    // The header: the pilot, theater and mission names, the date and the clock. A restore
    // never reads it; it is there for the file's completeness.
    std::string header;
    put_text(header, settings_block.pilot_file_path, sizeof settings_block.pilot_file_path);
    put_text(header, settings_block.theater_file_name, sizeof settings_block.theater_file_name);
    put_text(header, settings_block.main_mission_file_name, sizeof settings_block.main_mission_file_name);
    int32_t date[3] = {settings_block.flight_day, settings_block.flight_month, settings_block.flight_year};
    float time = world_tables.sim_time;
    header.append(reinterpret_cast<const char*>(date), sizeof date);
    header.append(reinterpret_cast<const char*>(&time), sizeof time);
    // The header has no section line of its own: it is the file's first bytes.
    save_write_header(header.data(), header.size());
    save_write_section("TE", TE_SECTION, {{&te_block, sizeof te_block}, {&te_reserved_word, sizeof te_reserved_word}});
    for (module_id id : SAVE_ORDER) te_module_table[id].save();
    return save_file_commit();
}

void te_frame() {
    for (module_id id : FRAME_ORDER) te_module_table[id].update();
    if (world_tables.entity_state[0] == 0) te_block.te_flight_over = 1;
    msg_dispatch(world_tables.sim_time);
}

// Straight to the scorekeeper, past the queue: the score closes even with messages undelivered.
void te_end_mission() { te_module_table[MODULE_SKP].handle_message(SKP_MSG_END_MISSION, nullptr); }

// The executive's own module entries: it is created, saved and restored by the wrappers
// above, and steps nothing of its own in a frame.
void te_init() { clear_te_block(); }
void te_restore() {}
void te_save() {}
void te_update() {}

void te_handle_message(uint32_t code, const void* payload) {
    switch (code) {
    case TE_MSG_PAUSE:
        te_block.te_paused = !te_block.te_paused;
        break;
    case TE_MSG_KEY: {
        int32_t word = 0;
        std::memcpy(&word, payload, sizeof word);
        if ((static_cast<uint32_t>(word) & 0xFFFF0000u) == 0) te_block.te_last_key = word;
        break;
    }
    case TE_MSG_END_REASON:
        te_block.te_end_reason = *static_cast<const uint8_t*>(payload);
        break;
    default:
        break;
    }
}

void sim_start() {
    set_typematic_or_fail(1, 8);
    settings_block.typematic_rate = TYPEMATIC_RATE_TABLE[8];
    settings_block.typematic_delay = TYPEMATIC_DELAY_TABLE[1];
    settings_block.frame_dt = 1.0f / 18.4f;
    sim_restart_frame_clock();
    if (restore_saved_mission_flag)
        te_restore_all();
    else
        te_init_all();
    file_close_all();
}

void sim_place_on_terrain() {
    te_reground_entities();
    file_close_all();
}

void sim_restart_frame_clock() { g_frame_clock_restart = true; }

void sim_step() {
    // The tick counter restarts at 1 for its other readers; the frame's length is the time the
    // clock shows since the previous step, so the world moves at the clock's pace.
    frame_ticks.exchange(1);
    int64_t now = plat_time_units();
    if (g_frame_clock_restart) {
        g_frame_clock_restart = false;
        settings_block.frame_dt = RESTART_FRAME_SECONDS;
    } else {
        if (now <= g_frame_clock_units) {
            // A loop faster than the clock: a frame of no time would stop the world, so wait one unit.
            now = g_frame_clock_units + 1;
            plat_wait_until(now);
        }
        settings_block.frame_dt = static_cast<float>(now - g_frame_clock_units) / CLOCK_UNITS_PER_SECOND;
    }
    g_frame_clock_units = now;
    te_frame();
    if (vo_view_mode == 255) vo_view_mode = 0;
}

bool sim_save() {
    const bool saved = te_save_all();
    file_close_all();
    return saved;
}

void sim_end() {
    te_end_mission();
    set_typematic_or_fail(1, 11);
}
