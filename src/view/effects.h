// Effects: timed flash-and-glare sequences, particle debris, smoke and fire columns, and the
// trail strips that follow weapons and aircraft.
#pragma once

#include "view/render.h"
#include "view/vo.h"

#include <array>
#include <cstdint>

constexpr int EFFECT_SEQUENCES = 10;
constexpr int PARTICLE_EMITTERS = 27;
constexpr int PARTICLES_PER_EMITTER = 15;
constexpr int SMOKE_COLUMNS = 50;
constexpr int TRAIL_POINTS_MAX = 5;
constexpr int TRAILS_PER_GROUP = 10;   // strips of one group drawn in one frame
constexpr int32_t SMOKE_ENDLESS = -1;
constexpr int32_t SMOKE_GROWTH_MAX = 36;
constexpr int32_t EFFECT_GLARE_MAX = 99;
constexpr int32_t EFFECT_RAND_MAX = 32767;
constexpr int32_t EFFECT_SEED = 777;   // the effects' generator at every flight start

// Groups and animations the effects draw.
constexpr int32_t PARTICLE_GROUP = 602, SMOKE_GROUP = 702;
constexpr int32_t TRAIL_GROUP_AIRCRAFT = 700, TRAIL_GROUP_WEAPON = 701;
constexpr int32_t EFFECT_OBJECT_ANIMATION = 10, PARTICLE_BURST_ANIMATION = 12;
constexpr int32_t EFFECT_OBJECT_ID = 850, PARTICLE_BURST_ID = 2000;
constexpr float PARTICLE_DRAW_FLOOR = 400.0f;   // debris below this height is not drawn

struct effect_sequence_record {
    int32_t stage;            // 0: free
    int32_t stage_duration;   // ticks
    int32_t stage_age;        // ticks
    int32_t stage_start;
    int32_t first_start;
    int32_t object_slot;
    render_pose pose;         // angles 0
};

struct particle_record {
    uint8_t alive;
    uint8_t drawn;            // what its last group_draw gave
    int32_t age;
    int32_t vertical_speed;
    int32_t x_speed, z_speed;
    float height;             // above the start
    render_pose pose;
    float start_height;
};

struct particle_emitter_record {
    uint8_t in_use;
    uint8_t emitting;
    int32_t key;              // -1: free
    int32_t step_counter;
    int32_t last_update;
    int32_t total;            // particles to emit
    int32_t lifetime;         // ticks
    int32_t alive;
    int32_t emitted;
    int32_t first_alive;      // offsets in the emitter's block
    int32_t last_emitted;
    int32_t block_base;       // emitter number x 15
    int32_t spin;             // degrees per particle
    int32_t launch_vertical, launch_a, launch_b;
    render_pose pose;
};

struct smoke_column_record {
    uint8_t in_use;
    int32_t key;              // -1: free
    int32_t object_type;
    int32_t puff_timer;       // ticks
    int32_t last_update;
    int32_t puffs;
    int32_t growth;           // at most 36
    int32_t puff_period;      // ticks
    int32_t puff_spacing;     // feet
    int32_t lifetime;         // ticks, SMOKE_ENDLESS
    int32_t decay_timer;
    float x, height, z;
};

// Smoke by the type of the object that burns.
struct smoke_kind {
    int32_t period_factor;
    int32_t spacing;
    int32_t lifetime;         // SMOKE_ENDLESS never decays
};
smoke_kind smoke_kind_of(int32_t object_type);

extern std::array<effect_sequence_record, EFFECT_SEQUENCES> effect_sequence_table;
extern int32_t effect_glare_intensity;   // 0 to 99, recomputed every frame; read by the palette effects
extern int32_t effect_object_count;
extern std::array<particle_emitter_record, PARTICLE_EMITTERS> particle_emitter_table;
extern std::array<particle_record, PARTICLE_EMITTERS * PARTICLES_PER_EMITTER> particle_table;
extern std::array<smoke_column_record, SMOKE_COLUMNS> smoke_column_table;
extern int32_t smoke_drift_x, smoke_drift_z;   // chosen once per flight by smoke_reset
extern std::array<int32_t, 2> trail_counts;    // strips of groups 700 and 701 this frame

// The flag the in-flight menus keep (non-zero while one is open): particles and smoke stand
// still meanwhile. The top-level run points it at its own flag; none means no menu.
extern const int32_t* effect_menu_flag;

// The effects' own generator: 0 to 32767, like the DOS library's, so sums of draws stay small
// and runs repeat.
void effect_seed_random(uint32_t seed);
int32_t effect_random();

// The time compression the particle and smoke steps advance by: the head-up display's, at least 1.
int32_t effect_compression();

void effect_clear_all();
// Starts a sequence at the pose (angles dropped); a full table gives up the one started last.
int effect_start(const render_pose& pose);
// Once per frame after the cameras: steps the sequences, sets the glare and the flash flag.
void effect_update();

void particle_clear_all();
// Starts an emitter unless one with the key runs or none is free; 1 when started.
int particle_spawn(int32_t key, const render_pose& pose);
void particle_stop(int32_t key);
void particle_draw(int camera_kind);

void smoke_clear_all();
// Frees every column's key and chooses the flight's drift.
void smoke_reset();
// Starts a column unless one with the key runs or none is free; 1 when started.
int smoke_add(int32_t key, int32_t object_type, const render_pose& pose);
void smoke_draw(int camera_kind);
// The texture frame (0 to 5) of a puff, counted from the bottom: young puffs are small and
// dense, the puffs above them spread and thin out.
int32_t smoke_puff_stage(const smoke_column_record& column, int32_t puff);

void trail_reset_counts();
// Bends a strip of the group along up to five world points and queues it at the owner's pose;
// the result of group_draw (0 when nothing is drawn).
int trail_draw(int point_count, const render_pose& owner, const vo_trail_point* points, int camera_kind,
               int32_t group, int texture_frame);
