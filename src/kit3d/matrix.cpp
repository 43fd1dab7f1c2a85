// Matrices, the scratch and modelling transform stacks, and general matrix stacks.
#include "kit3d/internal.h"

#include <cmath>
#include <cstring>

namespace {

// g_scratch backs rw_matrix_push, rw_matrix_pop and rw_matrix_scratch, and g_modelling backs the
// rw_transform_ functions. After rw_matrices_reset each holds one identity level.
rw_matrix_stack g_scratch;
rw_matrix_stack g_modelling;

rw_matrix identity_matrix() {
    // A value-initialised matrix, so general stays 0.
    rw_matrix m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    return m;
}

void combine(rw_matrix* m, const rw_matrix& r, int32_t mode) {
    switch (mode) {
    case RW_REPLACE: *m = r; break;
    // RW_PRECONCAT gives m = r · m, so r acts first on row vectors. Any other mode except
    // RW_REPLACE gives m = m · r. Both forms may alias because rw_matrix_multiply builds its
    // result apart from its operands.
    case RW_PRECONCAT: rw_matrix_multiply(m, &r, m); break;
    default: rw_matrix_multiply(m, m, &r); break;
    }
    // Every combination marks the matrix general, even a replace by a plain turn.
    m->general = 1;
}

void stack_reset(rw_matrix_stack& s) {
    s.levels.clear();
    s.levels.push_back(identity_matrix());
}

}  // namespace

void rw_matrices_reset() {
    stack_reset(g_scratch);
    stack_reset(g_modelling);
}

rw_matrix* rw_matrix_create() {
    auto* m = new rw_matrix;
    *m = identity_matrix();
    return m;
}

void rw_matrix_destroy(rw_matrix* m) { delete m; }

void rw_matrix_identity(rw_matrix* m) { *m = identity_matrix(); }

void rw_matrix_copy(rw_matrix* out, const rw_matrix* in) { *out = *in; }

void rw_matrix_multiply(rw_matrix* out, const rw_matrix* a, const rw_matrix* b) {
    // The product is built in r and copied out last, so out may be a or b.
    rw_matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a->m[i][k] * b->m[k][j];
            r.m[i][j] = s;
        }
    // The product is general if either factor is.
    r.general = a->general | b->general;
    *out = r;
}

rw_matrix* rw_matrix_rotate_raw(rw_matrix* m, rw_vec3 axis, float degrees, int32_t mode) {
    // The axis must already be unit length; rw_matrix_rotate normalises it first. For 90 degrees
    // about z, c = 0 and s = 1, so row 0 is (0, 1, 0) and row 1 is (-1, 0, 0): x is carried onto
    // y.
    double a = degrees * (3.14159265358979323846 / 180.0);
    float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a)), t = 1.0f - c;
    float x = axis.x, y = axis.y, z = axis.z;
    rw_matrix r = identity_matrix();
    // Rows are the images of the axes under a right-handed turn (row-vector convention).
    r.m[0][0] = t * x * x + c;     r.m[0][1] = t * x * y + s * z; r.m[0][2] = t * x * z - s * y;
    r.m[1][0] = t * x * y - s * z; r.m[1][1] = t * y * y + c;     r.m[1][2] = t * y * z + s * x;
    r.m[2][0] = t * x * z + s * y; r.m[2][1] = t * y * z - s * x; r.m[2][2] = t * z * z + c;
    combine(m, r, mode);
    return m;
}

rw_matrix* rw_matrix_translate_raw(rw_matrix* m, rw_vec3 offset, int32_t mode) {
    rw_matrix r = identity_matrix();
    // Translation sits in row 3, as row vectors need.
    r.m[3][0] = offset.x, r.m[3][1] = offset.y, r.m[3][2] = offset.z;
    combine(m, r, mode);
    return m;
}

rw_matrix* rw_matrix_scale_raw(rw_matrix* m, rw_vec3 factors, int32_t mode) {
    rw_matrix r = identity_matrix();
    r.m[0][0] = factors.x, r.m[1][1] = factors.y, r.m[2][2] = factors.z;
    combine(m, r, mode);
    return m;
}

rw_matrix* rw_matrix_rotate(rw_matrix* m, float ax, float ay, float az, float degrees, int32_t mode) {
    // A zero axis normalises to zero, which leaves cos(angle) on the diagonal: a uniform scale,
    // not a turn.
    return rw_matrix_rotate_raw(m, rw_vector_normalize({ax, ay, az}), degrees, mode);
}

rw_matrix* rw_matrix_translate(rw_matrix* m, float x, float y, float z, int32_t mode) {
    return rw_matrix_translate_raw(m, {x, y, z}, mode);
}

rw_matrix* rw_matrix_scale(rw_matrix* m, float x, float y, float z, int32_t mode) {
    return rw_matrix_scale_raw(m, {x, y, z}, mode);
}

void rw_matrix_set(rw_matrix* m, const float values[16]) {
    // The 16 values are taken row by row.
    std::memcpy(m->m, values, sizeof m->m);
    m->general = 1;
}

// Only the 3×3 part is applied, so translation is ignored.
rw_vec3 rw_matrix_transform_vector(const rw_matrix* m, rw_vec3 p) {
    const auto& a = m->m;
    return {p.x * a[0][0] + p.y * a[1][0] + p.z * a[2][0], p.x * a[0][1] + p.y * a[1][1] + p.z * a[2][1],
            p.x * a[0][2] + p.y * a[1][2] + p.z * a[2][2]};
}

// The normal uses the same 3×3 part as points and is then normalised, so a uniform scale drops
// out.
rw_vec3 rw_matrix_transform_normal(const rw_matrix* m, rw_vec3 n) {
    return rw_vector_normalize(rw_matrix_transform_vector(m, n));
}

rw_vec3 rw_vector_normalize(rw_vec3 v) {
    double len = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                           static_cast<double>(v.z) * v.z);
    // Only a zero length returns the zero vector; NaN components pass this test and stay NaN.
    if (len <= 0.0) return {0.0f, 0.0f, 0.0f};
    return {static_cast<float>(v.x / len), static_cast<float>(v.y / len), static_cast<float>(v.z / len)};
}

// The input is taken as affine, and its fourth column is never read. The 3×3 part is inverted
// through its adjugate over the determinant, and the translation becomes minus the old translation
// carried by that inverse. A pure move by (1, 2, 3) inverts to a move by (-1, -2, -3).
bool rw_matrix_invert(rw_matrix* out, const rw_matrix* in) {
    const auto& a = in->m;
    double det = a[0][0] * (static_cast<double>(a[1][1]) * a[2][2] - static_cast<double>(a[1][2]) * a[2][1]) -
                 a[0][1] * (static_cast<double>(a[1][0]) * a[2][2] - static_cast<double>(a[1][2]) * a[2][0]) +
                 a[0][2] * (static_cast<double>(a[1][0]) * a[2][1] - static_cast<double>(a[1][1]) * a[2][0]);
    // A determinant within 1e-30 of zero counts as singular: out becomes identity and false is
    // returned.
    if (std::fabs(det) < 1e-30) {
        *out = identity_matrix();
        return false;
    }
    double inv = 1.0 / det;
    rw_matrix r = identity_matrix();
    r.m[0][0] = static_cast<float>((a[1][1] * a[2][2] - a[1][2] * a[2][1]) * inv);
    r.m[0][1] = static_cast<float>((a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv);
    r.m[0][2] = static_cast<float>((a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv);
    r.m[1][0] = static_cast<float>((a[1][2] * a[2][0] - a[1][0] * a[2][2]) * inv);
    r.m[1][1] = static_cast<float>((a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv);
    r.m[1][2] = static_cast<float>((a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv);
    r.m[2][0] = static_cast<float>((a[1][0] * a[2][1] - a[1][1] * a[2][0]) * inv);
    r.m[2][1] = static_cast<float>((a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv);
    r.m[2][2] = static_cast<float>((a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv);
    rw_vec3 t = rw_matrix_transform_vector(&r, {a[3][0], a[3][1], a[3][2]});
    r.m[3][0] = -t.x, r.m[3][1] = -t.y, r.m[3][2] = -t.z;
    r.general = 1;
    *out = r;
    return true;
}

// ---- Stacks ----------------------------------------------------------------------------------

rw_matrix_stack* rw_matrix_stack_create(int capacity) {
    auto* s = new rw_matrix_stack;
    // The reserve is a starting room of capacity levels, or 8 when capacity is not positive, not a
    // limit.
    s->levels.reserve(capacity > 0 ? static_cast<size_t>(capacity) : 8);
    stack_reset(*s);
    return s;
}

void rw_matrix_stack_destroy(rw_matrix_stack* s) { delete s; }

rw_matrix* rw_matrix_stack_push(rw_matrix_stack* s) {
    if (s == nullptr) return nullptr;
    if (s->levels.empty()) stack_reset(*s);
    s->levels.push_back(s->levels.back());
    // The new top is a copy of the level below it. The pointer returned is invalidated when a
    // later push makes the vector grow.
    return &s->levels.back();
}

bool rw_matrix_stack_pop(rw_matrix_stack* s) {
    // The bottom level is never popped.
    if (s == nullptr || s->levels.size() <= 1) return false;
    s->levels.pop_back();
    return true;
}

rw_matrix* rw_matrix_stack_top(rw_matrix_stack* s) {
    if (s == nullptr) return nullptr;
    if (s->levels.empty()) stack_reset(*s);
    return &s->levels.back();
}

// Depth counts levels above the bottom; a null stack gives 0.
int rw_matrix_stack_depth(const rw_matrix_stack* s) { return s ? static_cast<int>(s->levels.size()) - 1 : 0; }

void rw_matrix_stack_pop_to(rw_matrix_stack* s, int depth) {
    // A negative depth is ignored; pop_to pops plainly, without the bottom-level check of
    // rw_matrix_stack_pop.
    if (s == nullptr || depth < 0) return;
    while (rw_matrix_stack_depth(s) > depth) s->levels.pop_back();
}

rw_matrix* rw_matrix_push() { return rw_matrix_stack_push(&g_scratch); }
bool rw_matrix_pop() { return rw_matrix_stack_pop(&g_scratch); }
rw_matrix* rw_matrix_scratch() { return rw_matrix_stack_top(&g_scratch); }

rw_matrix* rw_transform_push() { return rw_matrix_stack_push(&g_modelling); }
bool rw_transform_pop() { return rw_matrix_stack_pop(&g_modelling); }
rw_matrix* rw_transform_current() { return rw_matrix_stack_top(&g_modelling); }
int rw_transform_depth() { return rw_matrix_stack_depth(&g_modelling); }
void rw_transform_pop_to(int depth) { rw_matrix_stack_pop_to(&g_modelling, depth); }
