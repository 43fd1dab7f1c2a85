// World object drawing: aircraft, parked aircraft, ground sites, weapons and tracer rounds queued
// per camera, and the animated objects and effects their flashes start.
#include "view/world_objects.h"

#include "frame/settings.h"
#include "ownship/gun.h"
#include "sim/terrain.h"
#include "view/effects.h"
#include "view/group_draw.h"

#include <algorithm>
#include <cmath>

// Per-entity livery frame, filled by world_assign_liveries and read by world_draw_aircraft only
// for LIVERY_MODEL entities; entries of other entities stay 0.
std::array<int32_t, ENTITY_SLOTS> livery_index_table{};
rw_texture* world_livery_texture = nullptr;
// Set by world_draw_objects to 1 only while camera 0 draws; first_sight and world_object_spawn
// both refuse to act while it is 0, so effects start from the main camera alone.
uint8_t world_camera0_flag = 0;
// Each crater conversion takes the next id from here, starting at CRATER_FIRST_ID; nothing in this
// file resets it.
int32_t world_crater_counter = CRATER_FIRST_ID;
world_draw_function world_group_draw = group_draw;
// Indexed by display record position, not by entity; each slot holds the entity whose flash was
// last served, and world_assign_liveries resets every slot to -1.
std::array<world_served_flashes, VO_AIRCRAFT_MAX> world_served_aircraft{};
std::array<int32_t, VO_GROUND_SITES_MAX> world_served_sites{};
std::array<int32_t, VO_WEAPONS_MAX> world_served_weapons{};

namespace {

// Degrees per radian: pose_at scales the radian attitude by it.
constexpr float DEGREES = 57.29577951f;
constexpr int NO_FRAME = 255;
constexpr int32_t TRAIL_PLUME_AIRCRAFT = 2;

// Out-of-range entities read as model 0 and state 0, and model 0 makes world_draw_aircraft and
// draw_site return before drawing.
bool valid(int32_t entity) { return entity >= 0 && entity < ENTITY_SLOTS; }
int32_t model_of(int32_t entity) { return valid(entity) ? world_tables.entity_vm_id[entity] : 0; }
uint8_t state_of(int32_t entity) { return valid(entity) ? world_tables.entity_state[entity] : 0; }
bool seen_from_inside(int32_t entity) { return entity == vo_tracked_entity && vo_internal_view != 0; }

// North and down are negated and so are heading and roll, while pitch keeps its sign; e.g. heading
// 1.0 rad gives an angle of -57.3.
render_pose pose_at(double north, double east, float down, float heading, float pitch, float roll) {
    return {east, -north, -down, -roll * DEGREES, pitch * DEGREES, -heading * DEGREES};
}

// The straight-line distance the group layer measures from the current camera to an instance.
float distance_to(const render_pose& pose) {
    const double dx = pose.x - group_current_pose.x, dz = pose.z - group_current_pose.z;
    const double dy = static_cast<double>(pose.y) - group_current_pose.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// The entity stands or lies within a few feet of the ground under it.
bool at_terrain(int32_t entity) {
    const entity_position_record& p = vo_position(entity);
    const float ground = terrain_ground_height(p.north, p.east);
    const float altitude = -p.down;
    return ground + GROUND_MARGIN > altitude && ground - GROUND_MARGIN < altitude;
}

// A flash byte starts its effect once per setting: while the simulation stands, no next frame
// clears it, and starting it every frame would loop the fireball and fill the pool. Effects
// start only while the main camera draws, so each starts once a frame.
bool first_sight(uint8_t flash, int32_t entity, int32_t& served) {
    if (flash == 0) {
        served = -1;
        return false;
    }
    if (world_camera0_flag == 0 || served == entity) return false;
    served = entity;
    return true;
}

// Every object this file starts gets FLASH_LIFETIME.
object_request request(uint8_t mode, int32_t id, uint8_t kind, int32_t animation, const render_pose& pose,
                       object_end_handler handler, int32_t value) {
    return {mode, id, kind, animation, FLASH_LIFETIME, pose, handler, value};
}

// Stations with no rounds or no model are skipped. Variant is count - 1, so a station holding one
// store draws variant 0. Offsets are added to the entity's position before conversion.
void draw_stations(const aircraft_display_record& r, const entity_position_record& p, int camera_kind) {
    for (const station_display_entry& s : r.stations) {
        if (s.count <= 0 || s.store_model == 0) continue;
        const render_pose pose = pose_at(p.north + s.offset_north, p.east + s.offset_east, p.down + s.offset_down,
                                         s.heading, s.pitch, s.roll);
        world_group_draw(s.store_model, s.count - 1, pose, KIND_STORE, camera_kind, NO_FRAME, 1, nullptr, 0);
    }
}

// Models below FIRST_SITE_MODEL go through world_draw_aircraft as parked aircraft, with the kill
// flash standing in for the explosion flash. The site's served entity is copied into the explosion
// slot and copied back afterwards. The parked record's flare and chaff flashes stay 0, so those
// never fire.
void draw_site(const ground_site_display_record& g, int32_t& served, int camera_kind) {
    const int32_t entity = g.entity;
    const int32_t model = model_of(entity);
    if (model == 0) return;
    if (model < FIRST_SITE_MODEL) {
        aircraft_display_record parked{};
        parked.entity = entity;
        parked.explosion_flash = g.kill_flash;
        world_served_flashes flashes{served, -1, -1};
        world_draw_aircraft(parked, 0, 1, flashes, camera_kind);
        served = flashes.explosion;
        return;
    }
    if (seen_from_inside(entity)) return;
    const render_pose pose = world_entity_pose(entity);
    if (state_of(entity) != 0) {
        // Debris particles spawn only when the group layer reports the instance queued (nonzero).
        const int queued = world_group_draw(model, 0, pose, KIND_SITE, camera_kind, NO_FRAME, 0, nullptr, 0);
        if (queued && model == DEBRIS_SITE_MODEL) particle_spawn(entity, pose);
    } else if (!object_exists(entity + 1)) {
        render_pose wreck = pose;
        const entity_position_record& p = vo_position(entity);
        wreck.y = terrain_ground_height(p.north, p.east);
        world_group_draw(model, AIRCRAFT_WRECK, wreck, KIND_SITE, camera_kind, NO_FRAME, 0, nullptr, 0);
    }
    // Particles stop before the kill explosion starts. Its end handler receives the model as its
    // value, which world_crash_routine passes on to the smoke.
    if (first_sight(g.kill_flash, entity, served)) {
        particle_stop(entity);
        world_object_spawn(request(OBJECT_ONCE, entity + 1, KIND_EXPLOSION, ANIMATION_SITE_KILL, pose,
                                   world_crash_routine, model));
    }
}

// Weapons are drawn without the model-0 check aircraft and sites make. Their trail is drawn on
// every call, ended or not.
void draw_weapon(const weapon_display_record& w, int32_t& served, int camera_kind) {
    const int32_t entity = w.entity;
    if (seen_from_inside(entity)) return;
    const int32_t model = model_of(entity);
    const render_pose pose = world_entity_pose(entity);
    world_group_draw(model, 0, pose, KIND_STORE, camera_kind, NO_FRAME, 0, nullptr, 0);
    // Effects start only while overlay_switch is at most THEATER_VARIANT_LAST.
    if (first_sight(w.ended, entity, served) && settings_block.overlay_switch <= THEATER_VARIANT_LAST) {
        if (model == SEQUENCE_WEAPON) {
            effect_start(pose);
        } else if (const int32_t animation = world_impact_animation(model); animation >= 0) {
            object_end_handler end = nullptr;
            // Impacts near the ground become craters when down is nonzero and are detached when
            // down is exactly zero; away from the ground they simply end.
            if (at_terrain(entity)) end = vo_position(entity).down != 0.0f ? world_crater_routine : world_removal_routine;
            world_object_spawn(request(OBJECT_ONCE, entity + IMPACT_ID_OFFSET, KIND_IMPACT, animation, pose, end, 0));
        }
    }
    trail_draw(w.trail_count, pose, w.trail, camera_kind, TRAIL_GROUP_WEAPON, vo_weapon_plume(w));
}

// Burst and round counts are clamped to the table sizes. Each round index is flattened over the
// gun table, so with GUN_ROUNDS of 10, index 23 reads burst 2, round 3. Tracers are drawn with
// zero attitude.
void draw_tracers(int camera_kind) {
    const int bursts = std::clamp(tracer_table.burst_count, 0, VO_TRACER_BURSTS);
    for (int k = 0; k < bursts; ++k) {
        const auto& burst = tracer_table.bursts[k];
        const int rounds = std::clamp(burst.round_count, 0, VO_TRACER_ROUNDS);
        for (int i = 0; i < rounds; ++i) {
            const int32_t n = burst.round[i];
            if (n < 0 || n >= GUN_BURSTS * GUN_ROUNDS) continue;
            const gun_round_position& p = gun_round_table[n / GUN_ROUNDS][n % GUN_ROUNDS];
            world_group_draw(TRACER_GROUP, 0, pose_at(p.north, p.east, p.down, 0, 0, 0), KIND_IMPACT, camera_kind,
                             NO_FRAME, 1, nullptr, 0);
        }
    }
}

}  // namespace

render_pose world_entity_pose(int32_t entity) {
    const entity_position_record& p = vo_position(entity);
    const float* a = vo_attitude(entity);
    return pose_at(p.north, p.east, p.down, a[0], a[1], a[2]);
}

// The returned values 0 to 4 are animation numbers for the impact object. For example model 205
// gives 3, and any unlisted model gives -1, so no impact starts; SEQUENCE_WEAPON is caught before
// this is asked.
int32_t world_impact_animation(int32_t model) {
    if (model >= 200 && model <= 203) return 0;
    if (model >= 300 && model <= 302) return 1;
    if (model == 209) return 2;
    if (model >= 204 && model <= 208) return 3;
    if (model == 210) return 4;
    return -1;
}

// Off the main camera nothing is added and -1 is returned.
int world_object_spawn(const object_request& r) { return world_camera0_flag != 0 ? object_add(r) : -1; }

// Livery frames are handed out in display order, aircraft first, then ground sites. k stops at
// LIVERY_LAST, so six livery-model entities get 0 to 5 and a seventh also gets 5. An entity listed
// twice keeps the later frame. Because the served slots are reset here too, stale entities cannot
// suppress new flashes.
rw_texture* world_assign_liveries() {
    livery_index_table.fill(0);
    int32_t k = 0;
    const auto give = [&](int32_t entity) {
        if (!valid(entity) || model_of(entity) != LIVERY_MODEL) return;
        livery_index_table[static_cast<size_t>(entity)] = k;
        if (k < LIVERY_LAST) ++k;
    };
    for (int i = 0; i < std::clamp(vo_aircraft_count, 0, VO_AIRCRAFT_MAX); ++i) give(vo_aircraft[i].entity);
    for (int i = 0; i < std::clamp(vo_ground_site_count, 0, VO_GROUND_SITES_MAX); ++i) give(vo_ground_sites[i].entity);
    world_served_aircraft.fill({-1, -1, -1});
    world_served_sites.fill(-1);
    world_served_weapons.fill(-1);
    world_livery_texture = render_find_texture(LIVERY_TEXTURE_NAME);
    return world_livery_texture;
}

// The body is drawn while alive, the wreck after death once the explosion ends. Flares, chaff,
// gear and stores follow only when the body queued. Distance stays 0 on the wreck path, but that
// path returns before the distance is used.
void world_draw_aircraft(const aircraft_display_record& r, uint8_t engine_glow, uint8_t gear_down,
                         world_served_flashes& served, int camera_kind) {
    const int32_t entity = r.entity;
    const int32_t model = model_of(entity);
    if (model == 0 || seen_from_inside(entity)) return;
    render_pose pose = world_entity_pose(entity);
    int body = 0;
    float distance = 0.0f;
    if (state_of(entity) != 0) {
        const bool livery = model == LIVERY_MODEL;
        body = world_group_draw(model, AIRCRAFT_BODY, pose, KIND_BODY, camera_kind, NO_FRAME, 0,
                                livery ? world_livery_texture : nullptr,
                                livery ? livery_index_table[static_cast<size_t>(entity)] : 0);
        distance = distance_to(pose);
        // Engine variants are drawn only within ENGINE_RANGE. Glow 0, 1 and 2 pick off, lit and
        // afterburner; any other value draws none.
        if (body && distance < ENGINE_RANGE) {
            if (engine_glow == 0) world_group_draw(model, AIRCRAFT_ENGINE_OFF, pose, KIND_BODY, camera_kind, NO_FRAME, 1, nullptr, 0);
            else if (engine_glow == 1) world_group_draw(model, AIRCRAFT_ENGINE_LIT, pose, KIND_ENGINE, camera_kind, NO_FRAME, 1, nullptr, 0);
            else if (engine_glow == 2) world_group_draw(model, AIRCRAFT_AFTERBURNER, pose, KIND_ENGINE, camera_kind, NO_FRAME, 1, nullptr, 0);
        }
    } else if (!object_exists(entity + 1)) {
        render_pose wreck = pose;
        // Two of the wreck's three angles are cleared; the third is kept.
        wreck.angle_z = wreck.angle_x = 0.0f;
        world_group_draw(model, AIRCRAFT_WRECK, wreck, KIND_BODY, camera_kind, NO_FRAME, 1, nullptr, 0);
    }
    // The explosion's id, entity + 1, is the one the wreck check waits on. It leaves smoke only
    // when the aircraft is at the terrain.
    if (first_sight(r.explosion_flash, entity, served.explosion))
        world_object_spawn(request(OBJECT_ONCE, entity + 1, KIND_EXPLOSION, ANIMATION_EXPLOSION, pose,
                                   at_terrain(entity) ? world_crash_routine : nullptr, model));
    if (r.trail_count > 0) trail_draw(r.trail_count, pose, r.trail, camera_kind, TRAIL_GROUP_AIRCRAFT, TRAIL_PLUME_AIRCRAFT);
    if (!body) return;
    // Flare and chaff objects carry id 0, so no wreck or other check finds them.
    if (first_sight(r.flare_flash, entity, served.flare))
        world_object_spawn(request(OBJECT_ONCE, 0, KIND_EXPLOSION, ANIMATION_FLARE, pose, nullptr, 0));
    if (first_sight(r.chaff_flash, entity, served.chaff))
        world_object_spawn(request(OBJECT_ONCE, 0, KIND_EXPLOSION, ANIMATION_CHAFF, pose, nullptr, 0));
    // Beyond DETAIL_RANGE, gear and stores are not drawn.
    if (distance >= DETAIL_RANGE) return;
    if (gear_down != 0) world_group_draw(model, AIRCRAFT_GEAR, pose, KIND_BODY, camera_kind, NO_FRAME, 1, nullptr, 0);
    draw_stations(r, vo_position(entity), camera_kind);
}

void world_draw_objects(int camera_kind, int camera) {
    // Must be set before any drawing below, since every spawn reads it.
    world_camera0_flag = camera == 0 ? 1 : 0;
    trail_reset_counts();
    const int aircraft = std::clamp(vo_aircraft_count, 0, VO_AIRCRAFT_MAX);
    // The inset camera draws only the targeted aircraft, and only when its display index is in
    // range; sites, weapons, tracers, particles and smoke are skipped.
    if (camera_kind == CAMERA_INSET) {
        const target_view_record* t = display_pointer_table.target_view;
        if (t == nullptr || t->display_index < 0 || t->display_index >= aircraft) return;
        const int i = t->display_index;
        world_draw_aircraft(vo_aircraft[i], vo_engine_glow(i), vo_gear_down(i), world_served_aircraft[i], camera_kind);
        return;
    }
    for (int i = 0; i < aircraft; ++i)
        world_draw_aircraft(vo_aircraft[i], vo_engine_glow(i), vo_gear_down(i), world_served_aircraft[i], camera_kind);
    const int sites = std::clamp(vo_ground_site_count, 0, VO_GROUND_SITES_MAX);
    for (int i = 0; i < sites; ++i) draw_site(vo_ground_sites[i], world_served_sites[i], camera_kind);
    const int weapons = std::clamp(vo_weapon_count, 0, VO_WEAPONS_MAX);
    for (int i = 0; i < weapons; ++i) draw_weapon(vo_weapons[i], world_served_weapons[i], camera_kind);
    draw_tracers(camera_kind);
    particle_draw(camera_kind);
    smoke_draw(camera_kind);
}

// Smoke takes the object's id, value and pose, then the object's slot is freed.
void world_crash_routine(int slot, object_record& record) {
    smoke_add(record.id, record.handler_value, record.pose);
    object_remove(slot);
}

// The ended impact object is reused in place: it is held, given a fresh crater id, restarted on
// the crater animation with CRATER_LIFETIME, and two of its angles are cleared.
void world_crater_routine(int slot, object_record&) {
    object_set_mode(slot, OBJECT_HOLD);
    object_set_id(slot, world_crater_counter++);
    object_restart(slot);
    object_set_animation(slot, ANIMATION_CRATER);
    object_set_lifetime(slot, CRATER_LIFETIME);
    object_record& r = object_record_of(slot);
    r.pose.angle_z = 0.0f;
    r.pose.angle_x = 0.0f;
}

// The object stays in its slot but its id becomes 0.
void world_removal_routine(int slot, object_record&) { object_set_id(slot, 0); }
