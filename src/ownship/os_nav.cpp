// Navigation: the avionics step, steering to the active waypoint or the ILS runway, latitude
// and longitude, the data-link map's contacts and the rescaling of the radar and map pictures.
#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os_internal.h"
#include "ownship/systems.h"

#include "forces/ac.h"
#include "frame/settings.h"
#include "sim/bkp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Feet in a nautical mile, used for ranges, the fuel range and the map scale.
constexpr double FEET_PER_NM = 6076.1;
constexpr double EARTH_RADIUS = 20988000.0;   // ft
// The rounded factor, used for latitude and longitude only.
constexpr double DEGREES_PER_RADIAN = 57.2958;
// Bearings take the exact conversion, so that due west reads 270 and not 269.99997.
constexpr double BEARING_DEGREES_PER_RADIAN = 57.29577951308232;
// Near the poles the cosine of the latitude goes to 0: the longitude's scale stops there.
constexpr double MIN_COS_LATITUDE = 1.0e-3;
// Steering is recomputed at most once per 0.01 s of simulated time.
constexpr float NAV_PERIOD = 0.01f;
// Map refresh periods in seconds for avionics realism levels 0, 1 and 2; any other level takes the
// first.
constexpr float MAP_PERIODS[3] = {0.49f, 1.99f, 4.99f};
// Where a rescaled point that left the picture is pinned, just inside the edge.
constexpr float RESCALE_EDGE = 0.99f;

// The minutes come from the angle's own fraction, so that an angle beyond what the degrees
// hold still reads 0 to 59.
void degrees_minutes(double degrees, int32_t* whole, int32_t* minutes) {
    *whole = os_whole(degrees);
    // Non-finite angles get 0 minutes. Example: 37.5 degrees has a fraction of 0.5, giving 30
    // minutes. For -37.5 the fraction is -0.5, giving -30, which is made 30, so the sign lives
    // only in the degrees.
    double fraction = std::isfinite(degrees) ? degrees - std::trunc(degrees) : 0.0;
    int32_t m = os_whole(fraction * 60.0);
    *minutes = m < 0 ? -m : m;
}

// Where a point sits on the heading-up map: ahead and to the right of the ownship, in feet.
struct map_place {
    float x, y;
    // inside_or_on_edge admits points exactly at the range, which the contacts use; inside
    // excludes them, which the steer and approach points use.
    bool inside_or_on_edge;
    bool inside;
};

map_place place_on_map(double north, double east, double range, float cos_heading, float sin_heading) {
    const entity_position_record& own = world_tables.entity_position[0];
    double dn = north - own.north;
    double de = east - own.east;
    // Rotates the offset into the heading frame. Example: at heading 90, c = 0 and s = 1, so a
    // point 1000 ft east gives ahead = 1000 and right = 0, that is y = 1000 / range and x = 0.
    double ahead = dn * cos_heading + de * sin_heading;
    double right = de * cos_heading - dn * sin_heading;
    map_place p{static_cast<float>(right / range), static_cast<float>(ahead / range), false, false};
    p.inside_or_on_edge = std::fabs(ahead) <= range && std::fabs(right) <= range;
    p.inside = std::fabs(ahead) < range && std::fabs(right) < range;
    return p;
}

// A point not strictly inside is marked off and its coordinates zeroed.
void put_point(uint8_t& on, float& x, float& y, const map_place& p) {
    on = p.inside ? 1 : 0;
    x = p.inside ? p.x : 0.0f;
    y = p.inside ? p.y : 0.0f;
}

// The direction in which a contact moves relative to the nose, in eighths of a turn clockwise.
int32_t contact_course(float vn, float ve, float heading_deg) {
    // Rotating by 22.5 degrees less than the heading centres each eighth on its direction.
    // Example: heading 0 and motion due east give a = -0.383 and b = 0.924; since 0.383 < 0.924
    // the result is 2, a quarter turn clockwise.
    float g = (heading_deg - 22.5f) * OS_RAD;
    float cg = std::cos(g), sg = std::sin(g);
    float a = vn * cg + ve * sg;
    float b = ve * cg - vn * sg;
    if (a > 0.0f && b > 0.0f) return a > b ? 0 : 1;
    if (a <= 0.0f && b > 0.0f) return -a > b ? 3 : 2;
    if (a <= 0.0f && b <= 0.0f) return a < b ? 4 : 5;
    return -b < a ? 7 : 6;
}

// os_map_contacts draws the steer point only while nav_steering_valid is set, so clearing it also
// removes that point from the map.
void clear_steering(nav_record& nav) {
    nav.nav_steering_valid = 0;
    nav.nav_ils = 0;
    nav.nav_steer_lat_deg = nav.nav_steer_lat_min = 0;
    nav.nav_steer_lon_deg = nav.nav_steer_lon_min = 0;
    nav.nav_steer_altitude = 0;
    nav.nav_steer_eta = 0;
    nav.nav_steer_range = 0;
    nav.nav_relative_bearing = 0;
    nav.nav_commanded_speed = 0;
    nav.nav_steer_name[0] = '\0';
}

// A time of day in whole seconds, brought into 0..86400 however far outside it lies.
int32_t time_of_day_seconds(double seconds) {
    // NaN becomes 0 through the self-compare, and the clamp to ±1e15 keeps the value finite before
    // fmod. Exactly 86400 is kept. Example: -10 becomes 86390, and 90000 becomes 3600.
    double t = std::trunc(std::fmax(-1.0e15, std::fmin(1.0e15, seconds == seconds ? seconds : 0.0)));
    if (t > SECONDS_PER_DAY || t < 0.0) {
        t = std::fmod(t, SECONDS_PER_DAY);
        if (t < 0.0) t += SECONDS_PER_DAY;
    }
    return static_cast<int32_t>(t);
}

int32_t ils_commanded_speed() {
    const os_flight_state& f = os_fs();
    // Below a density ratio of 0.2 the factor stays at 2.24, close to sqrt(1 / 0.2), so it does
    // not jump at the cut.
    float scale = f.density_ratio > 0.2f ? std::sqrt(1.0f / f.density_ratio) : 2.24f;
    // Lowering the gear adds flap_lift to the 0.9 base lift; an area that is not positive gives a
    // speed of 0.
    float lift = 0.9f + aircraft_constants.flap_lift * static_cast<float>(os_public.instrument.gear_down);
    float area = aircraft_constants.wing_area * lift;
    float squared = area > 0.0f ? f.gross_weight * OS_EAS_FACTOR / area : 0.0f;
    return os_whole(std::sqrt(std::fmax(squared, 0.0f)) * scale);
}

}  // namespace

const air_base_record* os_air_base(int32_t base) {
    // Checked against both the loaded count and the array size, so a damaged count cannot index
    // past the table.
    if (base < 0 || base >= air_base_table.count || base >= AIR_BASES_MAX) return nullptr;
    return &air_base_table.bases[base];
}

const runway_record* os_runway(int32_t base, int32_t runway) {
    const air_base_record* b = os_air_base(base);
    // The runway index gets the same two bounds, and an invalid base yields no runway.
    if (b == nullptr || runway < 0 || runway >= b->runway_count || runway >= RUNWAYS_MAX) return nullptr;
    return &b->runways[runway];
}

// Range in feet from slot 0, the ownship's published position. The bearing is atan2 of east over
// north, so it is measured from north toward east, and it is 0 when the point lies within 1 ft on
// both axes.
void os_range_bearing(double north, double east, double* range, double* bearing) {
    const entity_position_record& own = world_tables.entity_position[0];
    double dn = north - own.north;
    double de = east - own.east;
    *range = std::sqrt(dn * dn + de * de);
    *bearing = std::fabs(dn) < 1.0 && std::fabs(de) < 1.0 ? 0.0 : std::atan2(de, dn) * BEARING_DEGREES_PER_RADIAN;
}

// A flat conversion around the theater's origin: the north offset over the earth radius adds to
// the origin latitude, and the east offset is further divided by the latitude cosine. A cosine
// below 1e-3, or NaN, is replaced by 1e-3.
void os_world_to_degrees(double north, double east, double* lat, double* lon) {
    double cos_latitude = os_internal.nav.theater_cos_latitude;
    if (!(std::fabs(cos_latitude) >= MIN_COS_LATITUDE)) cos_latitude = MIN_COS_LATITUDE;
    double lat_rad = (north - settings_block.theater_north_offset) / EARTH_RADIUS + settings_block.theater_latitude;
    double lon_rad = (east - settings_block.theater_east_offset) / cos_latitude / EARTH_RADIUS +
                     settings_block.theater_longitude;
    *lat = lat_rad * DEGREES_PER_RADIAN;
    *lon = lon_rad * DEGREES_PER_RADIAN;
}

void os_world_to_latlon(double north, double east, int32_t* lat_deg, int32_t* lat_min, int32_t* lon_deg,
                        int32_t* lon_min) {
    double lat = 0.0, lon = 0.0;
    os_world_to_degrees(north, east, &lat, &lon);
    degrees_minutes(lat, lat_deg, lat_min);
    degrees_minutes(lon, lon_deg, lon_min);
}

// os_nav_steering runs before os_map_contacts, which places the steer point from the
// nav_steering_valid and nav_ils flags that steering sets.
void os_avionics_update() {
    os_selected_store_kind();
    os_nav_steering();
    os_map_contacts();
    os_failures_update();
    os_seeker_update();
}

void os_nav_steering() {
    os_nav_state& ns = os_internal.nav;
    nav_record& nav = os_public.nav;
    const os_flight_state& f = os_fs();
    float now = world_tables.sim_time;
    // The compare is strict and negated, so a NaN time, or one not yet past the next update, skips
    // the whole step.
    if (!(now > ns.nav_next_update)) return;

    // Fuel flow is floored at 0.05 so endurance stays finite: 1000 fuel at a flow of 0.02 reads as
    // 1000 / 0.05 = 20000.
    float flow = f.fuel_flow < 0.05f ? 0.05f : f.fuel_flow;
    nav.nav_endurance = os_whole(f.fuel / flow, 21600.0);
    // Endurance in seconds times true airspeed in ft/s gives feet, then nautical miles.
    nav.nav_fuel_range = os_whole(static_cast<double>(nav.nav_endurance) * f.true_airspeed / FEET_PER_NM, 3000.0);
    nav.nav_time_of_day = os_whole(world_tables.time_of_day);
    nav.nav_mission_time = os_whole(now);

    // HUD mode 1 selects ILS steering, which takes precedence over the route; the route needs
    // TACAN on and a waypoint count within the table.
    bool ils = os_public.hud.hud_mode == 1;
    bool route = nav.nav_waypoint_count > 0 && nav.nav_waypoint_count <= OS_WAYPOINTS_MAX &&
                 os_public.instrument.tacan_on == 1;
    const runway_record* runway = ils ? os_runway(ns.ils_base, ns.ils_runway) : nullptr;
    const waypoint_entry* waypoint = nullptr;
    if (!ils && route && nav.nav_active_waypoint >= 0 && nav.nav_active_waypoint < nav.nav_waypoint_count)
        waypoint = &nav.nav_waypoints[nav.nav_active_waypoint];
    // ILS steering without a runway (the selection moved to a base that has none) steers nowhere.
    if (runway == nullptr && waypoint == nullptr) {
        clear_steering(nav);
        ns.nav_next_update = now + NAV_PERIOD;
        return;
    }

    nav.nav_steering_valid = 1;
    double north = 0.0, east = 0.0;
    float down = 0.0f;
    if (runway != nullptr) {
        nav.nav_ils = 1;
        // The name takes at most four characters of the base name, a dash, and at most three of
        // the runway name, and snprintf keeps it within the buffer.
        std::snprintf(nav.nav_steer_name, sizeof nav.nav_steer_name, "%4.4s-%3.3s",
                      air_base_table.bases[ns.ils_base].name, runway->name);
        north = runway->north;
        east = runway->east;
        down = runway->down;
    } else {
        nav.nav_ils = 0;
        north = waypoint->north;
        east = waypoint->east;
        down = waypoint->down;
    }

    double range = 0.0, bearing = 0.0;
    os_range_bearing(north, east, &range, &bearing);
    nav.nav_steer_range = os_whole(range / FEET_PER_NM);
    ns.steer_bearing = static_cast<float>(bearing);
    // Relative to the track heading, not to the nose.
    nav.nav_relative_bearing = os_whole(os_wrap_angle(ns.steer_bearing, f.track_heading));

    if (runway != nullptr) {
        nav.nav_commanded_speed = ils_commanded_speed();
    } else {
        float to_go = waypoint->scheduled_time - now;
        // A time to go that is past due, within 1 s, or NaN commands 1500. Inside 1 nm the
        // previous commanded speed stays. Example: 2 nm (12152.2 ft) with 60 s to go is 202.5 ft/s
        // before the knots conversion.
        if (!(to_go > 1.0f))
            nav.nav_commanded_speed = 1500;
        else if (range > FEET_PER_NM)
            nav.nav_commanded_speed = os_whole(range / to_go * OS_KNOTS_PER_FPS, 1500.0);
    }

    // down is positive downward, so its negation over 1000 gives the altitude in thousands of
    // feet.
    nav.nav_steer_altitude = os_whole(-static_cast<double>(down) / 1000.0);
    os_world_to_latlon(north, east, &nav.nav_steer_lat_deg, &nav.nav_steer_lat_min, &nav.nav_steer_lon_deg,
                       &nav.nav_steer_lon_min);
    // -1 marks no time to go below 1 ft/s; the ILS ETA below then reads 0.
    ns.steer_time_to_go = f.true_airspeed > 1.0f ? static_cast<float>(range / f.true_airspeed) : -1.0f;

    double offset = world_tables.time_of_day_offset;
    if (runway != nullptr) {
        if (ns.steer_time_to_go > 0.0f) {
            // A mission time past one day is brought back by one day before the time to go is
            // added.
            double t = now > SECONDS_PER_DAY ? now - SECONDS_PER_DAY : now;
            nav.nav_steer_eta = time_of_day_seconds(ns.start_time_of_day + ns.steer_time_to_go + t + offset);
        } else {
            nav.nav_steer_eta = 0;
        }
    } else {
        // A waypoint's ETA comes from its scheduled time, not from the current speed.
        nav.nav_steer_eta = time_of_day_seconds(ns.start_time_of_day + waypoint->scheduled_time + offset);
    }
    ns.nav_next_update = now + NAV_PERIOD;
}

void os_map_contacts() {
    os_nav_state& ns = os_internal.nav;
    map_record& map = os_public.map;
    const nav_record& nav = os_public.nav;
    float now = world_tables.sim_time;
    if (!(now > ns.map_next_update)) return;
    uint8_t level = settings_block.realism_options[REALISM_AVIONICS];
    ns.map_next_update = now + MAP_PERIODS[level <= 2 ? level : 0];

    // map_range in nautical miles becomes feet; a range that is zero, negative or NaN falls back
    // to 1 nm.
    double range = static_cast<double>(map.map_range) * FEET_PER_NM;
    if (!(range > 0.0)) range = FEET_PER_NM;
    float heading = os_fs().heading;
    float c = std::cos(heading * OS_RAD), s = std::sin(heading * OS_RAD);

    map.map_contact_count = 0;
    // The list count is clamped to the table. ac_airborne_table is indexed by the list position k,
    // while the world tables are indexed by the entity e.
    int listed = std::clamp(ac_list.count, 0, AC_MAX_AIRCRAFT);
    for (int k = 0; k < listed && map.map_contact_count < MAP_CONTACTS_MAX; ++k) {
        int32_t e = ac_list.entity[k];
        if (e < 0 || e >= ENTITY_SLOTS || world_tables.entity_state[e] == 0 || ac_airborne_table[k] == 0) continue;
        const entity_position_record& p = world_tables.entity_position[e];
        map_place place = place_on_map(p.north, p.east, range, c, s);
        // Contacts exactly on the edge are kept.
        if (!place.inside_or_on_edge) continue;
        map_contact_entry& entry = map.map_contacts[map.map_contact_count++];
        entry.contact_side = os_internal.os_iff_side_table[e];
        entry.contact_x = place.x;
        entry.contact_y = place.y;
        entry.contact_course = contact_course(world_tables.entity_velocity[e][0], world_tables.entity_velocity[e][1],
                                              heading);
    }

    map.map_steer_on = 0;
    map.map_steer_x = map.map_steer_y = 0.0f;
    if (nav.nav_steering_valid) {
        const runway_record* runway = nav.nav_ils ? os_runway(ns.ils_base, ns.ils_runway) : nullptr;
        int w = nav.nav_active_waypoint;
        if (runway != nullptr)
            put_point(map.map_steer_on, map.map_steer_x, map.map_steer_y,
                      place_on_map(runway->north, runway->east, range, c, s));
        else if (!nav.nav_ils && w >= 0 && w < OS_WAYPOINTS_MAX)
            put_point(map.map_steer_on, map.map_steer_x, map.map_steer_y,
                      place_on_map(nav.nav_waypoints[w].north, nav.nav_waypoints[w].east, range, c, s));
    }

    map.map_near_on = map.map_far_on = 0;
    map.map_near_x = map.map_near_y = map.map_far_x = map.map_far_y = 0.0f;
    // The approach markers follow HUD mode 1 and the ILS selection alone, whether or not steering
    // is valid.
    const runway_record* runway = os_public.hud.hud_mode == 1 ? os_runway(ns.ils_base, ns.ils_runway) : nullptr;
    if (runway != nullptr) {
        put_point(map.map_near_on, map.map_near_x, map.map_near_y,
                  place_on_map(runway->approach_near.north, runway->approach_near.east, range, c, s));
        put_point(map.map_far_on, map.map_far_x, map.map_far_y,
                  place_on_map(runway->approach_far.north, runway->approach_far.east, range, c, s));
    }
}

// Scales every shown map point by factor. Only when zooming in (factor above 1) is a point pushed
// past ±1 pinned at ±0.99: 0.6 × 2 = 1.2 becomes 0.99. Points marked off are left off and
// unscaled.
void os_map_rescale(float factor) {
    map_record& map = os_public.map;
    auto scale = [factor](float& v) {
        v *= factor;
        if (factor > 1.0f) {
            if (v > 1.0f) v = RESCALE_EDGE;
            if (v < -1.0f) v = -RESCALE_EDGE;
        }
    };
    int count = std::clamp(map.map_contact_count, 0, MAP_CONTACTS_MAX);
    for (int i = 0; i < count; ++i) {
        scale(map.map_contacts[i].contact_x);
        scale(map.map_contacts[i].contact_y);
    }
    if (map.map_steer_on == 1) {
        scale(map.map_steer_x);
        scale(map.map_steer_y);
    }
    if (map.map_near_on == 1) {
        scale(map.map_near_x);
        scale(map.map_near_y);
    }
    if (map.map_far_on == 1) {
        scale(map.map_far_x);
        scale(map.map_far_y);
    }
}

// Contact and cursor y is pinned only at the top. x is scaled only for radar class 2, where both
// of its sides are pinned. The steer point pins x at the top only and y on both sides.
void os_radar_rescale(float factor) {
    radar_record& radar = os_public.radar;
    bool ground = os_internal.radar.radar_class == 2;
    bool limit = factor > 1.0f;
    auto top = [limit](float& v) {
        if (limit && v > 1.0f) v = RESCALE_EDGE;
    };
    auto both = [limit](float& v) {
        if (limit && v > 1.0f) v = RESCALE_EDGE;
        if (limit && v < -1.0f) v = -RESCALE_EDGE;
    };
    int count = std::clamp(radar.contact_count, 0, RADAR_CONTACTS_MAX);
    for (int i = 0; i < count; ++i) {
        radar_contact_entry& c = radar.contacts[i];
        c.y *= factor;
        top(c.y);
        if (ground) {
            c.x *= factor;
            both(c.x);
        }
    }
    if (radar.cursor_mode != 0) {
        radar.cursor_y *= factor;
        top(radar.cursor_y);
        if (ground) {
            radar.cursor_x *= factor;
            both(radar.cursor_x);
        }
    }
    if (radar.steer_shown == 1) {
        radar.steer_x *= factor;
        radar.steer_y *= factor;
        top(radar.steer_x);
        both(radar.steer_y);
    }
}
