// The terrain height field: loading and checking the file, the tile grids and the ground height.
#include "formats/mission_files.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "sim/terrain.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// The cell edge as a double; `at` and `feet` turn whole feet and thousandths into world positions
// inside world cell (0, 0).
constexpr double CELL = TERRAIN_CELL;

// One height sample and its flag byte; only TrianglesOfASubSquare sets flags, 0x08 and 0x20 on its
// first two corners, to change which triangle a point falls in.
struct sample {
    int16_t height;
    uint8_t flags;
};

// A small height field: grids of `columns` by `rows` cells (the flying area and its margin),
// each cell with its own n by n samples from `height(column, row, a, b)`.
struct grp_builder {
    // A 4 by 4 grid with 3 by 3 samples per cell, so each cell has 2 sub-squares a side, as `feet`
    // assumes.
    int columns = 4, rows = 4, n = 3;
    std::function<sample(int, int, int, int)> height = [](int, int, int, int) { return sample{0, 0}; };
    // Each grid cell gets a distinct group, 100 + 10 row + column; column 1, row 2 gives 121, the
    // value read for world cell (0, 0).
    std::function<int16_t(int, int)> group = [](int c, int r) { return static_cast<int16_t>(100 + r * 10 + c); };

    // Walks the grid row by row, columns inner, filling the group, parameter and sample-index
    // arrays in that order, then serializes the description with height_field_bytes.
    std::string build() const {
        height_field_desc f;
        f.columns = static_cast<uint16_t>(columns);
        f.rows = static_cast<uint16_t>(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                f.tile_groups.push_back(static_cast<uint16_t>(group(c, r)));
                // 7 row + column, so column 1, row 2 gives 15, the parameter checked for world
                // cell (0, 0).
                f.tile_params.push_back(static_cast<uint16_t>(7 * r + c));
                // The index r * columns + c equals the block's own position because samples are
                // appended in the same loop order.
                f.cell_samples.push_back(r * columns + c);
                height_samples_desc cell{static_cast<uint16_t>(n), static_cast<uint16_t>(n), {}, {}};
                // b is the outer loop, so sample (a, b) lands at heights[b * n + a].
                for (int b = 0; b < n; ++b)
                    for (int a = 0; a < n; ++a) {
                        sample s = height(c, r, a, b);
                        cell.heights.push_back(s.height);
                        cell.flags.push_back(s.flags);
                    }
                f.samples.push_back(cell);
            }
        return height_field_bytes(f);
    }
};

// SetUp prepares the memory stack and drops any height field left loaded, and TearDown drops it
// again, so each test starts with nothing loaded.
struct terrain_fixture : ::testing::Test {
    fatal_guard guard;
    void SetUp() override {
        init_memstack();
        terrain_free_height_field();
    }
    void TearDown() override { terrain_free_height_field(); }
    // Copies the bytes into an mmalloc block one byte longer than the data and passes it under the
    // name fixture.grp, which DamagedFilesAreRefused expects in the fatal error.
    void use(const std::string& bytes) {
        char* image = static_cast<char*>(mmalloc(bytes.size() + 1));
        std::memcpy(image, bytes.data(), bytes.size());
        terrain_use_image(image, static_cast<int32_t>(bytes.size()), "fixture.grp");
    }
    // The world point of whole feet (ex, ey) inside world cell (0, 0), ey from its north edge.
    static float at(int ex, int ey) { return terrain_ground_height(CELL - ey, ex); }
    // Whole feet into the sub-square for a given thousandth, for 2 sub-squares a cell.
    static int feet(int square, int thousandths) {
        // With 3 samples a side, a sub-square is half a cell wide.
        double sub = CELL / 2;
        // The sub-square's start truncated to whole feet plus the fraction rounded up; thousandths
        // 0 lands on the corner sample itself.
        return static_cast<int>(std::trunc(square * sub)) + static_cast<int>(std::ceil(thousandths / 1000.0 * sub));
    }
};
using Terrain = terrain_fixture;

// With no height field any point reads as height 0 and any tile group as 0.
TEST_F(Terrain, NothingLoadedIsSeaLevel) {
    EXPECT_FALSE(terrain_loaded());
    EXPECT_EQ(terrain_ground_height(50000.0, 70000.0), 0.0f);
    EXPECT_EQ(terrain_tile_group(0, 0), 0);
}

TEST_F(Terrain, TrianglesOfASubSquare) {
    // World cell (0, 0) is grid column 1, row 2. Its first sub-square has the corners
    // P00 100, P10 300, P01 500, P11 9000; flags as each case sets them.
    struct row {
        const char* name;
        uint8_t p00_flags, p10_flags;
        int u, v;
        float expected;
    };
    // Without flags the height follows the plane through P00, P10 and P01: u = v = 500 gives 100 +
    // 0.5 × 200 + 0.5 × 400 = 400, and even u = v = 999 stays on it, about 699, so P11's 9000 has
    // no pull; with 0x20 on P10 the same point reads 8983.
    const row table[] = {
        {"corner", 0, 0, 0, 0, 100.0f},
        {"plane through P00, P10, P01", 0, 0, 500, 500, 400.0f},
        {"near P11 without flags", 0, 0, 999, 999, 699.0f},
        {"near P11, split from the east", 0, 0x20, 999, 999, 8983.0f},
        {"split from the east, lower triangle", 0, 0x20, 400, 500, 100.0f + (400 * 500 + 200 * 400) / 1000},
        {"split from the base, u above v", 0x08, 0, 750, 250, 2425.0f},
        {"split from the base, u below v", 0x08, 0, 250, 750, 2525.0f},
        {"east flag wins over the base flag", 0x08, 0x20, 250, 250, 100.0f + (400 * 250 + 200 * 250) / 1000},
    };
    // Only grid column 1, row 2 gets nonzero samples; h is indexed [b][a], so P10 is 300 and P01
    // is 500.
    for (const auto& r : table) {
        grp_builder b;
        b.height = [&](int c, int rw, int a, int bb) -> sample {
            if (c != 1 || rw != 2) return {0, 0};
            const int16_t h[3][3] = {{100, 300, 0}, {500, 9000, 0}, {0, 0, 0}};
            uint8_t flags = a == 0 && bb == 0 ? r.p00_flags : (a == 1 && bb == 0 ? r.p10_flags : 0);
            return {h[bb][a], flags};
        };
        use(b.build());
        // u runs east and v south from the cell's north-west corner, as thousandths of the first
        // sub-square.
        EXPECT_EQ(at(feet(0, r.u), feet(0, r.v)), r.expected) << r.name;
    }
}

TEST_F(Terrain, CellCornersAreTheirSamples) {
    grp_builder b;
    // Each sample encodes its place as 1000 row + 100 column + 10 b + a, so a corner's height
    // names its grid cell.
    b.height = [](int c, int r, int a, int bb) { return sample{static_cast<int16_t>(1000 * r + 100 * c + 10 * bb + a), 0}; };
    // For x = y = 0 the point is the north-west corner of world cell (0, 0), grid column 1, row 2,
    // whose first sample is 2100.
    use(b.build());
    // North-west corners of the four world cells: cell (X, Y) is grid column X + 1, row 2 - Y.
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(terrain_ground_height((y + 1) * CELL, x * CELL), 1000 * (2 - y) + 100 * (x + 1))
                << x << "," << y;
}

TEST_F(Terrain, BeyondTheMapFoldsIntoTheBorderCells) {
    grp_builder b;
    b.height = [](int c, int r, int a, int bb) { return sample{static_cast<int16_t>(1000 * r + 100 * c + 10 * bb + a), 0}; };
    use(b.build());
    // World row 2 is grid row 2 - 2 = 0, the northern margin; the 5000 and 40000 offsets keep the
    // point off cell edges.
    const double north = 2 * CELL + 5000.0, east = 40000.0;   // inside the northern margin row
    float margin = terrain_ground_height(north, east);
    // Ten or a million cells further north fold into the same margin cell at the same offset.
    EXPECT_EQ(terrain_ground_height(north + 10 * CELL, east), margin);
    EXPECT_EQ(terrain_ground_height(north + 1e6 * CELL, east), margin);
    // Far south: the southern margin row, at the same place in the cell.
    float south = terrain_ground_height(-CELL + 5000.0, east);
    EXPECT_EQ(terrain_ground_height(-CELL + 5000.0 - 7 * CELL, east), south);
    // The southern margin is grid row 3, whose samples sit 3000 above row 0's, so the heights
    // differ.
    EXPECT_NE(south, margin);
    // Far east and far west: the outermost columns.
    EXPECT_EQ(terrain_ground_height(north, 2 * CELL + 300.0 + 5 * CELL), terrain_ground_height(north, 2 * CELL + 300.0));
    EXPECT_EQ(terrain_ground_height(north, -CELL + 300.0 - 3 * CELL), terrain_ground_height(north, -CELL + 300.0));
    // A non-finite coordinate on either axis gives 0 rather than a folded cell.
    EXPECT_EQ(terrain_ground_height(NAN, east), 0.0f);
    EXPECT_EQ(terrain_ground_height(north, INFINITY), 0.0f);
}

TEST_F(Terrain, TileGridsClampIntoTheirEdges) {
    grp_builder b;
    use(b.build());
    // Grid A holds 100 + 10 row + column; world cell (x, y) is column x + 1, row 2 - y.
    EXPECT_EQ(terrain_tile_group(0, 0), 100 + 20 + 1);
    EXPECT_EQ(terrain_tile_group(1, 1), 100 + 10 + 2);
    // Out-of-range positions clamp: west stays at column 0, south at row 3, and (50, 50) lands at
    // column 3, row 0.
    EXPECT_EQ(terrain_tile_group(-1, 0), 100 + 20 + 0);
    EXPECT_EQ(terrain_tile_group(0, -1), 100 + 30 + 1);
    EXPECT_EQ(terrain_tile_group(50, 50), 100 + 0 + 3);
    EXPECT_EQ(terrain_tile_group(-50, -50), 100 + 30 + 0);
    EXPECT_EQ(terrain_tile_param(0, 0), 7 * 2 + 1);
    EXPECT_EQ(terrain_height_cell(-3, 99).nx, 3);
}

// A missing file throws fatal_error carrying the message, the path from path_buffers[0] and the
// number 3.
TEST_F(Terrain, MissingFileIsFatal) {
    alloc_path_buffers();
    std::strcpy(path_buffers[0], "cd:theater\\nowhere.grp");
    try {
        terrain_load_height_field();
        FAIL();
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.message, "Failed to load .GRP'");
        EXPECT_EQ(e.file_name, "cd:theater\\nowhere.grp");
        EXPECT_EQ(e.number, 3);
    }
    free_path_buffers();
}

// Each case changes one field or cuts the file; every one must be refused naming fixture.grp.
TEST_F(Terrain, DamagedFilesAreRefused) {
    grp_builder b;
    const std::string good = b.build();
    auto patch16 = [&](size_t at, int16_t v) {
        std::string s = good;
        std::memcpy(&s[at], &v, 2);
        return s;
    };
    auto patch32 = [&](size_t at, int32_t v) {
        std::string s = good;
        std::memcpy(&s[at], &v, 4);
        return s;
    };
    // The 32-bit value at byte 16 locates grid C, whose first 16-bit entry is a descriptor index;
    // index × 8 is the descriptor's offset d, and d, d + 4 and d + 6 are the fields patched below.
    int32_t grid_c;
    std::memcpy(&grid_c, &good[16], 4);
    int16_t first_descriptor;
    std::memcpy(&first_descriptor, &good[static_cast<size_t>(grid_c)], 2);
    size_t d = static_cast<size_t>(first_descriptor) * 8;
    const std::pair<const char*, std::string> cases[] = {
        {"short header", good.substr(0, 20)},
        {"grid A past the end", patch32(0, static_cast<int32_t>(good.size()))},
        {"no columns", patch16(4, 0)},
        {"negative rows", patch16(22, -4)},
        {"descriptor index past the end", patch16(static_cast<size_t>(grid_c), 30000)},
        {"negative descriptor index", patch16(static_cast<size_t>(grid_c), -1)},
        {"one sample a row", patch16(d + 4, 1)},
        {"too many samples", patch16(d + 6, 256)},
        {"samples past the end", patch32(d, static_cast<int32_t>(good.size()) - 8)},
        {"truncated samples", good.substr(0, good.size() - 1)},
    };
    for (const auto& [name, bytes] : cases) {
        try {
            use(bytes);
            ADD_FAILURE() << name;
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, "terrain - damaged .GRP file") << name;
            EXPECT_EQ(e.file_name, "fixture.grp") << name;
        }
    }
    // The untouched bytes load, so each refusal came from its patch alone.
    use(good);
    EXPECT_TRUE(terrain_loaded());
}

}  // namespace
