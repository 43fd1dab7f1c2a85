// The head-up display's values: every number and symbol position the HUD painter draws, the
// element enables of the nine modes, the landing aid's needles and the break-away cue.
#include "ownship/os_hud.h"

#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os_internal.h"
#include "ownship/os_sensors.h"
#include "ownship/systems.h"

#include "forces/ac.h"
#include "forces/msl.h"
#include "forces/se.h"
#include "frame/random.h"
#include "sim/bkp.h"
#include "sim/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// Divisor that turns the foot distances of relative positions into the nautical miles of the range
// readouts and launch zone; approach_symbols and launch_range_time multiply by it again to get
// back to feet.
constexpr float NM = 6076.1f;
// Range that picks between the two methods of os_hud_ils_deviation: beyond it the needles come
// from angles in degrees, and within it from linear offsets clamped to 400 either way.
constexpr float ILS_NEAR_RANGE = 5728.0f;
// landing_aid drops the landing aid when the horizontal range to the runway point is above the far
// limit or below the near one.
constexpr float ILS_FAR_LIMIT = 109368.0f;
constexpr float ILS_NEAR_LIMIT = 150.0f;
constexpr float ILS_STEEPEST = 0.267949f;   // tangent of 15 degrees
// landing_aid resets the aid when the true airspeed is below this value.
constexpr float ILS_SLOWEST = 50.0f;
// landing_aid hides the needles when the cosine of the angle between the ground track and the line
// to the runway point is below this value.
constexpr float ILS_CONE_COS = 0.7071f;
// Offset added to every glide-slope needle value, so zero deviation puts the needle here and not
// at zero.
constexpr float GLIDE_SLOPE_CENTRE = -0.3864f;
// Deflection at full scale: a clamped 4 degrees in the far method, or 400 in the near method, maps
// to exactly this value.
constexpr float NEEDLE_FULL = 0.15f;
// os_hud_time_readout caps any larger number of seconds at this value.
constexpr float TIME_READOUT_MAX = 1200.0f;

// Accessors for the record the painter reads and for the private state the update keeps between
// frames.
hud_record& hud() { return os_public.hud; }
os_hud_state& hs() { return os_internal.hud; }

// Each target readout, box, diamond and cue below is gated on this check of the selected target
// slot.
bool has_target() { return os_valid_slot(os_internal.selection.os_toi); }

// The radar modes that give no track of a target to show: search, ground map, moving-target
// search.
bool radar_mode_tracks() {
    const uint8_t m = os_public.radar.radar_mode;
    return m != RADAR_RWS && m != RADAR_GM && m != RADAR_GMTI;
}

// fmod keeps the sign of its argument, so -30 gives -30 and is raised to 330, while 725 gives 5.
float heading_0_360(float degrees) {
    float h = std::fmod(degrees, 360.0f);
    return h < 0.0f ? h + 360.0f : h;
}

// -- The mode table ---------------------------------------------------------------------------

// One element of the mode table: a byte of the record the painter reads, or a flag of the
// update; cells say which variants of each mode show it (F full, D decluttered).
struct mode_row {
    // Each row uses the R or S macro, so exactly one of record and flag is non-null;
    // os_hud_set_mode writes through whichever one is set.
    uint8_t hud_record::*record;
    uint8_t os_hud_state::*flag;
    // One string per HUD mode, indexed by mode number. The row is on when the string contains the
    // letter of the current variant, so an empty string turns it off in both variants.
    const char* cells[HUD_MODES];
};

// R rows write a byte of the painter's record directly. S rows set a flag that the update's steps
// later combine with the live situation before they turn on the matching record enable.
#define R(field) &hud_record::field, nullptr
#define S(field) nullptr, &os_hud_state::field
// Example: in mode 4 with declutter on, the speed_tape_on cell is "F". strchr finds no 'D', so the
// speed tape is off, while speed_box_on's "FD" keeps the box on.
const mode_row MODE_TABLE[] = {
    {R(speed_tape_on), {"FD", "FD", "FD", "FD", "F", "FD", "FD", "FD", "FD"}},
    {R(speed_box_on), {"", "", "", "", "FD", "", "", "", ""}},
    {R(speed_calibrated), {"", "", "FD", "FD", "FD", "FD", "FD", "FD", "FD"}},
    {S(show_speed_cue), {"FD", "FD", "FD", "FD", "", "", "", "", ""}},
    {R(altitude_tape_on), {"FD", "FD", "FD", "FD", "F", "FD", "FD", "FD", "FD"}},
    {R(altitude_box_on), {"", "", "", "", "FD", "", "", "", ""}},
    {R(height_box_on), {"F", "FD", "F", "F", "", "FD", "FD", "FD", "FD"}},
    {R(ground_height_on), {"F", "F", "F", "F", "", "F", "F", "F", "F"}},
    {R(vertical_speed_on), {"F", "FD", "", "", "", "", "", "", ""}},
    {R(heading_tape_on), {"FD", "F", "F", "F", "", "F", "F", "F", "F"}},
    {S(show_steering), {"FD", "F", "F", "F", "", "F", "F", "F", "F"}},
    {S(show_velocity_vector), {"FD", "FD", "FD", "FD", "", "FD", "FD", "FD", "FD"}},
    {R(bank_scale_on), {"F", "", "", "", "", "", "", "", ""}},
    {S(show_breakaway), {"FD", "", "FD", "FD", "FD", "FD", "FD", "FD", "FD"}},
    {S(show_warning), {"FD", "FD", "FD", "FD", "FD", "FD", "FD", "FD", "FD"}},
    {R(boresight_cross_on), {"F", "F", "F", "F", "FD", "F", "F", "F", "F"}},
    {S(show_time_compression), {"FD", "FD", "FD", "FD", "FD", "FD", "FD", "FD", "FD"}},
    {R(store_count_on), {"", "", "F", "F", "F", "F", "F", "F", "F"}},
    {R(mach_on), {"F", "F", "F", "F", "F", "F", "F", "F", "F"}},
    {R(load_factor_on), {"F", "F", "FD", "FD", "FD", "FD", "FD", "FD", "FD"}},
    {R(mode_name_on), {"FD", "FD", "FD", "FD", "FD", "FD", "FD", "FD", "FD"}},
    {R(combat_label_on), {"FD", "FD", "FD", "FD", "FD", "FD", "FD", "FD", "FD"}},
    {S(show_target_range), {"", "", "FD", "FD", "FD", "FD", "FD", "FD", "FD"}},
    {S(show_closure), {"", "", "FD", "FD", "FD", "", "", "", ""}},
    {S(show_time_readout), {"F", "F", "", "", "", "FD", "FD", "FD", "FD"}},
    {S(show_steer_point), {"FD", "FD", "F", "F", "F", "F", "F", "F", "F"}},
    {S(show_ils), {"", "FD", "", "", "", "", "", "", ""}},
    {S(show_target_box), {"", "", "FD", "FD", "FD", "FD", "FD", "FD", "FD"}},
    {S(show_launch_zone), {"", "", "FD", "FD", "", "", "FD", "FD", ""}},
    {S(show_no_escape), {"", "", "FD", "FD", "", "", "", "", ""}},
    {S(show_aoa_bracket), {"FD", "FD", "FD", "FD", "FD", "FD", "FD", "FD", "FD"}},
    {R(srm_circle_on), {"", "", "FD", "", "", "", "", "", ""}},
    {R(mrm_circle_on), {"", "", "", "FD", "", "", "", "", ""}},
    {S(show_range_arc), {"", "", "FD", "", "", "", "", "", ""}},
    {S(show_aspect_caret), {"", "", "FD", "FD", "", "", "", "", ""}},
    {R(seeker_diamond_on), {"", "", "FD", "FD", "", "", "", "", ""}},
    {R(gun_funnel_on), {"", "", "", "", "FD", "", "", "", ""}},
    {R(ccip_on), {"", "", "", "", "", "FD", "", "", "FD"}},
    {R(release_cue_on), {"", "", "", "", "", "FD", "", "", ""}},
    {R(seeker_cross_on), {"", "", "", "", "", "", "FD", "", ""}},
    {S(show_emitter), {"", "", "", "", "", "", "", "FD", ""}},
};
#undef R
#undef S

// Where each mode draws the heading tape (the same in both variants that show it).
constexpr uint8_t HEADING_TAPE_PLACE[HUD_MODES] = {1, 4, 1, 2, 0, 4, 4, 4, 4};
// Base code of the target box for each mode. target_box adds the projection's limited flag to it,
// so in mode 2 the code is 1 when the box is on screen and 2 when it is pinned to the edge.
constexpr uint8_t TARGET_SYMBOL_CODE[HUD_MODES] = {0, 0, 1, 1, 5, 3, 3, 3, 3};

// The enables the update itself computes from the flags and the situation: a mode change
// starts them from nothing.
void clear_computed_enables(hud_record& h) {
    // heading_tape_place is cleared here as well, and os_hud_set_mode sets it again only when the
    // new mode shows the tape.
    h.speed_cue_on = h.steering_cue_on = h.velocity_vector_on = h.breakaway_cue = h.warning_symbol = 0;
    h.time_compression_on = h.target_range_on = h.closure_on = 0;
    h.time_readout_on = 0;
    h.steer_point_on = h.target_box = h.launch_zone_on = h.no_escape_on = h.ils_needles_on = 0;
    h.aoa_bracket_on = h.range_arc_on = h.aspect_caret_on = h.strafe_in_range = h.ccrp_on = h.emitter_bar = 0;
    h.heading_tape_place = 0;
}

// -- The update's steps ----------------------------------------------------------------------

void airspeed_and_altitude() {
    hud_record& h = hud();
    const os_flight_state& f = os_fs();
    if (h.speed_tape_on || h.speed_box_on) {
        // Only one of the two airspeed fields is refreshed in a frame, chosen by speed_calibrated;
        // the other keeps its last value.
        if (h.speed_calibrated)
            h.calibrated_airspeed = os_whole(os_indicated_airspeed(f.mach, f.altitude));
        else
            h.true_airspeed = os_whole(f.true_airspeed * OS_KNOTS_PER_FPS);
    }
    if (h.altitude_tape_on || h.altitude_box_on) h.altitude = os_whole(f.altitude);
}

// The indicated airspeed of the stall speed at the present altitude, knots.
int32_t stall_reference_speed() {
    const os_flight_state& f = os_fs();
    // The inverse square root of the density ratio converts the stall speed to true speed. Below a
    // ratio of 0.2 a fixed 2.24 is used, which is close to the root's value at that threshold, so
    // the factor stays bounded.
    const float root = f.density_ratio > 0.2f ? std::sqrt(1.0f / f.density_ratio) : 2.24f;
    // A zero or NaN speed of sound would spoil the division below, so the cue then reads 0.
    if (!(f.speed_of_sound > 0.0f)) return 0;
    // Dividing by OS_KNOTS_PER_FPS turns knots into feet per second, and dividing by the speed of
    // sound gives a Mach number, which is then turned into indicated knots at the present
    // altitude.
    const float mach = f.stall_speed * root / OS_KNOTS_PER_FPS / f.speed_of_sound;
    return os_whole(os_indicated_airspeed(mach, f.altitude));
}

void reference_speed() {
    hud_record& h = hud();
    const nav_record& nav = os_public.nav;
    if (!hs().show_speed_cue) {
        h.speed_cue_on = 0;
        return;
    }
    // Mode 0 needs valid nav steering and a commanded speed strictly between 100 and 1000, so a
    // command of exactly 1000 hides the cue. Mode 1 always shows the commanded speed, modes 2 and
    // 3 show the stall reference, and any other mode clears the cue.
    switch (h.hud_mode) {
        case 0:
            h.speed_cue_on = 0;
            if (nav.nav_steering_valid) {
                h.speed_cue = nav.nav_commanded_speed;
                h.speed_cue_on = h.speed_cue > 100 && h.speed_cue < 1000;
            }
            break;
        case 1:
            h.speed_cue_on = 1;
            h.speed_cue = nav.nav_commanded_speed;
            break;
        case 2:
        case 3:
            h.speed_cue_on = 1;
            h.speed_cue = stall_reference_speed();
            break;
        default:
            h.speed_cue_on = 0;
            break;
    }
}

void heights_and_heading(float terrain) {
    hud_record& h = hud();
    const os_flight_state& f = os_fs();
    if (h.height_box_on) h.height_above_ground = os_whole(f.altitude - terrain);
    if (h.ground_height_on) h.ground_height = os_whole(terrain);
    // vel_down is positive downward, so it is negated to give climb and multiplied by 60 to give a
    // per-minute rate: descending at 10 per second reads -600.
    if (h.vertical_speed_on) h.vertical_speed = os_whole(-f.vel_down * 60.0f);
    if (h.heading_tape_on) h.heading = f.track_heading < 0.0f ? f.track_heading + 360.0f : f.track_heading;
    // The cue needs both the mode flag and valid nav steering. landing_aid runs later in the frame
    // and can overwrite steering_cue_on and steering_heading with the runway heading.
    if (hs().show_steering && os_public.nav.nav_steering_valid) {
        h.steering_cue_on = 1;
        h.steering_heading = heading_0_360(os_internal.nav.steer_bearing);
    } else {
        h.steering_cue_on = 0;
    }
}

void velocity_vector_and_ladder() {
    hud_record& h = hud();
    const os_flight_state& f = os_fs();
    // The vector is hidden at or below a true airspeed of 85, even when the mode shows it.
    h.velocity_vector_on = hs().show_velocity_vector && f.true_airspeed > 85.0f;
    // The velocity is projected whenever either the vector or the pitch ladder is on. A deep stall
    // then forces the vertical position to -1, whatever the projection gave.
    if (h.velocity_vector_on || h.pitch_ladder_on) {
        const float v[3] = {f.vel_north, f.vel_east, f.vel_down};
        uint8_t limited = 0;
        os_hud_project_world(v, &h.velocity_vector_x, &h.velocity_vector_y, &limited);
        if (f.deep_stall) h.velocity_vector_y = -1.0f;
    }
    // With all three wheels in contact, the ladder follows body pitch and roll, and the vector
    // sits at the boresight height. Otherwise the ladder follows the flight path's angle and bank.
    if (f.nose_contact && f.left_contact && f.right_contact) {
        h.velocity_vector_y = HUD_BORESIGHT_Y;
        h.ladder_pitch = f.pitch;
        h.ladder_roll = f.roll;
    } else {
        // Height is floored at 5 so the root stays positive. The divisor grows with the root of
        // height until it reaches its cap at a height of about 4238. Example: at a height of 100
        // the divisor is 74669, so 0.00134 scaled by OS_DEG is added to the path angle.
        const float height = std::max(f.altitude, 5.0f);
        const float horizon = std::min(std::sqrt(height) * 7466.9f, 486088.0f);
        h.ladder_pitch = f.path_angle + height / horizon * OS_DEG;
        h.ladder_roll = f.path_bank;
    }
}

void warning_and_readouts() {
    hud_record& h = hud();
    const os_flight_state& f = os_fs();
    // os_hud_breakaway_cue runs only when the mode shows the cue; otherwise the cue is 0.
    h.breakaway_cue = hs().show_breakaway ? os_hud_breakaway_cue() : 0;

    h.warning_symbol = 0;
    if (hs().show_warning) {
        // Mode 1 raises the gear-up height floor from 100 to 1500. Any nonzero engine state, any
        // flight-control damage, or gear up below the floor raises the symbol.
        const float floor = h.hud_mode == 1 ? 1500.0f : 100.0f;
        h.warning_symbol = os_internal.engine.os_engine_state != 0 || os_public.damage.system[DMG_FCS] != 0 ||
                           (!os_public.instrument.gear_down && os_public.os_height_above_ground < floor);
    }

    h.compression_factor = world_tables.time_compression;
    // The indicator shows only when the flag is set and the compression is above 1; the factor
    // itself is copied every frame.
    h.time_compression_on = hs().show_time_compression && world_tables.time_compression > 1;
    // The radar's predicted impact time is published in every mode, whether or not the launch zone
    // is shown.
    os_public.os_predicted_impact_time = os_internal.radar.radar_predicted_impact_time;

    if (h.store_count_on) {
        const uint8_t kind = os_public.stores.selected_kind;
        // The gun reads its round count, and other kinds read the type count table. A kind at or
        // above OS_STORE_TYPES that is neither named kind leaves the previous count in place.
        if (kind == STORE_NONE)
            h.store_count = 0;
        else if (kind == STORE_M61A1)
            h.store_count = os_public.stores.gun_rounds;
        else if (kind < OS_STORE_TYPES)
            h.store_count = os_internal.selection.type_count[kind];
    }
    if (h.mach_on) h.mach = f.mach;
    if (h.load_factor_on) h.load_factor = f.load_factor;
    if (h.combat_label_on) {
        const uint8_t state = os_wpn().override_state;
        // An override_state of 2 maps to label 2, a state of 3 maps to label 1, and anything else
        // maps to 0.
        h.combat_label = state == 2 ? 2 : state == 3 ? 1 : 0;
    }
}

void target_readouts(const float rel[3]) {
    hud_record& h = hud();
    const bool target = has_target();
    if (hs().show_target_range && target) {
        h.target_range_on = 1;
        // Straight-line length of rel in nautical miles: a length of 12152.2 reads 2.0.
        // launch_zone, approach_symbols and launch_range_time read this value later in the same
        // frame.
        h.target_range = std::sqrt(os_dot3(rel, rel)) / NM;
    } else {
        h.target_range_on = 0;
    }
    // Closure also needs a radar mode that tracks, not just a target.
    if (hs().show_closure && target && radar_mode_tracks()) {
        h.closure_on = 1;
        h.closure = os_public.radar.closing_kt;
    } else {
        h.closure_on = 0;
    }
}

// The time readout of the mode; true when the weapon modes have a target designated.
bool time_readout() {
    hud_record& h = hud();
    const nav_record& nav = os_public.nav;
    const float to_go = os_internal.nav.steer_time_to_go;
    bool designated = false;
    // The readout is cleared first, so every early return leaves it off unless a branch below
    // turns it on.
    h.time_readout_on = 0;
    if (!hs().show_time_readout) return false;
    // In weapon modes 5 to 8 the readout is on only for a designated target. The seconds come
    // later from launch_range_time, and the return value tells the later steps whether a target is
    // designated.
    if (h.hud_mode >= 5 && h.hud_mode <= 8) {
        designated = has_target();
        h.time_readout_on = designated;
    } else if ((h.hud_mode == 0 && nav.nav_steering_valid) || (h.hud_mode == 1 && nav.nav_ils)) {
        if (to_go > 0.0f) os_hud_time_readout(to_go);
    }
    return designated;
}

void steer_point() {
    hud_record& h = hud();
    const nav_record& nav = os_public.nav;
    h.steer_point_on = 0;
    if (!hs().show_steer_point) return;
    // Modes other than 1 need valid steering and show the active waypoint index. Mode 1 shows the
    // range and the ILS base's name even when steering is not valid.
    if (h.hud_mode != 1) {
        if (!nav.nav_steering_valid) return;
        h.steer_point_on = 1;
        h.steer_range = nav.nav_steer_range;
        h.steer_point_index = nav.nav_active_waypoint;
    } else {
        h.steer_point_on = 1;
        h.steer_range = nav.nav_steer_range;
        const air_base_record* base = os_air_base(os_internal.nav.ils_base);
        // The buffer is zeroed before at most four bytes are copied, so any unused bytes stay
        // zero. os_hud_restored_in_range rejects a buffer that has no zero byte.
        std::memset(h.steer_base_name, 0, sizeof h.steer_base_name);
        if (base != nullptr) std::memcpy(h.steer_base_name, base->name, strnlen(base->name, 4));
    }
}

void target_box(const float rel[3]) {
    hud_record& h = hud();
    // The box needs the mode flag, a tracking radar mode, a non-negative designation and a valid
    // target; otherwise it and its position are zeroed.
    if (hs().show_target_box && radar_mode_tracks() && os_internal.radar.radar_designated >= 0 && has_target()) {
        uint8_t limited = 0;
        os_hud_project_world(rel, &h.target_box_x, &h.target_box_y, &limited);
        h.target_box = static_cast<uint8_t>(hs().target_symbol_code + limited);
    } else {
        h.target_box = 0;
        h.target_box_x = h.target_box_y = 0.0f;
    }
}

void launch_zone() {
    hud_record& h = hud();
    const os_radar_state& R = os_internal.radar;
    if (!hs().show_launch_zone || !R.radar_cue_valid) {
        h.launch_zone_on = h.no_escape_on = 0;
        return;
    }
    h.launch_zone_on = 1;
    // A negative radar prediction becomes -1, and a non-negative missile time to impact replaces
    // it. The result is clamped to the range -1 to 120.
    float time = R.radar_predicted_impact_time < 0.0f ? -1.0f : R.radar_predicted_impact_time;
    if (msl_time_to_impact >= 0.0f) time = msl_time_to_impact;
    h.missile_time = os_whole(std::clamp(time, -1.0f, 120.0f));

    const float max_nm = R.radar_max_range / NM;
    const float m = std::max(max_nm, h.target_range);
    int32_t& scale = h.launch_zone_scale;
    // One step per frame. The scale doubles while it is below the larger of maximum range and
    // target range and is under 79. It halves when 1.2 times that range is below half the scale
    // and the scale is above 6. From 5 it runs 5, 10, 20, 40, 80, the set os_hud_restored_in_range
    // accepts. Example: at scale 20 with a range of 25 it goes to 40, then stays, since 30 is not
    // below 20.
    if (static_cast<float>(scale) < m && scale < 79)
        scale *= 2;
    else if (m * 1.2f < static_cast<float>(scale / 2) && scale > 6)
        scale /= 2;
    const float s = static_cast<float>(scale);
    // Maximum range and target are fractions of the scale capped at 1. The minimum range is not
    // capped.
    h.launch_zone_max = std::min(max_nm / s, 1.0f);
    h.launch_zone_min = R.radar_min_range / (s * NM);
    h.launch_zone_target = std::min(h.target_range / s, 1.0f);
    if (hs().show_no_escape) {
        h.no_escape_on = 1;
        // The no-escape band sits inside the zone, 30 percent down from the maximum and 15 percent
        // up from the minimum. Example: with a maximum of 0.8 and a minimum of 0.2, the band runs
        // from 0.29 to 0.62.
        const float d = h.launch_zone_max - h.launch_zone_min;
        h.no_escape_max = h.launch_zone_max - 0.3f * d;
        h.no_escape_min = h.launch_zone_min + 0.15f * d;
    } else {
        h.no_escape_on = 0;
    }
}

void landing_aid() {
    hud_record& h = hud();
    const os_flight_state& f = os_fs();
    const os_nav_state& ns = os_internal.nav;
    // Without the ILS flag, or when no runway comes back for the base, the aid and its steering
    // are reset.
    const runway_record* runway = hs().show_ils ? os_runway(ns.ils_base, ns.ils_runway) : nullptr;
    if (runway == nullptr) {
        os_hud_reset_steering();
        return;
    }
    // f.north is a double, so the difference is taken at that precision before it is narrowed to
    // float.
    const float north = static_cast<float>(runway->north - f.north);
    const float east = static_cast<float>(runway->east - f.east);
    const float height = f.altitude + runway->down;
    const float range = std::sqrt(north * north + east * east);
    // Example: a height of 2000 at a range of 10000 gives 0.2, which is under the tangent limit,
    // so the aid carries on if the speed and range are within bounds.
    if (range > ILS_FAR_LIMIT || range < ILS_NEAR_LIMIT || std::fabs(height / range) > ILS_STEEPEST ||
        f.true_airspeed < ILS_SLOWEST) {
        os_hud_reset_steering();
        return;
    }
    const float ground_speed = std::sqrt(f.vel_north * f.vel_north + f.vel_east * f.vel_east);
    // With no ground speed the cosine is set to -1, which always fails the cone test.
    const float cosine = ground_speed > 0.0f ? (f.vel_north * north + f.vel_east * east) / (ground_speed * range) : -1.0f;
    if (cosine < ILS_CONE_COS) {
        h.ils_needles_on = 0;
        os_hud_reset_steering();
        return;
    }
    // This runs after heights_and_heading, so in landing the runway heading replaces any nav
    // steering cue.
    h.steering_cue_on = 1;
    h.steering_heading = runway->heading < 0.0f ? runway->heading + 360.0f : runway->heading;
    h.ils_needles_on = 1;
    os_hud_ils_deviation(north, east, height, range);
}

void approach_symbols() {
    hud_record& h = hud();
    const os_flight_state& f = os_fs();
    const bool tracked = has_target() && radar_mode_tracks();
    // The angle-of-attack bracket shows only with no wheel in contact and the gear down.
    h.aoa_bracket_on = hs().show_aoa_bracket && f.wheels_in_contact == 0 && os_public.instrument.gear_down;
    // target_range is in nautical miles, so multiplying by NM compares the range in feet against
    // 12000.
    h.range_arc_on = hs().show_range_arc && tracked && h.target_range * NM < 12000.0f;
    h.aspect_caret_on = hs().show_aspect_caret && tracked;
    if (h.aspect_caret_on) h.aspect_caret_angle = os_internal.radar.radar_aspect_angle;
}

void seeker_diamond() {
    hud_record& h = hud();
    os_hud_state& s = hs();
    const uint8_t kind = os_public.stores.selected_kind;
    // Lock means an AIM-9 with tone 2 or an AIM-120 in range. Without a lock, a target or the
    // diamond enable, the wander state is zeroed so the next lock starts centred.
    const bool locked = (kind == STORE_AIM_9 && os_public.os_missile_tone == 2) ||
                        (kind == STORE_AIM_120 && os_public.os_aim120_in_range);
    if (!h.seeker_diamond_on || !has_target() || !locked) {
        s.wander_offset_x = s.wander_offset_y = s.wander_rate_x = s.wander_rate_y = s.wander_next_change = 0.0f;
        h.seeker_diamond_x = h.seeker_diamond_y = 0.0f;
        return;
    }
    const float now = world_tables.sim_time;
    // Once the change time has passed, a new interval r is drawn and the next change is set r
    // later. For the rates only, r below 0.01 becomes 0.1, and smaller intervals give faster
    // rates.
    if (s.wander_next_change < now) {
        float r = random_uniform(&world_tables.random_seed);
        s.wander_next_change = now + r;
        if (r < 0.01f) r = 0.1f;
        s.wander_rate_x = (random_uniform(&world_tables.random_seed) - 0.5f) * 0.1f / r;
        s.wander_rate_y = (random_uniform(&world_tables.random_seed) - 0.5f) * 0.1f / r;
    }
    const float dt = os_fs().frame_time;
    // Offsets build up at the current rates and stay within 0.049 of the box. The box position was
    // set by target_box earlier in the frame.
    s.wander_offset_x = std::clamp(s.wander_offset_x + s.wander_rate_x * dt, -0.049f, 0.049f);
    s.wander_offset_y = std::clamp(s.wander_offset_y + s.wander_rate_y * dt, -0.049f, 0.049f);
    h.seeker_diamond_x = h.target_box_x + s.wander_offset_x;
    h.seeker_diamond_y = h.target_box_y + s.wander_offset_y;
}

// The time to fly until the target comes within 0.8 of the maximum launch range.
void launch_range_time(bool designated) {
    hud_record& h = hud();
    const os_flight_state& f = os_fs();
    const os_radar_state& R = os_internal.radar;
    // The readout is zeroed unless the target is designated, the aircraft is airborne, a target
    // exists and the radar cue is valid.
    if (!designated || !f.airborne || !has_target() || !R.radar_cue_valid) {
        h.time_readout_on = h.time_readout = 0;
        return;
    }
    const float limit = 0.8f * R.radar_max_range / NM;
    if (h.target_range < limit) {
        h.time_readout_on = h.time_readout = 0;
        return;
    }
    const float v[3] = {f.vel_north, f.vel_east, f.vel_down};
    // The velocity is dotted with the body matrix's first row, the forward axis, as in
    // os_hud_project_world. Flying backward, at zero speed or with a NaN turns the readout off.
    const float forward = os_dot3(v, f.body_matrix);
    if (!(forward > 0.0f)) {
        h.time_readout_on = h.time_readout = 0;
        return;
    }
    // Example: a target at 10 with a maximum range of 10 gives a limit of 8. The 2 left over times
    // NM is 12152.2, which at a forward speed of 600 gives about 20.3 seconds.
    os_hud_time_readout((h.target_range - limit) * NM / forward);
}

void seeker_cross_and_emitter(bool designated) {
    hud_record& h = hud();
    if (h.seeker_cross_on) {
        const seeker_record& s = os_public.seeker;
        const float ce = std::cos(s.los_elevation);
        // A point 10000 out along the seeker's line of sight, in north, east and down from the
        // azimuth and elevation in radians. A positive elevation points up, so the down part is
        // negated.
        const float w[3] = {10000.0f * std::cos(s.los_azimuth) * ce, 10000.0f * std::sin(s.los_azimuth) * ce,
                            -10000.0f * std::sin(s.los_elevation)};
        os_hud_project_world(w, &h.seeker_cross_x, &h.seeker_cross_y, &h.seeker_cross_limited);
        // In the table, only mode 6 shows the seeker cross and only mode 7 shows the emitter, so a
        // table mode runs launch_range_time once from one of these branches.
        launch_range_time(designated);
    }
    if (hs().show_emitter) {
        const int32_t toi = os_internal.selection.os_toi;
        // The bar needs a target, a radar class of 2 and a nonzero site state at the selected
        // target's index.
        h.emitter_bar = has_target() && os_internal.radar.radar_class == 2 && se_site_state_table[toi] != 0;
        launch_range_time(designated);
    } else {
        h.emitter_bar = 0;
    }
}

void lamps() {
    hud_record& h = hud();
    const os_flight_state& f = os_fs();
    h.aoa_fast = h.aoa_on_speed = h.aoa_slow = 0;
    // Only mode 1 lights the lamps: alpha above 14 is slow, below 12 is fast, and 12 to 14
    // inclusive is on speed.
    if (h.hud_mode == 1) {
        if (f.alpha > 14.0f)
            h.aoa_slow = 1;
        else if (f.alpha < 12.0f)
            h.aoa_fast = 1;
        else
            h.aoa_on_speed = 1;
    }
    h.nose_wheel_steering = f.nose_steering;
}

}  // namespace

// The map entry is accepted only if it lies below both the live count and the list size and the
// list entry points back to the same entity, so a stale map entry gives -1.
int32_t os_hud_aircraft_index(int32_t e) {
    if (!os_valid_slot(e)) return -1;
    const int32_t i = os_internal.selection.ac_index_map[e];
    return i >= 0 && i < std::min(ac_list.count, AC_MAX_AIRCRAFT) && ac_list.entity[i] == e ? i : -1;
}

// -- Projection ---------------------------------------------------------------------------------

void os_hud_clamp_symbol(float* x, float* y, uint8_t* limited) {
    // The symbol is pulled back along its ray from the centre to the square edge: the larger axis
    // is set to the edge, and the other is scaled by the same ratio. Example: (2E, E) with E as
    // the edge becomes (E, 0.5E).
    const float ax = std::fabs(*x);
    const float ay = std::fabs(*y);
    if (!(ax > HUD_EDGE || ay > HUD_EDGE)) {
        *limited = 0;
        return;
    }
    if (ax >= ay) {
        *y = *y * HUD_EDGE / ax;
        *x = std::copysign(HUD_EDGE, *x);
    } else {
        *x = *x * HUD_EDGE / ay;
        *y = std::copysign(HUD_EDGE, *y);
    }
    *limited = 1;
}

void os_hud_symbol_angles(float forward, float right, float down, float* x, float* y, uint8_t* limited) {
    // The eye sits 15 ft behind and 3 ft above the body's reference point.
    const float g = forward - 15.0f;
    // Points less than 1 in front of the eye, or NaN, are placed at the centre and not flagged as
    // limited.
    if (!(g >= 1.0f)) {
        *x = *y = 0.0f;
        *limited = 0;
        return;
    }
    *x = right / g * 3.0047f;
    *y = (-(down + 3.0f) / g + 0.1516f) * 3.5756f;
    os_hud_clamp_symbol(x, y, limited);
}

void os_hud_project_world(const float w[3], float* x, float* y, uint8_t* limited) {
    // The body matrix's rows are taken as forward, right and down, and each is dotted with the
    // world vector.
    const float* B = os_fs().body_matrix;
    os_hud_symbol_angles(os_dot3(w, B), os_dot3(w, B + 3), os_dot3(w, B + 6), x, y, limited);
}

void os_hud_time_readout(float seconds) {
    hud_record& h = hud();
    // Negative or NaN seconds turn the readout off. Otherwise it is capped at the readout maximum.
    if (!(seconds >= 0.0f)) {
        h.time_readout_on = h.time_readout = 0;
        return;
    }
    h.time_readout_on = 1;
    h.time_readout = os_whole(std::min(seconds, TIME_READOUT_MAX));
}

// -- Landing aid and break-away ----------------------------------------------------------------

void os_hud_ils_deviation(float north, float east, float height, float range) {
    hud_record& h = hud();
    const os_nav_state& ns = os_internal.nav;
    const runway_record* runway = os_runway(ns.ils_base, ns.ils_runway);
    const float runway_heading = runway != nullptr ? runway->heading : 0.0f;
    // Far method: the localizer comes from the runway heading's difference from the bearing to the
    // runway point.
    if (range > ILS_NEAR_RANGE) {
        // Within 1 of the point on both axes, the bearing is taken as 0 and atan2 is not called.
        const float bearing = std::fabs(north) < 1.0f && std::fabs(east) < 1.0f ? 0.0f : std::atan2(east, north) * OS_DEG;
        float lateral = -os_wrap_angle(runway_heading, bearing);
        // When the aircraft's heading is more than 90 away from the bearing, the sense is
        // reversed.
        if (std::fabs(os_wrap_angle(os_public.instrument.heading, bearing)) > 90.0f) lateral = -lateral;
        // Clamped to 4, then scaled so 4 is full deflection. Example: 2 gives 0.075.
        lateral = std::clamp(lateral, -4.0f, 4.0f);
        h.localizer_needle = lateral * 0.25f * NEEDLE_FULL;
        const float elevation = range > 0.0f ? height / range * OS_DEG : 0.0f;
        // The elevation angle is compared with 3 through os_wrap_angle and clamped the same way.
        // Example: a deviation of 1 gives 0.0375 plus the centre offset, which is -0.3489.
        const float deviation = std::clamp(os_wrap_angle(3.0f, elevation), -4.0f, 4.0f);
        h.glide_slope_needle = deviation * 0.25f * NEEDLE_FULL + GLIDE_SLOPE_CENTRE;
    } else {
        const float sin_h = runway != nullptr ? runway->sin_heading : 0.0f;
        const float cos_h = runway != nullptr ? runway->cos_heading : 1.0f;
        // Near method: the vertical offset is from a line that rises in proportion to range, and
        // the lateral offset is the cross-track distance, found with the runway heading's sine and
        // cosine. Both are clamped to 400. Example: a lateral offset of 200 reads 0.075.
        const float vertical = std::clamp(range * 0.05240778f - height, -400.0f, 400.0f);
        const float lateral = std::clamp(east * cos_h - north * sin_h, -400.0f, 400.0f);
        h.glide_slope_needle = vertical / 400.0f * NEEDLE_FULL + GLIDE_SLOPE_CENTRE;
        h.localizer_needle = lateral / 400.0f * NEEDLE_FULL;
    }
    h.ils_roll = os_fs().path_bank;
}

uint8_t os_hud_breakaway_cue() {
    const auto& w = world_tables;
    const os_radar_state& R = os_internal.radar;
    // Only radar class 1 scans contacts for a collision. The ground check below runs in every
    // class.
    if (R.radar_class == 1) {
        const radar_record& radar = os_public.radar;
        const int n = std::clamp(radar.contact_count, 0, RADAR_CONTACTS_MAX);
        for (int k = 0; k < n; ++k) {
            const int32_t e = radar.contacts[k].entity;
            // Slot 0 is skipped because its velocity is the one subtracted to give relative
            // motion.
            if (!os_valid_slot(e) || e == 0) continue;
            float p[3];
            os_sensor_relative(e, p);
            // Contacts 20000 or more away are ignored; the comparison is made on squares.
            if (os_dot3(p, p) >= 20000.0f * 20000.0f) continue;
            const float v[3] = {w.entity_velocity[e][0] - w.entity_velocity[0][0],
                                w.entity_velocity[e][1] - w.entity_velocity[0][1],
                                w.entity_velocity[e][2] - w.entity_velocity[0][2]};
            const float vv = os_dot3(v, v);
            if (!(vv > 0.0f)) continue;
            // t is the time of closest approach. Example: a contact at (1000, 0, 0) moving at
            // (-500, 0, 0) relative gives t = 2 with a miss of 0.
            const float t = -os_dot3(p, v) / vv;
            const int32_t i = os_hud_aircraft_index(e);
            const float closing_cos = i >= 0 && i < RADAR_AIRCRAFT_MAX ? R.radar_aspect_cos[i] : 1.0f;
            // The time window runs from 1.5 when the aspect cosine is -1 up to 3 when it is 1;
            // contacts that map to no aircraft index use 1.
            const float limit = 2.25f + 0.75f * closing_cos;
            if (!(t > 0.0f && t < limit)) continue;
            const float miss[3] = {p[0] + v[0] * t, p[1] + v[1] * t, p[2] + v[2] * t};
            // The cue is raised when the miss distance is under 500, compared as a square.
            if (os_dot3(miss, miss) < 250000.0f) return 1;
        }
    }
    const os_flight_state& f = os_fs();
    // Ground check: the position 7 seconds ahead at the current velocity. The cue is raised if
    // that point is below the terrain with the gear up.
    const double north = f.north + 7.0 * f.vel_north;
    const double east = f.east + 7.0 * f.vel_east;
    const float altitude = f.altitude - 7.0f * f.vel_down;
    return altitude < terrain_ground_height(north, east) && !os_public.instrument.gear_down;
}

void os_hud_reset_steering() {
    hud_record& h = hud();
    h.ils_needles_on = 0;
    h.localizer_needle = h.glide_slope_needle = h.ils_roll = 0.0f;
    // Only mode 1 drops the steering cue here, so other modes keep the cue set from nav steering.
    // The instrument's needles are cleared as well.
    if (h.hud_mode == 1) h.steering_cue_on = 0;
    instrument_record& ins = os_public.instrument;
    ins.ils_needles_on = 0;
    ins.localizer_needle = ins.glide_slope_needle = 0.0f;
}

// -- Modes ---------------------------------------------------------------------------------------

void os_hud_set_mode(uint8_t mode) {
    hud_record& h = hud();
    os_hud_state& s = hs();
    // Every enable in the table and every computed enable is zeroed first, so no symbol carries
    // over from the previous mode.
    for (const mode_row& row : MODE_TABLE) {
        if (row.record != nullptr) h.*row.record = 0;
        if (row.flag != nullptr) s.*row.flag = 0;
    }
    clear_computed_enables(h);
    s.target_symbol_code = 0;

    if (mode < HUD_MODES) {
        const char variant = s.hud_declutter ? 'D' : 'F';
        for (const mode_row& row : MODE_TABLE) {
            // An enable is on when the mode's cell contains the letter of the current variant.
            const uint8_t on = std::strchr(row.cells[mode], variant) != nullptr;
            if (row.record != nullptr) h.*row.record = on;
            if (row.flag != nullptr) s.*row.flag = on;
        }
        if (h.heading_tape_on) h.heading_tape_place = HEADING_TAPE_PLACE[mode];
        s.target_symbol_code = TARGET_SYMBOL_CODE[mode];
        // Entering a gun mode sets gun_no_target.
        if (h.gun_funnel_on) h.gun_no_target = 1;
    } else {
        // The model view shows nothing but the time compression.
        s.show_time_compression = 1;
    }
    // A full update runs at once, so the computed enables follow the new flags without waiting for
    // the next frame.
    os_hud_update();
}

void os_hud_reset_state() {
    os_hud_state& s = hs();
    // The declutter choice survives the reset; everything else returns to its default.
    const uint8_t declutter = s.hud_declutter;
    s = {};
    s.hud_declutter = declutter;
    // Each width is the class's span divided by a distance that grows by 480 per point, scaled by
    // 12 over pi. Example: point 0 of class 0 gives 20 / 600 × 3.8197 = 0.1273.
    constexpr float SPANS[HUD_FUNNEL_CLASSES] = {20.0f, 20.0f, 30.0f, 50.0f};
    constexpr float PI = 3.14159265f;
    for (int i = 0; i < HUD_FUNNEL_POINTS; ++i)
        for (int c = 0; c < HUD_FUNNEL_CLASSES; ++c)
            s.funnel_width_table[i][c] = SPANS[c] / (600.0f + 480.0f * static_cast<float>(i)) * (12.0f / PI);
}

// -- The frame's update --------------------------------------------------------------------------

void os_hud_update() {
    hud_record& h = hud();
    const os_flight_state& f = os_fs();
    // The order matters. target_readouts sets target_range, which launch_zone, approach_symbols
    // and launch_range_time read. target_box places the box the seeker diamond follows.
    // landing_aid runs after heights_and_heading so it can replace the steering cue.
    airspeed_and_altitude();
    reference_speed();
    const float terrain = terrain_ground_height(f.north, f.east);
    heights_and_heading(terrain);
    velocity_vector_and_ladder();
    warning_and_readouts();

    float rel[3] = {0.0f, 0.0f, 0.0f};
    // With no valid target, rel stays zero.
    if (has_target()) os_sensor_relative(os_internal.selection.os_toi, rel);
    target_readouts(rel);
    const bool designated = time_readout();
    steer_point();
    target_box(rel);
    launch_zone();
    landing_aid();
    approach_symbols();
    seeker_diamond();
    // The tone is cleared outside mode 2 only after seeker_diamond has read it this frame.
    if (h.hud_mode != 2) os_public.os_missile_tone = 0;

    // Outside gun modes, every gun symbol enable is cleared.
    if (h.gun_funnel_on) {
        os_hud_gun_symbols();
    } else {
        h.gun_no_target = h.impact_circle_on = h.lead_cross_on = h.pipper_on = h.high_g_tick_on = h.load_ticks_on = 0;
    }
    // Modes 5 and 8 draw bomb or strafe symbols; all other modes clear both release enables.
    if (h.hud_mode == 5) {
        os_hud_bomb_symbols(designated);
    } else if (h.hud_mode == 8) {
        os_hud_strafe_symbols(designated);
    } else {
        h.ccip_on = h.ccrp_on = 0;
    }
    seeker_cross_and_emitter(designated);
    lamps();
}

// -- Restore check -------------------------------------------------------------------------------

bool os_hud_restored_in_range() {
    const hud_record& h = os_public.hud;
    const os_hud_state& s = os_internal.hud;
    const int32_t scale = h.launch_zone_scale;
    // Each byte enable must be in range, the scale must be one of the five values doubling from 5,
    // and the base name must hold a zero byte.
    if (h.hud_mode >= HUD_MODES || h.heading_tape_place > 4 || h.store_name > STORE_M61A1 ||
        (scale != 5 && scale != 10 && scale != 20 && scale != 40 && scale != 80) || s.hud_declutter > 1 ||
        !std::memchr(h.steer_base_name, '\0', sizeof h.steer_base_name))
        return false;
    // Every float field the painter or the wander state uses must be finite, including the funnel
    // rails, the roll rates, the width table and the load ticks.
    const float values[] = {h.heading, h.steering_heading, h.velocity_vector_x, h.velocity_vector_y, h.ladder_pitch,
                            h.ladder_roll, h.mach, h.load_factor, h.target_range, h.target_box_x, h.target_box_y,
                            h.launch_zone_max, h.launch_zone_min, h.launch_zone_target, h.no_escape_max,
                            h.no_escape_min, h.localizer_needle, h.glide_slope_needle, h.ils_roll,
                            h.aspect_caret_angle, h.seeker_diamond_x, h.seeker_diamond_y, h.funnel_roll,
                            h.lead_cross_x, h.lead_cross_y, h.pipper_x, h.pipper_y, h.high_g_x, h.high_g_y, h.impact_x,
                            h.impact_y, h.ccip_x, h.ccip_y, h.ccrp_x, h.ccrp_y, h.release_cue_x, h.release_cue_y,
                            h.seeker_cross_x, h.seeker_cross_y, s.wander_offset_x, s.wander_offset_y, s.wander_rate_x,
                            s.wander_rate_y, s.wander_next_change};
    for (float v : values)
        if (!std::isfinite(v)) return false;
    for (int i = 0; i < HUD_FUNNEL_POINTS; ++i) {
        const float rail[] = {h.funnel_left[i].x, h.funnel_left[i].y, h.funnel_right[i].x, h.funnel_right[i].y,
                              s.funnel_roll_rate[i]};
        for (float v : rail)
            if (!std::isfinite(v)) return false;
        for (float w : s.funnel_width_table[i])
            if (!std::isfinite(w)) return false;
    }
    for (float v : h.load_ticks)
        if (!std::isfinite(v)) return false;
    return true;
}
