// Visual output's messages: entering the ten views, looking, orbiting, zooming, cycling through
// entities, and the weapon, trail, flash, monitor, detail and screenshot codes.
#include "view/vo.h"
#include "view/vo_internal.h"

#include "forces/ac.h"
#include "sim/msg.h"
#include "sim/pio.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "sound/ao.h"
#include "view/mono.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Lookup tables for the orbit azimuths, orbit elevations and zoom factors, all in radians or plain
// factors; vo_reset_view_state fills them from AZIMUTHS, ELEVATIONS and ZOOMS.
std::array<float, VO_AZIMUTH_STEPS> vo_azimuth_table{};
std::array<float, VO_ELEVATION_STEPS> vo_elevation_table{};
std::array<float, VO_ZOOM_STEPS> vo_zoom_table{};
// Index into vo_azimuth_table of the orbit step the external camera is heading for;
// vo_orbit_azimuth holds the angle itself in radians.
int32_t vo_azimuth_index = 0;
float vo_orbit_azimuth = 0.0f;
float vo_look_azimuth_cos = 1.0f, vo_look_azimuth_sin = 0.0f;
// Elevation index 6 is the 0.0 entry of ELEVATIONS, so the default orbit is level.
int32_t vo_elevation_index = 6;
float vo_orbit_elevation = 0.0f;
float vo_look_elevation_cos = 1.0f, vo_look_elevation_sin = 0.0f;
// Orbit steps saved per view: remember_orbit writes them and view_weapon, VIEW_CHASE and
// VO_MSG_FOLLOW_WEAPON read them back, so each of those views reopens at its last orbit. Chase
// azimuth 6 is 3.1416 rad (behind), and elevation 7 is 15 degrees up.
int32_t vo_weapon_azimuth_index = 0, vo_weapon_elevation_index = 7;
int32_t vo_chase_azimuth_index = 6, vo_chase_elevation_index = 7;
// Zoom index 2 is the 1.0 entry of ZOOMS, matching vo_zoom's default.
int32_t vo_zoom_index = 2;
float vo_zoom = 1.0f;
// Change in vo_zoom per second that zoom sets; it is 0 until a zoom step is asked for.
float vo_zoom_rate = 0.0f;
// The zoom step each view last used; enter applies it and zoom stores into it for the current
// mode.
std::array<int32_t, VO_VIEW_COUNT> vo_view_zoom_index{};

namespace {

// Twelve steps of 0.5236 rad (30 degrees): index 0 is straight ahead, index 6 is 3.1416, and the
// indices run negative first and then come back down from positive.
constexpr std::array<float, VO_AZIMUTH_STEPS> AZIMUTHS = {0.0f, -0.5236f, -1.0472f, -1.5708f, -2.0944f, -2.618f,
                                                          3.1416f, 2.618f, 2.0944f, 1.5708f, 1.0472f, 0.5236f};
// Thirteen steps of 0.2618 rad (15 degrees) from -1.5708 to 1.5708; index 6 is level and index 7
// is 15 degrees up.
constexpr std::array<float, VO_ELEVATION_STEPS> ELEVATIONS = {-1.5708f, -1.309f, -1.0472f, -0.7854f, -0.5236f,
                                                              -0.2618f, 0.0f,    0.2618f,  0.5236f,  0.7854f,
                                                              1.0472f,  1.309f,  1.5708f};
// Ten zoom factors; index 5 gives 6.0 and index 8 gives 50.0, the defaults for target or ground
// site and for recon.
constexpr std::array<float, VO_ZOOM_STEPS> ZOOMS = {0.6f, 0.8f, 1.0f, 1.5f, 3.0f, 6.0f, 12.0f, 25.0f, 50.0f, 100.0f};

// Degrees per radian: dividing a degree value by it gives radians, as in 90 / 57.2958 ≈ 1.5708.
constexpr float DEGREES = 57.2958f;
// Each angle is paired with its radian value so the look sine and cosine come from the exact
// radians: 0.589 × 57.2958 ≈ 33.747 and -0.3142 × 57.2958 ≈ -18.0023.
constexpr float HUD_ELEVATION = 33.747f, HUD_ELEVATION_RAD = 0.589f;
constexpr float DOWN_ELEVATION = -18.0023f, DOWN_ELEVATION_RAD = -0.3142f;
constexpr float LOOK_AHEAD_LIMIT = 5.7f;     // degrees
constexpr float ORBIT_STEP_READY = 0.2618f;  // rad: the orbit must be this near its target
constexpr float ZOOM_TIME = 0.5f;            // s
constexpr int LOW_ORBIT_FLOOR = 7;           // elevation index of 15 degrees
// With ZOOMS, index 5 gives a zoom of 6.0.
constexpr int TARGET_ZOOM_INDEX = 5;
// π/2 in radians, so the recon orbit looks from straight overhead.
constexpr float RECON_ELEVATION = 1.5707964f;
// The monochrome display pages run from 0 to 5, and mono_page_step wraps around at both ends.
constexpr int MONO_PAGES = 6;

// Entity ids are used as indices into world_tables, so each such read is guarded by this range
// check.
bool valid_entity(int32_t e) { return e >= 0 && e < ENTITY_SLOTS; }

// The view a re-entry left, given back when the view it asked for is refused: the look angles
// were never touched, so only the mode must return for the panel and the camera to agree.
uint8_t g_reentered_view = VIEW_COCKPIT;

// The view message codes are contiguous, so view n is VO_MSG_VIEW_FIRST + n; vo_handle_message
// subtracts the same base to recover n.
uint32_t view_code(int view) { return static_cast<uint32_t>(VO_MSG_VIEW_FIRST) + static_cast<uint32_t>(view); }

void post_now(uint8_t module, uint32_t code, const void* payload = nullptr, int size = 0) {
    msg_post(module, code, MSG_NOW, payload, size);
}
// Sends the entity id as a one-value payload to this module for the next frame, so paired "end" or
// "remove" messages arrive one frame after the start.
void post_next(uint32_t code, int32_t entity) { msg_post(MODULE_VO, code, MSG_NEXT_FRAME, &entity, sizeof entity); }
void beep() { post_now(MODULE_AO, AO_MSG_BEEP); }

// Keeps the stored degrees and their cosine and sine consistent; every look-angle change in this
// file goes through these setters, apart from mirror_orbit_angles.
void set_look_azimuth(float degrees) {
    vo_look_azimuth = degrees;
    vo_look_azimuth_cos = std::cos(degrees / DEGREES);
    vo_look_azimuth_sin = std::sin(degrees / DEGREES);
}

void set_look_elevation(float degrees) {
    vo_look_elevation = degrees;
    vo_look_elevation_cos = std::cos(degrees / DEGREES);
    vo_look_elevation_sin = std::sin(degrees / DEGREES);
}

// The exact angles the views use, with the cosine and sine of their radian values.
void set_look_elevation_exact(float degrees, float radians) {
    // No degree-to-radian conversion happens here, so the trig values match the radian constants
    // exactly.
    vo_look_elevation = degrees;
    vo_look_elevation_cos = std::cos(radians);
    vo_look_elevation_sin = std::sin(radians);
}

void set_look_azimuth_exact(float degrees, float radians) {
    vo_look_azimuth = degrees;
    vo_look_azimuth_cos = std::cos(radians);
    vo_look_azimuth_sin = std::sin(radians);
}

// Folds an angle into [-180, 180], e.g. 180 + 90 = 270 becomes -90, so turning keeps going around
// the circle instead of growing.
float wrap_degrees(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}

// Brings back the zoom step this view last used, so each view keeps its own zoom.
void use_view_zoom(int view) {
    vo_zoom_index = vo_view_zoom_index[static_cast<size_t>(view)];
    vo_zoom = vo_zoom_table[static_cast<size_t>(vo_zoom_index)];
}

// Overrides the zoom for this entry only: vo_view_zoom_index is not written, so the next entry
// again uses the stored step unless zoom changes it.
void use_zoom_index(int index) {
    vo_zoom_index = index;
    vo_zoom = vo_zoom_table[static_cast<size_t>(index)];
}

// Common entry step: sets the mode, the internal or external flag and the tracked entity, then
// applies that view's zoom. Look or orbit angles are left to the caller.
void enter(int view, bool internal, int32_t tracked) {
    vo_view_mode = static_cast<uint8_t>(view);
    vo_internal_view = internal ? 1 : 0;
    vo_tracked_entity = tracked;
    use_view_zoom(view);
}

// Both the indices and the radian angles are set, so the orbit is immediately at its target and
// look_orbit reports it ready.
void set_orbit_indices(int32_t azimuth, int32_t elevation) {
    vo_azimuth_index = azimuth;
    vo_elevation_index = elevation;
    vo_orbit_azimuth = vo_azimuth_table[static_cast<size_t>(azimuth)];
    vo_orbit_elevation = vo_elevation_table[static_cast<size_t>(elevation)];
}

// Converts the orbit radians into the look angles in degrees for the external views; the look
// cosine and sine are not recomputed here.
void mirror_orbit_angles() {
    vo_look_azimuth = vo_orbit_azimuth * DEGREES;
    vo_look_elevation = vo_orbit_elevation * DEGREES;
}

// Entity 0's position is the viewpoint, and the target's first attitude value is passed as its
// heading, so the orbit is set relative to where the target points.
void snap_towards(int32_t entity) {
    vo_snap_view_angles(world_tables.entity_position[0], vo_position(entity), vo_attitude(entity)[0]);
}

// Squared ground-plane distance from entity 0. It is only compared, so no square root is taken.
double horizontal_distance2(int32_t entity) {
    const entity_position_record& a = world_tables.entity_position[0];
    const entity_position_record& b = vo_position(entity);
    const double dn = b.north - a.north, de = b.east - a.east;
    return dn * dn + de * de;
}

// Clamps the radar's contact count into 0..RADAR_CONTACTS_MAX, so loops over
// os_public.radar.contacts stay within the array even if the count is negative or too large.
int radar_contact_count() {
    const int n = os_public.radar.contact_count;
    return n < 0 ? 0 : (n > RADAR_CONTACTS_MAX ? RADAR_CONTACTS_MAX : n);
}

// Linear search by entity id. When index is given it receives the record's position, which
// vo_aircraft_nose needs in trail_on.
aircraft_display_record* aircraft_of(int32_t entity, int* index = nullptr) {
    for (int i = 0; i < vo_aircraft_count; ++i) {
        if (vo_aircraft[static_cast<size_t>(i)].entity == entity) {
            if (index != nullptr) *index = i;
            return &vo_aircraft[static_cast<size_t>(i)];
        }
    }
    return nullptr;
}

ground_site_display_record* ground_site_of(int32_t entity) {
    for (int i = 0; i < vo_ground_site_count; ++i)
        if (vo_ground_sites[static_cast<size_t>(i)].entity == entity) return &vo_ground_sites[static_cast<size_t>(i)];
    return nullptr;
}

// Returns a position in vo_weapons rather than a pointer, because weapon_remove shifts the later
// records down from that position.
int weapon_index_of(int32_t entity) {
    for (int i = 0; i < vo_weapon_count; ++i)
        if (vo_weapons[static_cast<size_t>(i)].entity == entity) return i;
    return -1;
}

// The newest weapon record the ownship launched, -1 when none.
int newest_own_weapon() {
    for (int i = vo_weapon_count - 1; i >= 0; --i)
        if (vo_weapons[static_cast<size_t>(i)].launcher == 0) return i;
    return -1;
}

// Returns the first weapon record whose entity has class c; records with an out-of-range entity
// are skipped.
int first_weapon_of_class(uint8_t c) {
    for (int i = 0; i < vo_weapon_count; ++i) {
        const int32_t e = vo_weapons[static_cast<size_t>(i)].entity;
        if (valid_entity(e) && world_tables.entity_class[e] == c) return i;
    }
    return -1;
}

// Falls back from the newest ownship weapon to the first missile and then the first bomb. If none
// of these exist, nothing changes.
void view_weapon() {
    if (vo_weapon_count == 0) {
        // Its own rule: the view is taken with nothing to follow, and the pilot hears why.
        vo_view_mode = VIEW_WEAPON;
        beep();
        return;
    }
    // Choosing the weapon view again while in it swaps between the internal and external camera
    // instead of picking a new weapon.
    if (vo_view_mode == VIEW_WEAPON) {
        vo_internal_view ^= 1;
        return;
    }
    int i = newest_own_weapon();
    if (i < 0) i = first_weapon_of_class(ENTITY_MISSILE);
    if (i < 0) i = first_weapon_of_class(ENTITY_BOMB);
    if (i < 0) return;
    enter(VIEW_WEAPON, false, vo_weapons[static_cast<size_t>(i)].entity);
    set_orbit_indices(vo_weapon_azimuth_index, vo_weapon_elevation_index);
}

// Selecting it again toggles internal or external. Otherwise the nearest aircraft on entity 0's
// side, by horizontal distance, is chosen, and a beep is sent if there is none.
void view_allied() {
    if (vo_view_mode == VIEW_ALLIED) {
        vo_internal_view ^= 1;
        return;
    }
    int32_t best = -1;
    double best_d = 0.0;
    // Starts at record 1, so record 0 is never a candidate.
    for (int i = 1; i < vo_aircraft_count; ++i) {
        const int32_t e = vo_aircraft[static_cast<size_t>(i)].entity;
        if (!valid_entity(e) || world_tables.entity_side[e] != world_tables.entity_side[0]) continue;
        const double d = horizontal_distance2(e);
        // The strict < keeps the earlier record on a tie; best < 0 admits the first candidate
        // whatever its distance.
        if (best < 0 || d < best_d) best = e, best_d = d;
    }
    if (best < 0) {
        beep();
        return;
    }
    enter(VIEW_ALLIED, false, best);
    snap_towards(best);
}

// The contact check comes before the toggle test, so with no contacts even a re-select only beeps.
void view_target() {
    if (radar_contact_count() == 0) {
        beep();
        return;
    }
    if (vo_view_mode == VIEW_TARGET) {
        vo_internal_view ^= 1;
        return;
    }
    // Uses the radar's chosen target, or, when that is -1, the nearest contact.
    int32_t e = os_public.os_target_entity;
    if (e == -1) e = vo_nearest_entity(radar_contact_count(), os_public.radar.contacts);
    // Rejects entity 0 as well as an empty result (-1), so the viewer never becomes its own
    // target.
    if (e <= 0 || !valid_entity(e)) return;
    enter(VIEW_TARGET, false, e);
    // Surface classes are opened at zoom step 5 (6.0), overriding the stored zoom for this entry.
    if (world_tables.entity_class[e] >= ENTITY_SURFACE_OTHER) use_zoom_index(TARGET_ZOOM_INDEX);
    snap_towards(e);
}

void view_ground_site() {
    if (vo_ground_site_count == 0) {
        beep();
        return;
    }
    if (vo_view_mode == VIEW_GROUND_SITE) {
        vo_internal_view ^= 1;
        return;
    }
    // Seeded with site 0 because the count is known to be non-zero; later sites replace it only
    // when strictly nearer.
    int32_t best = vo_ground_sites[0].entity;
    double best_d = horizontal_distance2(best);
    for (int i = 1; i < vo_ground_site_count; ++i) {
        const int32_t e = vo_ground_sites[static_cast<size_t>(i)].entity;
        const double d = horizontal_distance2(e);
        if (d < best_d) best = e, best_d = d;
    }
    enter(VIEW_GROUND_SITE, false, best);
    use_zoom_index(TARGET_ZOOM_INDEX);
    snap_towards(best);
}

// Dispatches a view request. The internal views set fixed look angles directly, and the external
// views set orbit angles that are copied into the look angles at the end.
void enter_view(int view) {
    switch (view) {
    case VIEW_COCKPIT:
        enter(VIEW_COCKPIT, true, 0);
        set_look_azimuth(0.0f);
        set_look_elevation(0.0f);
        // Entering the cockpit while input is frozen resets the cockpit camera and releases the
        // freeze.
        if (pilot_control.input_frozen) {
            vo_cockpit_camera(0, vo_view_camera);
            pilot_control.input_frozen = 0;
        }
        break;
    case VIEW_HUD:
        enter(VIEW_HUD, true, 0);
        set_look_azimuth(0.0f);
        set_look_elevation_exact(HUD_ELEVATION, HUD_ELEVATION_RAD);
        break;
    case VIEW_INSTRUMENT:
        enter(VIEW_INSTRUMENT, true, 0);
        set_look_azimuth(0.0f);
        set_look_elevation_exact(DOWN_ELEVATION, DOWN_ELEVATION_RAD);
        break;
    case VIEW_MFD:
        // Choosing the MFD view again switches sides. The azimuth is set after either branch, so
        // the side chosen decides it: side 1 looks at -18.0023 degrees and side 0 at +18.0023.
        if (vo_view_mode == VIEW_MFD) {
            vo_mfd_side ^= 1;
        } else {
            enter(VIEW_MFD, true, 0);
            set_look_elevation_exact(DOWN_ELEVATION, DOWN_ELEVATION_RAD);
        }
        if (vo_mfd_side) set_look_azimuth_exact(DOWN_ELEVATION, DOWN_ELEVATION_RAD);
        else set_look_azimuth_exact(-DOWN_ELEVATION, -DOWN_ELEVATION_RAD);
        break;
    // Choosing chase again posts a cockpit request instead of toggling, so chase works as an on
    // and off switch; recon does the same.
    case VIEW_CHASE:
        if (vo_view_mode == VIEW_CHASE) {
            post_now(MODULE_VO, view_code(VIEW_COCKPIT));
            return;
        }
        enter(VIEW_CHASE, false, 0);
        set_orbit_indices(vo_chase_azimuth_index, vo_chase_elevation_index);
        break;
    case VIEW_WEAPON: view_weapon(); break;
    case VIEW_ALLIED: view_allied(); break;
    case VIEW_TARGET: view_target(); break;
    case VIEW_GROUND_SITE: view_ground_site(); break;
    // Recon uses no orbit indices: the angles are set directly to 0 azimuth and π/2 elevation.
    case VIEW_RECON:
        if (vo_view_mode == VIEW_RECON) {
            post_now(MODULE_VO, view_code(VIEW_COCKPIT));
            return;
        }
        enter(VIEW_RECON, false, 0);
        vo_orbit_azimuth = 0.0f;
        vo_orbit_elevation = RECON_ELEVATION;
        break;
    default: return;
    }
    // Orbit views run from VIEW_CHASE to VIEW_RECON in the enum, so this range test copies the
    // orbit angles into the look angles for all of them. Requests that were refused leave the mode
    // unchanged, and that mode decides whether the copy happens.
    if (vo_view_mode >= VIEW_CHASE && vo_view_mode <= VIEW_RECON) mirror_orbit_angles();
}

// Right display is MFD side 0, looking 18.0023 degrees to the right (positive azimuth, as
// LOOK_RIGHT adds +90). The left display is side 1 at the mirrored angle.
void show_right_display() {
    vo_view_mode = VIEW_MFD;
    vo_mfd_side = 0;
    set_look_azimuth_exact(-DOWN_ELEVATION, -DOWN_ELEVATION_RAD);
}

void show_left_display() {
    vo_view_mode = VIEW_MFD;
    vo_mfd_side = 1;
    set_look_azimuth_exact(DOWN_ELEVATION, DOWN_ELEVATION_RAD);
}

// Saves the orbit step for chase and weapon views only. The other orbit views re-aim at their
// target each time they are entered.
void remember_orbit() {
    if (vo_view_mode == VIEW_CHASE) {
        vo_chase_azimuth_index = vo_azimuth_index;
        vo_chase_elevation_index = vo_elevation_index;
    } else if (vo_view_mode == VIEW_WEAPON) {
        vo_weapon_azimuth_index = vo_azimuth_index;
        vo_weapon_elevation_index = vo_elevation_index;
    }
}

// ahead is measured before the look changes: facing within 5.7 degrees of straight ahead decides
// whether up goes to the HUD and down to the instruments.
void look_cockpit(uint32_t code) {
    const bool ahead = std::fabs(vo_look_azimuth) < LOOK_AHEAD_LIMIT;
    switch (code) {
    case VO_MSG_LOOK_RIGHT:
    case VO_MSG_LOOK_LEFT:
        // Turns by 90 degrees and wraps, e.g. from 90, LOOK_LEFT gives 0.
        set_look_azimuth(wrap_degrees(vo_look_azimuth + (code == VO_MSG_LOOK_RIGHT ? 90.0f : -90.0f)));
        // Returning to ahead while still looking up (elevation above 5.7 degrees, e.g. 33.747
        // after LOOK_UP to the side) lands in the HUD view.
        if (std::fabs(vo_look_azimuth) < LOOK_AHEAD_LIMIT && vo_look_elevation > LOOK_AHEAD_LIMIT)
            vo_view_mode = VIEW_HUD;
        break;
    // Looking up always raises the elevation to the HUD angle, but the mode only becomes HUD when
    // facing ahead; to the side it stays cockpit with the view raised.
    case VO_MSG_LOOK_UP:
        set_look_elevation_exact(HUD_ELEVATION, HUD_ELEVATION_RAD);
        if (ahead) vo_view_mode = VIEW_HUD;
        break;
    // Down from ahead drops to the instrument panel. To the side it only levels a raised view, and
    // a level or lowered view stays as it is.
    case VO_MSG_LOOK_DOWN:
        if (ahead) {
            set_look_elevation_exact(DOWN_ELEVATION, DOWN_ELEVATION_RAD);
            vo_view_mode = VIEW_INSTRUMENT;
        } else if (vo_look_elevation > LOOK_AHEAD_LIMIT) {
            set_look_elevation(0.0f);
        }
        break;
    default: break;
    }
}

void look_hud(uint32_t code) {
    switch (code) {
    case VO_MSG_LOOK_RIGHT:
    case VO_MSG_LOOK_LEFT:
        set_look_azimuth(wrap_degrees(vo_look_azimuth + (code == VO_MSG_LOOK_RIGHT ? 90.0f : -90.0f)));
        // After a turn the view stays HUD only if it ends up within 5.7 degrees of ahead;
        // otherwise it becomes the cockpit view with the raised elevation kept.
        vo_view_mode = static_cast<uint8_t>(std::fabs(vo_look_azimuth) < LOOK_AHEAD_LIMIT ? VIEW_HUD : VIEW_COCKPIT);
        break;
    case VO_MSG_LOOK_DOWN:
        vo_view_mode = VIEW_COCKPIT;
        set_look_elevation(0.0f);
        break;
    default: break;
    }
}

// From the panel, left and right go to the displays, and up returns to a level cockpit view with
// the azimuth still 0.
void look_instrument(uint32_t code) {
    switch (code) {
    case VO_MSG_LOOK_RIGHT: show_right_display(); break;
    case VO_MSG_LOOK_LEFT: show_left_display(); break;
    case VO_MSG_LOOK_UP:
        vo_view_mode = VIEW_COCKPIT;
        set_look_elevation(0.0f);
        break;
    default: break;
    }
}

// Turning back toward the center from either display returns to the instrument panel. Turning
// further outward sends a page-forward request for that display to the os module.
void look_mfd(uint32_t code) {
    switch (code) {
    case VO_MSG_LOOK_RIGHT:
        if (vo_mfd_side) {
            vo_view_mode = VIEW_INSTRUMENT;
            set_look_azimuth(0.0f);
        } else {
            post_now(MODULE_OS, OS_MSG_RIGHT_PAGE_FORWARD);
        }
        break;
    case VO_MSG_LOOK_LEFT:
        if (!vo_mfd_side) {
            vo_view_mode = VIEW_INSTRUMENT;
            set_look_azimuth(0.0f);
        } else {
            post_now(MODULE_OS, OS_MSG_LEFT_PAGE_FORWARD);
        }
        break;
    case VO_MSG_LOOK_UP:
        set_look_azimuth(0.0f);
        vo_view_mode = VIEW_COCKPIT;
        set_look_elevation(0.0f);
        break;
    default: break;
    }
}

// Orbit stepping only applies to the external camera, so in internal mode the look codes do
// nothing.
void look_orbit(uint32_t code) {
    if (vo_internal_view) return;
    const float target = vo_azimuth_table[static_cast<size_t>(vo_azimuth_index)];
    // Azimuth steps are accepted only when the orbit is within 0.2618 rad (half a step) of its
    // current target, so repeated presses cannot run ahead of the swinging camera.
    const bool ready = std::fabs(vo_wrap_pi(target - vo_orbit_azimuth)) < ORBIT_STEP_READY;
    switch (code) {
    case VO_MSG_LOOK_RIGHT:
        if (ready) vo_azimuth_index = vo_ring_next(vo_azimuth_index, VO_AZIMUTH_STEPS);
        break;
    case VO_MSG_LOOK_LEFT:
        if (ready) vo_azimuth_index = vo_ring_prev(vo_azimuth_index, VO_AZIMUTH_STEPS);
        break;
    case VO_MSG_LOOK_UP:
        // Elevation steps are not gated; they stop at the top index and at a floor.
        if (vo_elevation_index < VO_ELEVATION_STEPS - 1) ++vo_elevation_index;
        break;
    case VO_MSG_LOOK_DOWN: {
        // Ground-site views may not drop below index 7 (15 degrees up); the other orbit views can
        // go down to index 0 (straight down).
        const int floor = vo_view_mode == VIEW_GROUND_SITE ? LOW_ORBIT_FLOOR : 0;
        if (vo_elevation_index > floor) --vo_elevation_index;
        break;
    }
    default: break;
    }
    // Runs for every code, so the current orbit step is always saved for chase and weapon views.
    remember_orbit();
}

// VIEW_RECON and VIEW_REENTER are not listed, so look codes are ignored there.
void look(uint32_t code) {
    switch (vo_view_mode) {
    case VIEW_COCKPIT: look_cockpit(code); break;
    case VIEW_HUD: look_hud(code); break;
    case VIEW_INSTRUMENT: look_instrument(code); break;
    case VIEW_MFD: look_mfd(code); break;
    case VIEW_CHASE:
    case VIEW_WEAPON:
    case VIEW_ALLIED:
    case VIEW_TARGET:
    case VIEW_GROUND_SITE: look_orbit(code); break;
    default: break;
    }
}

// step is +1 or -1. The index is clamped to 0..VO_ZOOM_STEPS-1, saved for the current view, and
// turned into a rate that would reach the new factor in ZOOM_TIME.
void zoom(int step) {
    // Modes at or past VO_VIEW_COUNT, such as VIEW_REENTER, have no slot in vo_view_zoom_index.
    if (vo_view_mode >= VO_VIEW_COUNT) return;
    int index = vo_zoom_index + step;
    index = index < 0 ? 0 : (index >= VO_ZOOM_STEPS ? VO_ZOOM_STEPS - 1 : index);
    vo_zoom_index = index;
    vo_view_zoom_index[vo_view_mode] = index;
    // vo_zoom itself is not changed here. E.g. from 1.0 (index 2) up to 1.5 (index 3): (1.5 - 1.0)
    // / 0.5 = 1.0 per second.
    vo_zoom_rate = (vo_zoom_table[static_cast<size_t>(index)] - vo_zoom) / ZOOM_TIME;
}

// direction 1 moves forward; any other value (2 for previous) moves backward through the ring.
void cycle(int direction) {
    int32_t e = -1;
    switch (vo_view_mode) {
    case VIEW_WEAPON:
        // Weapons are switched without re-aiming, so the saved weapon orbit is kept. Only when no
        // weapon exists (-1) does it fall through to the cockpit fallback.
        e = vo_next_weapon(vo_tracked_entity, direction);
        if (e >= 0) {
            vo_tracked_entity = e;
            return;
        }
        break;
    // vo_next_allied returns the current entity when no other ally is found, so this usually
    // re-aims at the same one instead of leaving.
    case VIEW_ALLIED: e = vo_next_allied(vo_tracked_entity, direction); break;
    case VIEW_TARGET:
        // With the radar empty the target view is dropped to the cockpit, with a beep.
        if (radar_contact_count() == 0) {
            post_now(MODULE_VO, view_code(VIEW_COCKPIT));
            beep();
            return;
        }
        e = vo_next_radar_target(vo_tracked_entity, direction);
        break;
    case VIEW_GROUND_SITE: e = vo_next_ground_site(vo_tracked_entity, direction); break;
    default: return;
    }
    // Entity 0 is excluded, so the viewer never tracks itself. A new entity gets a fresh orbit
    // aimed from the viewpoint.
    if (e > 0 && valid_entity(e)) {
        vo_tracked_entity = e;
        snap_towards(e);
        mirror_orbit_angles();
        return;
    }
    // Target views stay open when the cycle fails; the other views fall back to the cockpit and
    // beep.
    if (vo_view_mode != VIEW_TARGET) {
        post_now(MODULE_VO, view_code(VIEW_COCKPIT));
        beep();
    }
}

// Decides which views VO_MSG_NEXT_VIEW may land on. Every view not listed is available, which
// guarantees the search there stops.
bool view_available(int view) {
    switch (view) {
    case VIEW_WEAPON: return vo_weapon_count > 0;
    // vo_next_allied(0, 1) returns its input, 0, when no ally qualifies, so 0 means none.
    case VIEW_ALLIED: return vo_next_allied(0, 1) != 0;
    case VIEW_TARGET: return radar_contact_count() > 0;
    case VIEW_GROUND_SITE: return vo_ground_site_count > 0;
    default: return true;
    }
}

// p holds the weapon entity and its launcher. The record is cleared before being filled so no
// fields remain from an earlier weapon.
void launch(const int32_t* p) {
    const int32_t entity = p[0], launcher = p[1];
    // Twenty weapons cannot be in flight; a launch beyond them, or of no entity, is not shown.
    if (vo_weapon_count >= VO_WEAPONS_MAX || !valid_entity(entity)) return;
    weapon_display_record& w = vo_weapons[static_cast<size_t>(vo_weapon_count)];
    w = weapon_display_record{};
    w.entity = entity;
    w.launcher = launcher;
    // Only missiles get a trail. It starts half the model's length behind the nose plus
    // VO_MISSILE_TRAIL_BACK, using a zero point if no nose is known, and its first sample is due
    // one second of sim time later.
    if (world_tables.entity_class[entity] == ENTITY_MISSILE) {
        static const float no_nose[3] = {0.0f, 0.0f, 0.0f};
        const float* nose = vo_missile_nose(entity);
        vo_start_weapon_trail(w, nose != nullptr ? nose : no_nose, vo_model_of(entity).length * -0.5f + VO_MISSILE_TRAIL_BACK);
        w.trail_sample_time = world_tables.sim_time + 1.0f;
    } else {
        w.trail_count = 0;
        w.trail_sample_time = -1.0f;
    }
    ++vo_weapon_count;
    // Launcher 0 is the ownship, so its launches ask an open weapon view to switch to the new
    // weapon.
    if (launcher == 0) post_now(MODULE_VO, VO_MSG_FOLLOW_WEAPON);
}

// The record stays in vo_weapons this frame, marked ended. Its removal is posted for the next
// frame.
void weapon_end(const int32_t* p) {
    const int i = weapon_index_of(p[0]);
    if (i < 0) return;
    weapon_display_record& w = vo_weapons[static_cast<size_t>(i)];
    w.ended = 1;
    const entity_position_record& at = vo_position(w.entity);
    // Counted as at the ground when its height, minus the down coordinate less the terrain height
    // under it, is below 10.
    w.at_ground = -at.down - terrain_ground_height(at.north, at.east) < 10.0f ? 1 : 0;
    post_next(VO_MSG_WEAPON_REMOVE, w.entity);
    // A missile whose second payload value is 0 gets the ownship-hit sound. Every other end plays
    // the weapon sound for its model id.
    if (p[1] == 0 && world_tables.entity_class[w.entity] == ENTITY_MISSILE) {
        post_now(MODULE_AO, AO_MSG_OWNSHIP_HIT);
    } else {
        const int32_t model = world_tables.entity_vm_id[w.entity];
        post_now(MODULE_AO, AO_MSG_WEAPON_SOUND, &model, sizeof model);
    }
}

void weapon_remove(int32_t entity) {
    const int i = weapon_index_of(entity);
    if (i < 0) return;
    // Shifts the later records down instead of swapping in the last one, so launch order is kept;
    // newest_own_weapon depends on it by scanning from the end.
    for (int k = i; k + 1 < vo_weapon_count; ++k) vo_weapons[static_cast<size_t>(k)] = vo_weapons[static_cast<size_t>(k + 1)];
    --vo_weapon_count;
}

// keep_time leaves the existing next-sample time in place, as used for the ownship trail;
// otherwise the first sample is due one second later. Aircraft without a record or a nose get no
// trail.
void trail_on(int32_t entity, bool keep_time) {
    int record = 0;
    aircraft_display_record* a = aircraft_of(entity, &record);
    if (a == nullptr) return;
    float axes[3];
    const float* nose = vo_aircraft_nose(record, axes);
    if (nose == nullptr) return;
    vo_start_trail(*a, nose, vo_model_of(entity).length * -0.5f + VO_AIRCRAFT_TRAIL_BACK);
    if (!keep_time) a->trail_sample_time = world_tables.sim_time + 1.0f;
}

void trail_off(int32_t entity) {
    if (aircraft_display_record* a = aircraft_of(entity)) {
        a->trail_count = 0;
        a->trail_sample_time = -1.0f;
    }
}

// flash picks which flag to set. Setting it to 1 posts end_code for the next frame, so the flash
// lasts one frame; the end messages pass 0 and post nothing.
void aircraft_flash(int32_t entity, uint8_t aircraft_display_record::*flash, uint8_t value, uint32_t end_code) {
    aircraft_display_record* a = aircraft_of(entity);
    if (a == nullptr) return;
    a->*flash = value;
    if (value) post_next(end_code, entity);
}

// Pages only change while flying. Stepping forward past 5 wraps to 0 and clears only if the
// display is switched on, backward from 0 wraps to 5, and any step landing on 0 otherwise clears.
void mono_page_step(int step) {
    if (os_public.os_fate != OS_FATE_FLYING) return;
    int page = vo_mono_page + step;
    if (page >= MONO_PAGES) {
        page = 0;
        if (vo_mono_state[MONO_SWITCHED_ON] == 1) post_now(MODULE_VO, VO_MSG_MONO_CLEAR);
    } else if (page < 0) {
        page = MONO_PAGES - 1;
    } else if (page == 0) {
        post_now(MODULE_VO, VO_MSG_MONO_CLEAR);
    }
    // E.g. page 5 with step +1 gives 6, which wraps to 0 and clears only when switched on.
    vo_mono_page = static_cast<uint8_t>(page);
}

}  // namespace

// Restores the same defaults the globals start with and loads the three tables. The camera starts
// internal in the cockpit, looking level ahead.
void vo_reset_view_state() {
    vo_mfd_side = 0;
    vo_look_azimuth = vo_look_elevation = 0.0f;
    vo_look_azimuth_cos = vo_look_elevation_cos = 1.0f;
    vo_look_azimuth_sin = vo_look_elevation_sin = 0.0f;
    vo_tracked_entity = 0;
    vo_internal_view = 1;
    vo_azimuth_table = AZIMUTHS;
    vo_elevation_table = ELEVATIONS;
    vo_zoom_table = ZOOMS;
    vo_azimuth_index = 0;
    vo_elevation_index = 6;
    vo_orbit_azimuth = vo_orbit_elevation = 0.0f;
    vo_weapon_azimuth_index = 0;
    vo_weapon_elevation_index = 7;
    vo_chase_azimuth_index = 6;
    vo_chase_elevation_index = 7;
    // Each view starts at zoom 1.0; ground site starts at 6.0 and recon at 50.0.
    vo_view_zoom_index.fill(2);
    vo_view_zoom_index[VIEW_GROUND_SITE] = 5;
    vo_view_zoom_index[VIEW_RECON] = 8;
    vo_zoom_index = 2;
    vo_zoom = 1.0f;
    vo_zoom_rate = 0.0f;
    vo_view_mode = VIEW_COCKPIT;
    vo_cockpit_camera(0, vo_view_camera);
}

// Wraparound step in a ring of n: with n = 12, 11 goes to 0 and 0 goes back to 11.
int32_t vo_ring_next(int32_t i, int32_t n) { return i + 1 == n ? 0 : i + 1; }
int32_t vo_ring_prev(int32_t i, int32_t n) { return i - 1 < 0 ? n - 1 : i - 1; }

// Finds the next aircraft record, in either direction, whose entity is nonzero and on entity 0's
// side. The current entity is returned when none qualifies or there are no records.
int32_t vo_next_allied(int32_t current, int direction) {
    const int n = vo_aircraft_count;
    if (n <= 0) return current;
    int start = 1;
    // The search does not stop, so the last record matching current is used. If none matches, the
    // walk begins at record 1.
    for (int i = 0; i < n; ++i)
        if (vo_aircraft[static_cast<size_t>(i)].entity == current) start = i;
    // With a single record the default start of 1 is out of range, so the walk begins at 0.
    if (start >= n) start = 0;
    int i = start;
    // At most n steps, and it stops on returning to the start, so the start record itself is never
    // returned.
    for (int visits = 0; visits < n; ++visits) {
        i = direction == 1 ? vo_ring_next(i, n) : vo_ring_prev(i, n);
        if (i == start) break;
        const int32_t e = vo_aircraft[static_cast<size_t>(i)].entity;
        if (e != 0 && valid_entity(e) && world_tables.entity_side[e] == world_tables.entity_side[0]) return e;
    }
    return current;
}

// Moves to the neighbouring contact in the radar list. When current is not listed, the nearest
// contact is used instead, which is -1 when there are none.
int32_t vo_next_radar_target(int32_t current, int direction) {
    const int n = radar_contact_count();
    const radar_contact_entry* c = os_public.radar.contacts;
    for (int i = 0; i < n; ++i) {
        if (c[i].entity != current) continue;
        return c[direction == 1 ? vo_ring_next(i, n) : vo_ring_prev(i, n)].entity;
    }
    return vo_nearest_entity(n, c);
}

// Returns -1 with no sites, the neighbour of current when it is listed, and otherwise site 0.
int32_t vo_next_ground_site(int32_t current, int direction) {
    const int n = vo_ground_site_count;
    if (n <= 0) return -1;
    for (int i = 0; i < n; ++i) {
        if (vo_ground_sites[static_cast<size_t>(i)].entity != current) continue;
        return vo_ground_sites[static_cast<size_t>(direction == 1 ? vo_ring_next(i, n) : vo_ring_prev(i, n))].entity;
    }
    return vo_ground_sites[0].entity;
}

// With one weapon it returns that weapon whatever current is; an unlisted current gives weapon 0.
int32_t vo_next_weapon(int32_t current, int direction) {
    const int n = vo_weapon_count;
    if (n <= 0) return -1;
    if (n == 1) return vo_weapons[0].entity;
    for (int i = 0; i < n; ++i) {
        if (vo_weapons[static_cast<size_t>(i)].entity != current) continue;
        return vo_weapons[static_cast<size_t>(direction == 1 ? vo_ring_next(i, n) : vo_ring_prev(i, n))].entity;
    }
    return vo_weapons[0].entity;
}

// Nearest valid contact by horizontal distance, or -1 if the list has none; on a tie the earlier
// contact wins.
int32_t vo_nearest_entity(int32_t count, const radar_contact_entry* contacts) {
    int32_t best = -1;
    double best_d = 0.0;
    for (int i = 0; i < count; ++i) {
        const int32_t e = contacts[i].entity;
        if (!valid_entity(e)) continue;
        const double d = horizontal_distance2(e);
        if (best < 0 || d < best_d) best = e, best_d = d;
    }
    return best;
}

// Sets the orbit step so the camera looks at to from the direction of from, measured relative to
// to_heading, and snaps both angles to the nearest table entries.
void vo_snap_view_angles(const entity_position_record& from, const entity_position_record& to, float to_heading) {
    // The vector runs from the target toward the viewer. With down increasing downward, a viewer
    // above the target gives a negative dd and so a positive elevation.
    const double dn = from.north - to.north, de = from.east - to.east;
    const double dd = static_cast<double>(from.down) - to.down;
    const double r = std::sqrt(dn * dn + de * de + dd * dd);
    // Under 1 unit apart the elevation is taken as level; the clamp keeps rounding from pushing
    // asin's argument outside [-1, 1].
    const float elevation = r < 1.0 ? 0.0f : static_cast<float>(-std::asin(std::clamp(dd / r, -1.0, 1.0)));
    // When the two are within 1 unit horizontally the bearing is undefined, so the camera uses the
    // target's own reference direction (-to_heading).
    const float azimuth = std::fabs(de) < 1.0 && std::fabs(dn) < 1.0
                              ? -to_heading
                              : static_cast<float>(std::atan2(de, dn)) - to_heading;
    // Nearest table step by wrapped difference, e.g. an azimuth of 0.6 rad is 0.0764 from 0.5236
    // (index 11) and 0.447 from 1.0472, so index 11 is chosen.
    int ai = 0, ei = 0;
    float best = 1e30f;
    for (int i = 0; i < VO_AZIMUTH_STEPS; ++i) {
        const float d = std::fabs(vo_wrap_pi(vo_azimuth_table[static_cast<size_t>(i)] - azimuth));
        if (d < best) best = d, ai = i;
    }
    best = 1e30f;
    for (int i = 0; i < VO_ELEVATION_STEPS; ++i) {
        const float d = std::fabs(vo_wrap_pi(vo_elevation_table[static_cast<size_t>(i)] - elevation));
        if (d < best) best = d, ei = i;
    }
    // Ground sites, and radar targets of surface classes, get the same 15-degree floor as
    // look_orbit, so snapping cannot place the camera below it.
    const bool low_floor = vo_view_mode == VIEW_GROUND_SITE ||
                           (vo_view_mode == VIEW_TARGET && valid_entity(vo_tracked_entity) &&
                            world_tables.entity_class[vo_tracked_entity] >= ENTITY_SURFACE_OTHER);
    if (low_floor && ei < LOW_ORBIT_FLOOR) ei = LOW_ORBIT_FLOOR;
    set_orbit_indices(ai, ei);
}

// Entry point for every visual-output message: view requests come first by code range, then the
// other codes.
void vo_handle_message(uint32_t code, const void* payload) {
    int32_t p[3] = {0, 0, 0};
    // Three int32 values are read from the payload; with no payload they all stay 0.
    if (payload != nullptr) std::memcpy(p, payload, sizeof p);
    if (code >= VO_MSG_VIEW_FIRST && code <= VO_MSG_VIEW_LAST) {
        enter_view(static_cast<int>(code - VO_MSG_VIEW_FIRST));
        // After a re-entry, a request that was refused leaves VIEW_REENTER in place. The mode
        // saved in g_reentered_view is restored, so the display never stays in that marker mode.
        if (vo_view_mode == VIEW_REENTER) vo_view_mode = g_reentered_view;
        return;
    }
    switch (code) {
    case VO_MSG_LOOK_RIGHT:
    case VO_MSG_LOOK_LEFT:
    case VO_MSG_LOOK_UP:
    case VO_MSG_LOOK_DOWN: look(code); break;
    case VO_MSG_ZOOM_DOWN: zoom(-1); break;
    case VO_MSG_ZOOM_UP: zoom(1); break;
    case VO_MSG_NEXT_ENTITY: cycle(1); break;
    case VO_MSG_PREVIOUS_ENTITY: cycle(2); break;
    // Marks the current view as left and asks for it again. Because the mode is no longer that
    // view, enter_view opens it fresh instead of toggling or switching off.
    case VO_MSG_REENTER:
        if (vo_view_mode < VO_VIEW_COUNT) {
            const uint8_t mode = vo_view_mode;
            g_reentered_view = mode;
            vo_view_mode = VIEW_REENTER;
            post_now(MODULE_VO, view_code(mode));
        }
        break;
    case VO_MSG_NEXT_VIEW: {
        // An out-of-range mode starts the search from recon, so it wraps to view 0 first.
        int view = vo_view_mode < VO_VIEW_COUNT ? static_cast<int>(vo_view_mode) : static_cast<int>(VIEW_RECON);
        do view = view == VIEW_RECON ? 0 : view + 1;
        while (!view_available(view));
        post_now(MODULE_VO, view_code(view));
        break;
    }
    case VO_MSG_LAUNCH: launch(p); break;
    case VO_MSG_WEAPON_END: weapon_end(p); break;
    case VO_MSG_WEAPON_REMOVE:
    case VO_MSG_WEAPON_GONE: weapon_remove(p[0]); break;
    // Flare, chaff and explosion each set a one-frame flag on an aircraft record; the _END codes
    // clear it.
    case VO_MSG_FLARE: aircraft_flash(p[0], &aircraft_display_record::flare_flash, 1, VO_MSG_FLARE_END); break;
    case VO_MSG_CHAFF: aircraft_flash(p[0], &aircraft_display_record::chaff_flash, 1, VO_MSG_CHAFF_END); break;
    case VO_MSG_FLARE_END: aircraft_flash(p[0], &aircraft_display_record::flare_flash, 0, 0); break;
    case VO_MSG_CHAFF_END: aircraft_flash(p[0], &aircraft_display_record::chaff_flash, 0, 0); break;
    case VO_MSG_EXPLOSION: aircraft_flash(p[0], &aircraft_display_record::explosion_flash, 1, VO_MSG_EXPLOSION_END); break;
    case VO_MSG_EXPLOSION_END: aircraft_flash(p[0], &aircraft_display_record::explosion_flash, 0, 0); break;
    // Ground sites get the same one-frame flash through kill_flash.
    case VO_MSG_KILL:
        if (ground_site_display_record* g = ground_site_of(p[0])) {
            g->kill_flash = 1;
            post_next(VO_MSG_KILL_END, p[0]);
        }
        break;
    case VO_MSG_KILL_END:
        if (ground_site_display_record* g = ground_site_of(p[0])) g->kill_flash = 0;
        break;
    case VO_MSG_MONO_CLEAR:
        mono_clear_page(vo_mono_state[MONO_DRAWN_PAGE]);
        mono_flip();
        break;
    case VO_MSG_MONO_NEXT: mono_page_step(1); break;
    case VO_MSG_MONO_PREVIOUS: mono_page_step(-1); break;
    case VO_MSG_MONO_VIEW_INFO: vo_mono_view_info ^= 1; break;
    case VO_MSG_TRAIL_ON: trail_on(p[0], false); break;
    case VO_MSG_TRAIL_OFF: trail_off(p[0]); break;
    case VO_MSG_OWN_TRAIL_ON: trail_on(0, true); break;
    case VO_MSG_OWN_TRAIL_OFF: trail_off(0); break;
    // Detail levels cycle through 0..3, wrapping in both directions.
    case VO_MSG_DETAIL_UP: vo_display_detail = static_cast<uint8_t>(vo_display_detail >= 3 ? 0 : vo_display_detail + 1); break;
    case VO_MSG_DETAIL_DOWN: vo_display_detail = static_cast<uint8_t>(vo_display_detail == 0 ? 3 : vo_display_detail - 1); break;
    case VO_MSG_SCREENSHOT:
        vo_screenshot_request = 1;
        // The screenshot flag is raised for one frame; the end message clears it on the next.
        msg_post(MODULE_VO, VO_MSG_SCREENSHOT_END, MSG_NEXT_FRAME, nullptr, 0);
        break;
    case VO_MSG_SCREENSHOT_END: vo_screenshot_request = 0; break;
    // Follows a new radar target only while the target view is open, and forces the external
    // camera so the orbit is visible.
    case VO_MSG_RADAR_TARGET: {
        const int32_t e = os_public.os_target_entity;
        if (e != -1 && valid_entity(e) && vo_view_mode == VIEW_TARGET) {
            vo_tracked_entity = e;
            vo_internal_view = 0;
            snap_towards(e);
            mirror_orbit_angles();
        }
        break;
    }
    // Sent after each ownship launch. While the weapon view is open it switches to the newest
    // ownship weapon with its saved orbit.
    case VO_MSG_FOLLOW_WEAPON: {
        if (vo_view_mode != VIEW_WEAPON) break;
        const int i = newest_own_weapon();
        if (i >= 0 && vo_weapons[static_cast<size_t>(i)].entity > 0) {
            vo_tracked_entity = vo_weapons[static_cast<size_t>(i)].entity;
            set_orbit_indices(vo_weapon_azimuth_index, vo_weapon_elevation_index);
            mirror_orbit_angles();
        }
        break;
    }
    default: break;
    }
}
