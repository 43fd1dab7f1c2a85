// The far ground of a terrain cell: its ground drawn from every other sample, for where the cell
// lies beyond the range its textures are drawn in.
#include "view/terrain_far.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The samples of a ground grid: n a side, row by row from the north, `step` feet apart.
struct ground_grid {
    int n = 0;
    float x0 = 0.0f, z0 = 0.0f, step = 0.0f;
};

// Whether the clump's vertices are a square grid of an odd number of samples a side, at least five.
bool grid_of(const rw_clump* c, ground_grid& g) {
    const int32_t count = rw_clump_vertex_count(c);
    const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(count))));
    if (n < 5 || n % 2 == 0 || n * n != count) return false;
    g.n = n;
    g.x0 = rw_clump_vertex(c, 1)->position.x;
    g.z0 = rw_clump_vertex(c, 1)->position.z;
    g.step = rw_clump_vertex(c, 2)->position.x - g.x0;
    if (!(g.step > 0.0f)) return false;
    const float tolerance = g.step * 1e-3f;
    for (int b = 0; b < n; ++b)
        for (int a = 0; a < n; ++a) {
            const rw_vec3& p = rw_clump_vertex(c, b * n + a + 1)->position;
            if (std::fabs(p.x - (g.x0 + a * g.step)) > tolerance || std::fabs(p.z - (g.z0 + b * g.step)) > tolerance) return false;
        }
    return true;
}

float height(const rw_clump* c, const ground_grid& g, int a, int b) { return rw_clump_vertex(c, b * g.n + a + 1)->position.y; }

// Whether the point lies in the triangle, seen from above (edges included).
bool covers(const rw_clump* c, const rw_polygon* p, float x, float z) {
    float px[3], pz[3];
    for (int i = 0; i < 3; ++i) {
        const rw_vec3& v = rw_clump_vertex(c, rw_polygon_vertex(c, p, i))->position;
        px[i] = v.x, pz[i] = v.z;
    }
    bool negative = false, positive = false;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const float side = (px[j] - px[i]) * (z - pz[i]) - (pz[j] - pz[i]) * (x - px[i]);
        negative = negative || side < 0.0f;
        positive = positive || side > 0.0f;
    }
    return !(negative && positive);
}

}  // namespace

rw_clump* terrain_far_ground_build(const rw_clump* ground) {
    if (ground == nullptr || rw_clump_child_count(ground) != 0) return nullptr;
    ground_grid g;
    if (!grid_of(ground, g)) return nullptr;
    // Every polygon a triangle of one sub-square, each sub-square holding two.
    const int subs = g.n - 1;
    std::vector<std::array<int32_t, 2>> in_square(static_cast<size_t>(subs * subs), std::array<int32_t, 2>{-1, -1});
    const int32_t polygons = rw_clump_polygon_count(ground);
    if (polygons != 2 * subs * subs) return nullptr;
    for (int32_t i = 0; i < polygons; ++i) {
        const rw_polygon* p = rw_clump_polygon(ground, i);
        if (p->count != 3) return nullptr;
        int lo_a = g.n, hi_a = -1, lo_b = g.n, hi_b = -1;
        for (int k = 0; k < 3; ++k) {
            const int v = rw_polygon_vertex(ground, p, k) - 1;
            lo_a = std::min(lo_a, v % g.n), hi_a = std::max(hi_a, v % g.n);
            lo_b = std::min(lo_b, v / g.n), hi_b = std::max(hi_b, v / g.n);
        }
        if (hi_a - lo_a != 1 || hi_b - lo_b != 1) return nullptr;
        auto& square = in_square[static_cast<size_t>(lo_b * subs + lo_a)];
        if (square[0] < 0) square[0] = i;
        else if (square[1] < 0) square[1] = i;
        else return nullptr;
    }
    // Every other sample, and squares of four sub-squares split along the diagonal whose ends lie
    // nearer in height, as the ground's own sub-squares are.
    const int n = (g.n + 1) / 2;
    rw_clump* far = rw_clump_create(n * n, 2 * (n - 1) * (n - 1));
    for (int b = 0; b < n; ++b)
        for (int a = 0; a < n; ++a) {
            const rw_vertex* v = rw_clump_vertex(ground, 2 * b * g.n + 2 * a + 1);
            const int32_t number = rw_clump_add_vertex(far, v->position.x, v->position.y, v->position.z);
            rw_clump_set_vertex_uv(far, number, v->u, v->v);
        }
    auto sample = [n](int a, int b) { return b * n + a + 1; };
    for (int b = 0; b + 1 < n; ++b)
        for (int a = 0; a + 1 < n; ++a) {
            const int32_t nw = sample(a, b), ne = sample(a + 1, b), sw = sample(a, b + 1), se = sample(a + 1, b + 1);
            const bool nw_se = std::fabs(height(ground, g, 2 * a, 2 * b) - height(ground, g, 2 * a + 2, 2 * b + 2)) <
                               std::fabs(height(ground, g, 2 * a + 2, 2 * b) - height(ground, g, 2 * a, 2 * b + 2));
            const std::array<std::array<int32_t, 3>, 2> triangles =
                nw_se ? std::array<std::array<int32_t, 3>, 2>{{{nw, sw, se}, {nw, se, ne}}}
                      : std::array<std::array<int32_t, 3>, 2>{{{nw, sw, ne}, {ne, sw, se}}};
            for (const auto& t : triangles) {
                // The cover of the ground under the triangle's middle.
                float x = 0.0f, z = 0.0f;
                for (int32_t corner : t) {
                    x += rw_clump_vertex(far, corner)->position.x / 3.0f;
                    z += rw_clump_vertex(far, corner)->position.z / 3.0f;
                }
                const int fa = std::clamp(static_cast<int>((x - g.x0) / g.step), 0, subs - 1);
                const int fb = std::clamp(static_cast<int>((z - g.z0) / g.step), 0, subs - 1);
                const auto& square = in_square[static_cast<size_t>(fb * subs + fa)];
                const rw_polygon* under = rw_clump_polygon(ground, square[0]);
                if (!covers(ground, under, x, z)) under = rw_clump_polygon(ground, square[1]);
                const int32_t polygon = rw_clump_add_polygon(far, 3, t.data());
                rw_polygon_set_material(far, polygon, rw_polygon_material(under));
                rw_polygon_set_tag(far, polygon, under->tag);
            }
        }
    rw_clump_set_hints(far, rw_clump_hints(ground));
    rw_clump_compact(far);
    return far;
}
