// The simulation executive: the module table, the frame, new, saved and restored missions.
#pragma once

#include "platform/tick_count.h"

#include <array>
#include <atomic>
#include <cstdint>

enum module_id : uint8_t {
    MODULE_TE = 0,
    MODULE_AO = 1,
    MODULE_BMB = 2,
    MODULE_BKP = 3,
    MODULE_AC = 4,
    MODULE_GUN = 5,
    MODULE_MSL = 6,
    MODULE_OS = 7,
    MODULE_PIO = 8,
    MODULE_SKP = 9,
    MODULE_SE = 10,
    MODULE_VO = 11,
};
constexpr int TE_MODULE_COUNT = 12;

struct te_module_entry {
    const char* tag;
    void (*init)();
    void (*restore)();
    void (*save)();
    void (*update)();
    void (*handle_message)(uint32_t code, const void* payload);
    // Once every module's section is back: checks of what indexes another module's tables.
    void (*check_references)() = nullptr;
};

// Indexed by module_id. The executive and the queue call the modules only through it.
extern std::array<te_module_entry, TE_MODULE_COUNT> te_module_table;
// The modules' own entry points, handed down by the top-level run at start: the executive knows
// no module above it. Fills the table and keeps the entries for te_module_table_reset.
void te_set_module_entries(const std::array<te_module_entry, TE_MODULE_COUNT>& entries);
// Puts every module's own entry points back (tests replace them with recording fakes).
void te_module_table_reset();

// What setting the world on the terrain asks of the modules above the executive: whether the
// mission starts the ownship in the air, the ownship's own copy of the altitude and terrain
// height it gets, and the record index of a slot's computer-flown aircraft (-1 none). Handed
// down by the top-level run with the module entries.
struct te_reground_hooks {
    bool (*ownship_starts_airborne)();
    void (*ownship_take_ground_start)(float altitude, float terrain_height);
    int (*aircraft_record_of)(int32_t entity);
};
void te_set_reground_hooks(const te_reground_hooks& hooks);

// TE message codes.
constexpr uint32_t TE_MSG_PAUSE = 10;
constexpr uint32_t TE_MSG_KEY = 20;
constexpr uint32_t TE_MSG_END_REASON = 30;

struct te_block_record {
    uint8_t te_paused;
    uint8_t pad_1[3];
    int32_t te_last_key;
    uint8_t te_flight_over;
    uint8_t skp_mission_success;
    char skp_completion_text[200];
    uint8_t te_end_reason;
    uint8_t pad_211;
};
static_assert(sizeof(te_block_record) == 212);

// Advanced by the sound layer's tick, 100 times a second, from start-up to exit; each
// simulation step starts it again at 1 for its other readers.
extern plat_tick_count frame_ticks;

extern te_block_record te_block;
extern int32_t te_reserved_word;
extern uint8_t restore_saved_mission_flag;
// Set by the top-level run when a flight begins: a start of the simulation that no flight
// follows leaves the pilot file alone.
extern uint8_t flight_flown;

void te_init_all();
void te_restore_all();
// False when the save could not be written whole: the file is then as it was before.
bool te_save_all();
void te_frame();
void te_end_mission();
void te_reground_entities();

void te_init();
void te_restore();
void te_save();
void te_update();
void te_handle_message(uint32_t code, const void* payload);

void sim_start();
void sim_place_on_terrain();
// One simulation frame; `frame_dt` is the platform clock's time since the previous step.
void sim_step();
// The next sim_step is 0.1 s long and counts its time anew from there: after the flight's start,
// a resume or a screenshot, whose time is not to be simulated.
void sim_restart_frame_clock();
bool sim_save();
void sim_end();
