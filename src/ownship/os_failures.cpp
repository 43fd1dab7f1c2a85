// System failures: the periodic random failure, the damage record derived from the failure
// table, and what a failure does at once to the autopilot, jammer, engine, fuel, flight
// controls, landing aid and warning receiver.
#include "ownship/fm.h"
#include "ownship/os.h"
#include "ownship/os_internal.h"
#include "ownship/systems.h"

#include "frame/random.h"
#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/te.h"

#include <array>

namespace {

// Once every 60 s of sim time one system is drawn and fails with a 0.005 chance.
constexpr float FAILURE_CHECK_PERIOD = 60.0f;
constexpr float FAILURE_PROBABILITY = 0.005f;
constexpr float LEAKING = 0.01f;   // lb/s

// The failure table's rows name their systems in another order than the damage record.
constexpr int DAMAGE_INDEX_OF_ROW[FAILURE_ROWS] = {DMG_SPB, DMG_AP,  DMG_ECM, DMG_ENG, DMG_EXP,
                                                  DMG_FUL, DMG_LGR, DMG_GUN, DMG_FCS, DMG_IFF,
                                                  DMG_ILS, DMG_OXG, DMG_RDR, DMG_RWR, DMG_WPN};

// Inverse of the table above, built at compile time, so a damage index finds its failure row.
constexpr std::array<int, DAMAGE_SYSTEMS> ROW_OF_DAMAGE_INDEX = [] {
    std::array<int, DAMAGE_SYSTEMS> rows{};
    for (int row = 0; row < FAILURE_ROWS; ++row) rows[DAMAGE_INDEX_OF_ROW[row]] = row;
    return rows;
}();

float draw() { return random_uniform(&world_tables.random_seed); }

void random_failure(float now) {
    os_failure_state& s = os_internal.failures;
    // The draw numbers the systems as the damage record does.
    int system = static_cast<int>(draw() * static_cast<float>(DAMAGE_SYSTEMS));
    // Keeps a draw of exactly 1 inside the table.
    if (system >= DAMAGE_SYSTEMS) system = DAMAGE_SYSTEMS - 1;
    float chance = draw();
    failure_row& row = s.failure_table[ROW_OF_DAMAGE_INDEX[system]];
    // Only a working row, marked by a negative time, gets the current time; a row already failed
    // keeps its own time.
    if (row.failure_time < 0.0f && chance < FAILURE_PROBABILITY) row.failure_time = now;
    s.next_failure_check = now + FAILURE_CHECK_PERIOD;
}

// Three near-equal bands of u pick roll, sideslip or pitch damage; the upper half of each band
// flips the bias sign. Example: u 0.2 is roll, and being above 0.165 it gives a negative bias.
void draw_flight_control_damage() {
    os_fcs_damage& d = os_internal.failures.fcs_damage;
    float u = draw();
    if (u < 0.33f) {
        d.roll_bias = 0.1f + 0.2f * draw();
        if (u > 0.165f) d.roll_bias = -d.roll_bias;
        d.roll_rate_factor = 0.3f + 0.3f * draw();
        d.roll_time_factor = 1.5f + 2.5f * draw();
    } else if (u < 0.66f) {
        d.sideslip_bias = 0.3f + 0.4f * draw();
        if (u > 0.495f) d.sideslip_bias = -d.sideslip_bias;
        d.sideslip_freq_factor = 0.3f + 0.3f * draw();
        d.sideslip_damping_factor = 0.3f + 0.3f * draw();
    } else {
        d.pitch_bias = 0.1f + 0.2f * draw();
        if (u > 0.825f) d.pitch_bias = -d.pitch_bias;
        d.pitch_freq_factor = 0.3f + 0.3f * draw();
        d.pitch_damping_factor = 0.3f + 0.3f * draw();
    }
}

// Engine state 2 on half the draws, 1 on 40 percent, 3 and 4 on 5 percent each.
uint8_t drawn_engine_state() {
    float v = draw();
    if (v < 0.5f) return 2;
    if (v < 0.9f) return 1;
    if (v < 0.95f) return 3;
    return 4;
}

void clear_warning_display() {
    rwr_record& r = os_public.rwr;
    r.threat_present = 0;
    r.primary_outer = 0;
    r.primary_sector = -1;
    for (rwr_sector_entry& e : r.outer_sectors) e = {};
    for (rwr_sector_entry& e : r.inner_sectors) e = {};
    r.launch_light = 0;
    r.test_pattern = 0;
    r.kind1_present = 0;
}

// Runs on every update while a system stays failed, so the one-time effects are guarded:
// flight-control damage by fcs_damage_drawn, the engine only from state 0, the leak only while
// below LEAKING, and the warning receiver by setting rwr_next_rebuild to -1. The autopilot and
// jammer are simply switched off again each time.
void immediate_effect(int system) {
    instrument_record& ins = os_public.instrument;
    os_failure_state& s = os_internal.failures;
    switch (system) {
    case DMG_AP:
        ins.autopilot_on = 0;
        break;
    case DMG_FCS:
        if (!s.fcs_damage_drawn) {
            s.fcs_damage_drawn = 1;
            ins.autopilot_on = 0;
            draw_flight_control_damage();
        }
        break;
    case DMG_ENG:
        if (os_internal.engine.os_engine_state == 0) os_internal.engine.os_engine_state = drawn_engine_state();
        break;
    case DMG_FUL:
        if (os_fs().fuel_leak < LEAKING) os_fs().fuel_leak += 1.5f + 2.0f * draw();
        break;
    case DMG_ECM:
        ins.ecm_on = 0;
        break;
    case DMG_ILS:
        // The landing aid's failure matters only while the HUD is in mode 1, which returns to the
        // mode saved for it.
        if (os_public.hud.hud_mode == 1) {
            os_public.hud.hud_mode = os_internal.nav.ils_saved_hud_mode;
            os_hud_set_mode(os_public.hud.hud_mode);
            os_hud_reset_steering();
        }
        break;
    case DMG_RWR:
        if (os_internal.rwr.rwr_next_rebuild > 0.0f) {
            clear_warning_display();
            msg_post(MODULE_AO, AO_MSG_THREAT_TONE_OFF, MSG_NOW, nullptr, 0);
            os_internal.rwr.rwr_next_rebuild = -1.0f;
        }
        break;
    default:
        break;
    }
}

}  // namespace

void os_failures_update() {
    os_failure_state& s = os_internal.failures;
    float now = world_tables.sim_time;
    if (settings_block.realism_options[REALISM_FAILURES] != 0 && now > s.next_failure_check) random_failure(now);

    // The published damage flags are rebuilt from the failure times on each update.
    for (int row = 0; row < FAILURE_ROWS; ++row) {
        float t = s.failure_table[row].failure_time;
        int system = DAMAGE_INDEX_OF_ROW[row];
        bool failed = t > 0.0f && now > t;
        os_public.damage.system[system] = failed ? 1 : 0;
        if (failed) immediate_effect(system);
    }
}
