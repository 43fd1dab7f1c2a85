// The ownship's store stations of the generated data set lie on the generated fighter model: a
// store drawn at its station sits on the wingtip rail or the pylon there, not beside the wing.
#include "kit3d/kit3d.h"
#include "sim/vmdb.h"
#include "support.h"
#include "view/device3d.h"
#include "view/rwx.h"
#include "view/searchpath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct point {
    double x, y, z;
};
point operator-(point a, point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
point operator+(point a, point b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
point operator*(double k, point a) { return {k * a.x, k * a.y, k * a.z}; }
double dot(point a, point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
point cross(point a, point b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(point a) { return std::sqrt(dot(a, a)); }

using face = std::vector<point>;

double distance_to_segment(point p, point a, point b) {
    const point ab = b - a;
    const double t = dot(ab, ab) > 0.0 ? std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0) : 0.0;
    return length(p - (a + t * ab));
}

// Distance from a point to a flat convex polygon: to its plane where the point lies over it,
// else to its nearest edge.
double distance_to_face(point p, const face& f) {
    double nearest = std::numeric_limits<double>::max();
    for (size_t i = 0; i < f.size(); ++i) nearest = std::min(nearest, distance_to_segment(p, f[i], f[(i + 1) % f.size()]));
    point n{0, 0, 0};
    for (size_t i = 1; i + 1 < f.size(); ++i) n = n + cross(f[i] - f[0], f[i + 1] - f[0]);
    if (length(n) == 0.0) return nearest;
    n = (1.0 / length(n)) * n;
    bool inside = true;
    for (size_t i = 0; i < f.size() && inside; ++i) inside = dot(cross(f[(i + 1) % f.size()] - f[i], p - f[i]), n) >= -1e-9;
    return inside ? std::min(nearest, std::fabs(dot(p - f[0], n))) : nearest;
}

// Every polygon of a model script's clumps, in the model's own axes.
std::vector<face> faces_of(const std::string& script) {
    std::vector<face> out;
    int32_t status = 0;
    EXPECT_EQ(device3d_start("DOS", &status, "dosrw.ini"), DEVICE3D_OK);
    searchpath_set(".", 1);
    searchpath_set("SCRIPTS", 2);
    searchpath_set("TEXTURES", 2);
    rw_clump* model = rwx_read_file(script.c_str());
    EXPECT_NE(model, nullptr) << script;
    if (model == nullptr) return out;
    rw_clump_for_all_in_hierarchy(model, [](rw_clump* c, void* data) {
        auto& faces = *static_cast<std::vector<face>*>(data);
        rw_matrix world;
        rw_clump_world_matrix(c, &world);
        for (int32_t i = 0; i < rw_clump_polygon_count(c); ++i) {
            const rw_polygon* p = rw_clump_polygon(c, i);
            face f;
            for (int32_t k = 0; k < p->count; ++k) {
                const rw_vec3 v = rw_matrix_transform_point(&world, rw_clump_vertex(c, rw_polygon_vertex(c, p, k))->position);
                f.push_back({v.x, v.y, v.z});
            }
            faces.push_back(f);
        }
        return true;
    }, &out);
    rw_clump_destroy(model);
    return out;
}

double distance_to_model(point p, const std::vector<face>& faces) {
    double nearest = std::numeric_limits<double>::max();
    for (const face& f : faces) nearest = std::min(nearest, distance_to_face(p, f));
    return nearest;
}

// The wing panels: the large faces in the plane y = 0 (a pylon's top there is a sliver).
std::vector<face> wing_panels(const std::vector<face>& faces) {
    std::vector<face> out;
    for (const face& f : faces) {
        if (!std::all_of(f.begin(), f.end(), [](point p) { return std::fabs(p.y) < 1e-4; })) continue;
        point n{0, 0, 0};
        for (size_t i = 1; i + 1 < f.size(); ++i) n = n + cross(f[i] - f[0], f[i + 1] - f[0]);
        if (length(n) / 2.0 > 20.0) out.push_back(f);
    }
    return out;
}

// A store hangs from its station: the station is the point of the store's outline that meets
// the aircraft (its top under a pylon, its inner side on a wingtip rail, its top under the
// fuselage). Up to a quarter of a foot inside the fuselage's round belly still touches it.
constexpr double TOUCHING = 0.25;   // ft

struct generated_fighter_stations : sandbox_test {};

TEST_F(generated_fighter_stations, EveryStationLiesOnTheFighterModel) {
    write_file(dir.file("tvx.vmd"), read_file(std::string(TORVANE_GAME_DIR) + "/theater/tvx/tvx.vmd"));
    vm_load_database("cd:tvx.vmd");
    const vm_record& f16 = world_tables.vm_records[static_cast<size_t>(vm_index_of(1))];
    ASSERT_EQ(f16.station_count, 9);
    std::vector<face> faces;
    {
        scoped_chdir game(TORVANE_GAME_DIR);
        rw_kit_close();
        faces = faces_of("fighter.rwx");
        rw_kit_close();
    }
    ASSERT_GT(faces.size(), 50u);
    const std::vector<face> wings = wing_panels(faces);
    ASSERT_FALSE(wings.empty());
    for (int s = 0; s < 9; ++s) {
        SCOPED_TRACE("station " + std::to_string(s));
        // Model axes: x to the right, y up, z toward the tail; the record's are forward, right, down.
        const point station{f16.stations[s].lateral, -f16.stations[s].vertical, -f16.stations[s].longitudinal};
        EXPECT_LE(distance_to_model(station, faces), TOUCHING)
            << "at " << station.x << ", " << station.y << ", " << station.z;
        // The wing stations hang under the wing itself: straight above each lies a wing panel,
        // the tip stations at its very edge.
        if (s == 4) continue;
        const point on_wing{station.x, 0.0, station.z};
        EXPECT_LE(distance_to_model(on_wing, wings), 0.01) << "above " << station.x << ", " << station.z;
    }
}

}  // namespace
