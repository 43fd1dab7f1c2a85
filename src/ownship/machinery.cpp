// The pilot's requests for the aircraft's own machinery: gear, speed brake and wheel brakes,
// the ejection seat and its envelope, engine restart and shut-down, and the autopilot switch.
#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os.h"
#include "ownship/os_internal.h"
#include "ownship/systems.h"

#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/pio.h"
#include "sim/te.h"

#include <algorithm>
#include <cmath>

namespace {

// Handles the pilot's requests for the aircraft's own machinery. Each request checks its lockouts
// first and, when one applies, shows a three-line refusal through os_refuse. Otherwise it changes
// the flight or engine state and, for gear, speed brake, restart and ejection, posts a message to
// the AO module. Ejection is final: it sets the fate from the envelope and reports it, after which
// the message handler passes only event messages.
constexpr const char* WT_ON_WHEELS = " WT ON WHEELS LOCK ";
constexpr const char* DAMAGE_LOCKOUT = "  DAMAGE LOCK-OUT  ";

}  // namespace

void os_request_gear() {
    os_flight_state& f = os_fs();
    // Any wheel contact or gear damage refuses the request. Positive contact gives the
    // weight-on-wheels reason, otherwise the damage reason is shown.
    if (f.wheels_in_contact != 0 || os_damaged(DMG_LGR)) {
        os_refuse("    LGR SYS MSG:   ", f.wheels_in_contact > 0 ? WT_ON_WHEELS : DAMAGE_LOCKOUT, REQ_DENIED);
        return;
    }
    f.gear_handle_down = !f.gear_handle_down;
    // The transit takes 1.5 seconds, scaled by time compression, and the instruments show the new
    // gear position only after it ends.
    f.gear_transit_end = world_tables.sim_time + 1.5f * static_cast<float>(world_tables.time_compression);
    msg_post(MODULE_AO, AO_MSG_GEAR, MSG_NOW, nullptr, 0);
}

void os_request_speed_brake(uint32_t code) {
    os_flight_state& f = os_fs();
    // On the ground the switch works the wheel brakes instead, and only with the gear down. The
    // toggle code flips them, OUT sets them and IN releases them.
    if (f.wheels_in_contact != 0) {
        if (!os_public.instrument.gear_down) return;
        if (code == OS_MSG_SPEED_BRAKE)
            f.wheel_brakes = !f.wheel_brakes;
        else if (code == OS_MSG_SPEED_BRAKE_OUT)
            f.wheel_brakes = 1;
        else
            f.wheel_brakes = 0;
        return;
    }
    uint8_t wanted = code == OS_MSG_SPEED_BRAKE ? !f.speed_brake_switch : code == OS_MSG_SPEED_BRAKE_OUT ? 1 : 0;
    // An OUT or IN that matches the present setting does nothing, not even the damage refusal; the
    // toggle always goes on to the damage check.
    if (code != OS_MSG_SPEED_BRAKE && f.speed_brake_switch == wanted) return;
    if (os_damaged(DMG_SPB)) {
        os_refuse("    SPB SYS MSG:   ", DAMAGE_LOCKOUT, REQ_DENIED);
        return;
    }
    f.speed_brake_switch = wanted;
    msg_post(MODULE_AO, AO_MSG_SPEED_BRAKE, MSG_NOW, nullptr, 0);
}

uint8_t os_ejection_envelope() {
    const os_flight_state& f = os_fs();
    // Ejection is lost when dynamic pressure exceeds 1250 or the height above ground is below the
    // required height. The required height grows with bank, up to 250 inverted, plus 250 for each
    // 167 of sink rate, capped at 750. For example, 90° roll while sinking at 167 needs 375.
    float q = f.qs / aircraft_constants.wing_area;
    float required = std::fabs(f.roll) / 180.0f * 250.0f;
    if (f.vel_down > 0.0f) required += 250.0f * std::min(f.vel_down / 167.0f, 3.0f);
    return q > 1250.0f || os_public.os_height_above_ground < required ? OS_FATE_LOST : OS_FATE_SURVIVED;
}

void os_request_eject() {
    world_tables.entity_state[0] = 2;
    msg_post(MODULE_AO, AO_MSG_EJECT, MSG_NOW, nullptr, 0);
    // The fate is set before the evaluation and end-reason messages are posted, and the end reason
    // carries that fate byte.
    os_public.os_fate = os_ejection_envelope();
    msg_post(MODULE_SKP, SKP_MSG_EVALUATE, MSG_NOW, nullptr, 0);
    uint8_t fate = os_public.os_fate;
    msg_post(MODULE_TE, TE_MSG_END_REASON, MSG_NOW, &fate, sizeof fate);
    const entity_position_record& p = world_tables.entity_position[0];
    os_public.os_eject_view = {p.north, p.east, p.down, world_tables.entity_attitude[0][0], 0.0f, 0.0f};
}

void os_request_engine_restart() {
    os_engine_block& e = os_internal.engine;
    // Restart is refused in engine states 3 and 4, with the throttle above 1.2, or with engine
    // power above 0.5.
    if (e.os_engine_state == 3 || e.os_engine_state == 4 || pilot_control.throttle > 1.2f ||
        os_fs().engine_power > 0.5f) {
        os_refuse("    ENG SYS MSG:   ", "  RESTART LOCK-OUT ", "   > REQ DENIED <  ");
        return;
    }
    e.os_engine_cutoff = 0;
    msg_post(MODULE_AO, AO_MSG_ENGINE_RESTART, MSG_NOW, nullptr, 0);
    // State 1 drops to state 0 and its failure time is cleared, as the engine lamp does for state
    // 2.
    if (e.os_engine_state == 1) {
        e.os_engine_state = 0;
        os_internal.failures.failure_table[FAIL_ENG].failure_time = -1.0f;
    }
}

void os_request_engine_cutoff() { os_internal.engine.os_engine_cutoff = 1; }

void os_request_autopilot() {
    const os_flight_state& f = os_fs();
    const char* reason = nullptr;
    // The reasons are tested in order, so the first that applies is the one shown. A request with
    // no reason toggles the autopilot.
    if (!f.airborne)
        reason = WT_ON_WHEELS;
    else if (f.deep_stall)
        reason = "  DEEP STALL LOCK  ";
    else if (os_damaged(DMG_AP))
        reason = DAMAGE_LOCKOUT;
    else if (os_damaged(DMG_FCS))
        reason = " FCS DMG LOCK-OUT  ";
    if (reason != nullptr) {
        os_refuse("    AP SYS MSG:    ", reason, REQ_DENIED);
        return;
    }
    os_public.instrument.autopilot_on = !os_public.instrument.autopilot_on;
}
