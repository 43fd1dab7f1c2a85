// Clumps: vertices, polygons, hierarchies, transforms and bounds; scenes and lights.
#include "kit3d/internal.h"

#include <algorithm>
#include <cmath>

namespace {

rw_matrix identity() {
    rw_matrix m;
    rw_matrix_identity(&m);
    return m;
}

// Newell's sum over the polygon's edges: its normal, not yet of unit length.
rw_vec3 newell_sum(const rw_clump* c, const rw_polygon& p) {
    rw_vec3 n{0, 0, 0};
    // numbers holds zero-based vertex indices, and the modulo wraps the last corner back to the
    // first. For the triangle (0,0,0), (1,0,0), (0,1,0) the sum is (0,0,1): it points toward the
    // side from which the corners run anticlockwise, and its length is twice the area.
    for (int32_t i = 0; i < p.count; ++i) {
        rw_vec3 a = c->vertices[static_cast<size_t>(c->numbers[static_cast<size_t>(p.first + i)])].position;
        rw_vec3 b = c->vertices[static_cast<size_t>(c->numbers[static_cast<size_t>(p.first + (i + 1) % p.count)])].position;
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

void grow_box(rw_clump* c, rw_vec3 p) {
    // The first point sets both corners; every later point widens them.
    if (!c->box_valid) {
        c->box_lo = c->box_hi = p;
        c->box_valid = true;
        return;
    }
    c->box_lo = {std::min(c->box_lo.x, p.x), std::min(c->box_lo.y, p.y), std::min(c->box_lo.z, p.z)};
    c->box_hi = {std::max(c->box_hi.x, p.x), std::max(c->box_hi.y, p.y), std::max(c->box_hi.z, p.z)};
}

// With no vertices the box stays invalid, so rw_clump_bounds skips this clump.
void rebuild_box(rw_clump* c) {
    c->box_valid = false;
    for (const rw_vertex& v : c->vertices) grow_box(c, v.position);
}

}  // namespace

// Called from const readers, hence the const_cast. Only the box is rebuilt; normals are left as
// they are.
void clump_catch_up(const rw_clump* c) {
    if (c == nullptr || !c->geometry_stale) return;
    auto* m = const_cast<rw_clump*>(c);
    rebuild_box(m);
    m->geometry_stale = false;
}

rw_vec3 rw_polygon_normal(const rw_clump* c, const rw_polygon* p) { return rw_vector_normalize(newell_sum(c, *p)); }

namespace {

// Vertex numbers are one-based, running from 1 to the vertex count; 0 and negative numbers are
// invalid.
bool valid_number(const rw_clump* c, int32_t number) {
    return c != nullptr && number >= 1 && number <= static_cast<int32_t>(c->vertices.size());
}

// The source is caught up first so the copied box is current. Every polygon's material gains a
// reference because the copy shares it. Parent, siblings, children and scene are not copied.
void copy_into(rw_clump* out, const rw_clump* in) {
    clump_catch_up(in);
    out->vertices = in->vertices;
    out->normals = in->normals;
    out->polygons = in->polygons;
    out->numbers = in->numbers;
    for (rw_polygon& p : out->polygons) rw_material_ref(p.material);
    out->matrix = in->matrix;
    out->joint = in->joint;
    out->tag = in->tag;
    out->hints = in->hints;
    out->alignment = in->alignment;
    out->flags = in->flags;
    out->data = in->data;
    out->box_lo = in->box_lo;
    out->box_hi = in->box_hi;
    out->box_valid = in->box_valid;
}

void scene_remove(rw_clump* c) {
    if (c->scene == nullptr) return;
    auto& list = c->scene->clumps;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
    c->scene = nullptr;
}

}  // namespace

// Negative room is treated as 0 and room above 65536 is capped; this is only a reservation, not a
// limit.
rw_clump* rw_clump_create(int32_t vertex_room, int32_t polygon_room) {
    auto* c = new rw_clump{};
    c->vertices.reserve(static_cast<size_t>(std::clamp(vertex_room, 0, 65536)));
    c->polygons.reserve(static_cast<size_t>(std::clamp(polygon_room, 0, 65536)));
    c->matrix = identity();
    c->joint = identity();
    c->alignment = RW_ALIGN_NONE;
    return c;
}

void rw_clump_destroy(rw_clump* c) {
    if (c == nullptr) return;
    while (c->first_child != nullptr) rw_clump_destroy(c->first_child);
    rw_clump_remove_child(c);
    scene_remove(c);
    // Gives back the references taken when materials were set, copied or merged.
    for (rw_polygon& p : c->polygons) rw_material_release(p.material);
    delete c;
}

rw_clump* rw_clump_duplicate(const rw_clump* c) {
    if (c == nullptr) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return nullptr;
    }
    // The copy starts with no parent and no scene; it goes where the caller adds it.
    rw_clump* copy = rw_clump_create(0, 0);
    copy_into(copy, c);
    // Children in their order: each added at the end of the copy's list.
    for (rw_clump* child = c->first_child; child != nullptr; child = child->next_sibling)
        rw_clump_add_child(copy, rw_clump_duplicate(child));
    return copy;
}

// Appends the part's geometry, moved by the part's own matrix only, not by its parents' matrices.
// The capacity is checked before anything is added, so a refused merge leaves c unchanged.
bool rw_clump_merge(rw_clump* c, const rw_clump* part) {
    if (c == nullptr || part == nullptr) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return false;
    }
    int32_t base = static_cast<int32_t>(c->vertices.size());
    if (part->vertices.size() > static_cast<size_t>(RW_CLUMP_VERTICES_MAX - base)) {
        rw_error_set(RW_ERROR_MEMORY);
        return false;
    }
    // If either clump has normals, c's list is first padded with zeros to its vertex count, and
    // every merged vertex then adds one normal, zero unless the part gave one.
    const bool normals = !part->normals.empty() || !c->normals.empty();
    if (normals) c->normals.resize(c->vertices.size(), rw_vec3{0, 0, 0});
    for (size_t i = 0; i < part->vertices.size(); ++i) {
        rw_vertex v = part->vertices[i];
        v.position = rw_matrix_transform_point(&part->matrix, v.position);
        c->vertices.push_back(v);
        grow_box(c, v.position);
        if (!normals) continue;
        rw_vec3 normal{0, 0, 0};
        if (!part->normals.empty() && (v.flags & RW_VERTEX_NORMAL))
            normal = rw_matrix_transform_normal(&part->matrix, part->normals[i]);
        c->normals.push_back(normal);
    }
    for (const rw_polygon& p : part->polygons) {
        rw_polygon q = p;
        q.first = static_cast<int32_t>(c->numbers.size());
        for (int32_t i = 0; i < p.count; ++i)
            c->numbers.push_back(static_cast<uint16_t>(part->numbers[static_cast<size_t>(p.first + i)] + base));
        rw_material_ref(q.material);
        c->polygons.push_back(q);
    }
    return true;
}

// Returns the new vertex's one-based number, or 0 on failure. When normals exist, a zero normal is
// added so the normals list stays the same length as the vertex list.
int32_t rw_clump_add_vertex(rw_clump* c, float x, float y, float z) {
    if (c == nullptr) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return 0;
    }
    if (c->vertices.size() >= static_cast<size_t>(RW_CLUMP_VERTICES_MAX)) {
        rw_error_set(RW_ERROR_MEMORY);
        return 0;
    }
    rw_vertex v{};
    v.position = {x, y, z};
    c->vertices.push_back(v);
    if (!c->normals.empty()) c->normals.push_back({0, 0, 0});
    grow_box(c, v.position);
    return static_cast<int32_t>(c->vertices.size());
}

bool rw_clump_set_vertex_uv(rw_clump* c, int32_t number, float u, float v) {
    if (!valid_number(c, number)) {
        rw_error_set(RW_ERROR_VERTEX_NUMBER);
        return false;
    }
    rw_vertex& vx = c->vertices[static_cast<size_t>(number - 1)];
    vx.u = u, vx.v = v;
    return true;
}

bool rw_clump_set_vertex_normal(rw_clump* c, int32_t number, rw_vec3 normal) {
    if (!valid_number(c, number)) {
        rw_error_set(RW_ERROR_VERTEX_NUMBER);
        return false;
    }
    // The normals list is created only when first needed, one zero entry for each vertex.
    if (c->normals.empty()) c->normals.assign(c->vertices.size(), rw_vec3{0, 0, 0});
    c->normals[static_cast<size_t>(number - 1)] = normal;
    // The flag marks this normal as given, so clump_vertex_normals and rw_clump_compact leave it
    // alone.
    c->vertices[static_cast<size_t>(number - 1)].flags |= RW_VERTEX_NORMAL;
    return true;
}

// If every vertex has a given normal, there is nothing to do. Otherwise each vertex without one
// gets the normalised sum of the unit normals of the polygons that use it; a vertex shared by
// faces with normals (0,0,1) and (1,0,0) gets about (0.707, 0, 0.707).
void clump_vertex_normals(rw_clump* c) {
    const bool given = !c->normals.empty();
    if (given && c->normals.size() == c->vertices.size()) {
        bool all = true;
        for (const rw_vertex& v : c->vertices) all = all && (v.flags & RW_VERTEX_NORMAL);
        if (all) return;
    }
    std::vector<rw_vec3> sums(c->vertices.size(), rw_vec3{0, 0, 0});
    for (const rw_polygon& p : c->polygons) {
        const rw_vec3 normal = rw_polygon_normal(c, &p);
        for (int32_t i = 0; i < p.count; ++i) {
            rw_vec3& s = sums[static_cast<size_t>(c->numbers[static_cast<size_t>(p.first + i)])];
            s.x += normal.x, s.y += normal.y, s.z += normal.z;
        }
    }
    if (!given) c->normals.assign(c->vertices.size(), rw_vec3{0, 0, 0});
    for (size_t i = 0; i < c->vertices.size(); ++i)
        if (!(c->vertices[i].flags & RW_VERTEX_NORMAL)) c->normals[i] = rw_vector_normalize(sums[i]);
}

bool rw_clump_set_vertex_flags(rw_clump* c, int32_t number, int32_t flags) {
    if (!valid_number(c, number)) {
        rw_error_set(RW_ERROR_VERTEX_NUMBER);
        return false;
    }
    // Replaces every flag, RW_VERTEX_NORMAL included, so setting flags can drop a given normal's
    // mark.
    c->vertices[static_cast<size_t>(number - 1)].flags = flags;
    return true;
}

bool rw_clump_set_vertex(rw_clump* c, int32_t number, float x, float y, float z) {
    if (!valid_number(c, number)) {
        rw_error_set(RW_ERROR_VERTEX_NUMBER);
        return false;
    }
    c->vertices[static_cast<size_t>(number - 1)].position = {x, y, z};
    // Marks the box for a lazy rebuild on the next catch-up; normals are not worked out again.
    c->geometry_stale = true;
    return true;
}

// Every number is checked before anything is stored, so a refused polygon leaves the clump
// unchanged. Returns the new polygon's zero-based index, or -1 on failure; the numbers are stored
// zero-based.
int32_t rw_clump_add_polygon(rw_clump* c, int32_t count, const int32_t* numbers) {
    if (c == nullptr || numbers == nullptr) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return -1;
    }
    if (count < 3 || count > RW_POLYGON_VERTICES_MAX) {
        rw_error_set(RW_ERROR_VERTEX_NUMBER);
        return -1;
    }
    for (int32_t i = 0; i < count; ++i)
        if (!valid_number(c, numbers[i])) {
            rw_error_set(RW_ERROR_VERTEX_NUMBER);
            return -1;
        }
    rw_polygon p{};
    p.first = static_cast<int32_t>(c->numbers.size());
    p.count = static_cast<int16_t>(count);
    for (int32_t i = 0; i < count; ++i) c->numbers.push_back(static_cast<uint16_t>(numbers[i] - 1));
    c->polygons.push_back(p);
    return static_cast<int32_t>(c->polygons.size()) - 1;
}

bool rw_polygon_set_material(rw_clump* c, int32_t polygon, rw_material* m) {
    if (c == nullptr || polygon < 0 || polygon >= static_cast<int32_t>(c->polygons.size())) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return false;
    }
    rw_polygon& p = c->polygons[static_cast<size_t>(polygon)];
    // The reference is taken before the old one is released, so setting the same material again
    // never drops its count to zero in between.
    rw_material_ref(m);
    rw_material_release(p.material);
    p.material = m;
    return true;
}

bool rw_polygon_set_tag(rw_clump* c, int32_t polygon, int32_t tag) {
    if (c == nullptr || polygon < 0 || polygon >= static_cast<int32_t>(c->polygons.size())) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return false;
    }
    // Keeps the low 16 bits as a signed value. For example, 0x18000 becomes 0x8000, which is
    // −32768.
    c->polygons[static_cast<size_t>(polygon)].tag = static_cast<int16_t>(static_cast<uint16_t>(tag & 0xffff));
    return true;
}

rw_material* rw_polygon_material(const rw_polygon* p) { return p ? p->material : nullptr; }
int32_t rw_clump_vertex_count(const rw_clump* c) { return c ? static_cast<int32_t>(c->vertices.size()) : 0; }
int32_t rw_clump_polygon_count(const rw_clump* c) { return c ? static_cast<int32_t>(c->polygons.size()) : 0; }

const rw_vertex* rw_clump_vertex(const rw_clump* c, int32_t number) {
    return valid_number(c, number) ? &c->vertices[static_cast<size_t>(number - 1)] : nullptr;
}

const rw_polygon* rw_clump_polygon(const rw_clump* c, int32_t index) {
    if (c == nullptr || index < 0 || index >= static_cast<int32_t>(c->polygons.size())) return nullptr;
    clump_catch_up(c);
    return &c->polygons[static_cast<size_t>(index)];
}

int32_t rw_polygon_vertex(const rw_clump* c, const rw_polygon* p, int32_t i) {
    if (c == nullptr || p == nullptr || i < 0 || i >= p->count) return 0;
    // Converts the stored zero-based index back to the one-based number; out-of-range input
    // returns 0.
    return c->numbers[static_cast<size_t>(p->first + i)] + 1;
}

void rw_clump_set_tag(rw_clump* c, int32_t tag) { c->tag = tag; }
int32_t rw_clump_tag(const rw_clump* c) { return c->tag; }
void rw_clump_set_data(rw_clump* c, void* data) { c->data = data; }
void* rw_clump_data(const rw_clump* c) { return c->data; }
void rw_clump_set_hints(rw_clump* c, int32_t hints) { c->hints = hints; }
void rw_clump_add_hints(rw_clump* c, int32_t hints) { c->hints |= hints; }
void rw_clump_remove_hints(rw_clump* c, int32_t hints) { c->hints &= ~hints; }
int32_t rw_clump_hints(const rw_clump* c) { return c->hints; }
void rw_clump_set_alignment(rw_clump* c, int32_t alignment) { c->alignment = alignment; }
int32_t rw_clump_alignment(const rw_clump* c) { return c->alignment; }
int32_t rw_clump_flags(const rw_clump* c) { return c->flags; }
void rw_clump_set_flags(rw_clump* c, int32_t flags) { c->flags = flags; }

void rw_clump_transform(rw_clump* c, const rw_matrix* m, int32_t mode) {
    // RW_REPLACE sets the matrix to m, RW_PRECONCAT puts m first (m × matrix), and any other mode
    // puts m after (matrix × m).
    if (mode == RW_REPLACE) c->matrix = *m;
    else if (mode == RW_PRECONCAT) rw_matrix_multiply(&c->matrix, m, &c->matrix);
    else rw_matrix_multiply(&c->matrix, &c->matrix, m);
}

void rw_clump_transform_joint(rw_clump* c, const rw_matrix* m, int32_t mode) {
    if (mode == RW_REPLACE) c->joint = *m;
    else if (mode == RW_PRECONCAT) rw_matrix_multiply(&c->joint, m, &c->joint);
    else rw_matrix_multiply(&c->joint, &c->joint, m);
}

const rw_matrix* rw_clump_matrix(const rw_clump* c) { return &c->matrix; }
const rw_matrix* rw_clump_joint_matrix(const rw_clump* c) { return &c->joint; }

// The clump's matrix is multiplied by each ancestor's matrix in turn going up; joint matrices play
// no part.
void rw_clump_world_matrix(const rw_clump* c, rw_matrix* out) {
    *out = c->matrix;
    for (const rw_clump* p = c->parent; p != nullptr; p = p->parent) rw_matrix_multiply(out, out, &p->matrix);
}

bool rw_clump_add_child(rw_clump* parent, rw_clump* child) {
    if (parent == nullptr || child == nullptr || parent == child) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return false;
    }
    // Detached from any old parent first, then linked after the last sibling, so children keep the
    // order they were added in.
    rw_clump_remove_child(child);
    child->parent = parent;
    child->next_sibling = nullptr;
    rw_clump** link = &parent->first_child;
    while (*link != nullptr) link = &(*link)->next_sibling;
    *link = child;
    return true;
}

void rw_clump_remove_child(rw_clump* child) {
    if (child == nullptr || child->parent == nullptr) return;
    rw_clump** link = &child->parent->first_child;
    while (*link != nullptr && *link != child) link = &(*link)->next_sibling;
    if (*link == child) *link = child->next_sibling;
    child->parent = nullptr;
    child->next_sibling = nullptr;
}

int32_t rw_clump_child_count(const rw_clump* c) {
    int32_t n = 0;
    if (c == nullptr) return 0;
    for (const rw_clump* k = c->first_child; k != nullptr; k = k->next_sibling) ++n;
    return n;
}

rw_clump* rw_clump_first_child(const rw_clump* c) { return c ? c->first_child : nullptr; }
rw_clump* rw_clump_next_sibling(const rw_clump* c) { return c ? c->next_sibling : nullptr; }

// Visits in post-order, children before their parent. The next sibling is read before recursing,
// so fn may detach or destroy the clump it is given. The walk stops at the first false.
bool rw_clump_for_all_in_hierarchy(rw_clump* c, bool (*fn)(rw_clump*, void*), void* data) {
    if (c == nullptr) return true;
    for (rw_clump* k = c->first_child; k != nullptr;) {
        rw_clump* next = k->next_sibling;
        if (!rw_clump_for_all_in_hierarchy(k, fn, data)) return false;
        k = next;
    }
    return fn(c, data);
}

bool rw_clump_for_all_polygons(rw_clump* c, bool (*fn)(rw_clump*, rw_polygon*, void*), void* data) {
    if (c == nullptr) return true;
    clump_catch_up(c);
    for (rw_polygon& p : c->polygons)
        if (!fn(c, &p, data)) return false;
    return true;
}

// Given normals are normalised. Normals are worked out only if the clump already has normals or
// any polygon's material is lit per vertex. RW_VERTEX_SCRIPT is cleared from every vertex.
bool rw_clump_compact(rw_clump* c) {
    if (c == nullptr) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return false;
    }
    c->vertices.shrink_to_fit();
    c->polygons.shrink_to_fit();
    c->numbers.shrink_to_fit();
    for (size_t i = 0; i < c->normals.size(); ++i)
        if (c->vertices[i].flags & RW_VERTEX_NORMAL) c->normals[i] = rw_vector_normalize(c->normals[i]);
    bool vertex_lit = !c->normals.empty();
    for (const rw_polygon& p : c->polygons) vertex_lit = vertex_lit || (p.material != nullptr && p.material->lighting == RW_VERTEX);
    if (vertex_lit) {
        // Those not given are worked out from the finished clump: any held before (zeros beside
        // a given one, or worked out for a drawing while it was built) may be of vertices moved since.
        if (!c->normals.empty()) {
            for (size_t i = 0; i < c->vertices.size(); ++i)
                if (!(c->vertices[i].flags & RW_VERTEX_NORMAL)) c->normals[i] = {0, 0, 0};
        }
        clump_vertex_normals(c);
        c->normals.shrink_to_fit();
    }
    for (rw_vertex& v : c->vertices) v.flags &= ~RW_VERTEX_SCRIPT;
    rebuild_box(c);
    // The box was just worked out from the vertices as they stand.
    c->geometry_stale = false;
    return true;
}

bool rw_clump_rebuild_ordering(rw_clump* c) {
    if (c == nullptr) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return false;
    }
    // The ordering points follow the vertices whenever the clump is drawn; the box is worked out again.
    c->geometry_stale = true;
    // The box is rebuilt immediately rather than on the next read.
    clump_catch_up(c);
    return true;
}

namespace {

// The box is carried into world space as world = local × parent, and children use this clump's
// world matrix as their parent. For example, half extents (1, 2, 0) under a 90° turn about z, with
// rows (0,1,0) and (−1,0,0), give reach x = 2 and y = 1.
void hierarchy_bounds(const rw_clump* c, const rw_matrix& parent, bool& any, rw_vec3& lo, rw_vec3& hi) {
    clump_catch_up(c);
    rw_matrix world;
    rw_matrix_multiply(&world, &c->matrix, &parent);
    if (c->box_valid) {
        // The box of the moved box's corners: the moved centre, widened along each axis by the
        // half extents through the absolute matrix; the same box as moving all eight corners.
        const rw_vec3 mid{(c->box_lo.x + c->box_hi.x) * 0.5f, (c->box_lo.y + c->box_hi.y) * 0.5f,
                          (c->box_lo.z + c->box_hi.z) * 0.5f};
        const float half[3] = {(c->box_hi.x - c->box_lo.x) * 0.5f, (c->box_hi.y - c->box_lo.y) * 0.5f,
                               (c->box_hi.z - c->box_lo.z) * 0.5f};
        const rw_vec3 centre = rw_matrix_transform_point(&world, mid);
        float reach[3];
        for (int axis = 0; axis < 3; ++axis)
            reach[axis] = std::fabs(world.m[0][axis]) * half[0] + std::fabs(world.m[1][axis]) * half[1] +
                          std::fabs(world.m[2][axis]) * half[2];
        const rw_vec3 l{centre.x - reach[0], centre.y - reach[1], centre.z - reach[2]};
        const rw_vec3 h{centre.x + reach[0], centre.y + reach[1], centre.z + reach[2]};
        // The first valid box sets the result; each later box widens it.
        if (!any) {
            lo = l, hi = h;
            any = true;
        } else {
            lo = {std::min(lo.x, l.x), std::min(lo.y, l.y), std::min(lo.z, l.z)};
            hi = {std::max(hi.x, h.x), std::max(hi.y, h.y), std::max(hi.z, h.z)};
        }
    }
    for (const rw_clump* k = c->first_child; k != nullptr; k = k->next_sibling) hierarchy_bounds(k, world, any, lo, hi);
}

}  // namespace

// The result is in world space, since the walk starts from the parent chain's world matrix.
// Returns false when no clump in the hierarchy has a vertex; lo and hi are still written, as zero
// vectors.
bool rw_clump_bounds(const rw_clump* c, rw_vec3* lo, rw_vec3* hi) {
    if (c == nullptr) return false;
    rw_matrix parent = identity();
    if (c->parent != nullptr) rw_clump_world_matrix(c->parent, &parent);
    bool any = false;
    rw_vec3 l{}, h{};
    hierarchy_bounds(c, parent, any, l, h);
    if (lo) *lo = l;
    if (hi) *hi = h;
    return any;
}

// ---- Scenes and lights -----------------------------------------------------------------------

rw_scene* rw_scene_default() { return rw_kit.scenes.empty() ? nullptr : rw_kit.scenes.front(); }

// The first scene created becomes the one rw_scene_default returns.
rw_scene* rw_scene_create() {
    auto* s = new rw_scene{};
    rw_kit.scenes.push_back(s);
    return s;
}

void rw_scenes_free() {
    // The clumps lose their scene pointer but are not destroyed; their owners still free them.
    for (rw_scene* s : rw_kit.scenes) {
        for (rw_clump* c : s->clumps) c->scene = nullptr;
        delete s;
    }
    rw_kit.scenes.clear();
}

bool rw_scene_add_light(rw_scene* s, rw_light* l) {
    if (s == nullptr || l == nullptr) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return false;
    }
    // A light already in the scene is not added a second time.
    if (std::find(s->lights.begin(), s->lights.end(), l) == s->lights.end()) s->lights.push_back(l);
    return true;
}

bool rw_scene_add_clump(rw_scene* s, rw_clump* c) {
    if (s == nullptr || c == nullptr) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return false;
    }
    // A clump belongs to one scene at a time: adding it elsewhere removes it from its old scene.
    if (c->scene == s) return true;
    scene_remove(c);
    s->clumps.push_back(c);
    c->scene = s;
    return true;
}

void rw_scene_set_mode(rw_scene* s, int32_t mode) { s->mode = mode; }
int32_t rw_scene_mode(const rw_scene* s) { return s->mode; }
void rw_scene_set_distance(rw_scene* s, float distance) { s->distance = distance; }
float rw_scene_distance(const rw_scene* s) { return s->distance; }
int32_t rw_scene_clump_count(const rw_scene* s) { return static_cast<int32_t>(s->clumps.size()); }

rw_light* rw_light_create(int32_t kind, float x, float y, float z, float brightness) {
    // Only kind 1 is accepted. The direction is stored normalised, and the light is kept in the
    // kit's list of lights.
    if (kind != 1) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return nullptr;
    }
    auto* l = new rw_light{kind, rw_vector_normalize({x, y, z}), brightness};
    rw_kit.lights.push_back(l);
    return l;
}
