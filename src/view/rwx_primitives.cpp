// Procedural primitives of model scripts: block, cylinder, cone, disc, hemisphere and sphere.
#include "view/rwx.h"

#include <vector>

namespace {

// Records the error number and yields the failure result, for one-line returns.
int fail(int number) {
    rw_error_set(number);
    return RWX_FAIL;
}

bool is_zero(float v) { return v == 0.0f; }

// A script's division count is outside input and the vertex count grows with it (with its square
// for the round shapes): these bounds keep one shape in memory and its counts far from overflowing.
constexpr long RING_DIVISIONS_MAX = 4096;    // cylinder, cone, disc: 2n vertices at most
// At the bound a sphere has 4·256² + 2 = 262146 vertices and 524288 triangles, well inside
// int32_t.
constexpr long ROUND_DIVISIONS_MAX = 256;    // hemisphere, sphere: 4n^2 + 2 vertices at most

// A vertex through the top of the modelling stack, flagged as added by a script.
bool add_point(rw_clump* c, rw_vec3 p) {
    // The point goes through the current top of the modelling stack, so callers position vertices
    // by pushing scales or rotations first.
    rw_vec3 q = rw_matrix_transform_point(rw_transform_current(), p);
    int32_t n = rw_clump_add_vertex(c, q.x, q.y, q.z);
    return n != 0 && rw_clump_set_vertex_flags(c, n, RW_VERTEX_SCRIPT);
}

// A face takes at most four vertex numbers, the size of list; a negative polygon index is a
// failure.
bool add_face(rw_clump* c, std::initializer_list<int32_t> numbers) {
    int32_t list[4];
    int32_t n = 0;
    for (int32_t v : numbers) list[n++] = v;
    int32_t index = rw_clump_add_polygon(c, n, list);
    return index >= 0 && rw_polygon_set_material(c, index, rw_material_current());
}

// Adds the finished primitive as a part of the current clump: its vertices already carry the
// current transform, so it goes in under an identity transform.
int attach(rw_clump* prim) {
    // The identity push keeps the current transform from being applied a second time.
    rw_matrix_identity(rw_transform_push());
    int result = rwx_add_part(prim, true);
    rw_transform_pop();
    return result;
}

// Abandons a primitive: the stack back at its level, the clump destroyed.
int abandon(rw_clump* prim, int depth) {
    // Popping to the recorded depth restores the stack whether or not the shape's own push was
    // already popped.
    rw_transform_pop_to(depth);
    rw_clump_destroy(prim);
    return RWX_FAIL;
}

// The unit sphere's rings: the pole, rings 1..n to the equator, and (for a sphere) the lower
// rings and the south pole. Each ring is a list of vertex numbers.
bool build_rings(rw_clump* c, int32_t n, bool whole, std::vector<std::vector<int32_t>>& rings) {
    // Ring entries count from 1 in the order of add_point calls, so each ring records the number
    // its vertex was given here.
    int32_t next = 1;
    auto point = [&](float x, float y, float z, std::vector<int32_t>& ring) {
        if (!add_point(c, rw_vector_normalize({x, y, z}))) return false;
        ring.push_back(next++);
        return true;
    };
    // Points lie on the octahedron |x|+|y|+|z| = 1 and are normalized onto the unit sphere. Ring j
    // sits at y = (n-j)/n with 4j points; for 2 divisions that is the pole, 4 points at y = 0.5
    // and 8 on the equator.
    const float s = 1.0f / static_cast<float>(n);
    rings.emplace_back();
    if (!point(0.0f, 1.0f, 0.0f, rings.back())) return false;
    auto square = [&](int32_t k, float y) {
        // Four runs of k points round |x| + |z| = k / n.
        rings.emplace_back();
        const float r = static_cast<float>(k) * s;
        const float start[4][2] = {{-r, 0}, {0, r}, {r, 0}, {0, -r}};
        const float step[4][2] = {{s, s}, {s, -s}, {-s, -s}, {-s, s}};
        // Each run of k points stops one short of the next run's start, so the ring closes without
        // a repeated point.
        for (int run = 0; run < 4; ++run)
            for (int32_t i = 0; i < k; ++i)
                if (!point(start[run][0] + step[run][0] * i, y, start[run][1] + step[run][1] * i, rings.back()))
                    return false;
        return true;
    };
    for (int32_t j = 1; j <= n; ++j)
        if (!square(j, static_cast<float>(n - j) * s)) return false;
    if (!whole) return true;
    // Lower rings shrink back by 4 points each, down to the single south pole: 1 + 4 + 8 + 4 + 1 =
    // 18 points for 2 divisions, matching 4n² + 2.
    for (int32_t i = 1; i <= n - 1; ++i)
        if (!square(n - i, -static_cast<float>(i) * s)) return false;
    rings.emplace_back();
    return point(0.0f, -1.0f, 0.0f, rings.back());
}

bool upper_triangles(rw_clump* c, const std::vector<std::vector<int32_t>>& rings, int32_t n) {
    for (int32_t j = 1; j <= n; ++j) {
        const auto& q = rings[static_cast<size_t>(j - 1)];
        const auto& r = rings[static_cast<size_t>(j)];
        // The modulo wraps the index past a ring's end to its start; the pole's ring has one
        // entry, so Q always gives the pole when j is 1.
        auto Q = [&](int32_t i) { return q[static_cast<size_t>(i) % q.size()]; };
        auto R = [&](int32_t i) { return r[static_cast<size_t>(i) % r.size()]; };
        int32_t p = 0, k = 0;
        for (int run = 0; run < 4; ++run) {
            for (int32_t rep = 0; rep < j - 1; ++rep) {
                // Each run pairs j - 1 triangle pairs with one extra triangle, 4(2j - 1) per band,
                // which sums to 4n² over the bands.
                if (!add_face(c, {Q(p), R(k), R(k + 1)}) || !add_face(c, {Q(p + 1), Q(p), R(k + 1)})) return false;
                ++p, ++k;
            }
            if (!add_face(c, {Q(p), R(k), R(k + 1)})) return false;
            ++k;
        }
    }
    return true;
}

bool lower_triangles(rw_clump* c, const std::vector<std::vector<int32_t>>& rings, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) {
        // Band i joins ring n+i-1 to the smaller ring n+i; for i = n the smaller one is the south
        // pole.
        const auto& big = rings[static_cast<size_t>(n + i - 1)];
        const auto& small = rings[static_cast<size_t>(n + i)];
        auto B = [&](int32_t x) { return big[static_cast<size_t>(x) % big.size()]; };
        auto S = [&](int32_t x) { return small[static_cast<size_t>(x) % small.size()]; };
        const int32_t k = n - i;
        int32_t b = 0, s = 0;
        for (int run = 0; run < 4; ++run) {
            for (int32_t rep = 0; rep < k; ++rep) {
                if (!add_face(c, {B(b), S(s), B(b + 1)}) || !add_face(c, {B(b + 1), S(s), S(s + 1)})) return false;
                ++b, ++s;
            }
            if (!add_face(c, {B(b), S(s), B(b + 1)})) return false;
            ++b;
        }
    }
    return true;
}

int round_shape(float r, long divisions, bool whole) {
    const int32_t n = static_cast<int32_t>(divisions);
    // Hemisphere: 2n² + 2n + 1 vertices, 13 for 2 divisions.
    const int32_t vertices = whole ? 4 * n * n + 2 : 2 * n * n + 2 * n + 1;
    const int32_t polygons = whole ? 8 * n * n : 4 * n * n;
    rw_clump* prim = rw_clump_create(vertices, polygons);
    rw_clump_set_flags(prim, RW_CLUMP_BUILDING);
    int depth = rw_transform_depth();
    // The scale applies only while points are added and is popped before the faces; the depth
    // recorded first is where abandon returns.
    rw_matrix_scale_raw(rw_transform_push(), {r, r, r}, RW_PRECONCAT);
    std::vector<std::vector<int32_t>> rings;
    if (!build_rings(prim, n, whole, rings)) return abandon(prim, depth);
    rw_transform_pop();
    if (!upper_triangles(prim, rings, n)) return abandon(prim, depth);
    if (whole && !lower_triangles(prim, rings, n)) return abandon(prim, depth);
    return attach(prim);
}

}  // namespace

// Vertices are numbered from 1 here: corner k sits at bit 0 → x, bit 1 → y, bit 2 → z (set means
// +1), and becomes vertex k + 1 in the faces below.
int rwx_block(float w, float h, float d) {
    if (rwx_current_clump() == nullptr) return fail(39);
    // A zero size fails without setting an error number, unlike the other checks.
    if (is_zero(w) || is_zero(h) || is_zero(d)) return RWX_FAIL;
    rw_clump* prim = rw_clump_create(8, 6);
    rw_clump_set_flags(prim, RW_CLUMP_BUILDING);
    int depth = rw_transform_depth();
    // Halving the sizes turns the ±1 corners into a box w by h by d centred on the current origin;
    // the scale is popped before the faces, which use no transform.
    rw_matrix_scale_raw(rw_transform_push(), {w * 0.5f, h * 0.5f, d * 0.5f}, RW_PRECONCAT);
    for (int k = 0; k < 8; ++k)
        if (!add_point(prim, {(k & 1) ? 1.0f : -1.0f, (k & 2) ? 1.0f : -1.0f, (k & 4) ? 1.0f : -1.0f}))
            return abandon(prim, depth);
    rw_transform_pop();
    // Each quad holds the four corners sharing one coordinate: {1,0,2,3} all have bit 2 clear (z =
    // -1), {2,6,7,3} all have bit 1 set (y = +1), and so on.
    static const int32_t quads[6][4] = {{1, 0, 2, 3}, {4, 5, 7, 6}, {2, 6, 7, 3}, {0, 1, 5, 4}, {0, 4, 6, 2}, {5, 1, 3, 7}};
    for (const auto& q : quads)
        if (!add_face(prim, {q[0] + 1, q[1] + 1, q[2] + 1, q[3] + 1})) return abandon(prim, depth);
    return attach(prim);
}

int rwx_cylinder(float h, float b, float t, long divisions) {
    if (rwx_current_clump() == nullptr) return fail(39);
    // Both radii must be nonzero and of the same sign, and 3 to RING_DIVISIONS_MAX divisions; the
    // shape has no end caps, only n side quads.
    if (divisions < 3 || divisions > RING_DIVISIONS_MAX || is_zero(b) || is_zero(t) || ((b < 0.0f) != (t < 0.0f))) return fail(11);
    const int32_t n = static_cast<int32_t>(divisions);
    rw_clump* prim = rw_clump_create(2 * n, n);
    rw_clump_set_flags(prim, RW_CLUMP_BUILDING);
    int depth = rw_transform_depth();
    rw_transform_push();
    // Degrees per step: 8 divisions give 45.
    const float a = 360.0f / static_cast<float>(n);
    // Normalizing (0,b,0) gives the unit y axis or its negative by the sign of b, so negative
    // radii turn the other way round.
    const rw_vec3 axis = rw_vector_normalize({0.0f, b, 0.0f});
    for (int32_t i = 0; i < n; ++i) {
        // Pair i is vertices 2i+1 (bottom, radius b) and 2i+2 (top, radius t at height h); the
        // preconcatenated rotation after it moves the next pair one step further round.
        if (!add_point(prim, {b, 0.0f, 0.0f}) || !add_point(prim, {t, h, 0.0f})) return abandon(prim, depth);
        rw_matrix_rotate_raw(rw_transform_current(), axis, a, RW_PRECONCAT);
    }
    rw_transform_pop();
    for (int32_t j = 0; j < n; ++j) {
        // k wraps the last quad back to the first pair: with 3 divisions, j = 2 gives {5, 1, 2,
        // 6}.
        int32_t k = (j + 1) % n;
        if (!add_face(prim, {2 * j + 1, 2 * k + 1, 2 * k + 2, 2 * j + 2})) return abandon(prim, depth);
    }
    return attach(prim);
}

int rwx_cone(float h, float r, long divisions) {
    if (rwx_current_clump() == nullptr) return fail(39);
    if (divisions < 3 || divisions > RING_DIVISIONS_MAX || is_zero(r)) return fail(11);
    const int32_t n = static_cast<int32_t>(divisions);
    rw_clump* prim = rw_clump_create(n + 1, n);
    rw_clump_set_flags(prim, RW_CLUMP_BUILDING);
    int depth = rw_transform_depth();
    // The apex is added before the push, so it is vertex 1 under the current transform alone; ring
    // vertices are 2 to n + 1.
    if (!add_point(prim, {0.0f, h, 0.0f})) return abandon(prim, depth);
    rw_transform_push();
    const float a = 360.0f / static_cast<float>(n);
    const rw_vec3 axis = rw_vector_normalize({0.0f, r, 0.0f});
    for (int32_t i = 0; i < n; ++i) {
        if (!add_point(prim, {r, 0.0f, 0.0f})) return abandon(prim, depth);
        rw_matrix_rotate_raw(rw_transform_current(), axis, a, RW_PRECONCAT);
    }
    rw_transform_pop();
    for (int32_t j = 0; j < n; ++j)
        if (!add_face(prim, {1, j + 2, (j + 1) % n + 2})) return abandon(prim, depth);
    return attach(prim);
}

int rwx_disc(float h, float r, long divisions) {
    if (rwx_current_clump() == nullptr) return fail(39);
    if (divisions < 3 || divisions > RING_DIVISIONS_MAX || is_zero(r)) return fail(11);
    // The translation lifts the ring to height h, and a cone of zero height puts its apex in the
    // ring's plane, so the fan fills a flat disc. The checks run before the push, so a failure
    // leaves the stack untouched.
    rw_matrix_translate_raw(rw_transform_push(), {0.0f, h, 0.0f}, RW_PRECONCAT);
    int result = rwx_cone(0.0f, r, divisions);
    rw_transform_pop();
    return result;
}

int rwx_hemisphere(float r, long divisions) {
    if (rwx_current_clump() == nullptr) return fail(39);
    // One division is the fewest: a pole and four points, 5 vertices and 4 triangles.
    if (divisions < 1 || divisions > ROUND_DIVISIONS_MAX || is_zero(r)) return fail(11);
    return round_shape(r, divisions, false);
}

int rwx_sphere(float r, long divisions) {
    if (rwx_current_clump() == nullptr) return fail(39);
    if (divisions < 0 || divisions > ROUND_DIVISIONS_MAX || is_zero(r)) return fail(11);
    // Zero divisions yield a cube of edge r, centred like the sphere.
    if (divisions == 0) return rwx_block(r, r, r);
    return round_shape(r, divisions, true);
}
