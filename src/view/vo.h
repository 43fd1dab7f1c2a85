// Visual output: the module's entry points, its saved blocks, what the display records reach,
// and the views and cameras. The records others read are in sim/vo_records.h.
#pragma once

#include "sim/bkp.h"
#include "sim/vo_records.h"
#include "view/mono.h"

#include <array>
#include <cstdint>

// The two saved blocks and the section that holds them.
constexpr int VO_STATE_BLOCK_SIZE = 12932;
constexpr int VO_VIEW_BLOCK_SIZE = 276;
constexpr const char* VO_SECTION = "VISUAL_OUTPUT_SAVE";

// Ownship codes posted from the large-display view.
constexpr uint32_t OS_MSG_LEFT_PAGE_FORWARD = 60;
constexpr uint32_t OS_MSG_RIGHT_PAGE_FORWARD = 62;

// ---- Entry points ----
void vo_init();
void vo_restore();
void vo_save();
void vo_update();
void vo_handle_message(uint32_t code, const void* payload);

// The two saved blocks, field by field at their offsets (pointers as 4 zero bytes), and back.
void vo_write_state_block(uint8_t (&block)[VO_STATE_BLOCK_SIZE]);
void vo_write_view_block(uint8_t (&block)[VO_VIEW_BLOCK_SIZE]);
// False when a count, entity, index, mode, page byte or number read is out of its range.
bool vo_read_state_block(const uint8_t (&block)[VO_STATE_BLOCK_SIZE]);
bool vo_read_view_block(const uint8_t (&block)[VO_VIEW_BLOCK_SIZE]);

// What a record's pointers reach: the entity's tables, the ownship's or the aircraft's engine
// and gear bytes, and the trail kind of a weapon (the missile's motor phase, 0 for a bomb).
const entity_position_record& vo_position(int32_t entity);
const float* vo_attitude(int32_t entity);
uint8_t vo_engine_glow(int record);
uint8_t vo_gear_down(int record);
uint8_t vo_weapon_plume(const weapon_display_record& w);
// The record of an entity's model: record 0 for an id outside 0 to 499 or one the database lacks.
const vm_record& vo_model_of(int32_t entity);

// ---- Views and cameras ----
void vo_cockpit_camera(int32_t entity, view_camera_record& camera);
void vo_external_camera(int view, int32_t tracked, view_camera_record& camera);
void vo_snap_view_angles(const entity_position_record& from, const entity_position_record& to, float to_heading);
int32_t vo_ring_next(int32_t i, int32_t n);
int32_t vo_ring_prev(int32_t i, int32_t n);
int32_t vo_next_allied(int32_t current, int direction);
int32_t vo_next_radar_target(int32_t current, int direction);
int32_t vo_next_ground_site(int32_t current, int direction);
int32_t vo_next_weapon(int32_t current, int direction);
int32_t vo_nearest_entity(int32_t count, const radar_contact_entry* contacts);
// The view state of a new mission: angles, tables, indices and zooms.
void vo_reset_view_state();
// Wraps an angle into -pi..pi.
float vo_wrap_pi(float angle);
