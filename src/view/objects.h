// Animated objects: a pool of short-lived sights (explosions, debris, craters) that step through
// the frames of the theater's object list file, advanced and drawn once per camera.
#pragma once

#include "kit3d/kit3d.h"
#include "view/render.h"

#include <array>
#include <cstdint>

constexpr int OBJECT_MAX = 128;
constexpr int object_list_max = 16;   // animations the list file can define
constexpr int frame_max = 400;        // frames across all animations
constexpr int32_t OBJECT_UNNAMED_ID = 999;   // the id an object asked for with id 0 gets

// Play modes.
constexpr uint8_t OBJECT_ONCE = 0, OBJECT_LOOP = 1, OBJECT_HOLD = 3;
// Frame types of an animation.
constexpr int32_t FRAME_VARIANT = 0, FRAME_TEXTURE = 1, FRAME_SCALE = 2;

struct object_record;
// Called when an object's animation or lifetime ends; it decides what becomes of the slot
// (free it, restart it as something else, ...). Without one the slot is freed.
using object_end_handler = void (*)(int slot, object_record& record);

struct object_record {
    uint8_t play_mode;
    int32_t id;              // 0: the slot is free
    uint8_t draw_kind;       // handed to group_draw
    int32_t start_tick;      // effect_ticks
    int32_t animation;       // 0 to 15
    int32_t lifetime;        // ticks; 0: as long as the animation
    int32_t current_frame;   // index into the frame table
    render_pose pose;
    object_end_handler end_handler;
    int32_t handler_value;
};

// What object_add is asked for: the record's fields a caller chooses.
struct object_request {
    uint8_t play_mode;
    int32_t id;              // 0: the pool names it 999; a running object with the same id voids the request
    uint8_t draw_kind;
    int32_t animation;
    int32_t lifetime;
    render_pose pose;
    object_end_handler end_handler;
    int32_t handler_value;
};

struct object_animation {
    int32_t first_frame;
    int32_t frame_count;
    int32_t ticks_per_frame;   // at least 1
    int32_t frame_type;        // FRAME_VARIANT, FRAME_TEXTURE or FRAME_SCALE
};

struct object_frame_entry {
    int32_t group;
    int32_t variant;   // the variant (type 0) or the texture frame (type 1)
    float scale;       // type 2
};

extern std::array<object_record, OBJECT_MAX> object_table;
extern std::array<object_animation, object_list_max> object_animation_table;
extern std::array<object_frame_entry, frame_max> object_frame_table;
extern int32_t object_frame_total;         // frames read from the list file
// The aircraft livery texture the view found when it opened, kept for the flight's drawing.
extern rw_texture* object_livery_texture;

// Empties the pool and reads the theater's object list file (the flight view's opening).
void object_init(rw_texture* livery_texture);
// Empties the pool (flight restart); the animations stay.
void object_clear_all();
// Reads an object list file; every error in it is fatal.
void object_read_list_file(const char* file_name);

// The slot taken, or -1 when an object with the request's non-zero id is running or the
// animation is not one of the 16. A full pool gives up the object started last.
int object_add(const object_request& request);
int object_exists(int32_t id);
void object_remove(int slot);
object_record& object_record_of(int slot);

// Field setters for the callers' end handlers and drawing.
void object_restart(int slot);
void object_set_id(int slot, int32_t id);
void object_set_mode(int slot, uint8_t mode);
void object_set_lifetime(int slot, int32_t lifetime);
// Also puts the current frame on the animation's first, so the slot never shows a frame of the
// animation it had before.
void object_set_animation(int slot, int32_t animation);
void object_clear_end_handler(int slot);

// Advances one object by its age; ends it (through its handler) when its time is up.
void object_update(int slot);
void object_draw(int slot, int camera_kind);
// Every object in use: advanced, then drawn when it still runs; once per camera and frame.
void object_frame(int camera_kind);
