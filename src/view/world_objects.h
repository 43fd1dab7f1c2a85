// World object drawing: every simulated thing seen as a 3D model, queued per camera from visual
// output's display records, with the effects it starts (explosions, flares, chaff, impacts,
// craters, smoke, debris and trails).
#pragma once

#include "kit3d/kit3d.h"
#include "sim/bkp.h"
#include "view/objects.h"
#include "view/render.h"
#include "view/vo.h"

#include <array>
#include <cstdint>

constexpr int32_t LIVERY_MODEL = 1;            // the model whose tail art changes per aircraft
constexpr int32_t LIVERY_LAST = 5;
constexpr const char* LIVERY_TEXTURE_NAME = "f16ttail";
constexpr float ENGINE_RANGE = 12152.2f;       // 2 nautical miles
constexpr float DETAIL_RANGE = 400.0f;         // gear and stores
constexpr float GROUND_MARGIN = 5.0f;
constexpr int32_t DEBRIS_SITE_MODEL = 456;
constexpr int32_t FIRST_SITE_MODEL = 200;      // ground sites below it are parked aircraft
constexpr int32_t TRACER_GROUP = 600;
constexpr int32_t CRATER_FIRST_ID = 2000;
constexpr int32_t CRATER_LIFETIME = 216000;    // ticks
constexpr int32_t FLASH_LIFETIME = 10;         // ticks
constexpr int32_t IMPACT_ID_OFFSET = 501;
constexpr int32_t SEQUENCE_WEAPON = 211;       // its end starts an effect sequence
constexpr uint8_t THEATER_VARIANT_LAST = 3;

// Variants of an aircraft group.
enum aircraft_variant : int32_t {
    AIRCRAFT_BODY = 0,
    AIRCRAFT_WRECK = 1,
    AIRCRAFT_ENGINE_OFF = 2,
    AIRCRAFT_ENGINE_LIT = 3,
    AIRCRAFT_AFTERBURNER = 4,
    AIRCRAFT_GEAR = 5,
};

// Animations of the object list the drawing starts.
constexpr int32_t ANIMATION_FLARE = 5, ANIMATION_CHAFF = 6, ANIMATION_EXPLOSION = 8, ANIMATION_SITE_KILL = 9,
                  ANIMATION_CRATER = 11;

// Drawing kinds of the queue the drawing uses.
constexpr int KIND_BODY = 0, KIND_SITE = 2, KIND_STORE = 3, KIND_ENGINE = 4, KIND_EXPLOSION = 17, KIND_IMPACT = 18;

extern std::array<int32_t, ENTITY_SLOTS> livery_index_table;
extern rw_texture* world_livery_texture;
extern uint8_t world_camera0_flag;
extern int32_t world_crater_counter;

// Every instance the drawing queues goes through this (group_draw; checks record through it).
using world_draw_function = int (*)(int32_t group, int32_t variant, const render_pose& pose, int kind,
                                    int camera_kind, int texture_frame, int magnify, rw_texture* texture,
                                    int32_t texture_frame_number);
extern world_draw_function world_group_draw;

// The flash of each record the drawing has already answered with its effect: the entity whose
// flash it served, -1 for none.
struct world_served_flashes {
    int32_t explosion, flare, chaff;
};
extern std::array<world_served_flashes, VO_AIRCRAFT_MAX> world_served_aircraft;
extern std::array<int32_t, VO_GROUND_SITES_MAX> world_served_sites;
extern std::array<int32_t, VO_WEAPONS_MAX> world_served_weapons;

// Gives the model-1 aircraft and parked aircraft their liveries and forgets the flashes served
// (the view's opening); the livery texture.
rw_texture* world_assign_liveries();
void world_draw_objects(int camera_kind, int camera);

// An entity's placement in kit axes.
render_pose world_entity_pose(int32_t entity);
// The impact animation of a weapon model, -1 for none.
int32_t world_impact_animation(int32_t model);
// Starts an animated object while the main camera draws; the slot or -1.
int world_object_spawn(const object_request& request);

void world_draw_aircraft(const aircraft_display_record& record, uint8_t engine_glow, uint8_t gear_down,
                         world_served_flashes& served, int camera_kind);

// What becomes of an animated object when its animation ends.
void world_crash_routine(int slot, object_record& record);
void world_crater_routine(int slot, object_record& record);
void world_removal_routine(int slot, object_record& record);
