// The far ground of a terrain cell: every other sample of the ground's grid, its squares split as
// the ground's own are, each triangle with the material of the ground's triangle under its middle.
// The middle ground: the same but along the coast, meeting the finer triangles without a gap. A
// ground beside a far cell: straight where it meets that one.
#include "view/terrain_far.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

struct TerrainFar : ::testing::Test {
    std::array<rw_material*, 2> covers{};
    void SetUp() override {
        rw_kit_close();
        rw_kit_set_hooks({});
        ASSERT_TRUE(rw_kit_open());
        for (size_t k = 0; k < covers.size(); ++k) {
            covers[k] = rw_material_create();
            rw_material_set_color(covers[k], k == 0 ? 1.0f : 0.0f, 0.5f, 0.0f);
        }
    }
    void TearDown() override {
        for (rw_material* m : covers) rw_material_release(m);
        rw_kit_close();
    }
    // A ground of 5 by 5 samples 100 ft apart, rows from the north (z from -400 to 0), heights
    // by sample; every sub-square split from its north-east corner to its south-west one. The
    // western half (sub-squares of columns 0 and 1) is cover 0, the eastern half cover 1.
    rw_clump* ground(const std::array<std::array<float, 5>, 5>& heights) {
        rw_clump* c = rw_clump_create(25, 32);
        for (int b = 0; b < 5; ++b)
            for (int a = 0; a < 5; ++a) rw_clump_add_vertex(c, 100.0f * a, heights[static_cast<size_t>(b)][static_cast<size_t>(a)], 100.0f * b - 400.0f);
        for (int b = 0; b < 4; ++b)
            for (int a = 0; a < 4; ++a) {
                const int32_t nw = b * 5 + a + 1, ne = nw + 1, sw = nw + 5, se = sw + 1;
                const int32_t first[3] = {nw, sw, ne}, second[3] = {ne, sw, se};
                for (const int32_t* t : {first, second}) rw_polygon_set_material(c, rw_clump_add_polygon(c, 3, t), covers[a < 2 ? 0 : 1]);
            }
        rw_clump_compact(c);
        return c;
    }
};

// A triangle's corners as sample places (column, row) of a grid of 100 ft, in their order but
// starting from the least, so the same triangle turning the same way reads the same.
using place = std::pair<int, int>;
std::array<place, 3> places_of(const rw_clump* c, const rw_polygon* p) {
    std::array<place, 3> out{};
    for (int i = 0; i < 3; ++i) {
        const rw_vec3& v = rw_clump_vertex(c, rw_polygon_vertex(c, p, i))->position;
        out[static_cast<size_t>(i)] = {static_cast<int>(std::lround(v.x / 100.0f)), static_cast<int>(std::lround(v.z / 100.0f))};
    }
    std::rotate(out.begin(), std::min_element(out.begin(), out.end()), out.end());
    return out;
}

// Every triangle of a model by its corners' places, with its material.
std::map<std::array<place, 3>, rw_material*> triangles_of(const rw_clump* c) {
    std::map<std::array<place, 3>, rw_material*> out;
    for (int32_t i = 0; i < rw_clump_polygon_count(c); ++i) out[places_of(c, rw_clump_polygon(c, i))] = rw_polygon_material(rw_clump_polygon(c, i));
    return out;
}

TEST_F(TerrainFar, EveryOtherSampleWithTheCoverUnderEachTrianglesMiddle) {
    // Flat but for a hill at the middle sample: each square is split along its diagonal that
    // keeps clear of the hill, whose ends both lie at 0.
    std::array<std::array<float, 5>, 5> heights{};
    heights[2][2] = 50.0f;
    rw_clump* c = ground(heights);
    rw_clump* far = terrain_far_ground_build(c);
    ASSERT_NE(far, nullptr);
    ASSERT_EQ(rw_clump_vertex_count(far), 9);
    // The samples where they lie on the ground, the hill's among them.
    std::set<std::array<float, 3>> samples;
    for (int32_t v = 1; v <= rw_clump_vertex_count(far); ++v) {
        const rw_vec3& p = rw_clump_vertex(far, v)->position;
        samples.insert({p.x, p.y, p.z});
    }
    for (const std::array<float, 3>& s : {std::array<float, 3>{0, 0, -400}, {200, 0, -400}, {200, 50, -200}, {400, 0, 0}})
        EXPECT_EQ(samples.count(s), 1u) << s[0] << "," << s[1] << "," << s[2];
    ASSERT_EQ(rw_clump_polygon_count(far), 8);
    struct triangle_case {
        std::array<place, 3> corners;
        int cover;
    };
    const triangle_case triangles[] = {
        {{{{0, -4}, {0, -2}, {2, -4}}}, 0},   // north-west square: north-west, south-west, north-east
        {{{{0, -2}, {2, -2}, {2, -4}}}, 0},   // and south-west, south-east, north-east
        {{{{2, -4}, {2, -2}, {4, -2}}}, 1},   // north-east square, over the eastern cover: north-west, south-west, south-east
        {{{{2, -4}, {4, -2}, {4, -4}}}, 1},   // and north-west, south-east, north-east
        {{{{2, -2}, {2, 0}, {4, -2}}}, 1},    // south-east square: north-west, south-west, north-east
        {{{{2, 0}, {4, 0}, {4, -2}}}, 1},
    };
    const auto drawn = triangles_of(far);
    for (const triangle_case& t : triangles) {
        const auto at = drawn.find(t.corners);
        ASSERT_NE(at, drawn.end()) << t.corners[0].first << "," << t.corners[0].second;
        EXPECT_EQ(at->second, covers[static_cast<size_t>(t.cover)]) << t.corners[0].first << "," << t.corners[0].second;
    }
    // Seen from above every triangle turns counter-clockwise, as the ground's do: its normal up.
    for (int32_t i = 0; i < rw_clump_polygon_count(far); ++i) EXPECT_GT(rw_polygon_normal(far, rw_clump_polygon(far, i)).y, 0.0f) << i;
    rw_clump_destroy(far);
    rw_clump_destroy(c);
}

TEST_F(TerrainFar, ASquareSplitsAlongTheDiagonalWhoseEndsLieNearerInHeight) {
    // The north-west square: its north-west and south-east samples 10 ft apart in height, its
    // north-east one 300 ft above the south-west one. The fine ground is split the other way.
    std::array<std::array<float, 5>, 5> heights{};
    heights[2][2] = 10.0f;
    heights[0][2] = 300.0f;
    rw_clump* c = ground(heights);
    rw_clump* far = terrain_far_ground_build(c);
    ASSERT_NE(far, nullptr);
    const auto drawn = triangles_of(far);
    // Through north-west and south-east.
    for (const std::array<place, 3>& t : {std::array<place, 3>{{{0, -4}, {0, -2}, {2, -2}}}, std::array<place, 3>{{{0, -4}, {2, -2}, {2, -4}}}})
        EXPECT_EQ(drawn.count(t), 1u) << t[1].first << "," << t[1].second;
    rw_clump_destroy(far);
    rw_clump_destroy(c);
}

// A ground of n by n samples 100 ft apart as the generator lays a cell's: rows from the north (z
// from -(n - 1) * 100 to 0), every sub-square split from its north-east corner to its south-west
// one, each triangle with the material `cover` gives it (t 0 the western one).
rw_clump* grid_ground(int n, const std::function<float(int, int)>& height,
                      const std::function<rw_material*(int, int, int)>& cover) {
    rw_clump* c = rw_clump_create(n * n, 2 * (n - 1) * (n - 1));
    for (int b = 0; b < n; ++b)
        for (int a = 0; a < n; ++a) rw_clump_add_vertex(c, 100.0f * a, height(a, b), 100.0f * (b - (n - 1)));
    for (int b = 0; b + 1 < n; ++b)
        for (int a = 0; a + 1 < n; ++a) {
            const int32_t nw = b * n + a + 1, ne = nw + 1, sw = nw + n, se = sw + 1;
            const int32_t first[3] = {nw, sw, ne}, second[3] = {ne, sw, se};
            rw_polygon_set_material(c, rw_clump_add_polygon(c, 3, first), cover(a, b, 0));
            rw_polygon_set_material(c, rw_clump_add_polygon(c, 3, second), cover(a, b, 1));
        }
    rw_clump_compact(c);
    return c;
}

// How many triangles hold each edge, by its two places.
std::map<std::pair<place, place>, int> edge_uses(const rw_clump* c) {
    std::map<std::pair<place, place>, int> uses;
    for (int32_t i = 0; i < rw_clump_polygon_count(c); ++i) {
        const std::array<place, 3> t = places_of(c, rw_clump_polygon(c, i));
        for (int k = 0; k < 3; ++k) {
            place a = t[static_cast<size_t>(k)], b = t[static_cast<size_t>((k + 1) % 3)];
            if (b < a) std::swap(a, b);
            ++uses[{a, b}];
        }
    }
    return uses;
}

// The edges only one triangle holds, the model's outline, once each edge is checked to be held
// by two triangles at most.
std::set<std::pair<place, place>> outline_of(const rw_clump* c) {
    std::set<std::pair<place, place>> outline;
    for (const auto& [e, n] : edge_uses(c)) {
        EXPECT_LE(n, 2) << "the edge from " << e.first.first << "," << e.first.second;
        if (n == 1) outline.insert(e);
    }
    return outline;
}

// The area the triangles cover seen from above, in sub-squares, once each is checked to turn
// counter-clockwise seen from above (its normal up), as the ground's do.
double area_of(const rw_clump* c) {
    double area = 0.0;
    for (int32_t i = 0; i < rw_clump_polygon_count(c); ++i) {
        const rw_polygon* p = rw_clump_polygon(c, i);
        EXPECT_GT(rw_polygon_normal(c, p).y, 0.0f) << i;
        const std::array<place, 3> t = places_of(c, p);
        const int ax = t[1].first - t[0].first, az = t[1].second - t[0].second;
        const int bx = t[2].first - t[0].first, bz = t[2].second - t[0].second;
        area += std::fabs(ax * bz - bx * az) / 2.0;
    }
    return area;
}

struct TerrainMiddle : TerrainFar {
    std::array<rw_material*, 4> variants{};   // one cover's four textures
    rw_material* sea = nullptr;               // untextured
    void SetUp() override {
        TerrainFar::SetUp();
        // The textures wait to be read, as the ground's do until drawn: only their names count.
        rw_kit_hooks hooks{};
        hooks.read_image = [](const char*, int32_t) -> image_record* { return nullptr; };
        rw_kit_set_hooks(hooks);
        const char* names[4] = {"scrub", "scrubb", "scrubc", "scrubd"};
        for (size_t k = 0; k < variants.size(); ++k) {
            variants[k] = rw_material_create();
            rw_texture* t = rw_texture_get_later(names[k]);
            ASSERT_NE(t, nullptr);
            rw_material_set_texture(variants[k], t);
        }
        sea = rw_material_create();
        rw_material_set_color(sea, 0.1f, 0.2f, 0.4f);
    }
    void TearDown() override {
        for (rw_material* m : variants) rw_material_release(m);
        rw_material_release(sea);
        TerrainFar::TearDown();
    }
    // Land of one cover whose variants never repeat across an edge, as the generator draws them:
    // four apart by sub-square and triangle.
    rw_material* land(int a, int b, int t) const { return variants[static_cast<size_t>((2 * a + t + 2 * b) % 4)]; }
};

// Hilly enough that no sample lies on the plane of its neighbours.
float hills(int a, int b) { return 40.0f * static_cast<float>((a * 7 + b * 13) % 5) + 3.0f * static_cast<float>(a * b); }

TEST_F(TerrainMiddle, TheCoastKeepsItsTrianglesAndEverythingMeetsWithoutAGap) {
    // 13 samples a side: six squares of four sub-squares each way. The sea covers the western
    // sub-squares of the second square of the second row, so that square holds sea and land.
    constexpr int N = 13;
    auto cover = [&](int a, int b, int t) { return (a == 2 && (b == 2 || b == 3)) ? sea : land(a, b, t); };
    rw_clump* c = grid_ground(N, hills, cover);
    rw_clump* middle = terrain_ground_meeting_far_build(c, true, 0);
    ASSERT_NE(middle, nullptr);

    // The coast's square: its own eight triangles, each with its own material.
    std::map<std::array<place, 3>, rw_material*> fine;
    for (int32_t i = 0; i < rw_clump_polygon_count(c); ++i) fine[places_of(c, rw_clump_polygon(c, i))] = rw_polygon_material(rw_clump_polygon(c, i));
    int kept = 0;
    for (int32_t i = 0; i < rw_clump_polygon_count(middle); ++i) {
        const rw_polygon* p = rw_clump_polygon(middle, i);
        const std::array<place, 3> t = places_of(middle, p);
        bool in_coast_square = true;
        for (const place& q : t) in_coast_square = in_coast_square && q.first >= 2 && q.first <= 4 && q.second >= 2 - (N - 1) && q.second <= 4 - (N - 1);
        if (!in_coast_square) continue;
        ++kept;
        const auto own = fine.find(t);
        ASSERT_NE(own, fine.end()) << "a triangle of the coast's square that the ground does not have";
        EXPECT_EQ(rw_polygon_material(p), own->second);
    }
    EXPECT_EQ(kept, 8);

    // Every edge inside the cell is held by two triangles, so nothing shows through; the cell's
    // outline is the ground's own, a sample every 100 ft, so the next cell meets it whatever its
    // detail.
    EXPECT_EQ(outline_of(middle), outline_of(c));
    // The triangles cover the cell once, all turning counter-clockwise seen from above.
    EXPECT_DOUBLE_EQ(area_of(middle), (N - 1) * (N - 1));
    // Far fewer triangles than the ground's.
    EXPECT_LT(rw_clump_polygon_count(middle), rw_clump_polygon_count(c) / 2);
    rw_clump_destroy(middle);
    rw_clump_destroy(c);
}

TEST_F(TerrainMiddle, ASquareAwayFromTheCoastAndTheEdgeIsTwoTrianglesOfItsCorners) {
    // 13 samples, all land: the square of samples 4 to 6 across and down has no finer neighbour.
    auto height = [](int a, int b) { return (a == 6 && b == 4) ? 300.0f : (a == 4 && b == 6) ? 280.0f : 0.0f; };
    rw_clump* c = grid_ground(13, height, [&](int a, int b, int t) { return land(a, b, t); });
    rw_clump* middle = terrain_ground_meeting_far_build(c, true, 0);
    ASSERT_NE(middle, nullptr);
    std::vector<std::array<place, 3>> inside;
    for (int32_t i = 0; i < rw_clump_polygon_count(middle); ++i) {
        const std::array<place, 3> t = places_of(middle, rw_clump_polygon(middle, i));
        bool in = true;
        for (const place& q : t) in = in && q.first >= 4 && q.first <= 6 && q.second >= 4 - 12 && q.second <= 6 - 12;
        if (in) inside.push_back(t);
    }
    // Its north-east and south-west corners lie high: split from north-west to south-east.
    std::vector<std::array<place, 3>> expected{{{{4, -8}, {4, -6}, {6, -6}}}, {{{4, -8}, {6, -6}, {6, -8}}}};
    std::sort(inside.begin(), inside.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(inside, expected);
    rw_clump_destroy(middle);
    rw_clump_destroy(c);
}

TEST_F(TerrainMiddle, NeighbouringTrianglesShowDifferentVariantsOfTheirCover) {
    rw_clump* c = grid_ground(13, hills, [&](int a, int b, int t) { return land(a, b, t); });
    rw_clump* middle = terrain_ground_meeting_far_build(c, true, 0);
    ASSERT_NE(middle, nullptr);
    std::map<std::pair<place, place>, std::vector<rw_material*>> by_edge;
    for (int32_t i = 0; i < rw_clump_polygon_count(middle); ++i) {
        const rw_polygon* p = rw_clump_polygon(middle, i);
        rw_material* m = rw_polygon_material(p);
        EXPECT_NE(std::find(variants.begin(), variants.end(), m), variants.end()) << "the cover stays";
        const std::array<place, 3> t = places_of(middle, p);
        for (int k = 0; k < 3; ++k) {
            place a = t[static_cast<size_t>(k)], b = t[static_cast<size_t>((k + 1) % 3)];
            if (b < a) std::swap(a, b);
            by_edge[{a, b}].push_back(m);
        }
    }
    for (const auto& [e, ms] : by_edge)
        if (ms.size() == 2) {
            EXPECT_NE(ms[0], ms[1]) << "the edge from " << e.first.first << "," << e.first.second;
        }
    rw_clump_destroy(middle);
    rw_clump_destroy(c);
}

// A cell beside one drawn far meets that one's straight side: the ground, or its middle ground,
// drawn with those sides from every other sample of theirs and every other side from all of its
// samples, covering the cell once without a gap inside; the whole ground keeps its own triangles
// away from the straight sides. The far ground's sides are all straight.
TEST_F(TerrainMiddle, AGroundBesideAFarCellTakesItsStraightSides) {
    constexpr int N = 13;
    auto cover = [&](int a, int b, int t) { return (a == 2 && (b == 2 || b == 3)) ? sea : land(a, b, t); };
    rw_clump* c = grid_ground(N, hills, cover);
    struct side_case {
        const char* name;
        bool far, middle;
        int straight;
    };
    const side_case cases[] = {
        {"whole, its east side straight", false, false, TERRAIN_SIDE_EAST},
        {"whole, its north and west sides straight", false, false, TERRAIN_SIDE_NORTH | TERRAIN_SIDE_WEST},
        {"middle, its south side straight", false, true, TERRAIN_SIDE_SOUTH},
        {"middle, every side straight", false, true, TERRAIN_SIDES_ALL},
        {"far", true, false, TERRAIN_SIDES_ALL},
    };
    const auto ground_triangles = triangles_of(c);
    for (const side_case& k : cases) {
        rw_clump* lesser = k.far ? terrain_far_ground_build(c) : terrain_ground_meeting_far_build(c, k.middle, k.straight);
        ASSERT_NE(lesser, nullptr) << k.name;
        // The outline wanted: each side a step of one sample, or of two along a straight side.
        std::set<std::pair<place, place>> wanted;
        auto side = [&](int straight_bit, place from, int da, int db) {
            const int step = (k.straight & straight_bit) ? 2 : 1;
            for (int i = 0; i + step < N; i += step) {
                const int j = i + step;
                place p{from.first + da * i, from.second + db * i}, q{from.first + da * j, from.second + db * j};
                if (q < p) std::swap(p, q);
                wanted.insert({p, q});
            }
        };
        side(TERRAIN_SIDE_NORTH, {0, -(N - 1)}, 1, 0);
        side(TERRAIN_SIDE_SOUTH, {0, 0}, 1, 0);
        side(TERRAIN_SIDE_WEST, {0, -(N - 1)}, 0, 1);
        side(TERRAIN_SIDE_EAST, {N - 1, -(N - 1)}, 0, 1);
        SCOPED_TRACE(k.name);
        EXPECT_EQ(outline_of(lesser), wanted);
        EXPECT_DOUBLE_EQ(area_of(lesser), (N - 1) * (N - 1));
        if (!k.far && !k.middle) {
            // Squares two samples or more from the straight sides are the ground's own.
            int kept = 0;
            for (const auto& [t, m] : triangles_of(lesser)) {
                auto beside_straight = [&](const place& q) {
                    return ((k.straight & TERRAIN_SIDE_EAST) && q.first > N - 3) || ((k.straight & TERRAIN_SIDE_WEST) && q.first < 2) ||
                           ((k.straight & TERRAIN_SIDE_NORTH) && q.second < -(N - 3)) ||
                           ((k.straight & TERRAIN_SIDE_SOUTH) && q.second > -2);
                };
                if (std::any_of(t.begin(), t.end(), beside_straight)) continue;
                ++kept;
                const auto own = ground_triangles.find(t);
                ASSERT_NE(own, ground_triangles.end());
                EXPECT_EQ(m, own->second);
            }
            EXPECT_GT(kept, 100);
        }
        rw_clump_destroy(lesser);
    }
    rw_clump_destroy(c);
}

// The open sea's flat polygon, its corners every sample along its square's sides, has no far or
// middle ground of its own; beside a far cell it keeps every other corner along the straight
// sides, where the far ground has its vertices there, and the same square.
TEST_F(TerrainFar, TheOpenSeaKeepsEveryOtherCornerAlongAStraightSide) {
    constexpr int N = 5;
    // Counter-clockwise seen from above from the north-west corner, as the data set writes it.
    std::vector<place> ring;
    for (int b = 0; b + 1 < N; ++b) ring.push_back({0, b - (N - 1)});
    for (int a = 0; a + 1 < N; ++a) ring.push_back({a, 0});
    for (int b = N - 1; b > 0; --b) ring.push_back({N - 1, b - (N - 1)});
    for (int a = N - 1; a > 0; --a) ring.push_back({a, -(N - 1)});
    rw_clump* sea = rw_clump_create(static_cast<int32_t>(ring.size()), 1);
    std::vector<int32_t> corners;
    for (const place& q : ring) corners.push_back(rw_clump_add_vertex(sea, 100.0f * q.first, 0.0f, 100.0f * q.second));
    rw_polygon_set_material(sea, rw_clump_add_polygon(sea, static_cast<int32_t>(corners.size()), corners.data()), covers[0]);
    rw_clump_compact(sea);
    EXPECT_EQ(terrain_far_ground_build(sea), nullptr);
    EXPECT_EQ(terrain_ground_meeting_far_build(sea, true, 0), nullptr);
    EXPECT_EQ(terrain_ground_meeting_far_build(sea, false, 0), nullptr) << "no straight side: the sea itself";
    EXPECT_EQ(terrain_ground_meeting_far_build(sea, true, TERRAIN_SIDE_EAST), nullptr) << "no middle ground";
    for (int straight : {TERRAIN_SIDE_EAST, TERRAIN_SIDE_NORTH | TERRAIN_SIDE_WEST, TERRAIN_SIDE_SOUTH, TERRAIN_SIDES_ALL}) {
        SCOPED_TRACE(straight);
        rw_clump* met = terrain_ground_meeting_far_build(sea, false, straight);
        ASSERT_NE(met, nullptr);
        ASSERT_EQ(rw_clump_polygon_count(met), 1);
        const rw_polygon* p = rw_clump_polygon(met, 0);
        EXPECT_EQ(rw_polygon_material(p), covers[0]);
        // The corners wanted, in the sea's order: those off a straight side, or at an even place
        // along it.
        std::vector<place> wanted, got;
        for (const place& q : ring) {
            const bool odd_on = [&] {
                const bool west = q.first == 0, east = q.first == N - 1, north = q.second == -(N - 1), south = q.second == 0;
                const int along = west || east ? q.second + (N - 1) : q.first;
                return along % 2 != 0 && (((straight & TERRAIN_SIDE_WEST) && west) || ((straight & TERRAIN_SIDE_EAST) && east) ||
                                          ((straight & TERRAIN_SIDE_NORTH) && north) || ((straight & TERRAIN_SIDE_SOUTH) && south));
            }();
            if (!odd_on) wanted.push_back(q);
        }
        for (int32_t i = 0; i < p->count; ++i) {
            const rw_vec3& v = rw_clump_vertex(met, rw_polygon_vertex(met, p, i))->position;
            EXPECT_EQ(v.y, 0.0f);
            got.push_back({static_cast<int>(std::lround(v.x / 100.0f)), static_cast<int>(std::lround(v.z / 100.0f))});
        }
        EXPECT_EQ(got, wanted);
        rw_clump_destroy(met);
    }
    rw_clump_destroy(sea);
    // A polygon that is not one cell's square of samples: none.
    rw_clump* quad = rw_clump_create(4, 1);
    const int32_t q[4] = {rw_clump_add_vertex(quad, 0, 0, -400), rw_clump_add_vertex(quad, 0, 0, 0),
                          rw_clump_add_vertex(quad, 400, 0, 0), rw_clump_add_vertex(quad, 400, 0, -400)};
    rw_clump_add_polygon(quad, 4, q);
    EXPECT_EQ(terrain_ground_meeting_far_build(quad, false, TERRAIN_SIDES_ALL), nullptr);
    rw_clump_destroy(quad);
}

TEST_F(TerrainFar, WhatIsNoGroundGridHasNone) {
    std::array<std::array<float, 5>, 5> heights{};
    rw_clump* c = ground(heights);
    // A sample moved off its place in the grid.
    rw_clump_set_vertex(c, 7, 130.0f, 0.0f, -300.0f);
    EXPECT_EQ(terrain_far_ground_build(c), nullptr);
    EXPECT_EQ(terrain_ground_meeting_far_build(c, true, 0), nullptr);
    rw_clump_destroy(c);
    // Too few samples, and none at all.
    rw_clump* small = rw_clump_create(9, 0);
    for (int i = 0; i < 9; ++i) rw_clump_add_vertex(small, 100.0f * (i % 3), 0.0f, 100.0f * (i / 3));
    EXPECT_EQ(terrain_far_ground_build(small), nullptr);
    EXPECT_EQ(terrain_ground_meeting_far_build(small, true, 0), nullptr);
    rw_clump_destroy(small);
    EXPECT_EQ(terrain_far_ground_build(nullptr), nullptr);
    EXPECT_EQ(terrain_ground_meeting_far_build(nullptr, true, 0), nullptr);
}

}  // namespace
