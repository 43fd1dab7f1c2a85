// Ground lights: a light point at every runway, lit at night, and the fixed grid of lit masts.
#include "view/ground_lights.h"

#include "forces/ac.h"
#include "sim/terrain.h"
#include "view/group_draw.h"
#include "view/view.h"

#include <algorithm>

// Builds one table of light poses, one per runway of each air base followed by a 10-by-10 grid of
// masts, and draws it per camera. ground_lights_build must run before ground_lights_draw, which
// splits the table by the two counts: runway points are drawn only at night, grid points always.
std::array<render_pose, GROUND_LIGHT_POINTS_MAX> ground_light_points{};
int32_t ground_light_runway_count = 0;
int32_t ground_light_count = 0;

namespace {
constexpr int32_t RUNWAY_LIGHT_GROUP = 650, GRID_LIGHT_GROUP = 410;
constexpr double NAUTICAL_MILE = 6076.1;
constexpr int GRID_FIRST_ROW = 125, GRID_FIRST_COLUMN = 425, GRID_SIDE = 10;
constexpr int LIGHT_KIND_GRID = 2;
}  // namespace

void ground_lights_build() {
    ground_light_count = 0;
    // Clamping both counts keeps the writes inside the table, which is sized for every runway slot
    // plus the hundred grid points.
    const int bases = std::clamp(air_base_table.count, 0, AIR_BASES_MAX);
    for (int b = 0; b < bases; ++b) {
        const air_base_record& base = air_base_table.bases[b];
        const int runways = std::clamp(base.runway_count, 0, RUNWAYS_MAX);
        for (int r = 0; r < runways; ++r) {
            const runway_record& w = base.runways[r];
            // Negates the heading and wraps it into 0 to 360: a heading of 90 gives -90, then 270.
            float angle = -w.heading;
            if (angle < 0.0f) angle += 360.0f;
            ground_light_points[static_cast<size_t>(ground_light_count++)] =
                render_pose{w.east, -w.north, terrain_ground_height(w.north, w.east), 0.0f, 0.0f, angle};
        }
    }
    ground_light_runway_count = ground_light_count;
    for (int n = GRID_FIRST_ROW; n < GRID_FIRST_ROW + GRID_SIDE; ++n) {
        for (int i = GRID_FIRST_COLUMN; i < GRID_FIRST_COLUMN + GRID_SIDE; ++i) {
            // One nautical mile apart: row 125, column 425 gives x 2582342.5 and z 759512.5; the
            // height is sampled at (-z, x), as runways pass north where z holds its negation.
            const double x = NAUTICAL_MILE * i, z = NAUTICAL_MILE * n;
            ground_light_points[static_cast<size_t>(ground_light_count++)] =
                render_pose{x, z, terrain_ground_height(-z, x), 0.0f, 0.0f, 0.0f};
        }
    }
}

void ground_lights_draw(int camera_kind) {
    if (night_flag) {
        for (int k = 0; k < ground_light_runway_count; ++k)
            group_draw(RUNWAY_LIGHT_GROUP, 0, ground_light_points[static_cast<size_t>(k)], DRAW_KIND_LIGHTS, camera_kind,
                       DRAW_NO_FRAME, 0, nullptr, 0);
    }
    for (int k = ground_light_runway_count; k < ground_light_count; ++k)
        group_draw(GRID_LIGHT_GROUP, 0, ground_light_points[static_cast<size_t>(k)], LIGHT_KIND_GRID, camera_kind,
                   DRAW_NO_FRAME, 0, nullptr, 0);
}
