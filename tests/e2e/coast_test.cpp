// The coast seen from a whole-program flight along it: every pixel of the ground in the
// cockpit's front view is put back on the ground through the view's projection, and the sea's
// blue lies exactly where the height field has the sea, so the shore in the picture follows the
// coastline rather than the edges of whole cells.
#include "cockpit_panels.h"
#include "flight_trace.h"
#include "screen_dump.h"
#include "sim/terrain.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr double CELL = 151902.5;   // ft, one cell of the height field
constexpr double DEG = 3.14159265358979 / 180.0;
constexpr float ALTITUDE = 4000.0f;
constexpr float HEADING = 135.0f;   // along the shore, the sea on the right

// The sea's lit blue: blue well above red and green. No land texture near this shore is blue.
bool sea_colour(const uint8_t* c) { return c[2] > c[0] + 30 && c[2] > c[1] + 12; }
// The head-up display's symbols are pure green, over land and sea alike.
bool symbol_colour(const uint8_t* c) { return c[0] == 0 && c[2] == 0 && c[1] > 100; }

// Whether the sub-square of the height field under a point has the sea's level at all four of
// its samples, so both its triangles are sea. The ground height works in whole feet, so on a
// shore rising a foot or two over a sub-square it reads 0 for a strip of land beside the
// waterline; only the samples tell that strip from the sea.
class sea_samples {
public:
    sea_samples() : image_(read_file(std::string(TORVANE_GAME_DIR) + "/theater/tvx/tvx.grp")) {}

    bool sea_at(double north, double east) const {
        const double from_north = terrain_grid(0).rows * TERRAIN_CELL - (north + TERRAIN_CELL);
        const double e = east + TERRAIN_CELL;
        if (from_north < 0.0 || e < 0.0) return false;
        const int column = static_cast<int>(e / TERRAIN_CELL), row = static_cast<int>(from_north / TERRAIN_CELL);
        const terrain_grid_size grid = terrain_grid(2);
        if (column >= grid.columns || row >= grid.rows) return false;
        const terrain_height_descriptor d = terrain_height_cell(column, row);
        const double sub_x = TERRAIN_CELL / (d.nx - 1), sub_y = TERRAIN_CELL / (d.ny - 1);
        const int i = std::min(static_cast<int>((e - column * TERRAIN_CELL) / sub_x), d.nx - 2);
        const int j = std::min(static_cast<int>((from_north - row * TERRAIN_CELL) / sub_y), d.ny - 2);
        for (int b = j; b <= j + 1; ++b)
            for (int a = i; a <= i + 1; ++a) {
                const size_t at = static_cast<size_t>(d.sample_offset) + static_cast<size_t>(b * d.nx + a) * TERRAIN_SAMPLE_SIZE;
                if (at + 2 > image_.size()) return false;
                int16_t height = 0;
                std::memcpy(&height, image_.data() + at, 2);
                if (height > 0) return false;
            }
        return true;
    }

private:
    std::string image_;
};

}  // namespace

TEST(Coast, TheShoreInTheFrontViewFollowsTheHeightFieldsCoastline) {
    // Where the long diagonal shore crosses the parallel through the middle of a cell row, well
    // away from the river's mouth.
    double north = 0.0, east = 0.0;
    {
        sample_ground ground;
        north = 2.5 * CELL;
        for (east = 0.0; east < 14 * CELL && ground.height(north, east) <= 0.0; east += 100.0) {}
        ASSERT_LT(east, 14 * CELL) << "a coast on that parallel";
        // Start a little back along the shore, so the coast runs ahead of the aircraft.
        north += 6000.0;
        east -= 6000.0;
    }

    const placed_dump d = fly_placed_and_dump("instant1", north, east, ALTITUDE, HEADING, "100 dump coast\n140 close\n", "coast");
    ASSERT_TRUE(d.picture.ok);
    const screen_dump& picture = d.picture;
    const screen_dump_palette& palette = d.palette;
    const std::vector<trace_line>& trace = d.trace;
    ASSERT_FALSE(trace.empty());
    // The line of the pass that drew the dump.
    const trace_line* at = &trace.front();
    for (const trace_line& t : trace)
        if (t.tick - FLIGHT_START_TICK <= 100) at = &t;

    const loaded_panel front = generated_panel(0);
    sample_ground ground;
    const sea_samples samples;
    const double h = at->heading * DEG, pitch = at->pitch * DEG;
    ASSERT_LT(std::fabs(at->roll), 0.5) << "level wings keep the projection simple";
    const double horizon = front.window.y + front.window.height / 2.0 + 320.0 * front.offset + 320.0 * std::tan(pitch);
    int sea = 0, land = 0, wrong = 0, boundary_rows = 0;
    for (int y = static_cast<int>(horizon) + 12; y < front.window.y + front.window.height && y < screen_dump::H; ++y) {
        // Ahead and to the right on the ground under this row and column.
        const double ahead = at->altitude * 320.0 / (y + 0.5 - horizon);
        // A pixel covers this much ground across; the height field's coast is judged at a
        // margin of a few pixels' and a few hundred feet around the point.
        const double margin = 600.0 + 3.0 * ahead / 320.0 * (1.0 + ahead / at->altitude);
        bool row_sea = false, row_land = false;
        for (int x = front.window.x; x < front.window.x + front.window.width; ++x) {
            if (!front.sees(x, y)) continue;
            const double right = ahead * (x + 0.5 - 320.0) / 320.0;
            const double n = at->north + ahead * std::cos(h) - right * std::sin(h);
            const double e = at->east + ahead * std::sin(h) + right * std::cos(h);
            int wet = 0, dry = 0;
            for (int k = 0; k < 9; ++k) {
                const double a = k * 45.0 * DEG, d = k == 8 ? 0.0 : margin;
                const double pn = n + d * std::cos(a), pe = e + d * std::sin(a);
                wet += samples.sea_at(pn, pe);
                dry += ground.height(pn, pe) > 0.0f;
            }
            const uint8_t* colour = palette.rgb[picture.at(x, y)];
            if (symbol_colour(colour)) continue;
            const bool blue = sea_colour(colour);
            if (blue) {
                ++sea;
                row_sea = true;
            } else {
                ++land;
                row_land = true;
            }
            // Surely sea or surely land: the picture must agree.
            if ((wet == 9 && !blue) || (dry == 9 && blue)) {
                ++wrong;
                if (wrong <= 10)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << (blue ? "sea" : "land") << " but the ground at "
                                  << n << " north " << e << " east is " << (wet == 9 ? "sea" : "land");
            }
        }
        boundary_rows += row_sea && row_land;
    }
    EXPECT_GT(sea, 5000);
    EXPECT_GT(land, 5000);
    EXPECT_GT(boundary_rows, 100) << "the shore runs down the picture";
    // Shifting the ground a sixteenth of a cell sideways already puts thousands of pixels wrong,
    // so a coast stepping by whole cells cannot pass.
    EXPECT_EQ(wrong, 0);
}
