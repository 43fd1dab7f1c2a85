// The ownship module: its two blocks, the frame's order of work, and the save section.
#include "ownship/os.h"

#include "ownship/fm.h"
#include "ownship/os_internal.h"
#include "ownship/systems.h"

#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/save.h"
#include "sim/te.h"

#include <cmath>

// Both blocks go whole into the save section by their size, so any field added to them is saved
// and restored with them.
ownship_public_block os_public{};
ownship_internal_block os_internal{};

namespace {

constexpr const char* OS_SECTION = "OWNSHIP_SAVE";
// Frames longer than this are cut into equal sub-steps. Example: a 0.25 s frame gives steps =
// int(2.5) + 1 = 3 of about 0.083 s.
constexpr float MAX_SUB_STEP = 0.1f;

// Slot 0 of the world tables is the ownship's; attitude is published in radians.
void copy_to_world_slot() {
    const os_flight_state& f = os_fs();
    world_tables.entity_position[0] = {f.north, f.east, f.down};
    world_tables.entity_velocity[0][0] = f.vel_north;
    world_tables.entity_velocity[0][1] = f.vel_east;
    world_tables.entity_velocity[0][2] = f.vel_down;
    world_tables.entity_attitude[0][0] = f.heading * OS_RAD;
    world_tables.entity_attitude[0][1] = f.pitch * OS_RAD;
    world_tables.entity_attitude[0][2] = f.roll * OS_RAD;
}

// Engine states 2 and 4 are the smoking ones.
bool smoking(uint8_t state) { return state == 2 || state == 4; }

}  // namespace

void os_update() {
    os_flight_state& f = os_fs();
    float frame = world_tables.sim_dt;
    if (!(frame >= 0.0f)) frame = 0.0f;   // never let a bad clock put NaN into the flight
    f.frame_time = frame;
    f.half_frame_time = frame * 0.5f;
    int steps = 1;
    float step = frame;
    if (frame > MAX_SUB_STEP) {
        steps = static_cast<int>(frame / MAX_SUB_STEP) + 1;
        step = frame / static_cast<float>(steps);
    }
    f.step_dt = step;
    f.half_step_dt = step * 0.5f;
    // Taken once before the sub-steps, so later code can tell a death in this frame from an
    // earlier one.
    f.alive = world_tables.entity_state[0];

    for (int i = 0; i < steps; ++i) {
        // A sub-step that leaves the ownship's state at 0 ends the frame's integration.
        if (world_tables.entity_state[0] == 0) break;
        os_fm_step();
        copy_to_world_slot();
    }

    if (settings_block.realism_options[REALISM_G_EFFECTS]) {
        os_g_effects_update();
    } else {
        f.g_dose = 0.0f;
        os_public.os_g_screen_level = 0;
    }

    os_radar_update();
    os_rwr_update();
    os_avionics_update();
    os_cockpit_update();
    os_hud_update();
    os_target_view_update();

    os_engine_block& e = os_internal.engine;
    // Messages go out only when smoking starts or stops; storing the state afterwards makes each
    // change post once.
    if (smoking(e.os_engine_state) && !smoking(e.prev_engine_state))
        msg_post(MODULE_VO, VO_MSG_SMOKE_ON, MSG_NOW, nullptr, 0);
    else if (!smoking(e.os_engine_state) && smoking(e.prev_engine_state))
        msg_post(MODULE_VO, VO_MSG_SMOKE_OFF, MSG_NOW, nullptr, 0);
    e.prev_engine_state = e.os_engine_state;
}

void os_save() {
    // Restore must name the same blocks in the same order and sizes as the save.
    save_write_section("OS", OS_SECTION, {{&os_public, sizeof os_public}, {&os_internal, sizeof os_internal}});
}

void os_restore() {
    save_read_section("OS", OS_SECTION, {{&os_public, sizeof os_public}, {&os_internal, sizeof os_internal}});
}
