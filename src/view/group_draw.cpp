// Drawing group instances: the per-camera queue sorted by distance, terrain cells, the cloud
// layer, the fixed items, and the flush that renders the queue back to front.
#include "view/group_draw.h"

#include "frame/error.h"
#include "frame/settings.h"
#include "view/devpal.h"
#include "view/group.h"
#include "view/terrain_draw.h"
#include "view/terrain_far.h"
#include "view/view.h"
#include "view/vo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

// One row per drawing kind, indexed by the kind's value. group_draw_scaled reads far_band,
// textured and smooth_modes; queue_one reads lit_by_area, no_area_modes and unlit_at_sorting;
// render_draw_instance reads shade and unlit_at_drawing. A nonzero far_band replaces the camera's
// far distance: kind 15 is queued out to GROUP_FAR_LASTING (607610 ft), not the main camera's
// 60761 ft.
const std::array<draw_kind_entry, DRAW_KINDS> draw_kind_table = {{
    {0.0f, false, false, true, false, false, SHADE_B, false},                 // 0 world objects
    {0.0f, false, false, true, false, false, SHADE_B, false},                 // 1
    {0.0f, false, false, true, false, false, SHADE_B, false},                 // 2 also the grid lights
    {0.0f, false, false, true, false, false, SHADE_B, false},                 // 3
    {0.0f, false, false, false, false, false, SHADE_UNCHANGED, false},        // 4
    {0.0f, true, true, false, false, false, SHADE_B, true},                   // 5 smoke columns
    {0.0f, true, true, false, false, false, SHADE_B, true},                   // 6 trail strips
    {0.0f, false, false, false, false, false, SHADE_A, false},                // 7 terrain cells
    {0.0f, false, false, false, false, false, SHADE_UNCHANGED, false},        // 8
    {0.0f, false, false, false, false, false, SHADE_UNCHANGED, false},        // 9
    {0.0f, false, false, false, false, false, SHADE_A, false},                // 10 cloud layer tiles
    {0.0f, false, false, false, false, false, SHADE_A, true},                 // 11 sky
    {0.0f, false, false, false, false, false, SHADE_A, true},                 // 12 sun
    {0.0f, false, false, true, false, false, SHADE_B, false},                 // 13 world objects
    {0.0f, false, false, false, false, false, SHADE_UNCHANGED, false},        // 14 flash
    {GROUP_FAR_LASTING, true, false, false, true, false, SHADE_UNCHANGED, false},  // 15 lasting objects
    {GROUP_FAR_LIGHTS, false, false, false, false, true, SHADE_C, true},      // 16 runway lights
    {0.0f, true, false, false, false, false, SHADE_B, true},                  // 17
    {0.0f, true, false, false, false, false, SHADE_B, true},                  // 18 tracer shells
    {GROUP_FAR_LIGHTS, true, false, false, false, false, SHADE_B, true},      // 19 debris
}};

// The one queue shared by every camera. Items are taken in order from a fixed pool, and each list
// is a doubly linked run through the farther and nearer arrays, indexed by item.
// group_begin_camera empties it, so one camera's items must be flushed before the next camera
// begins.
group_draw_list_record group_draw_list{};
// A render_slot of 0 marks a slot with no camera in use; has_camera and the position, clear and
// end calls depend on that.
std::array<group_camera_record, GROUP_CAMERA_SLOTS> group_camera_slot{};
// The pose last given to group_position_camera. Queue distances are measured from it, and the
// flush uses its height to pick which side of the cloud layer is drawn last.
render_pose group_current_pose{};
int32_t group_current_camera = 0;
// While set, a flush draws the flash item alone. Every flush clears it.
uint8_t group_flash_flag = 0;

namespace {

constexpr int32_t FLASH_GROUP = 603, SKY_GROUP = 1001, SUN_GROUP = 1002, LAYER_GROUP = 1000;
// group_draw returns 1 for this group whenever it lies within NEAR_GROUP_RANGE, even if nothing of
// it is queued.
constexpr int32_t NEAR_GROUP = 456;
constexpr float NEAR_GROUP_RANGE = 151902.5f;
// With magnify on, an instance farther than this is shrunk; nearer ones keep their scale.
constexpr float MAGNIFY_START = 400.0f;
constexpr float CELL_TEXTURE_RANGE = 212663.5f, CELL_FORESHORTEN_RANGE = 60761.0f, CELL_FILTER_RANGE = 8000.0f;
constexpr float LAYER_FORESHORTEN_RANGE = 48608.8f, LAYER_FILTER_RANGE = 2000.0f;
constexpr float CELL_MIDDLE_RANGE = 130000.0f;   // ft across the ground, as the ranges above
// Cells sort no nearer than 10 ft. A lights item sorts 5 ft nearer than its bounds give, so at
// equal bounds it is drawn after the ground.
constexpr float CELL_MIN_DISTANCE = 10.0f, LIGHTS_NEARER = 5.0f;
// Indices into group_draw_list.lists. Layer tiles are kept apart in the layer array, which
// group_list_items exposes as list 3.
constexpr int LIST_OBJECTS = 0, LIST_TERRAIN = 1, LIST_GATHER = 2;

// A kind at or beyond DRAW_KINDS gets an all-off entry: no far band, nothing set at queueing, and
// no shade change.
const draw_kind_entry& kind_entry(uint8_t kind) {
    static const draw_kind_entry none{0.0f, false, false, false, false, false, SHADE_UNCHANGED, false};
    return kind < DRAW_KINDS ? draw_kind_table[kind] : none;
}

// A new item with its model, kind and placement: the rest at the values the queue starts from.
draw_item make_item(uint8_t kind, int32_t variant, int32_t clump_index, uint8_t texture_frame, uint8_t flags,
                    const render_pose& pose) {
    // Value-initialising zeroes distance, texture_modes, hints, clump and texture. Only the scale
    // (1) and child (whole clump) need values that are not zero.
    draw_item d{};
    d.scale = 1.0f;
    d.kind = kind;
    d.variant = variant;
    d.clump_index = static_cast<int16_t>(clump_index);
    d.child = DRAW_WHOLE_CLUMP;
    d.texture_frame = texture_frame;
    d.flags = flags;
    d.pose = pose;
    return d;
}

// The fixed items start with clump_index -1 until group_resolve_fixed_items. Their distance of 5
// is what place_before_eye uses to hang the flash before the eye.
draw_item fixed_item(uint8_t kind, uint8_t flags, uint16_t modes, float angle_z, float angle_x) {
    draw_item d = make_item(kind, 0, -1, DRAW_NO_FRAME, flags, render_pose{0.0, 0.0, 0.0f, angle_z, angle_x, 0.0f});
    d.distance = 5.0f;
    d.texture_modes = modes;
    return d;
}

// Worked in double because x and z are doubles. For example, offsets of (3, 0, 4) give 5.
float pose_distance(const render_pose& a, const render_pose& b) {
    const double dx = a.x - b.x, dz = a.z - b.z, dy = static_cast<double>(a.y) - b.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// Only the three sorted lists are emptied. item_count and layer_count are reset by the callers.
void empty_lists() {
    for (draw_list& l : group_draw_list.lists) l = {0, -1, -1};
}

// The later tests win: gathering beats terrain, and terrain beats objects. An item with none of
// these flags goes to the objects list.
draw_list& list_for(uint8_t flags) {
    int list = LIST_OBJECTS;
    if (flags & DRAW_OBJECT_LIST) list = LIST_OBJECTS;
    if (flags & DRAW_TERRAIN_LIST) list = LIST_TERRAIN;
    if (flags & DRAW_GATHERING) list = LIST_GATHER;
    return group_draw_list.lists[static_cast<size_t>(list)];
}

// Puts item i into its list by distance: equal distances leave the newer item nearer, except at the far end.
void insert_item(int16_t i) {
    // Layer tiles skip sorting and keep their queue order.
    auto& dl = group_draw_list;
    draw_item& item = dl.items[static_cast<size_t>(i)];
    if (item.kind == DRAW_KIND_LAYER) {
        dl.layer[static_cast<size_t>(dl.layer_count++)] = i;
        return;
    }
    draw_list& l = list_for(item.flags);
    auto& farther = dl.farther;
    auto& nearer = dl.nearer;
    // The count is kept for the list but not read in this file.
    ++l.count;
    if (l.farthest < 0) {
        l.nearest = l.farthest = i;
        farther[static_cast<size_t>(i)] = nearer[static_cast<size_t>(i)] = -1;
        return;
    }
    // A distance equal to the farthest lands at the far end. This is the exception named above.
    if (item.distance >= dl.items[static_cast<size_t>(l.farthest)].distance) {
        nearer[static_cast<size_t>(i)] = l.farthest;
        farther[static_cast<size_t>(i)] = -1;
        farther[static_cast<size_t>(l.farthest)] = i;
        l.farthest = i;
        return;
    }
    if (item.distance <= dl.items[static_cast<size_t>(l.nearest)].distance) {
        farther[static_cast<size_t>(i)] = l.nearest;
        nearer[static_cast<size_t>(i)] = -1;
        nearer[static_cast<size_t>(l.nearest)] = i;
        l.nearest = i;
        return;
    }
    // This walk is only reached when the distance lies strictly between the nearest and the
    // farthest. The nearest item therefore stops it, so `at` and `beyond` are both real items.
    // Example: with 10, 20 and 30 queued, inserting 20 walks 30, 20, 10 and links in between 10
    // and the old 20.
    int16_t at = l.farthest;
    while (at >= 0 && dl.items[static_cast<size_t>(at)].distance >= item.distance) at = nearer[static_cast<size_t>(at)];
    // `at` is the first nearer item; the new one goes just beyond it.
    const int16_t beyond = farther[static_cast<size_t>(at)];
    nearer[static_cast<size_t>(i)] = at;
    farther[static_cast<size_t>(i)] = beyond;
    farther[static_cast<size_t>(at)] = i;
    nearer[static_cast<size_t>(beyond)] = i;
}

// Returns -1 when all GROUP_DRAW_ITEMS are taken. Indices are given out in order and only ever
// returned from the end.
int16_t new_item() {
    auto& dl = group_draw_list;
    if (dl.item_count >= GROUP_DRAW_ITEMS) return -1;
    return static_cast<int16_t>(dl.item_count++);
}

// This is only valid for the item new_item just returned, and only before insert_item has linked
// it; no links are undone.
void drop_last_item() { --group_draw_list.item_count; }

// Walks n siblings past the first child, and raises an error if the chain is shorter.
rw_clump* child_of(rw_clump* c, int n) {
    rw_clump* k = rw_clump_first_child(c);
    if (k == nullptr) raise_dorun_error("First Child in clump Not Found", "", 13);
    for (int i = 0; i < n; ++i) {
        k = rw_clump_next_sibling(k);
        if (k == nullptr) raise_dorun_error("Child in clump not found", "", 13);
    }
    return k;
}

// The item's own clump (or child), whatever lesser ground it is drawn as.
rw_clump* own_clump(const draw_item& item) {
    // An index out of the table, or an empty entry, gives no clump. A child index is checked
    // against the child count before the walk.
    if (item.clump_index < 0 || item.clump_index >= RENDER_CLUMP_MAX) return nullptr;
    rw_clump* c = clump_table[static_cast<size_t>(item.clump_index)].clump;
    if (c == nullptr) return nullptr;
    if (item.child != DRAW_WHOLE_CLUMP) {
        if (item.child >= rw_clump_child_count(c)) raise_dorun_error("Not enough Children in clump", "", 13);
        c = child_of(c, item.child);
    }
    return c;
}

// Resolves the item's clump (or child) without placing it.
rw_clump* resolve(draw_item& item) {
    // This overwrites item.clump, so a far or middle ground chosen earlier is replaced by the
    // item's own model.
    item.clump = own_clump(item);
    return item.clump;
}

// Each axis adds its nearest and farthest extent of the bounds box from zero; an axis that spans
// zero adds nothing to the nearest. Example: lo (3,-1,4) and hi (5,2,6) give nearest 5 and
// farthest √65 ≈ 8.06. Without y the farthest is √61 ≈ 7.81. With no clump, or no bounds, both are
// 0.
void set_distances(const draw_item& item, float* nearest, float* farthest, bool with_y) {
    rw_vec3 lo, hi;
    *nearest = *farthest = 0.0f;
    if (item.clump == nullptr || !rw_clump_bounds(item.clump, &lo, &hi)) return;
    const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
    double n2 = 0.0, f2 = 0.0;
    for (int a = 0; a < 3; ++a) {
        if (a == 1 && !with_y) continue;
        const double near = l[a] <= 0.0f && h[a] >= 0.0f ? 0.0 : std::min(std::fabs(l[a]), std::fabs(h[a]));
        const double far = std::max(std::fabs(l[a]), std::fabs(h[a]));
        n2 += near * near;
        f2 += far * far;
    }
    *nearest = static_cast<float>(std::sqrt(n2));
    *farthest = static_cast<float>(std::sqrt(f2));
}

// Step 9 of queueing: an item on screen gets its detail by area and its sort distance.
bool queue_one(int16_t i) {
    // A false return leaves the item unlinked, so the caller must drop it. The sort distance
    // becomes the bounds' farthest, replacing the pose distance set at queueing.
    draw_item& item = group_draw_list.items[static_cast<size_t>(i)];
    const int32_t area = render_item_screen_area(item);
    if (area == 0) return false;
    const draw_kind_entry& k = kind_entry(item.kind);
    // Thresholds on the screen area: above 8 it is textured, and above 63 it is foreshortened and
    // filtered unless the kind forbids that. Above 127 it is lit for kinds lit by area.
    // unlit_at_sorting then clears the lit bit whatever the area.
    if (area > 8) item.flags |= DRAW_TEXTURED;
    if (area > 63 && !k.no_area_modes) item.texture_modes |= RW_TEXTURE_FORESHORTEN | RW_TEXTURE_FILTER;
    if (k.lit_by_area && area > 127) item.texture_modes |= RW_TEXTURE_LIT;
    if (k.unlit_at_sorting) item.texture_modes &= static_cast<uint16_t>(~RW_TEXTURE_LIT);
    float nearest = 0.0f;
    render_item_distance(item, &nearest, &item.distance);
    insert_item(i);
    return true;
}

// A terrain cell item's detail by its horizontal distances; false when it is off screen.
bool cell_detail(draw_item& item) {
    // This sets the item's detail but does not link it; the caller inserts or drops it.
    if (render_item_screen_area(item) == 0) return false;
    float nearest = 0.0f, farthest = 0.0f;
    render_item_distance_2d(item, &nearest, &farthest);
    // Example: a cell whose nearest point is 50000 ft away is textured and foreshortened but not
    // filtered, since 50000 is at least 8000.
    if (nearest < CELL_TEXTURE_RANGE) item.flags |= DRAW_TEXTURED;
    if (nearest < CELL_FORESHORTEN_RANGE) item.texture_modes |= RW_TEXTURE_FORESHORTEN;
    if (nearest < CELL_FILTER_RANGE) item.texture_modes |= RW_TEXTURE_FILTER;
    if (nearest > terrain_visibility) item.texture_modes |= RW_TEXTURE_LIT;
    item.distance = std::max(farthest, CELL_MIN_DISTANCE);
    if (item.kind == DRAW_KIND_LIGHTS) item.distance -= LIGHTS_NEARER;
    // Beyond the range its textures are drawn in, the ground is drawn from every other sample:
    // there a triangle of the ground is a few pixels across and less than one down. Nearer, past
    // the middle range, from every other sample but along the coast: there a triangle is a few
    // pixels down, and four times as many would lengthen every frame for nothing the eye sees.
    if (item.kind == DRAW_KIND_TERRAIN && !(item.flags & DRAW_TEXTURED)) {
        // own_clump still yields the item's own model after this swap. group_join_terrain_cells
        // compares the two to tell which cells are drawn far.
        if (rw_clump* far = render_far_ground(item.clump)) item.clump = far;
    } else if (item.kind == DRAW_KIND_TERRAIN && nearest > CELL_MIDDLE_RANGE) {
        if (rw_clump* middle = render_middle_ground(item.clump)) item.clump = middle;
    }
    return true;
}

void queue_cell(int32_t group, int32_t variant, uint8_t kind, const render_pose& pose) {
    // A missing member queues nothing. A childless cell whose clump is empty fails cell_detail and
    // is dropped.
    const int32_t index = group_get_member(group, variant);
    if (index < 0) return;
    const draw_item base = make_item(kind, variant, index, DRAW_NO_FRAME, DRAW_TERRAIN_LIST, pose);
    rw_clump* whole = clump_table[static_cast<size_t>(index)].clump;
    const int children = whole != nullptr ? rw_clump_child_count(whole) : 0;
    if (children == 0) {
        const int16_t i = new_item();
        if (i < 0) return;
        draw_item& item = group_draw_list.items[static_cast<size_t>(i)];
        item = base;
        if (cell_detail(item)) insert_item(i);
        else drop_last_item();
        return;
    }
    // The children sort together, in their own far-to-near order, just inside the farthest.
    rw_matrix identity;
    // The whole clump's transform is set to identity before its children are resolved and placed
    // one by one.
    rw_matrix_identity(&identity);
    rw_clump_transform(whole, &identity, RW_REPLACE);
    float largest = 0.0f;
    for (int c = 0; c < children; ++c) {
        const int16_t i = new_item();
        if (i < 0) break;
        draw_item& item = group_draw_list.items[static_cast<size_t>(i)];
        item = base;
        item.child = static_cast<uint8_t>(c);
        // This replaces the terrain-list flag, so the children sort among themselves in the gather
        // list first.
        item.flags = DRAW_GATHERING;
        if (!cell_detail(item)) {
            drop_last_item();
            continue;
        }
        largest = std::max(largest, item.distance);
        insert_item(i);
    }
    draw_list& gather = group_draw_list.lists[LIST_GATHER];
    int k = 0;
    // nearer[at] is read before insert_item relinks `at` into the terrain list. Each child gets
    // the largest distance minus its rank. Example: children at 900, 1200 and 1000 become 1200,
    // 1199 and 1198, in their own far-to-near order.
    for (int16_t at = gather.farthest; at >= 0; ++k) {
        const int16_t next = group_draw_list.nearer[static_cast<size_t>(at)];
        draw_item& item = group_draw_list.items[static_cast<size_t>(at)];
        item.distance = largest - static_cast<float>(k);
        // Keeps any textured flag that cell_detail set, and moves the child to the terrain list.
        item.flags = static_cast<uint8_t>((item.flags & ~DRAW_GATHERING) | DRAW_TERRAIN_LIST);
        insert_item(at);
        at = next;
    }
    // The gather list's ends still name items that now belong to the terrain list, so it is
    // emptied for the next cell. Children queued before a full pool stopped the loop are still
    // moved.
    gather = {0, -1, -1};
}

// The order of a flush, gathered before anything is drawn.
struct flush_order {
    // Items past capacity are dropped silently, so count never exceeds capacity.
    draw_item** out;
    int capacity;
    int count = 0;
    void add(draw_item& item) {
        if (count < capacity) out[count++] = &item;
    }
};

void order_list(flush_order& order, int list, bool layer_on, bool below, float height) {
    const draw_list& l = group_draw_list.lists[static_cast<size_t>(list)];
    for (int16_t at = l.farthest; at >= 0; at = group_draw_list.nearer[static_cast<size_t>(at)]) {
        draw_item& item = group_draw_list.items[static_cast<size_t>(at)];
        // With the layer on, below keeps items at or under the layer height and !below keeps those
        // above it. Items are taken farthest first.
        if (layer_on && (item.pose.y <= height) != below) continue;
        order.add(item);
    }
}

// On each side, every terrain cell comes before every object.
void order_side(flush_order& order, bool layer_on, bool below, float height) {
    order_list(order, LIST_TERRAIN, layer_on, below, height);
    order_list(order, LIST_OBJECTS, layer_on, below, height);
}

void order_layer(flush_order& order, float height) {
    auto& dl = group_draw_list;
    // Newest tile first. Each tile's height is overwritten with the layer height, so it is drawn
    // at that height whatever pose it was queued with.
    for (int k = dl.layer_count - 1; k >= 0; --k) {
        draw_item& item = dl.items[static_cast<size_t>(dl.layer[static_cast<size_t>(k)])];
        item.pose.y = height;
        order.add(item);
    }
}

group_camera_record& camera_slot(int camera) {
    // Clamps rather than failing. has_camera tests the range first, so an out-of-range camera
    // counts as none there.
    return group_camera_slot[static_cast<size_t>(std::clamp(camera, 0, GROUP_CAMERA_SLOTS - 1))];
}

bool has_camera(int camera) { return camera >= 0 && camera < GROUP_CAMERA_SLOTS && camera_slot(camera).render_slot != 0; }

// The camera's own axes and place, moved `distance` along its line of sight: a model placed so sits
// square before the eye, its minus z toward the view.
void place_before_eye(rw_matrix& m, float distance) {
    const rw_camera* camera = rw_camera_current();
    // Row 3 holds the position and row 2 the z axis. Stepping back along row 2 moves the model to
    // the side its minus z faces. With no current camera it sits at the given distance along minus
    // z from the origin.
    if (camera != nullptr) m = *rw_camera_matrix(camera);
    else rw_matrix_identity(&m);
    for (int a = 0; a < 3; ++a) m.m[3][a] -= distance * m.m[2][a];
    m.general = 1;
}

}  // namespace

draw_item group_flash_item = fixed_item(DRAW_KIND_FLASH, DRAW_FIXED, 0, 0.0f, 0.0f);
// The sky and sun are always textured and carry fixed texture modes. The sun's angles are also the
// ones render_place_instance turns it by.
draw_item group_sky_item = fixed_item(DRAW_KIND_SKY, DRAW_FIXED | DRAW_TEXTURED, 6, 0.0f, 0.0f);
draw_item group_sun_item = fixed_item(DRAW_KIND_SUN, DRAW_FIXED | DRAW_TEXTURED, 6, -80.0f, -59.0f);

void group_reset_drawing() {
    // Only the records are cleared: every slot reads as having no camera, and no render camera is
    // ended.
    for (group_camera_record& c : group_camera_slot) c = group_camera_record{};
    group_draw_list.item_count = 0;
    group_draw_list.layer_count = 0;
    empty_lists();
    group_current_camera = 0;
}

void group_resolve_fixed_items() {
    // Nothing is on screen while the file is read: the fixed items only take their models.
    for (auto [item, group] : {std::pair{&group_flash_item, FLASH_GROUP}, {&group_sky_item, SKY_GROUP}, {&group_sun_item, SUN_GROUP}}) {
        // A missing member leaves clump_index at -1 and the clump empty, so render_draw_instance
        // skips that item.
        item->clump_index = static_cast<int16_t>(group_get_member(group, 0));
        resolve(*item);
    }
}

// Takes effect at the sun's next placement, as its turn about z.
void group_set_light_angle(int32_t degrees) { group_sun_item.pose.angle_z = static_cast<float>(degrees); }

int group_open_camera(int32_t width, int32_t height, int32_t background) {
    return render_open_camera(width, height, background);
}

void group_set_viewport(const viewport_record& v) { render_apply_viewport(v); }

uint8_t* group_begin_camera(int render_slot, int camera) {
    group_current_camera = std::clamp(camera, 0, GROUP_CAMERA_SLOTS - 1);
    // Every item queued before this call is discarded.
    group_draw_list.item_count = 0;
    group_draw_list.layer_count = 0;
    camera_slot(camera).render_slot = static_cast<int16_t>(render_slot);
    render_begin_camera(render_slot);
    empty_lists();
    return render_camera_pixels(render_slot);
}

void group_position_camera(const render_pose& pose, int camera) {
    // Must follow group_begin_camera for this camera and come before the frame's group_draw calls,
    // which measure distance from this pose.
    if (!has_camera(camera)) raise_dorun_error("group - 528 no camera in use!", "", ERR_GENERAL);
    render_position_camera(camera_slot(camera).render_slot, pose);
    camera_slot(camera).pose = pose;
    group_current_pose = pose;
}

void group_clear_camera(int camera) {
    if (!has_camera(camera)) raise_fatal("group - 785 no camera in use!");
    render_clear_camera(camera_slot(camera).render_slot);
}

void group_end_camera(int camera) {
    if (!has_camera(camera)) raise_fatal("group - 511 no camera in use!");
    render_end_camera(camera_slot(camera).render_slot);
    // After this, positioning or clearing this camera raises an error until it is begun again.
    camera_slot(camera).render_slot = 0;
}

int group_draw(int32_t group, int32_t variant, const render_pose& pose, int kind, int camera_kind, int texture_frame,
               int magnify, rw_texture* texture, int32_t texture_frame_number) {
    // The unscaled case of group_draw_scaled.
    return group_draw_scaled(group, variant, pose, kind, camera_kind, texture_frame, magnify, texture,
                             texture_frame_number, 1.0f);
}

int group_draw_scaled(int32_t group, int32_t variant, const render_pose& pose, int kind, int camera_kind,
                      int texture_frame, int magnify, rw_texture* texture, int32_t texture_frame_number, float scale) {
    auto& dl = group_draw_list;
    // A full pool returns 0 before the NEAR_GROUP test.
    if (dl.item_count >= GROUP_DRAW_ITEMS) return 0;
    float far = GROUP_FAR_MAIN, near = GROUP_NEAR_MAIN;
    // Any camera kind other than the seeker, including the inset, uses the main bands.
    if (camera_kind == CAMERA_SEEKER) far = GROUP_FAR_SEEKER, near = GROUP_NEAR_SEEKER;
    if (camera_kind != CAMERA_MAIN) magnify = 0;
    const draw_kind_entry& k = kind_entry(static_cast<uint8_t>(kind));
    // A kind's band replaces only the far cull distance; the near distance for texturing stays the
    // camera's.
    if (k.far_band > 0.0f) far = k.far_band;

    const int32_t index = group_get_member(group, variant);
    draw_item item = make_item(static_cast<uint8_t>(kind), variant, index, static_cast<uint8_t>(texture_frame),
                               DRAW_OBJECT_LIST, pose);
    // This distance from the unscaled pose serves only the far cull and the magnify step.
    // queue_one later replaces it with the bounds' farthest.
    item.distance = pose_distance(group_current_pose, pose);
    item.texture = texture;
    item.texture_frame_number = texture_frame_number;
    item.scale = scale;

    int result = group == NEAR_GROUP && item.distance < NEAR_GROUP_RANGE ? 1 : 0;
    if (item.distance > far || index < 0) return result;
    if (magnify) {
        static constexpr float K[5] = {0.0f, 0.0f, 1.0f / 8192.0f, 1.0f / 4096.0f, 1.0f / 2048.0f};
        const int level = settings_index(settings_block.draw_range_setting, 5);
        // Levels below 2 leave the scale as it is. Example: at level 4 an item 4496 ft away gets
        // (4096/2048)+1 = 3, so its scale is divided by 3.
        if (level >= 2 && item.distance > MAGNIFY_START) item.scale *= 1.0f / ((item.distance - MAGNIFY_START) * K[level] + 1.0f);
    }
    if (k.textured) item.flags |= DRAW_TEXTURED;
    if (k.smooth_modes) item.texture_modes |= RW_TEXTURE_FORESHORTEN | RW_TEXTURE_FILTER;
    // Anything within the near band is textured, whatever its kind.
    if (item.distance < near) item.flags |= DRAW_TEXTURED;

    rw_clump* whole = clump_table[static_cast<size_t>(index)].clump;
    const int children = whole != nullptr ? rw_clump_child_count(whole) : 0;
    if (children == 0) {
        // The check at the top ensures a free slot here.
        const int16_t i = new_item();
        dl.items[static_cast<size_t>(i)] = item;
        if (queue_one(i)) result = 1;
        else drop_last_item();
        return result;
    }
    rw_matrix identity;
    rw_matrix_identity(&identity);
    rw_clump_transform(whole, &identity, RW_REPLACE);
    // Each child is its own item sharing the parent's settings. Any child on screen makes the
    // result 1, and off-screen children are dropped.
    for (int c = 0; c < children; ++c) {
        const int16_t i = new_item();
        if (i < 0) break;
        dl.items[static_cast<size_t>(i)] = item;
        dl.items[static_cast<size_t>(i)].child = static_cast<uint8_t>(c);
        if (queue_one(i)) result = 1;
        else drop_last_item();
    }
    return result;
}

void group_join_terrain_cells(double cell) {
    // The cells drawn far, by their place: items of the terrain kind drawn as a far ground, which
    // only a ground of samples has.
    struct far_cell {
        int64_t column, row;
    };
    // Kept static so its storage is reused across calls, and cleared first.
    static std::vector<far_cell> far;
    far.clear();
    const auto at_cell = [cell](const draw_item& item) {
        // The row comes from the negated z. Example: x = 2·cell and z = -3·cell fall in column 2,
        // row 3.
        return far_cell{std::llround(item.pose.x / cell), std::llround(-item.pose.z / cell)};
    };
    const auto before = [](const far_cell& a, const far_cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    const draw_list& terrain = group_draw_list.lists[LIST_TERRAIN];
    for (int16_t at = terrain.farthest; at >= 0; at = group_draw_list.nearer[static_cast<size_t>(at)]) {
        const draw_item& item = group_draw_list.items[static_cast<size_t>(at)];
        if (item.kind == DRAW_KIND_TERRAIN && !(item.flags & DRAW_TEXTURED) && item.clump != own_clump(item))
            far.push_back(at_cell(item));
    }
    if (far.empty()) return;
    // Sorted by row, then column, with the same ordering the binary search uses.
    std::sort(far.begin(), far.end(), before);
    const auto far_at = [&](int64_t column, int64_t row) {
        return std::binary_search(far.begin(), far.end(), far_cell{column, row}, before);
    };
    // Each item beside one that is not drawn far itself (textured, or a model without a far
    // ground, as the open sea's at any distance): a cell's ground takes straight sides toward it;
    // any other model has none to take.
    for (int16_t at = terrain.farthest; at >= 0; at = group_draw_list.nearer[static_cast<size_t>(at)]) {
        draw_item& item = group_draw_list.items[static_cast<size_t>(at)];
        // This skips non-terrain items and cells already drawn far, leaving textured cells and
        // untextured cells with no far ground.
        if (item.kind != DRAW_KIND_TERRAIN || (!(item.flags & DRAW_TEXTURED) && item.clump != own_clump(item))) continue;
        const far_cell c = at_cell(item);
        const int straight =
            (far_at(c.column - 1, c.row) ? TERRAIN_SIDE_WEST : 0) | (far_at(c.column + 1, c.row) ? TERRAIN_SIDE_EAST : 0) |
            (far_at(c.column, c.row - 1) ? TERRAIN_SIDE_SOUTH : 0) | (far_at(c.column, c.row + 1) ? TERRAIN_SIDE_NORTH : 0);
        if (straight == 0) continue;
        rw_clump* own = own_clump(item);
        // The model for the joined sides starts from the cell's own model. It is told whether the
        // cell is currently drawn as another ground, such as its middle ground; if none is
        // returned, the current model stays.
        if (rw_clump* joined = render_ground_meeting_far(own, item.clump != own, straight)) item.clump = joined;
    }
}

// The three distances are unused. Lights are queued only while night_flag is set.
void group_draw_terrain_cell(int32_t group, const render_pose& pose, float, float, float) {
    queue_cell(group, 0, DRAW_KIND_TERRAIN, pose);
    if (night_flag) queue_cell(group, 1, DRAW_KIND_LIGHTS, pose);
}

int group_draw_cell_layer(const render_pose& pose) {
    const int32_t index = group_get_member(LAYER_GROUP, 0);
    // Returns 0 when the member is missing, the pool is full, or the model is empty. Unlike other
    // items, a tile has no screen-area test.
    if (index < 0) return 0;
    const int16_t i = new_item();
    if (i < 0) return 0;
    draw_item& item = group_draw_list.items[static_cast<size_t>(i)];
    item = make_item(DRAW_KIND_LAYER, 0, index, DRAW_NO_FRAME, DRAW_TERRAIN_LIST | DRAW_TEXTURED, pose);
    if (resolve(item) == nullptr) {
        drop_last_item();
        return 0;
    }
    render_place_instance(item);
    float nearest = 0.0f, farthest = 0.0f;
    render_item_distance_2d(item, &nearest, &farthest);
    if (nearest < LAYER_FORESHORTEN_RANGE) item.texture_modes |= RW_TEXTURE_FORESHORTEN;
    if (nearest < LAYER_FILTER_RANGE) item.texture_modes |= RW_TEXTURE_FILTER;
    // A tile's distance is recorded, but tiles are drawn in queue order, newest first, not by
    // distance.
    item.distance = farthest;
    insert_item(i);
    return 1;
}

bool group_layer_on(int camera_kind) {
    // Never for the inset camera; a layer value of 0 turns it off.
    return camera_kind != CAMERA_INSET && vo_layer_value != 0 && settings_block.weather != 0 &&
           settings_block.overlay_switch != 0;
}

int group_flush_order(int camera_kind, draw_item** out, int capacity) {
    flush_order order{out, capacity};
    // A flash frame draws the flash item alone.
    if (group_flash_flag) {
        order.add(group_flash_item);
        return order.count;
    }
    if (camera_kind != CAMERA_INSET) {
        // The sky and sun come first, so everything else is drawn over them.
        order.add(group_sky_item);
        order.add(group_sun_item);
    }
    const float height = static_cast<float>(vo_layer_value);
    if (group_layer_on(camera_kind)) {
        // The side of the layer the eye is on is drawn last.
        const bool eye_above = group_current_pose.y >= height;
        order_side(order, true, eye_above, height);
        order_layer(order, height);
        order_side(order, true, !eye_above, height);
    } else {
        order_side(order, false, false, height);
    }
    return order.count;
}

void group_flush_lists(int camera_kind) {
    // Room for every pooled item plus the three fixed items.
    static draw_item* order[GROUP_DRAW_ITEMS + 3];
    const int n = group_flush_order(camera_kind, order, GROUP_DRAW_ITEMS + 3);
    for (int i = 0; i < n; ++i) render_draw_instance(*order[i]);
    // item_count and the sorted lists stay set until the next group_begin_camera, but the layer
    // tiles are forgotten here.
    group_flash_flag = 0;
    group_draw_list.layer_count = 0;
}

int group_list_items(int list, int16_t* out, int capacity) {
    int n = 0;
    if (list == 3) {
        // Newest first, the order order_layer draws them in.
        for (int k = group_draw_list.layer_count - 1; k >= 0 && n < capacity; --k) out[n++] = group_draw_list.layer[static_cast<size_t>(k)];
        return n;
    }
    // Any other list number is clamped to 0..2.
    const draw_list& l = group_draw_list.lists[static_cast<size_t>(std::clamp(list, 0, GROUP_DRAW_LISTS - 1))];
    for (int16_t at = l.farthest; at >= 0 && n < capacity; at = group_draw_list.nearer[static_cast<size_t>(at)]) out[n++] = at;
    return n;
}

int32_t render_item_screen_area(draw_item& item) {
    // Resolving resets the clump to the item's own, so cell_detail chooses a far or middle ground
    // only after this. The clump is placed first so its screen rectangle reflects the pose.
    if (resolve(item) == nullptr) return 0;
    render_place_instance(item);
    rw_rect r{};
    return rw_clump_screen_rect(item.clump, &r);
}

void render_place_instance(draw_item& item) {
    if (item.clump == nullptr) return;
    rw_matrix m;
    const render_pose& p = item.pose;
    if (item.kind == DRAW_KIND_SKY) {
        // The sky follows render_sprite_angle about y, and its pose is not used.
        rw_matrix_rotate(&m, 0.0f, 1.0f, 0.0f, render_sprite_angle, RW_REPLACE);
    } else if (item.kind == DRAW_KIND_SUN) {
        rw_matrix_rotate(&m, 1.0f, 0.0f, 0.0f, p.angle_x, RW_REPLACE);
        rw_matrix_rotate(&m, 0.0f, 0.0f, 1.0f, p.angle_z, RW_POSTCONCAT);
    } else if (item.kind == DRAW_KIND_FLASH) {
        // Placed like an object the flash sat at the world's origin and the eye saw only the
        // background; it hangs at its distance before the eye instead, turned with the camera.
        place_before_eye(m, item.distance);
    } else {
        const render_pose origin = render_origin();
        // Turns by nothing leave the matrix as it is: a placement without a turn (every terrain
        // cell's) is its offset alone.
        const bool turned = p.angle_z != 0.0f || p.angle_x != 0.0f || p.angle_y != 0.0f;
        if (turned) {
            rw_matrix_rotate(&m, 0.0f, 0.0f, 1.0f, p.angle_z, RW_REPLACE);
            rw_matrix_rotate(&m, 1.0f, 0.0f, 0.0f, p.angle_x, RW_POSTCONCAT);
            rw_matrix_rotate(&m, 0.0f, 1.0f, 0.0f, p.angle_y, RW_POSTCONCAT);
        }
        // The offset from render_origin is multiplied by scale, but the turns are not. Example:
        // scale 0.5 places an item 1000 ft east of the origin 500 ft east.
        rw_matrix_translate(&m, static_cast<float>((p.x - origin.x) * item.scale), (p.y - origin.y) * item.scale,
                            static_cast<float>((p.z - origin.z) * item.scale), turned ? RW_POSTCONCAT : RW_REPLACE);
    }
    rw_clump_transform(item.clump, &m, RW_REPLACE);
}

void render_draw_instance(draw_item& item) {
    // Items with the same clump_index share one clump.
    if (item.clump == nullptr) return;
    const draw_kind_entry& k = kind_entry(item.kind);
    switch (k.shade) {
    case SHADE_A: shade_select_set_a(); break;
    case SHADE_B: shade_select_set_b(); break;
    case SHADE_C: shade_select_set_c(); break;
    default: break;
    }
    if (k.unlit_at_drawing) item.texture_modes &= static_cast<uint16_t>(~RW_TEXTURE_LIT);
    // Placing again here moves the shared clump to this item's pose, which a later item may have
    // changed during queueing. It also picks up a layer tile's new height.
    render_place_instance(item);
    if (item.clump_index >= 0 && item.clump_index < RENDER_CLUMP_MAX) {
        const clump_entry& e = clump_table[static_cast<size_t>(item.clump_index)];
        // The item's material range is clipped to [0, material_count). The materials are shared,
        // so each draw rewrites their modes and textures to this item's.
        const int first = std::max<int>(0, e.first_material);
        const int last = std::min<int>(material_count, first + std::max<int>(0, e.material_count));
        for (int k = first; k < last; ++k) {
            material_entry& me = material_table[static_cast<size_t>(k)];
            rw_material* m = me.material;
            if (m == nullptr) continue;
            if (rw_material_texture_modes(m) != item.texture_modes) rw_material_set_texture_modes(m, item.texture_modes);
            if (item.flags & DRAW_TEXTURED) {
                // A material whose texture was cleared by an untextured draw gets its stored
                // texture back.
                if (rw_material_texture(m) == nullptr && me.texture != nullptr) rw_material_set_texture(m, me.texture);
                rw_texture* t = rw_material_texture(m);
                if (item.texture_frame != DRAW_NO_FRAME) {
                    if (t != nullptr) rw_texture_set_frame(t, item.texture_frame);
                }
            } else if (rw_material_texture(m) != nullptr) {
                rw_material_set_texture(m, nullptr);
            }
        }
    }
    // An item's own texture is stepped to texture_frame_number only when no material frame was
    // given.
    if ((item.flags & DRAW_TEXTURED) && item.texture_frame == DRAW_NO_FRAME && item.texture != nullptr)
        rw_texture_set_frame(item.texture, item.texture_frame_number);
    // Hints, like modes, are written only when they differ.
    if (rw_clump_hints(item.clump) != item.hints) rw_clump_set_hints(item.clump, item.hints);
    rw_clump_render(item.clump);
}

void render_item_distance(const draw_item& item, float* nearest, float* farthest) {
    // Uses all three axes.
    set_distances(item, nearest, farthest, true);
}

void render_item_distance_2d(const draw_item& item, float* nearest, float* farthest) {
    // Leaves out y, so only the distance across the ground counts.
    set_distances(item, nearest, farthest, false);
}
