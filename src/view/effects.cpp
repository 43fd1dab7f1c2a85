// Effects: the timed flash-and-glare sequences, particle debris, smoke and fire columns, trail
// strips, and the effects' own random generator.
#include "view/effects.h"

#include "frame/settings.h"
#include "sound/snd.h"
#include "view/group.h"
#include "view/group_draw.h"
#include "view/objects.h"

#include <algorithm>
#include <cmath>

// A record whose stage is STAGE_FREE is available to effect_start.
std::array<effect_sequence_record, EFFECT_SEQUENCES> effect_sequence_table{};
// Rebuilt on every effect_update as the highest glare of any sequence.
int32_t effect_glare_intensity = 0;
// Added into each lasting object's id and counted up, so a reused sequence slot gives its next
// object a different id.
int32_t effect_object_count = 0;
std::array<particle_emitter_record, PARTICLE_EMITTERS> particle_emitter_table{};
// Emitter k owns the block of PARTICLES_PER_EMITTER records that starts at
// k*PARTICLES_PER_EMITTER.
std::array<particle_record, PARTICLE_EMITTERS * PARTICLES_PER_EMITTER> particle_table{};
std::array<smoke_column_record, SMOKE_COLUMNS> smoke_column_table{};
// The per-puff sideways offset of every smoke column. smoke_reset keeps it from being 0.
int32_t smoke_drift_x = 1, smoke_drift_z = -1;
// Aircraft trails are counted in [0] and weapon trails in [1]. Each is limited to TRAILS_PER_GROUP
// until trail_reset_counts.
std::array<int32_t, 2> trail_counts{};
// When it points to a nonzero value, particles and smoke are drawn where they stand, without
// motion, jitter, growth or decay.
const int32_t* effect_menu_flag = nullptr;

namespace {

uint32_t g_random_state = EFFECT_SEED;

constexpr double DEGREES = 0.017453292519943295;
constexpr int32_t LAUNCH_SPEED = 400;
constexpr float PARTICLE_GROUND = 200.0f;
constexpr int32_t PARTICLE_GRAVITY = 5;   // half the fall in feet per tick squared
constexpr int32_t SMOKE_BOTTOM_JITTER = 2;
constexpr float SMOKE_Z_OFFSET = 25.0f;
// A grown column loses one puff for each lifetime/216 compressed calls.
constexpr int32_t SMOKE_DECAY_STEPS = 216;

// Sequence stages.
enum : int32_t {
    // The stages run in order. GLARE_START, OBJECT and LASTING_START each last one update: they
    // set the next stage's duration and step on straight away.
    STAGE_FREE = 0, STAGE_FLASH = 1, STAGE_GLARE_START = 2, STAGE_GLARE = 3, STAGE_OBJECT = 4, STAGE_FADE = 5,
    STAGE_LASTING_START = 6, STAGE_LASTING = 7, STAGE_END = 8,
};
constexpr int32_t FLASH_TICKS = 10, GLARE_TICKS = 300, FADE_TICKS = 2000, LASTING_TICKS = 9999900;

// effect_ticks grows by the compression factor on each timer tick, so sequence times speed up with
// time compression.
int32_t effect_now() { return effect_ticks.load(std::memory_order_relaxed); }
int32_t smoke_now() { return smoke_ticks.load(std::memory_order_relaxed); }
bool menu_open() { return effect_menu_flag != nullptr && *effect_menu_flag != 0; }

particle_record& particle_at(const particle_emitter_record& e, int32_t offset) {
    // The offset is clamped into the emitter's block, so an offset past the end reaches its last
    // particle.
    return particle_table[static_cast<size_t>(e.block_base + std::clamp(offset, 0, PARTICLES_PER_EMITTER - 1))];
}

void launch_particle(particle_emitter_record& e, int32_t offset) {
    particle_record& p = particle_at(e, offset);
    p.alive = 1;
    p.drawn = 0;
    p.age = 0;
    p.pose = e.pose;
    p.start_height = e.pose.y;
    p.height = 0.0f;
    p.vertical_speed = e.launch_vertical;
    // Each launch turns the horizontal direction by spin degrees. With a spin of 10, the third
    // particle goes out at 30 degrees and gets x_speed cos(30°)·launch_a.
    const double angle = e.spin * e.emitted * DEGREES;
    p.x_speed = static_cast<int32_t>(std::cos(angle) * e.launch_a);
    p.z_speed = static_cast<int32_t>(std::sin(angle) * e.launch_b);
}

void free_emitter(particle_emitter_record& e) {
    e.in_use = 0;
    e.emitting = 0;
    e.key = -1;
}

// Particles die in launch order, so only first_alive moves forward, and the alive count drops by
// one each time.
void kill_first_particle(particle_emitter_record& e) {
    particle_at(e, e.first_alive).alive = 0;
    --e.alive;
    ++e.first_alive;
}

void free_column(smoke_column_record& c) {
    c.in_use = 0;
    c.key = -1;
}

// An offset of at most `half` either way; the sign from a bit of the same draw.
float jitter(int32_t half) {
    if (half <= 0) return 0.0f;
    const int32_t r = effect_random();
    const int32_t size = r % (half + 1);
    return static_cast<float>((r & 0x4000) != 0 ? -size : size);
}

// Puff i is raised by i times the spacing and shifted by i times the drift. While the menu is not
// open it is jittered by half the drift and spacing, or by 2 for a young bottom puff. The stage
// selects the group frame.
void draw_column(const smoke_column_record& c, int camera_kind) {
    const bool still = menu_open();
    const int32_t half_x = std::abs(smoke_drift_x) / 2, half_z = std::abs(smoke_drift_z) / 2;
    const int32_t half_y = c.puff_spacing / 2;
    for (int32_t i = 0; i < c.puffs; ++i) {
        const int32_t stage = smoke_puff_stage(c, i);
        render_pose pose{c.x + static_cast<double>(i) * smoke_drift_x, c.z + static_cast<double>(i) * smoke_drift_z,
                         c.height + static_cast<float>(i * c.puff_spacing), 0.0f, 0.0f, 0.0f};
        if (!still) {
            const bool bottom = i == 0 && stage <= 1;
            pose.x += jitter(bottom ? SMOKE_BOTTOM_JITTER : half_x);
            pose.y += jitter(bottom ? SMOKE_BOTTOM_JITTER : half_y);
            pose.z += jitter(bottom ? SMOKE_BOTTOM_JITTER : half_z);
        }
        pose.z += SMOKE_Z_OFFSET;
        group_draw(SMOKE_GROUP, 0, pose, 5, camera_kind, stage, 0, nullptr, 0);
    }
}

}  // namespace

void effect_seed_random(uint32_t seed) { g_random_state = seed; }

int32_t effect_random() {
    // A linear congruential step. All effects share this one state, so their order of use decides
    // which numbers each one gets.
    g_random_state = g_random_state * 1103515245u + 12345u;
    // Only the bits from 16 up, masked by EFFECT_RAND_MAX, are returned, so the result is never
    // negative.
    return static_cast<int32_t>((g_random_state >> 16) & EFFECT_RAND_MAX);
}

int32_t effect_compression() {
    const hud_record* hud = display_pointer_table.hud;
    // Never below 1, and 1 while no HUD has been published.
    return hud != nullptr ? std::max<int32_t>(1, hud->compression_factor) : 1;
}

// ---- Effect sequences ----

void effect_clear_all() {
    for (effect_sequence_record& s : effect_sequence_table) s = effect_sequence_record{};
    // Apart from this function, only the flash stage touches the flag, and it only sets it.
    group_flash_flag = 0;
    effect_glare_intensity = 0;
    effect_object_count = 0;
}

int effect_start(const render_pose& pose) {
    auto it = std::find_if(effect_sequence_table.begin(), effect_sequence_table.end(),
                           [](const effect_sequence_record& s) { return s.stage == STAGE_FREE; });
    // When every sequence is busy, the one with the latest first_start is overwritten.
    if (it == effect_sequence_table.end())
        it = std::max_element(effect_sequence_table.begin(), effect_sequence_table.end(),
                              [](const effect_sequence_record& a, const effect_sequence_record& b) { return a.first_start < b.first_start; });
    const int32_t now = effect_now();
    *it = effect_sequence_record{STAGE_FLASH, FLASH_TICKS, 0, now, now, -1, pose};
    it->pose.angle_x = it->pose.angle_y = it->pose.angle_z = 0.0f;
    // Always reports success.
    return 1;
}

void effect_update() {
    effect_glare_intensity = 0;
    const int32_t now = effect_now();
    for (int n = 0; n < EFFECT_SEQUENCES; ++n) {
        effect_sequence_record& s = effect_sequence_table[static_cast<size_t>(n)];
        if (s.stage == STAGE_FREE) continue;
        // The stage advances at most once here. The one-update stages then step again inside the
        // switch.
        s.stage_age = now - s.stage_start;
        if (s.stage_age >= s.stage_duration) {
            ++s.stage;
            s.stage_start = now;
        }
        switch (s.stage) {
        case STAGE_FLASH:
            group_flash_flag = 1;
            // Any sequence in its flash stage raises the group flash flag and sets the weather
            // setting to 0.
            settings_block.weather = 0;
            break;
        case STAGE_GLARE_START:
            s.stage_duration = GLARE_TICKS;
            ++s.stage;
            break;
        case STAGE_GLARE: effect_glare_intensity = EFFECT_GLARE_MAX; break;
        case STAGE_OBJECT: {
            s.stage_duration = FADE_TICKS;
            ++s.stage;
            effect_glare_intensity = EFFECT_GLARE_MAX;
            // For example, sequence 2 after three earlier objects asks for EFFECT_OBJECT_ID + 5.
            const object_request lasting{OBJECT_HOLD, EFFECT_OBJECT_ID + n + effect_object_count, DRAW_KIND_LASTING,
                                         EFFECT_OBJECT_ANIMATION, 0, s.pose, nullptr, 0};
            s.object_slot = object_add(lasting);
            ++effect_object_count;
            break;
        }
        case STAGE_FADE: {
            // The glare falls from 100 over the fade. At a stage_age of 500 it is 100 - 25 = 75.
            // Sequences combine by taking the maximum.
            const int32_t fading = std::clamp(100 - s.stage_age * 100 / FADE_TICKS, 0, EFFECT_GLARE_MAX);
            effect_glare_intensity = std::max(effect_glare_intensity, fading);
            break;
        }
        case STAGE_LASTING_START:
            s.stage_duration = LASTING_TICKS;
            ++s.stage;
            break;
        case STAGE_LASTING: break;
        // Reached at STAGE_END. The lasting object is removed and the record returns to free.
        default:
            object_remove(s.object_slot);
            s = effect_sequence_record{};
            break;
        }
    }
}

// ---- Particles ----

void particle_clear_all() {
    for (particle_emitter_record& e : particle_emitter_table) {
        e = particle_emitter_record{};
        e.key = -1;
    }
    for (particle_record& p : particle_table) p = particle_record{};
}

// Refuses a key that is already in use, and refuses when no emitter is free. Three random draws
// give 5 to 14 particles, a lifetime of 30 to 39, a spin of up to 19 degrees with its sign from
// r1, an azimuth, and an elevation of at most 45 degrees.
int particle_spawn(int32_t key, const render_pose& pose) {
    for (const particle_emitter_record& e : particle_emitter_table)
        if (e.key == key) return 0;
    const auto it = std::find_if(particle_emitter_table.begin(), particle_emitter_table.end(),
                                 [](const particle_emitter_record& e) { return e.key == -1; });
    if (it == particle_emitter_table.end()) return 0;
    const int32_t r1 = effect_random(), r2 = effect_random(), r3 = effect_random();
    particle_emitter_record& e = *it;
    e = particle_emitter_record{};
    e.in_use = 1;
    e.emitting = 1;
    e.key = key;
    e.last_update = effect_now();
    e.total = std::max((r1 + r2) % 15, 5);
    e.lifetime = std::max(r1 % 40, 30);
    e.spin = (r1 + r2 + r3) % 20;
    if (r1 % 2 != 0) e.spin = -e.spin;
    const double azimuth = ((r1 + r2) % 360) * DEGREES;
    const double elevation = std::min((r1 + r2) % 90, 45) * DEGREES;
    // For example, an elevation of 45° and an azimuth of 90° give vertical, launch_a and launch_b
    // each equal to 283 (400·0.7071 + 0.5).
    e.launch_vertical = static_cast<int32_t>(std::cos(elevation) * LAUNCH_SPEED + 0.5);
    e.launch_a = static_cast<int32_t>(std::sin(elevation) * std::sin(azimuth) * LAUNCH_SPEED + 0.5);
    e.launch_b = static_cast<int32_t>(std::sin(azimuth) * std::cos(elevation) * LAUNCH_SPEED + 0.5);
    e.block_base = static_cast<int32_t>(it - particle_emitter_table.begin()) * PARTICLES_PER_EMITTER;
    e.pose = pose;
    e.alive = 1;
    e.emitted = 1;
    // The whole block is marked dead before particle 0 is launched, so no particle of an earlier
    // emitter is drawn.
    for (int i = 0; i < PARTICLES_PER_EMITTER; ++i) particle_at(e, i).alive = 0;
    launch_particle(e, 0);
    return 1;
}

void particle_stop(int32_t key) {
    // Only the emitting flag is cleared. Particles already in the air fly on, and the emitter is
    // freed once none are left. Key -1 matches nothing.
    for (particle_emitter_record& e : particle_emitter_table)
        if (e.key == key && key != -1) e.emitting = 0;
}

// Moves and draws in the same call. With a compression of 1, the step counter is 0 on every other
// call. With 2 or more it is 0 on every call, and each such call launches one more particle until
// the total is reached or the block is full.
void particle_draw(int camera_kind) {
    const bool still = menu_open();
    const int32_t compression = effect_compression();
    for (particle_emitter_record& e : particle_emitter_table) {
        if (!e.in_use) continue;
        if (!still) {
            e.step_counter += compression;
            if (e.step_counter >= 2) e.step_counter = 0;
        }
        // The emitter is freed on the call after its last particle dies.
        if (e.alive <= 0) {
            free_emitter(e);
            continue;
        }
        e.last_update = effect_now();
        if (e.step_counter == 0 && e.emitting && e.emitted < e.total && e.last_emitted < PARTICLES_PER_EMITTER - 1) {
            ++e.last_emitted;
            ++e.emitted;
            ++e.alive;
            launch_particle(e, e.last_emitted);
        }
        for (int32_t i = e.first_alive; i <= e.last_emitted; ++i) {
            particle_record& p = particle_at(e, i);
            if (!p.alive) continue;
            if (!still) {
                // The height follows v·age - 5·age². With v = 400 and age 10 it is 4000 - 500 =
                // 3500 above the launch height.
                p.height = static_cast<float>(p.vertical_speed * p.age - PARTICLE_GRAVITY * p.age * p.age);
                p.pose.y = p.start_height + p.height;
                p.pose.x += p.x_speed;
                p.pose.z += p.z_speed;
                p.age += compression;
            }
            // Only particles at or above PARTICLE_DRAW_FLOOR are drawn; the others keep their last
            // drawn flag.
            if (p.pose.y >= PARTICLE_DRAW_FLOOR)
                p.drawn = static_cast<uint8_t>(group_draw(PARTICLE_GROUP, 0, p.pose, DRAW_KIND_DEBRIS, camera_kind, 0, 0, nullptr, 0));
        }
        particle_record& first = particle_at(e, e.first_alive);
        // Only the oldest particle is checked, so at most one dies per call. At its lifetime it
        // leaves a one-shot burst object. Otherwise it dies without a burst once it falls to 200
        // while below its launch height.
        if (first.age >= e.lifetime) {
            const object_request burst{OBJECT_ONCE, PARTICLE_BURST_ID + e.block_base + e.first_alive, DRAW_KIND_DEBRIS,
                                       PARTICLE_BURST_ANIMATION, 10, first.pose, nullptr, 0};
            object_add(burst);
            kill_first_particle(e);
        } else if (first.pose.y <= PARTICLE_GROUND && first.height < 0.0f) {
            kill_first_particle(e);
        }
    }
}

// ---- Smoke ----

int32_t smoke_puff_stage(const smoke_column_record& c, int32_t i) {
    // While puffs equal growth, puffs 0 and 1 get stages 0 and 1, and from puff 2 on the stage
    // rises by one every six puffs up to 5. For example, puff 9 gets stage 3. Once decay has
    // removed puffs, a column of more than 6 puffs keeps its bottom puff at stage 1, and a smaller
    // column draws every puff at stage 5.
    const auto banded = [](int32_t from_two) { return std::min(2 + from_two / 6, 5); };
    if (c.puffs == c.growth) return i < 2 ? i : banded(i - 2);
    if (c.puffs > 6) return i == 0 ? 1 : banded(i - 1);
    return 5;
}

smoke_kind smoke_kind_of(int32_t t) {
    const auto in = [t](int32_t a, int32_t b) { return t >= a && t <= b; };
    // Type 427 is the only one whose lifetime is SMOKE_ENDLESS; types not listed take the last
    // row.
    if (in(1, 15) || in(100, 109)) return {10, 50, 1800};
    if (in(401, 405) || in(408, 412) || t == 414 || t == 415) return {10, 50, 6000};
    if (t == 406 || t == 407 || t == 446 || t == 447 || in(454, 456)) return {5, 70, 6680};
    if (t == 413 || in(418, 426)) return {8, 60, 9000};
    if (t == 427) return {12, 90, SMOKE_ENDLESS};
    if (in(431, 436)) return {15, 45, 5422};
    if (in(437, 445) || t == 450 || t == 451) return {8, 55, 2400};
    if (t == 448 || t == 449) return {10, 60, 3600};
    if (t == 452 || t == 453 || t == 460) return {15, 27, 1800};
    return {5, 50, 1800};
}

void smoke_clear_all() {
    for (smoke_column_record& c : smoke_column_table) {
        c = smoke_column_record{};
        c.key = -1;
    }
}

void smoke_reset() {
    for (smoke_column_record& c : smoke_column_table) free_column(c);
    // effect_random is never negative, so the drift is 0 to 14 in each axis. A 0 becomes 1 in x
    // and -1 in z.
    smoke_drift_x = effect_random() % 15;
    if (smoke_drift_x == 0) smoke_drift_x = 1;
    smoke_drift_z = effect_random() % 15;
    if (smoke_drift_z == 0) smoke_drift_z = -1;
}

// Refuses a key that is already in use, and refuses when the table is full. A column starts with
// three puffs. Its puff period is six times the kind's factor.
int smoke_add(int32_t key, int32_t object_type, const render_pose& pose) {
    for (const smoke_column_record& c : smoke_column_table)
        if (c.key == key) return 0;
    const auto it = std::find_if(smoke_column_table.begin(), smoke_column_table.end(),
                                 [](const smoke_column_record& c) { return c.key == -1; });
    if (it == smoke_column_table.end()) return 0;
    const smoke_kind kind = smoke_kind_of(object_type);
    smoke_column_record& c = *it;
    c = smoke_column_record{};
    c.in_use = 1;
    c.key = key;
    c.object_type = object_type;
    c.last_update = smoke_now();
    c.puffs = 3;
    c.growth = 3;
    c.puff_period = kind.period_factor * 6;
    c.puff_spacing = kind.spacing;
    c.lifetime = kind.lifetime;
    if (c.lifetime != SMOKE_ENDLESS) {
        // The lifetime is spread by up to a fifth either way. A lifetime of 1800 ends up between
        // 1441 and 2159. Endless columns are not changed.
        const int32_t fifth = c.lifetime / 5;
        const int32_t spread = fifth > 0 ? effect_random() % fifth : 0;
        c.lifetime += (effect_random() & 1) != 0 ? -spread : spread;
    }
    c.x = static_cast<float>(pose.x);
    c.height = pose.y;
    c.z = static_cast<float>(pose.z);
    return 1;
}

// The puff timer counts compressed calls and wraps at the puff period. Each wrap adds a puff until
// the growth reaches SMOKE_GROWTH_MAX. After that, the decay timer removes puffs, and the column
// is freed on the call after the last one goes. A lifetime below 216 gives a threshold of 0, so
// one puff goes each call.
void smoke_draw(int camera_kind) {
    const bool still = menu_open();
    const int32_t compression = effect_compression();
    for (smoke_column_record& c : smoke_column_table) {
        if (!c.in_use) continue;
        if (!still) {
            c.puff_timer += compression;
            if (c.puff_timer >= c.puff_period) c.puff_timer = 0;
        }
        if (c.puffs <= 0) {
            free_column(c);
            continue;
        }
        c.last_update = smoke_now();
        if (!still && c.puff_timer == 0 && c.growth < SMOKE_GROWTH_MAX) {
            ++c.puffs;
            ++c.growth;
        }
        draw_column(c, camera_kind);
        if (c.growth >= SMOKE_GROWTH_MAX && !still && c.lifetime != SMOKE_ENDLESS) {
            c.decay_timer += compression;
            if (c.decay_timer >= c.lifetime / SMOKE_DECAY_STEPS) {
                --c.puffs;
                c.decay_timer = 0;
            }
        }
    }
}

// ---- Trails ----

void trail_reset_counts() { trail_counts = {0, 0}; }

// Draws at most TRAIL_POINTS_MAX points. Aircraft and weapon trails each take the next variant
// until TRAILS_PER_GROUP are drawn, and then return 0. Half-widths are min(i·step + base, widest).
// Aircraft get 3, 7, 11, 15, 19; weapons get 2, 4, 6, 8, 9; other groups get 1, 33, 65, 97, 129.
int trail_draw(int point_count, const render_pose& owner, const vo_trail_point* points, int camera_kind, int32_t group,
               int texture_frame) {
    const int count = std::min(point_count, TRAIL_POINTS_MAX);
    if (count <= 0 || points == nullptr) return 0;
    int32_t variant = 0, step = 32, base = 1, widest = 1000;
    if (group == TRAIL_GROUP_AIRCRAFT || group == TRAIL_GROUP_WEAPON) {
        int32_t& counter = trail_counts[group == TRAIL_GROUP_AIRCRAFT ? 0 : 1];
        if (counter >= TRAILS_PER_GROUP) return 0;
        variant = counter++;
        if (group == TRAIL_GROUP_AIRCRAFT) step = 4, base = 3, widest = 20;
        else step = 2, base = 2, widest = 9;
    }
    const int32_t clump = group_get_member(group, variant);
    // The owner's matrix is set before render_to_view converts each point into view space.
    render_object_matrix(owner);
    // The first vertex of each point's groups of five: points 1 and 3 bend the strip twice.
    static constexpr int groups_of_point[TRAIL_POINTS_MAX][2] = {{0, -1}, {5, 10}, {15, -1}, {20, 25}, {30, -1}};
    render_pose at{};
    float half_width = 0.0f;
    for (int i = 0; i < TRAIL_POINTS_MAX; ++i) {
        if (i < count) {
            const vo_trail_point& p = points[i];
            // A point's east, north and down become x, minus y and minus z.
            at = render_pose{p.east, -p.north, -p.down, 0.0f, 0.0f, 0.0f};
            render_to_view(&at);
            half_width = static_cast<float>(std::min(i * step + base, widest));
        }
        // Past the last given point, the remaining vertices repeat that point's position and
        // width, so the rest of the strip closes up on it.
        const float x = static_cast<float>(at.x), y = at.y, z = static_cast<float>(at.z), w = half_width;
        for (int first : groups_of_point[i]) {
            if (first < 0) continue;
            // Each group of five holds the centre and four points at ±w in x and y. The vertex
            // numbers start at first + 1.
            render_set_clump_vertex(clump, first + 1, x, y, z);
            render_set_clump_vertex(clump, first + 2, x + w, y, z);
            render_set_clump_vertex(clump, first + 3, x, y + w, z);
            render_set_clump_vertex(clump, first + 4, x - w, y, z);
            render_set_clump_vertex(clump, first + 5, x, y - w, z);
        }
    }
    return group_draw(group, variant, owner, 6, camera_kind, texture_frame, 1, nullptr, 0);
}
