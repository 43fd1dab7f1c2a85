// The generated terrain cells against the height field: each cell model folds its ground where
// the height field splits it, the water reaches a sub-square's diagonal wherever three of its
// corners lie at sea level, no two neighbouring ground triangles of one cover show the same
// variant of its texture, and the grid's outermost cells meet the copies of themselves that the
// world shows beyond it.
#include "sim/terrain.h"
#include "support.h"
#include "view/terrain_texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int SEA_GROUP = 16;

std::string game_path(const std::string& relative) { return std::string(TORVANE_GAME_DIR) + "/" + relative; }

template <typename T>
T value_at(const std::string& b, size_t at) {
    T v{};
    if (at + sizeof v <= b.size()) std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

// The height field file as the generator wrote it: grid A's groups and each cell's samples.
struct height_field {
    std::string bytes = read_file(game_path("theater/tvx/tvx.grp"));
    int columns() const { return value_at<int16_t>(bytes, 4); }
    int rows() const { return value_at<int16_t>(bytes, 6); }
    int group(int c, int r) const {
        return value_at<int16_t>(bytes, static_cast<size_t>(value_at<int32_t>(bytes, 0)) + 2 * static_cast<size_t>(r * columns() + c));
    }
    terrain_height_descriptor descriptor(int c, int r) const {
        const int index = value_at<int16_t>(bytes, static_cast<size_t>(value_at<int32_t>(bytes, 16)) + 2 * static_cast<size_t>(r * columns() + c));
        const size_t at = static_cast<size_t>(index) * TERRAIN_DESCRIPTOR_SIZE;
        return {value_at<int32_t>(bytes, at), value_at<int16_t>(bytes, at + 4), value_at<int16_t>(bytes, at + 6)};
    }
    int16_t height(const terrain_height_descriptor& d, int a, int b) const {
        return value_at<int16_t>(bytes, static_cast<size_t>(d.sample_offset) + static_cast<size_t>(b * d.nx + a) * TERRAIN_SAMPLE_SIZE);
    }
    uint8_t flags(const terrain_height_descriptor& d, int a, int b) const {
        return value_at<uint8_t>(bytes, static_cast<size_t>(d.sample_offset) + static_cast<size_t>(b * d.nx + a) * TERRAIN_SAMPLE_SIZE + 2);
    }
};

// The sub-square whose north-west sample is (a, b) is split along its north-west to south-east
// diagonal (1), along the other one (0), or not at all (-1), as the ground height reads its
// flags: the north-east sample's 0x20 first, then the north-west sample's 0x08.
int split_of(const height_field& f, const terrain_height_descriptor& d, int a, int b) {
    if (f.flags(d, a + 1, b) & TERRAIN_SPLIT_FROM_EAST) return 0;
    if (f.flags(d, a, b) & TERRAIN_SPLIT_FROM_BASE) return 1;
    return -1;
}

// The sub-square's two triangles as the samples' numbers in the cell model (b * nx + a + 1).
std::array<std::array<int, 3>, 2> triangles_of(const terrain_height_descriptor& d, int a, int b, int split) {
    const int nw = b * d.nx + a + 1, ne = nw + 1, sw = nw + d.nx, se = sw + 1;
    if (split == 1) return {{{nw, sw, se}, {nw, se, ne}}};
    return {{{nw, sw, ne}, {ne, sw, se}}};
}

struct ground_triangle {
    std::array<int, 3> vertices;   // numbers from 1
    std::string texture;
};

struct ground_model {
    std::vector<std::array<double, 3>> vertices;   // x east, y up, z south, ft from the cell's south-west corner
    std::vector<ground_triangle> triangles;
};

// A terrain cell's ground: the vertices and triangles of its first clump, each with its texture.
ground_model read_ground(int group) {
    ground_model m;
    std::istringstream lines(read_file(game_path("scripts/cell" + std::to_string(group) + ".rwx")));
    std::string texture = "NULL";
    for (std::string line; std::getline(lines, line);) {
        std::istringstream f(line);
        std::string word;
        f >> word;
        if (word == "clumpend") break;   // the runway's and the river's clumps follow the ground's
        if (word == "vertex") {
            std::array<double, 3> v{};
            f >> v[0] >> v[1] >> v[2];
            m.vertices.push_back(v);
        } else if (word == "texture") {
            f >> texture;
        } else if (word == "triangle") {
            ground_triangle t{{}, texture};
            f >> t.vertices[0] >> t.vertices[1] >> t.vertices[2];
            m.triangles.push_back(t);
        }
    }
    return m;
}

std::array<int, 3> sorted(std::array<int, 3> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The cover a texture draws (its first variant's name), empty for none.
std::string cover_of_texture(const std::string& texture) {
    for (const auto& variants : terrain_texture_variants)
        for (const char* name : variants)
            if (texture == name) return variants[0];
    return "";
}

TEST(GroundCells, EachCellModelFoldsItsGroundWhereTheHeightFieldSplitsIt) {
    const height_field field;
    int cells = 0;
    for (int r = 0; r < field.rows(); ++r)
        for (int c = 0; c < field.columns(); ++c) {
            const int group = field.group(c, r);
            if (group == SEA_GROUP) continue;
            SCOPED_TRACE("cell" + std::to_string(group));
            const terrain_height_descriptor d = field.descriptor(c, r);
            const ground_model model = read_ground(group);
            ASSERT_EQ(model.vertices.size(), static_cast<size_t>(d.nx * d.ny));
            std::set<std::array<int, 3>> wanted, drawn;
            for (int b = 0; b + 1 < d.ny; ++b)
                for (int a = 0; a + 1 < d.nx; ++a) {
                    const int split = split_of(field, d, a, b);
                    ASSERT_NE(split, -1) << "sub-square " << a << "," << b << " has no diagonal";
                    for (const auto& t : triangles_of(d, a, b, split)) wanted.insert(sorted(t));
                    EXPECT_EQ(model.vertices[static_cast<size_t>(b * d.nx + a)][1], field.height(d, a, b));
                }
            for (const ground_triangle& t : model.triangles) drawn.insert(sorted(t.vertices));
            EXPECT_EQ(model.triangles.size(), wanted.size());
            EXPECT_TRUE(drawn == wanted) << "the model's triangles are not the height field's";
            ++cells;
        }
    EXPECT_GT(cells, 100);
}

// A sub-square with three corners at sea level and the fourth ashore is half water when its
// diagonal joins two of the three; split the other way it would be all land, and a straight
// shore would come out as a row of teeth, a sub-square deep.
TEST(GroundCells, WhereThreeCornersLieAtSeaLevelTheWaterReachesTheDiagonal) {
    const height_field field;
    int coast = 0;
    for (int r = 0; r < field.rows(); ++r)
        for (int c = 0; c < field.columns(); ++c) {
            const terrain_height_descriptor d = field.descriptor(c, r);
            for (int b = 0; b + 1 < d.ny; ++b)
                for (int a = 0; a + 1 < d.nx; ++a) {
                    const int split = split_of(field, d, a, b);
                    const int nw = field.height(d, a, b), ne = field.height(d, a + 1, b);
                    const int sw = field.height(d, a, b + 1), se = field.height(d, a + 1, b + 1);
                    if ((nw == 0) + (ne == 0) + (sw == 0) + (se == 0) != 3) continue;
                    ++coast;
                    const bool nw_se_at_sea = nw == 0 && se == 0, ne_sw_at_sea = ne == 0 && sw == 0;
                    EXPECT_TRUE(split == 1 ? nw_se_at_sea : ne_sw_at_sea)
                        << "cell " << c << "," << r << " sub-square " << a << "," << b << ": " << nw << " " << ne << " " << sw << " " << se;
                }
        }
    EXPECT_GT(coast, 30);
}

TEST(GroundCells, NoTwoNeighbouringTrianglesOfOneCoverShowTheSameVariant) {
    const height_field field;
    // Every triangle's edges by the world positions of their ends (whole feet), across cells.
    using corner = std::pair<long, long>;
    std::map<std::pair<corner, corner>, std::vector<std::string>> edges;
    std::map<std::string, std::set<std::string>> used;
    for (int r = 0; r < field.rows(); ++r)
        for (int c = 0; c < field.columns(); ++c) {
            const int group = field.group(c, r);
            if (group == SEA_GROUP) continue;
            const ground_model model = read_ground(group);
            const double west = (c - 1) * TERRAIN_CELL, south = (field.rows() - 2 - r) * TERRAIN_CELL;
            auto at = [&](int number) {
                const auto& v = model.vertices.at(static_cast<size_t>(number - 1));
                return corner{std::lround(west + v[0]), std::lround(south - v[2])};
            };
            for (const ground_triangle& t : model.triangles) {
                const std::string cover = cover_of_texture(t.texture);
                if (cover.empty()) continue;
                used[cover].insert(t.texture);
                for (int i = 0; i < 3; ++i) {
                    corner p = at(t.vertices[static_cast<size_t>(i)]), q = at(t.vertices[static_cast<size_t>((i + 1) % 3)]);
                    if (q < p) std::swap(p, q);
                    edges[{p, q}].push_back(t.texture);
                }
            }
        }
    int shared = 0, alike = 0;
    for (const auto& [edge, textures] : edges) {
        if (textures.size() != 2 || cover_of_texture(textures[0]) != cover_of_texture(textures[1])) continue;
        ++shared;
        if (textures[0] != textures[1]) continue;
        if (++alike <= 10)
            ADD_FAILURE() << textures[0] << " on both sides of the edge from " << edge.first.first << " east "
                          << edge.first.second << " north to " << edge.second.first << " east " << edge.second.second << " north";
    }
    EXPECT_EQ(alike, 0);
    EXPECT_GT(shared, 10000);
    // Every cover the land shows comes in all its variants.
    for (const auto& [cover, textures] : used) EXPECT_EQ(textures.size(), static_cast<size_t>(TERRAIN_TEXTURE_VARIANTS)) << cover;
    EXPECT_GE(used.size(), 6u);
}

// Beyond the grid the terrain's lookups clamp into it, so the world shows each outermost cell
// again and again beside itself: its outer side meets its own inner side there. A height that
// differs between the two opens a step along the grid's edge, through which the sky shows.
TEST(GroundCells, TheGridsOutermostCellsMeetTheirCopiesBeyondIt) {
    const height_field field;
    const int columns = field.columns(), rows = field.rows();
    struct side_case {
        const char* name;
        int c0, r0, c1, r1;   // the cells: columns c0 to c1, rows r0 to r1 (from the north)
        bool across;          // the sides compared run north to south (west and east) or across
    };
    const side_case sides[] = {
        {"west", 0, 0, 0, rows - 1, true},
        {"east", columns - 1, 0, columns - 1, rows - 1, true},
        {"north", 0, 0, columns - 1, 0, false},
        {"south", 0, rows - 1, columns - 1, rows - 1, false},
    };
    int cells = 0, land = 0;
    for (const side_case& s : sides)
        for (int r = s.r0; r <= s.r1; ++r)
            for (int c = s.c0; c <= s.c1; ++c) {
                const terrain_height_descriptor d = field.descriptor(c, r);
                ASSERT_GE(std::min(d.nx, d.ny), 2);
                ++cells;
                const int n = s.across ? d.ny : d.nx;
                int steps = 0;
                for (int k = 0; k < n; ++k) {
                    const int16_t one = s.across ? field.height(d, 0, k) : field.height(d, k, 0);
                    const int16_t other = s.across ? field.height(d, d.nx - 1, k) : field.height(d, k, d.ny - 1);
                    land += one > 0;
                    if (one != other && ++steps <= 3)
                        ADD_FAILURE() << s.name << " cell " << c << "," << r << " sample " << k << ": " << one
                                      << " ft on one side, " << other << " on the other";
                }
            }
    EXPECT_EQ(cells, 2 * (rows + columns));
    EXPECT_GT(land, 100) << "land reaches the grid's edge";
}

}  // namespace
