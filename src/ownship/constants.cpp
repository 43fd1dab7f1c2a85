// The aircraft's fixed figures and the values derived from them at every mission start.
#include "ownship/constants.h"

// All zero until os_set_constants fills it at mission start.
aircraft_constants_block aircraft_constants{};

// Indexed by store_type, so the row order must follow the enumeration; row 11, the gun, gives its
// weight per round.
const std::array<store_type_row, STORE_TYPE_COUNT> store_type_table = {{
    {0, 0.0f, 0.0f},
    {200, 195.0f, 0.0033f},
    {201, 338.0f, 0.0033f},
    {204, 464.0f, 0.0066f},
    {205, 770.0f, 0.00825f},
    {206, 2052.0f, 0.0099f},
    {207, 510.0f, 0.00429f},
    {208, 1970.0f, 0.00561f},
    {209, 490.0f, 0.00627f},
    {210, 500.0f, 0.00594f},
    {211, 751.0f, 0.00759f},
    {212, 0.3f, 0.0f},
    {214, 138.0f, 0.00297f},
    {215, 383.0f, 0.00825f},
}};

namespace {
// Its bounds lie beyond the aircraft's own limits: Mach 3 against mach_limit_max 2.05, and 10 g
// against load_max 9.
constexpr release_envelope_row NO_LIMITS = {3.0f, 100000.0f, 360.0f, -360.0f, 360.0f, 10.0f, -5.0f};
}

// Indexed by store_type like store_type_table; the gun, pod, fuel and empty rows carry NO_LIMITS.
const std::array<release_envelope_row, STORE_TYPE_COUNT> release_envelope_table = {{
    NO_LIMITS,
    {1.6f, 100000.0f, 360.0f, -360.0f, 360.0f, 6.5f, 0.0f},
    {1.8f, 100000.0f, 360.0f, -360.0f, 360.0f, 6.5f, 0.0f},
    {0.95f, 45000.0f, 15.0f, -60.0f, 45.0f, 1.5f, 0.5f},
    {0.95f, 100000.0f, 15.0f, -15.0f, 60.0f, 3.0f, 0.5f},
    {0.9f, 30000.0f, 45.0f, -45.0f, 60.0f, 4.0f, 0.0f},
    {0.95f, 40000.0f, 45.0f, -60.0f, 60.0f, 4.0f, 0.0f},
    {0.95f, 40000.0f, 45.0f, -60.0f, 60.0f, 4.0f, 0.0f},
    {0.95f, 40000.0f, 45.0f, -60.0f, 60.0f, 4.0f, 0.5f},
    {1.2f, 40000.0f, 45.0f, -60.0f, 60.0f, 4.0f, 0.0f},
    {1.2f, 100000.0f, 45.0f, -30.0f, 45.0f, 5.0f, 0.0f},
    NO_LIMITS,
    NO_LIMITS,
    NO_LIMITS,
}};

// Pairs each station i with 8 - i, from the ends inward, and ends at station 4.
const std::array<int32_t, 9> station_search_order = {0, 8, 1, 7, 2, 6, 3, 5, 4};
// These hold store_type values: none, AIM-9, AIM-120 and the gun.
const std::array<uint8_t, 4> aa_store_cycle = {0, 1, 2, 11};
const std::array<uint8_t, 10> ag_store_cycle = {0, 6, 7, 8, 9, 5, 3, 4, 10, 11};

// Outside its breakpoints the schedule holds the y of the nearer one, in either x order. The alpha
// roll schedule gives 230 at 0, 60 at 30 and 145 at 15. Inside, it relies on the slope and offset
// that make_schedule stored.
float os_schedule::at(float x) const {
    float lo = x0 < x1 ? x0 : x1;
    float hi = x0 < x1 ? x1 : x0;
    if (x <= lo) return x0 < x1 ? y0 : y1;
    if (x >= hi) return x0 < x1 ? y1 : y0;
    return slope * x + offset;
}

namespace {

os_schedule make_schedule(float x0, float y0, float x1, float y1) {
    os_schedule s{x0, y0, x1, y1, 0.0f, 0.0f};
    s.slope = (y1 - y0) / (x1 - x0);
    s.offset = y0 - s.slope * x0;
    return s;
}

}  // namespace

void os_set_constants() {
    aircraft_constants_block& c = aircraft_constants;
    // The reset leaves any figure not written below at zero.
    c = {};
    c.wing_area = 300.0f;
    c.empty_weight = 18500.0f;
    c.tank_fuel = 1950.0f;

    c.lift_alpha[0] = -25.0f;
    c.lift_alpha[1] = 15.0f;
    c.lift_alpha[2] = 25.0f;
    c.lift_cl[0] = -1.64f;
    c.lift_cl[1] = 1.05f;
    c.lift_cl[2] = 1.51f;
    c.lift_slope[0] = 0.06725f;
    c.lift_slope[1] = 0.046f;
    // Cached so os_alpha_for_lift multiplies instead of divides.
    c.inverse_lift_slope[0] = 1.0f / c.lift_slope[0];
    c.inverse_lift_slope[1] = 1.0f / c.lift_slope[1];
    c.side_force_slope = 1.5f;

    c.zero_lift_drag = 0.01f;
    c.polar[0] = 0.0063648f;
    c.polar[1] = 0.19187f;
    c.polar[2] = 0.036419f;
    c.polar[3] = -0.018181f;
    c.polar[4] = 0.02829f;
    c.mach_drag_rise = 0.0475f;
    c.mach_rise_start = 0.8f;
    c.mach_rise_end = 1.0f;
    c.supersonic_drag_slope = 0.15f;

    c.idle_thrust = 250.0f;
    c.dry_thrust = 16250.0f;
    c.afterburner_thrust = 11500.0f;
    c.thrust_mach_factor = 0.346f;
    c.idle_flow_factor = 0.333f;
    c.dry_flow_mach = 0.868f;
    c.dry_flow_density = 2.604f;
    c.afterburner_flow_mach = 5.754f;
    c.afterburner_flow_density = 11.111f;
    c.spool_time_constant = 0.3f;
    c.spool_up_limit[0] = 0.2f;
    c.spool_up_limit[1] = 0.6f;
    c.spool_up_limit[2] = 0.5f;
    c.spool_down_limit[0] = -1.0f;
    c.spool_down_limit[1] = -0.6f;
    c.spool_down_limit[2] = -0.2f;

    c.alpha_per_pitch = 25.0f;
    c.alpha_max = 25.0f;
    c.alpha_max_deep_stall = 40.0f;
    c.alpha_min = -10.0f;
    c.alpha_trim_max = 6.5f;
    c.load_per_pitch = 9.0f;
    c.load_max = 9.0f;
    c.load_min = -3.5f;
    c.mach_limit_sea_level = 1.16f;
    c.mach_limit_per_ft = 0.00002225f;
    c.mach_limit_max = 2.05f;

    c.ap_roll_gain = 0.008f;
    c.ap_pitch_gain = 0.03f;
    c.ap_sideslip_gain = 0.5f;
    c.ap_load_per_degree = 0.05f;

    c.roll_rate_by_speed = make_schedule(120.0f, 60.0f, 350.0f, 230.0f);
    c.roll_rate_by_alpha = make_schedule(7.5f, 230.0f, 22.5f, 60.0f);
    c.roll_time_by_speed = make_schedule(120.0f, 0.9f, 350.0f, 0.3f);
    c.roll_time_by_alpha = make_schedule(7.5f, 0.3f, 22.5f, 0.9f);
    c.sideslip_coupling = -3.5f;
    c.sideslip_rate_coupling = -3.5f;
    c.pitch_stiffness_by_mach = make_schedule(0.9f, 0.4f, 1.3f, 0.2f);
    c.pitch_freq_min = 1.0f;
    c.pitch_freq_max = 4.0f;
    c.pitch_damping = 1.2f;
    c.sideslip_freq = 2.0f;
    c.sideslip_damping = 1.0f;
    c.sideslip_limit_by_speed = make_schedule(120.0f, 10.0f, 350.0f, 2.0f);
    c.corner_blend_band = 20.0f;

    c.flap_time_constant = 1.0f;
    c.flap_lift = 0.25f;
    c.flap_drag = 0.05f;
    c.flap_by_speed = make_schedule(175.0f, 1.0f, 350.0f, 0.1f);
    c.speed_brake_time_constant = 0.5f;
    c.speed_brake_drag = 0.1f;
    c.speed_brake_by_speed = make_schedule(345.0f, 1.0f, 585.0f, 0.25f);

    c.rolling_drag = 1500.0f;
    c.brake_drag = 3000.0f;
    c.nose_steering_rate = 30.0f;

    // Stall speed squared is this factor times the weight. Gear down adds the flap lift to the
    // maximum coefficient: 0.5586 against 0.6511, so 25000 lb stalls near 118.2 instead of 127.6.
    c.stall_factor_gear_up = 294.96f / (c.lift_cl[2] * c.wing_area);
    c.stall_factor_gear_down = 294.96f / ((c.lift_cl[2] + c.flap_lift) * c.wing_area);
}

// The pieces meet: -25 gives -1.64, 15 gives 1.05 and 25 gives 1.51, each beyond holding flat; 5
// degrees gives 0.3775.
float os_lift_coefficient(float alpha) {
    const aircraft_constants_block& c = aircraft_constants;
    if (alpha <= c.lift_alpha[0]) return c.lift_cl[0];
    if (alpha <= c.lift_alpha[1]) return c.lift_cl[0] + (alpha - c.lift_alpha[0]) * c.lift_slope[0];
    if (alpha <= c.lift_alpha[2]) return c.lift_cl[1] + (alpha - c.lift_alpha[1]) * c.lift_slope[1];
    return c.lift_cl[2];
}

// The inverse of os_lift_coefficient over the same pieces, so 0.3775 gives 5; coefficients past
// either end give -25 or 25.
float os_alpha_for_lift(float cl) {
    const aircraft_constants_block& c = aircraft_constants;
    if (cl <= c.lift_cl[0]) return c.lift_alpha[0];
    if (cl <= c.lift_cl[1]) return c.lift_alpha[0] + (cl - c.lift_cl[0]) * c.inverse_lift_slope[0];
    if (cl <= c.lift_cl[2]) return c.lift_alpha[1] + (cl - c.lift_cl[1]) * c.inverse_lift_slope[1];
    return c.lift_alpha[2];
}

// Accepts 0 through 13, the index range of both store tables.
bool os_valid_store_type(int type) { return type >= 0 && type < STORE_TYPE_COUNT; }
