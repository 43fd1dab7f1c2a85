// The engine: spool toward the throttle within the rate limits, thrust and fuel flow by power
// band, the output stage for the world view, and the fuel burned off the weight.
#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os_internal.h"

#include "frame/error.h"
#include "frame/settings.h"
#include "sim/bkp.h"

#include <algorithm>
#include <cmath>

// Thrust is linear within each band of power (0 to 1 idle, 1 to 2 dry, 2 to 3 afterburner), each
// band adding to the full thrust of those below, so power 1.5 gives idle plus half the dry thrust.
// The sum then scales with the density ratio over 1 − thrust_mach_factor·Mach, and a deep stall
// leaves a fifth of it.
float os_engine_thrust(float power) {
    const os_flight_state& f = os_fs();
    const aircraft_constants_block& c = aircraft_constants;
    if (power <= 0.0f) return 0.0f;
    float terms = power <= 1.0f   ? c.idle_thrust * power
                  : power <= 2.0f ? c.idle_thrust + c.dry_thrust * (power - 1.0f)
                                  : c.idle_thrust + c.dry_thrust + c.afterburner_thrust * (power - 2.0f);
    float thrust = terms * f.density_ratio / (1.0f - c.thrust_mach_factor * f.mach);
    return f.deep_stall ? thrust * 0.2f : thrust;
}

void os_fm_engine() {
    os_flight_state& f = os_fs();
    const aircraft_constants_block& c = aircraft_constants;
    const os_engine_block& e = os_internal.engine;

    // An air start holds the lever the mission start gave it until the pilot's controls take over.
    if (world_tables.sim_time < 0.01f && f.airborne) f.throttle_cmd = os_public.os_initial_throttle;
    float t = f.throttle_cmd;
    // The lever reads 0 with under 1 unit of fuel, engine state 1, 3 or 4, or the cutoff set, and
    // the power then spools down through the rate limits below.
    if (f.fuel < 1.0f || e.os_engine_state == 1 || e.os_engine_state == 3 || e.os_engine_state == 4 ||
        e.os_engine_cutoff)
        t = 0.0f;

    float power = f.engine_power;
    // The rate closes the gap to the lever over the time constant, capped by the present band's
    // limit: lever 3 from power 1 with a constant of 2 asks 1 per second before the cap.
    float u = (t - power) / c.spool_time_constant;
    if (u >= 0.0f) {
        float limit = power < 1.0f ? c.spool_up_limit[0] : power < 2.0f ? c.spool_up_limit[1] : c.spool_up_limit[2];
        u = std::min(u, limit);
    } else {
        float limit =
            power >= 2.0f ? c.spool_down_limit[0] : power >= 1.0f ? c.spool_down_limit[1] : c.spool_down_limit[2];
        u = std::max(u, limit);
    }
    // This rate and the one kept from the previous sub-step are summed over half_step_dt,
    // trapezoid-style.
    float next = power + (u + f.prev_spool_rate) * f.half_step_dt;
    if (std::fabs(next) < 1e-7f) next = 0.0f;

    if (next <= 2.0f) {
        f.rpm_fraction = next / 2.0f;
        if (f.rpm_fraction > 0.99f) f.rpm_fraction = 1.0f;
    } else {
        f.rpm_fraction = 1.0f;
    }

    float sigma = f.density_ratio;
    float M = f.mach;
    float root_sigma = math_sqrtf(sigma);
    float idle_flow = c.idle_flow_factor * sigma;
    float dry_flow = (c.dry_flow_mach * M + c.dry_flow_density * sigma) * root_sigma;
    if (next <= 0.0f) {
        f.fuel_flow = 0.0f;
    } else if (next <= 1.0f) {
        f.fuel_flow = idle_flow * next;
    } else if (next <= 2.0f) {
        // Each band's flow never falls below the band beneath, so just above power 1 or 2, where
        // the band's own term is near zero, the flow does not dip.
        f.fuel_flow = std::max(dry_flow * (next - 1.0f), idle_flow);
    } else {
        float ab_flow = (c.afterburner_flow_mach * M + c.afterburner_flow_density * sigma) * root_sigma;
        f.fuel_flow = std::max(ab_flow * (next - 2.0f), dry_flow);
    }
    f.thrust = os_engine_thrust(next);
    f.thrust_to_weight = f.gross_weight > 0.0f ? f.thrust / f.gross_weight : 0.0f;

    os_public.os_engine_glow = next < 1.05f ? 0 : next < 2.05f ? 1 : 2;

    if (os_damaged(DMG_FUL) && f.fuel > 1.0f) f.fuel_flow += f.fuel_leak + 0.15f * std::cos(world_tables.sim_time);

    f.prev_spool_rate = u;
    f.engine_power = next;
}

// Fuel burns only with the fuel realism option set; the same amount comes off the gross weight,
// never below the empty weight, and off the external fuel while any remains.
void os_fm_fuel_burn() {
    os_flight_state& f = os_fs();
    float burned = settings_block.realism_options[REALISM_FUEL] != 0 ? f.fuel_flow * f.step_dt : 0.0f;
    f.fuel = std::max(0.0f, f.fuel - burned);
    f.gross_weight = std::max(aircraft_constants.empty_weight, f.gross_weight - burned);
    if (f.external_fuel > 0.0f) f.external_fuel -= burned;
}
