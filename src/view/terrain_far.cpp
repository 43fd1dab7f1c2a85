// The far and middle grounds of a terrain cell: its ground drawn from every other sample, for
// where the cell lies beyond the range its textures are drawn in, and from every other sample but
// along the coast, for where it lies past the middle range.
#include "view/terrain_far.h"

#include "view/terrain_texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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

// A cell's ground read as a grid: its samples and, for each sub-square, its two triangles.
struct ground_squares {
    ground_grid g;
    std::vector<std::array<int32_t, 2>> in_square;   // polygon numbers by sub-square, rows first
};

bool squares_of(const rw_clump* ground, ground_squares& out) {
    if (ground == nullptr || rw_clump_child_count(ground) != 0) return false;
    ground_grid& g = out.g;
    if (!grid_of(ground, g)) return false;
    // Every polygon a triangle of one sub-square, each sub-square holding two.
    const int subs = g.n - 1;
    out.in_square.assign(static_cast<size_t>(subs * subs), std::array<int32_t, 2>{-1, -1});
    const int32_t polygons = rw_clump_polygon_count(ground);
    if (polygons != 2 * subs * subs) return false;
    for (int32_t i = 0; i < polygons; ++i) {
        const rw_polygon* p = rw_clump_polygon(ground, i);
        if (p->count != 3) return false;
        int lo_a = g.n, hi_a = -1, lo_b = g.n, hi_b = -1;
        for (int k = 0; k < 3; ++k) {
            const int v = rw_polygon_vertex(ground, p, k) - 1;
            lo_a = std::min(lo_a, v % g.n), hi_a = std::max(hi_a, v % g.n);
            lo_b = std::min(lo_b, v / g.n), hi_b = std::max(hi_b, v / g.n);
        }
        if (hi_a - lo_a != 1 || hi_b - lo_b != 1) return false;
        auto& square = out.in_square[static_cast<size_t>(lo_b * subs + lo_a)];
        if (square[0] < 0) square[0] = i;
        else if (square[1] < 0) square[1] = i;
        else return false;
    }
    return true;
}

// The ground's triangle under a point, seen from above.
const rw_polygon* triangle_under(const rw_clump* ground, const ground_squares& s, float x, float z) {
    const ground_grid& g = s.g;
    const int subs = g.n - 1;
    const int fa = std::clamp(static_cast<int>((x - g.x0) / g.step), 0, subs - 1);
    const int fb = std::clamp(static_cast<int>((z - g.z0) / g.step), 0, subs - 1);
    const auto& square = s.in_square[static_cast<size_t>(fb * subs + fa)];
    const rw_polygon* under = rw_clump_polygon(ground, square[0]);
    if (!covers(ground, under, x, z)) under = rw_clump_polygon(ground, square[1]);
    return under;
}

// Whether the diagonal from the north-west to the south-east sample of a square of samples a to
// a + side and b to b + side has ends nearer in height than the other diagonal.
bool splits_nw_se(const rw_clump* c, const ground_grid& g, int a, int b, int side) {
    return std::fabs(height(c, g, a, b) - height(c, g, a + side, b + side)) <
           std::fabs(height(c, g, a + side, b) - height(c, g, a, b + side));
}

}  // namespace

namespace {

// A far or middle ground as it is put together: the samples it uses, and its triangles grouped by
// material in the order the materials first come, as the ground's own are.
class lesser_builder {
public:
    // With `variants`, a triangle of a textured cover shows a variant of it that no triangle
    // sharing an edge with it shows.
    lesser_builder(const rw_clump* ground, const ground_squares& squares, bool variants)
        : ground_(ground), squares_(squares), variants_(variants) {
        const int n = squares.g.n;
        number_.assign(static_cast<size_t>(n * n), 0);
        size_t room = 16;
        while (variants && room < 6 * static_cast<size_t>(rw_clump_polygon_count(ground))) room *= 2;
        edges_.assign(variants ? room : 0, edge{0, nullptr, false});
        // Each material of the ground and its cover's other variants, for a triangle whose
        // neighbour already shows its own.
        // The ground's triangles come in runs of one material: a run's first is looked up.
        const rw_material* last = nullptr;
        for (int32_t i = 0; i < rw_clump_polygon_count(ground); ++i) {
            rw_material* m = rw_polygon_material(rw_clump_polygon(ground, i));
            if (m == last) continue;
            last = m;
            if (std::find(materials_.begin(), materials_.end(), m) != materials_.end()) continue;
            materials_.push_back(m);
            families_.push_back(variants ? family_of(m) : -1);
        }
    }

    // The output's vertex of the ground's sample (a, b), added when first used.
    int32_t sample(int a, int b) {
        const int n = squares_.g.n;
        int32_t& k = number_[static_cast<size_t>(b * n + a)];
        if (k == 0) {
            const rw_vertex* v = rw_clump_vertex(ground_, b * n + a + 1);
            positions_.push_back(v);
            k = static_cast<int32_t>(positions_.size());
        }
        return k;
    }

    // A triangle of the ground's own, as it is.
    void keep(const rw_polygon* p) {
        std::array<int32_t, 3> corners{};
        const int n = squares_.g.n;
        for (int i = 0; i < 3; ++i) {
            const int v = rw_polygon_vertex(ground_, p, i) - 1;
            corners[static_cast<size_t>(i)] = sample(v % n, v / n);
        }
        add(corners, rw_polygon_material(p), p->tag);
    }

    // A triangle of samples, drawn as the ground under its middle (in a variant, as above).
    void cover(const std::array<int32_t, 3>& corners, uint32_t seed) {
        float x = 0.0f, z = 0.0f;
        for (int32_t k : corners) {
            x += positions_[static_cast<size_t>(k - 1)]->position.x / 3.0f;
            z += positions_[static_cast<size_t>(k - 1)]->position.z / 3.0f;
        }
        const rw_polygon* under = triangle_under(ground_, squares_, x, z);
        rw_material* m = rw_polygon_material(under);
        add(corners, variants_ ? variant_beside(corners, m, seed) : m, under->tag);
    }

    rw_clump* build() const {
        rw_clump* c = rw_clump_create(static_cast<int32_t>(positions_.size()), static_cast<int32_t>(triangles_.size()));
        for (const rw_vertex* v : positions_) {
            const int32_t k = rw_clump_add_vertex(c, v->position.x, v->position.y, v->position.z);
            rw_clump_set_vertex_uv(c, k, v->u, v->v);
        }
        std::vector<size_t> order(triangles_.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t l, size_t r) { return triangles_[l].rank < triangles_[r].rank; });
        for (size_t i : order) {
            const triangle& t = triangles_[i];
            const int32_t polygon = rw_clump_add_polygon(c, 3, t.corners.data());
            rw_polygon_set_material(c, polygon, t.material);
            rw_polygon_set_tag(c, polygon, t.tag);
        }
        rw_clump_set_hints(c, rw_clump_hints(ground_));
        rw_clump_compact(c);
        return c;
    }

private:
    struct triangle {
        std::array<int32_t, 3> corners;
        rw_material* material;
        int32_t tag;
        size_t rank;   // the material's place among the ground's
    };

    static int family_of(const rw_material* m) {
        const rw_texture* t = m != nullptr ? rw_material_texture(m) : nullptr;
        return t != nullptr ? terrain_texture_family(t->name) : -1;
    }

    static uint64_t edge_key(int32_t a, int32_t b) {
        return static_cast<uint64_t>(static_cast<uint32_t>(std::min(a, b))) << 32 | static_cast<uint32_t>(std::max(a, b));
    }

    // The slot of an edge in the edge table: its own, or the free one it would take.
    size_t edge_slot(uint64_t key) const {
        const size_t mask = edges_.size() - 1;
        for (size_t at = static_cast<size_t>(key * 0x9E3779B97F4A7C15ull >> 40) & mask;; at = (at + 1) & mask)
            if (!edges_[at].used || edges_[at].key == key) return at;
    }

    size_t rank_of(const rw_material* m) const {
        return static_cast<size_t>(std::find(materials_.begin(), materials_.end(), m) - materials_.begin());
    }

    rw_material* variant_beside(const std::array<int32_t, 3>& corners, rw_material* m, uint32_t seed) const {
        std::array<const rw_material*, 3> beside{};
        for (int i = 0; i < 3; ++i) {
            const edge& e = edges_[edge_slot(edge_key(corners[static_cast<size_t>(i)], corners[static_cast<size_t>((i + 1) % 3)]))];
            if (e.used) beside[static_cast<size_t>(i)] = e.material;
        }
        auto shown_beside = [&](const rw_material* x) { return std::find(beside.begin(), beside.end(), x) != beside.end(); };
        const size_t rank = rank_of(m);
        if (!shown_beside(m) || rank >= families_.size() || families_[rank] < 0) return m;
        const size_t count = materials_.size();
        for (size_t k = 0; k < count; ++k) {
            const size_t i = (seed + k) % count;
            if (families_[i] == families_[rank] && !shown_beside(materials_[i])) return materials_[i];
        }
        return m;
    }

    void add(const std::array<int32_t, 3>& corners, rw_material* m, int32_t tag) {
        triangles_.push_back({corners, m, tag, rank_of(m)});
        if (!variants_) return;
        // The table holds every edge at most half full: no more triangles come than the ground has.
        for (int i = 0; i < 3; ++i) {
            const uint64_t key = edge_key(corners[static_cast<size_t>(i)], corners[static_cast<size_t>((i + 1) % 3)]);
            edge& e = edges_[edge_slot(key)];
            if (!e.used) e = {key, m, true};
        }
    }

    const rw_clump* ground_;
    const ground_squares& squares_;
    const bool variants_;
    std::vector<int32_t> number_;             // output vertex by sample, 0 while unused
    std::vector<const rw_vertex*> positions_;  // the ground's vertex of each output vertex
    std::vector<rw_material*> materials_;
    std::vector<int> families_;                // the cover of each material, -1 untextured
    std::vector<triangle> triangles_;
    struct edge {
        uint64_t key;
        const rw_material* material;
        bool used;
    };
    std::vector<edge> edges_;   // a material shown on each edge, open addressed
};

// The ground from every other sample: each square of four sub-squares two triangles of its corner
// samples, split along the diagonal whose ends lie nearer in height as the ground's own
// sub-squares are; a square `fine` marks keeps its own eight triangles. A side that a fine
// square lies across also takes its middle sample, so the triangles meet the finer ones without
// a gap; so does a side on the cell's edge but for the sides in `straight`, so that the next
// cell meets it whether drawn from every sample there or, across a straight side, from every
// other one.
rw_clump* lesser_ground(const rw_clump* ground, const ground_squares& squares, const std::vector<uint8_t>& fine,
                        int straight, bool variants) {
    const ground_grid& g = squares.g;
    const int subs = g.n - 1, blocks = subs / 2;
    auto fine_at = [&](int ba, int bb) {
        if (ba < 0) return !(straight & TERRAIN_SIDE_WEST);
        if (ba >= blocks) return !(straight & TERRAIN_SIDE_EAST);
        if (bb < 0) return !(straight & TERRAIN_SIDE_NORTH);
        if (bb >= blocks) return !(straight & TERRAIN_SIDE_SOUTH);
        return fine[static_cast<size_t>(bb * blocks + ba)] != 0;
    };
    lesser_builder out(ground, squares, variants);
    for (int bb = 0; bb < blocks; ++bb)
        for (int ba = 0; ba < blocks; ++ba) {
            const int a = 2 * ba, b = 2 * bb;
            if (fine_at(ba, bb)) {
                for (int sb = b; sb < b + 2; ++sb)
                    for (int sa = a; sa < a + 2; ++sa)
                        for (int32_t i : squares.in_square[static_cast<size_t>(sb * subs + sa)]) out.keep(rw_clump_polygon(ground, i));
                continue;
            }
            const uint32_t seed = static_cast<uint32_t>(bb * blocks + ba) * 2654435761u >> 16;
            // The block's corners counter-clockwise seen from above, as the ground's triangles
            // turn, with the middle sample of each side a fine block lies across.
            const bool west = fine_at(ba - 1, bb), south = fine_at(ba, bb + 1), east = fine_at(ba + 1, bb), north = fine_at(ba, bb - 1);
            if (!(west || south || east || north)) {
                const int32_t nw = out.sample(a, b), ne = out.sample(a + 2, b), sw = out.sample(a, b + 2), se = out.sample(a + 2, b + 2);
                if (splits_nw_se(ground, g, a, b, 2)) {
                    out.cover({nw, sw, se}, seed);
                    out.cover({nw, se, ne}, seed + 1);
                } else {
                    out.cover({nw, sw, ne}, seed);
                    out.cover({ne, sw, se}, seed + 1);
                }
                continue;
            }
            std::array<int32_t, 8> ring{};
            int count = 0, first_middle = -1;
            auto corner = [&](int sa, int sb) { ring[static_cast<size_t>(count++)] = out.sample(sa, sb); };
            auto middle = [&](bool split, int sa, int sb) {
                if (!split) return;
                if (first_middle < 0) first_middle = count;
                corner(sa, sb);
            };
            corner(a, b);
            middle(west, a, b + 1);
            corner(a, b + 2);
            middle(south, a + 1, b + 2);
            corner(a + 2, b + 2);
            middle(east, a + 2, b + 1);
            corner(a + 2, b);
            middle(north, a + 1, b);
            // A fan from a side's middle: no triangle of it lies along that side.
            auto at = [&](int k) { return ring[static_cast<size_t>((first_middle + k) % count)]; };
            for (int k = 1; k + 1 < count; ++k) out.cover({at(0), at(k), at(k + 1)}, seed + static_cast<uint32_t>(k));
        }
    return out.build();
}

// Which blocks of four sub-squares lie where the sea meets the land: the middle ground keeps
// their triangles, so the coast is where it is near by.
std::vector<uint8_t> coast_blocks(const rw_clump* ground, const ground_squares& squares) {
    const int subs = squares.g.n - 1, blocks = subs / 2;
    std::vector<uint8_t> fine(static_cast<size_t>(blocks * blocks), 0);
    for (int bb = 0; bb < blocks; ++bb)
        for (int ba = 0; ba < blocks; ++ba) {
            bool textured = false, plain = false;
            for (int b = 2 * bb; b < 2 * bb + 2; ++b)
                for (int a = 2 * ba; a < 2 * ba + 2; ++a)
                    for (int32_t i : squares.in_square[static_cast<size_t>(b * subs + a)]) {
                        const rw_material* m = rw_polygon_material(rw_clump_polygon(ground, i));
                        (m != nullptr && rw_material_texture(m) != nullptr ? textured : plain) = true;
                    }
            fine[static_cast<size_t>(bb * blocks + ba)] = textured && plain;
        }
    return fine;
}

// A cell's flat ground of one polygon (the open sea's): its corners on the sides of a square at
// the spacing of a ground's samples, n of them a side (n odd, at least five); each corner's side
// (TERRAIN_SIDE_* bits, two for the square's corners) and its place along it, counted from the
// west or the north. False for any other clump.
struct flat_corner {
    int sides;
    int place;
};
bool flat_cell_of(const rw_clump* c, std::vector<flat_corner>& corners) {
    if (c == nullptr || rw_clump_child_count(c) != 0 || rw_clump_polygon_count(c) != 1) return false;
    const rw_polygon* p = rw_clump_polygon(c, 0);
    const int32_t count = p->count;
    if (count < 16 || count % 4 != 0 || rw_clump_vertex_count(c) != count) return false;
    const int n = count / 4 + 1;
    if (n % 2 == 0) return false;
    float west = 0.0f, east = 0.0f, north = 0.0f, south = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const rw_vec3& v = rw_clump_vertex(c, rw_polygon_vertex(c, p, i))->position;
        if (v.y != rw_clump_vertex(c, rw_polygon_vertex(c, p, 0))->position.y) return false;
        west = i == 0 ? v.x : std::min(west, v.x), east = i == 0 ? v.x : std::max(east, v.x);
        north = i == 0 ? v.z : std::min(north, v.z), south = i == 0 ? v.z : std::max(south, v.z);
    }
    const float step = (east - west) / static_cast<float>(n - 1);
    if (!(step > 0.0f) || std::fabs((south - north) - (east - west)) > step * 1e-3f) return false;
    const float tolerance = step * 1e-3f;
    corners.clear();
    for (int32_t i = 0; i < count; ++i) {
        const rw_vec3& v = rw_clump_vertex(c, rw_polygon_vertex(c, p, i))->position;
        const int sides = (std::fabs(v.x - west) <= tolerance ? TERRAIN_SIDE_WEST : 0) |
                          (std::fabs(v.x - east) <= tolerance ? TERRAIN_SIDE_EAST : 0) |
                          (std::fabs(v.z - north) <= tolerance ? TERRAIN_SIDE_NORTH : 0) |
                          (std::fabs(v.z - south) <= tolerance ? TERRAIN_SIDE_SOUTH : 0);
        const float along = (sides & (TERRAIN_SIDE_WEST | TERRAIN_SIDE_EAST)) ? v.z - north : v.x - west;
        const int place = static_cast<int>(std::lround(along / step));
        if (sides == 0 || std::fabs(along - static_cast<float>(place) * step) > tolerance) return false;
        corners.push_back({sides, place});
    }
    return true;
}

// The flat polygon with the corners of its straight sides at every other sample only: those the
// far ground keeps on its sides.
rw_clump* flat_cell_meeting_far(const rw_clump* cell, int straight) {
    std::vector<flat_corner> corners;
    if (!flat_cell_of(cell, corners)) return nullptr;
    const rw_polygon* p = rw_clump_polygon(cell, 0);
    std::vector<int32_t> kept;
    for (int32_t i = 0; i < p->count; ++i) {
        const flat_corner& k = corners[static_cast<size_t>(i)];
        // A square's corner lies at place 0 or n - 1 of both its sides: always kept.
        if (k.place % 2 != 0 && (k.sides & straight) != 0) continue;
        kept.push_back(rw_polygon_vertex(cell, p, i));
    }
    rw_clump* c = rw_clump_create(static_cast<int32_t>(kept.size()), 1);
    std::vector<int32_t> numbers;
    for (int32_t v : kept) {
        const rw_vertex* from = rw_clump_vertex(cell, v);
        numbers.push_back(rw_clump_add_vertex(c, from->position.x, from->position.y, from->position.z));
        rw_clump_set_vertex_uv(c, numbers.back(), from->u, from->v);
    }
    const int32_t polygon = rw_clump_add_polygon(c, static_cast<int32_t>(numbers.size()), numbers.data());
    rw_polygon_set_material(c, polygon, rw_polygon_material(p));
    rw_polygon_set_tag(c, polygon, p->tag);
    rw_clump_set_hints(c, rw_clump_hints(cell));
    rw_clump_compact(c);
    return c;
}

}  // namespace

rw_clump* terrain_far_ground_build(const rw_clump* ground) {
    ground_squares squares;
    if (!squares_of(ground, squares)) return nullptr;
    const int blocks = (squares.g.n - 1) / 2;
    return lesser_ground(ground, squares, std::vector<uint8_t>(static_cast<size_t>(blocks * blocks), 0), TERRAIN_SIDES_ALL,
                         false);
}

rw_clump* terrain_ground_meeting_far_build(const rw_clump* ground, bool middle, int straight) {
    ground_squares squares;
    if (!squares_of(ground, squares)) return middle || straight == 0 ? nullptr : flat_cell_meeting_far(ground, straight);
    const int blocks = (squares.g.n - 1) / 2;
    std::vector<uint8_t> fine =
        middle ? coast_blocks(ground, squares) : std::vector<uint8_t>(static_cast<size_t>(blocks * blocks), 1);
    // The blocks along a straight side are drawn from their corners like the far ground's; in
    // the whole ground, as the ground under their middles, like the far ground's too: the textures
    // it shows there are those of its own triangles.
    for (int bb = 0; bb < blocks; ++bb)
        for (int ba = 0; ba < blocks; ++ba)
            if (((straight & TERRAIN_SIDE_WEST) && ba == 0) || ((straight & TERRAIN_SIDE_EAST) && ba == blocks - 1) ||
                ((straight & TERRAIN_SIDE_NORTH) && bb == 0) || ((straight & TERRAIN_SIDE_SOUTH) && bb == blocks - 1))
                fine[static_cast<size_t>(bb * blocks + ba)] = 0;
    return lesser_ground(ground, squares, fine, straight, middle);
}
