// The land behind the 3D ground and both maps is one: at the air bases and along every mission's
// route (its target areas among the waypoints) the moving map has detail, and the briefing map's
// colour there is the use of the land the cell model covers that place with.
#include "support.h"
#include "view/terrain_texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double CELL = 151902.5;   // ft, one cell and one map tile
constexpr int SIDE = 120;           // pixels a tile side
constexpr int TILES = 17;           // tiles a side of the maps
constexpr int GRID = 14;            // cells a side of the height field
constexpr double FEET_PER_PIXEL = CELL / SIDE;

const char* const MISSIONS[] = {"solo", "train1", "train2", "approach", "active1", "active2", "hammer", "lastlight", "instant1"};

std::string game_path(const std::string& relative) { return std::string(TORVANE_GAME_DIR) + "/" + relative; }

double f64_at(const std::string& b, size_t at) {
    double v = 0.0;
    if (at + 8 <= b.size()) std::memcpy(&v, b.data() + at, 8);
    return v;
}

// An 8-bit BMP: palette and pixels, rows from the top.
struct indexed_bmp {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    uint8_t palette[256][3] = {};
};

indexed_bmp read_indexed(const std::string& path) {
    const std::string b = read_file(path);
    indexed_bmp p;
    if (b.size() < 54) return p;
    uint32_t offset = 0, header = 0, used = 0;
    int32_t w = 0, h = 0;
    std::memcpy(&offset, b.data() + 10, 4);
    std::memcpy(&header, b.data() + 14, 4);
    std::memcpy(&w, b.data() + 18, 4);
    std::memcpy(&h, b.data() + 22, 4);
    std::memcpy(&used, b.data() + 46, 4);
    if (used == 0) used = 256;
    if (w <= 0 || h == 0 || used > 256 || 14 + header + 4 * used > b.size()) return p;
    for (uint32_t i = 0; i < used; ++i)
        for (int c = 0; c < 3; ++c) p.palette[i][c] = static_cast<uint8_t>(b[14 + header + 4 * i + 2 - static_cast<uint32_t>(c)]);
    const int rows = std::abs(h);
    uint32_t compression = 0;
    std::memcpy(&compression, b.data() + 30, 4);
    if (compression == 1 && h > 0) {
        // Run-length coded 8-bit rows, from the bottom.
        p.w = w;
        p.h = rows;
        p.px.assign(static_cast<size_t>(w * rows), 0);
        int x = 0, y = rows - 1;
        for (size_t at = offset; at + 1 < b.size() && y >= 0;) {
            const uint8_t n = static_cast<uint8_t>(b[at]), v = static_cast<uint8_t>(b[at + 1]);
            at += 2;
            if (n > 0) {
                for (int i = 0; i < n && x < w; ++i) p.px[static_cast<size_t>(y * w + x++)] = v;
            } else if (v == 0) {
                x = 0;
                --y;
            } else if (v == 1) {
                break;
            } else if (v == 2) {
                if (at + 1 >= b.size()) break;
                x += static_cast<uint8_t>(b[at]);
                y -= static_cast<uint8_t>(b[at + 1]);
                at += 2;
            } else {
                for (int i = 0; i < v && at + static_cast<size_t>(i) < b.size(); ++i)
                    if (x < w && y >= 0) p.px[static_cast<size_t>(y * w + x++)] = static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
                at += (v + 1u) & ~1u;
            }
        }
        return p;
    }
    const size_t stride = (static_cast<size_t>(w) + 3) / 4 * 4;
    if (compression != 0 || offset + stride * static_cast<size_t>(rows) > b.size()) return p;
    p.w = w;
    p.h = rows;
    p.px.resize(static_cast<size_t>(w * rows));
    for (int y = 0; y < rows; ++y)
        std::memcpy(&p.px[static_cast<size_t>(y * w)], b.data() + offset + stride * static_cast<size_t>(h > 0 ? rows - 1 - y : y),
                    static_cast<size_t>(w));
    return p;
}

struct place {
    std::string what;
    double north, east;
};

// The air bases (a little off their centres, clear of the runway marks: the town around them)
// and every mission's waypoints.
std::vector<place> places() {
    std::vector<place> out;
    const std::string bases = read_file(game_path("theater/tvx/tvx.abf"));
    int32_t count = 0;
    std::memcpy(&count, bases.data(), 4);
    EXPECT_EQ(count, 3);
    // The base records follow the count: name (10), two words, centre north and east, then the
    // runways; the first base's is read from the front, the others by their names.
    for (const char* name : {"GULLHAVEN", "VARN PASS", "SKERRY"}) {
        const size_t at = bases.find(name);
        EXPECT_NE(at, std::string::npos) << name;
        if (at == std::string::npos) continue;
        out.push_back({std::string("town of ") + name, f64_at(bases, at + 18) + 9 * FEET_PER_PIXEL, f64_at(bases, at + 26)});
    }
    for (const char* mission : MISSIONS) {
        const std::string own = read_file(game_path(std::string("theater/tvx/") + mission + ".own"));
        int32_t points = 0;
        std::memcpy(&points, own.data() + 136, 4);
        EXPECT_GE(points, 1) << mission;
        for (int i = 0; i < points && i < 20; ++i)
            out.push_back({std::string(mission) + " waypoint " + std::to_string(i), f64_at(own, 140 + 24 * static_cast<size_t>(i) + 4),
                           f64_at(own, 140 + 24 * static_cast<size_t>(i) + 12)});
    }
    return out;
}

// The ground cover a texture belongs to: the name of its first variant.
std::string cover_of_texture(const std::string& texture) {
    for (const auto& variants : terrain_texture_variants)
        for (const char* name : variants)
            if (texture == name) return variants[0];
    return texture;
}

// The cover of the cell model's ground triangle under a point (its texture's first variant),
// "NULL" for the sea.
std::string cell_texture_at(double north, double east) {
    static const std::string field = read_file(game_path("theater/tvx/tvx.grp"));
    const int column = static_cast<int>(std::floor(east / CELL)), row = static_cast<int>(std::floor(north / CELL));
    const int c = column + 1, r = GRID - 2 - row;
    if (c < 0 || r < 0 || c >= GRID || r >= GRID) return "NULL";
    uint16_t group = 0;
    std::memcpy(&group, field.data() + 24 + 2 * static_cast<size_t>(r * GRID + c), 2);
    if (group == 16) return "NULL";
    std::istringstream lines(read_file(game_path("scripts/cell" + std::to_string(group) + ".rwx")));
    const double x = east - column * CELL, z = -(north - row * CELL);
    std::vector<std::pair<double, double>> vertices;
    std::string texture = "NULL";
    for (std::string line; std::getline(lines, line);) {
        std::istringstream f(line);
        std::string word;
        f >> word;
        if (word == "clumpend") break;   // the runway's own clump follows the ground's
        if (word == "vertex") {
            double vx, vy, vz;
            f >> vx >> vy >> vz;
            vertices.push_back({vx, vz});
        } else if (word == "texture") {
            f >> texture;
        } else if (word == "triangle") {
            int k[3];
            f >> k[0] >> k[1] >> k[2];
            double s[3];
            for (int i = 0; i < 3; ++i) {
                const auto& a = vertices.at(static_cast<size_t>(k[i] - 1));
                const auto& b = vertices.at(static_cast<size_t>(k[(i + 1) % 3] - 1));
                s[i] = (b.first - a.first) * (z - a.second) - (b.second - a.second) * (x - a.first);
            }
            if ((s[0] >= 0 && s[1] >= 0 && s[2] >= 0) || (s[0] <= 0 && s[1] <= 0 && s[2] <= 0)) return cover_of_texture(texture);
        }
    }
    return "?";
}

// The briefing map's palette entries of each use of the land, by the ground texture that
// covers it: a stretch of one of the game palette's ramps each (greens 97-128, earth 129-160,
// greys 1-32, warm 65-96, steel 161-176, mauve 177-191).
struct use_entries {
    const char* texture;
    int first, last;
};
const use_entries USES[] = {
    {"coast", 91, 96},     {"river5", 105, 116}, {"scruest3", 118, 128}, {"scrub", 139, 148}, {"kuw001", 151, 160},
    {"screst4", 180, 189}, {"kuw002", 11, 23},   {"road03", 166, 176},
};

std::string use_of_entry(uint8_t index) {
    for (const use_entries& u : USES)
        if (index >= u.first && index <= u.last) return u.texture;
    return "entry " + std::to_string(index);
}

// The number of map tile (tx, ty) in both maps' file names.
std::string tile_number(int tx, int ty) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", tx + 30 * ty);
    return number;
}

// Both maps' tiles of one number: the moving map's and the briefing map's.
void read_map_tiles(const std::string& number, indexed_bmp& moving, indexed_bmp& brief) {
    moving = read_indexed(game_path("theater/tvx/maps/tvxmm" + number + ".bmp"));
    brief = read_indexed(game_path("theater/tvx/maps/tvx" + number + ".bmp"));
    ASSERT_EQ(moving.w, SIDE);
    ASSERT_EQ(brief.w, SIDE);
}

TEST(TheaterLand, MapsShowTheGroundsUseWithDetailAtBasesAndAlongEveryRoute) {
    int compared = 0;
    std::set<std::string> uses_seen;
    for (const place& p : places()) {
        SCOPED_TRACE(p.what);
        const int tx = static_cast<int>(std::floor(p.east / CELL)), ty = static_cast<int>(std::floor(p.north / CELL));
        if (tx < 0 || ty < 0 || tx >= TILES || ty >= TILES) continue;
        const std::string number = tile_number(tx, ty);
        indexed_bmp moving, brief;
        ASSERT_NO_FATAL_FAILURE(read_map_tiles(number, moving, brief));
        const int x = std::clamp(static_cast<int>((p.east - tx * CELL) / FEET_PER_PIXEL), 0, SIDE - 1);
        const int y = std::clamp(SIDE - 1 - static_cast<int>((p.north - ty * CELL) / FEET_PER_PIXEL), 0, SIDE - 1);
        // The world's cover under the pixel's centre. The open sea is one dark face on the
        // moving map and is left to the coast checks.
        const double north = ty * CELL + (SIDE - y - 0.5) * FEET_PER_PIXEL, east = tx * CELL + (x + 0.5) * FEET_PER_PIXEL;
        const std::string texture = cell_texture_at(north, east);
        ASSERT_NE(texture, "?");
        if (texture == "NULL") continue;
        // Not one flat colour around the place on the moving map.
        std::set<uint8_t> around;
        for (int dy = -7; dy <= 7; ++dy)
            for (int dx = -7; dx <= 7; ++dx) {
                const int ax = x + dx, ay = y + dy;
                if (ax >= 0 && ay >= 0 && ax < SIDE && ay < SIDE) around.insert(moving.px[static_cast<size_t>(ay * SIDE + ax)]);
            }
        EXPECT_GE(around.size(), 2u) << "moving-map tile " << number << " at " << x << "," << y;
        // The briefing map's colour there is the cover's use; the shore is drawn with the coast
        // line, and the tiles' first row and column with the chart's grid.
        if (x == 0 || y == 0 || texture == "coast") continue;
        // An air base's runway and ring are drawn over its town on both maps (the moving map's
        // entries 212 and 222), the valley's road and river over any land (210 and 215).
        const uint8_t mark = moving.px[static_cast<size_t>(y * SIDE + x)];
        if (mark == 212 || mark == 222) {
            EXPECT_EQ(texture, "road03");
            continue;
        }
        if (mark == 210 || mark == 215) continue;
        EXPECT_EQ(use_of_entry(brief.px[static_cast<size_t>(y * SIDE + x)]), texture)
            << "briefing tile " << number << " at " << x << "," << y;
        uses_seen.insert(texture);
        ++compared;
    }
    EXPECT_GE(compared, 20);
    // The bases' towns and the routes' varied land: more than one use of it.
    EXPECT_TRUE(uses_seen.count("road03"));
    EXPECT_GE(uses_seen.size(), 3u);
}

// Every land cell's water and shore follow the height field's own coastline: a ground triangle
// is the sea's flat colour exactly when its three corners lie at sea level, and the shore's
// sand exactly when one or two do, so the coast steps by one triangle of a sub-square, a
// sixteenth of a cell, never by a whole cell.
TEST(TheaterLand, CellModelsDrawTheCoastWhereTheHeightFieldHasIt) {
    int sea = 0, shore = 0, land = 0, cells = 0;
    for (const auto& entry : std::filesystem::directory_iterator(game_path("scripts"))) {
        const std::string name = entry.path().stem().string();
        if (name.rfind("cell", 0) != 0 || name == "cellsea") continue;
        ++cells;
        std::istringstream lines(read_file(entry.path().string()));
        std::vector<double> heights;
        std::string texture = "NULL";
        for (std::string line; std::getline(lines, line);) {
            std::istringstream f(line);
            std::string word;
            f >> word;
            if (word == "clumpend") break;
            if (word == "vertex") {
                double x, y;
                f >> x >> y;
                heights.push_back(y);
            } else if (word == "texture") {
                f >> texture;
                texture = cover_of_texture(texture);
            } else if (word == "triangle") {
                int k[3];
                f >> k[0] >> k[1] >> k[2];
                int at_sea_level = 0;
                for (int i : k) at_sea_level += heights.at(static_cast<size_t>(i - 1)) == 0.0;
                SCOPED_TRACE(name + ": " + line);
                if (at_sea_level == 3) {
                    EXPECT_EQ(texture, "NULL");
                    ++sea;
                } else if (at_sea_level > 0) {
                    EXPECT_EQ(texture, "coast");
                    ++shore;
                } else {
                    EXPECT_NE(texture, "NULL");
                    EXPECT_NE(texture, "coast");
                    ++land;
                }
            }
        }
    }
    EXPECT_GT(cells, 100);
    EXPECT_GT(sea, 0);
    EXPECT_GT(shore, 50);
    EXPECT_GT(land, shore);
}

// The valley's river and road: wherever a cell model lays a stretch of them, both maps draw them
// within a pixel of that place (the briefing map in the river's blue and the road's dark grey, the
// moving map in its dark face and its bright green).
TEST(TheaterLand, RiverAndRoadLieOnBothMapsWhereTheWorldHasThem) {
    const std::string field = read_file(game_path("theater/tvx/tvx.grp"));
    std::map<int, std::pair<int, int>> cell_of_group;   // group -> world column and row
    for (int r = 0; r < GRID; ++r)
        for (int c = 0; c < GRID; ++c) {
            uint16_t group = 0;
            std::memcpy(&group, field.data() + 24 + 2 * static_cast<size_t>(r * GRID + c), 2);
            if (group != 16) cell_of_group[group] = {c - 1, GRID - 2 - r};
        }
    struct kind {
        const char* colour_line;
        uint8_t moving;
        int r, g, b;
        int found = 0;
    };
    kind kinds[] = {{"color 0.16 0.30 0.48", 215, 40, 96, 176}, {"color 0.30 0.29 0.28", 210, 54, 52, 50}};
    for (const auto& [group, cell] : cell_of_group) {
        std::istringstream lines(read_file(game_path("scripts/cell" + std::to_string(group) + ".rwx")));
        std::vector<std::pair<double, double>> vertices;   // east and north in the world
        kind* current = nullptr;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream f(line);
            std::string word;
            f >> word;
            if (word == "clumpbegin") {
                vertices.clear();
                current = nullptr;
            } else if (word == "color") {
                for (kind& k : kinds)
                    if (line.find(k.colour_line) != std::string::npos) current = &k;
            } else if (word == "vertex") {
                double x, y, z;
                f >> x >> y >> z;
                vertices.push_back({cell.first * CELL + x, cell.second * CELL - z});
            } else if (word == "quad" && current != nullptr) {
                int k[4];
                f >> k[0] >> k[1] >> k[2] >> k[3];
                double east = 0, north = 0;
                for (int i : k) {
                    east += vertices.at(static_cast<size_t>(i - 1)).first / 4;
                    north += vertices.at(static_cast<size_t>(i - 1)).second / 4;
                }
                const int tx = static_cast<int>(east / CELL), ty = static_cast<int>(north / CELL);
                const std::string number = tile_number(tx, ty);
                indexed_bmp moving, brief;
                ASSERT_NO_FATAL_FAILURE(read_map_tiles(number, moving, brief));
                const int x = static_cast<int>((east - tx * CELL) / FEET_PER_PIXEL);
                const int y = SIDE - 1 - static_cast<int>((north - ty * CELL) / FEET_PER_PIXEL);
                bool on_moving = false, on_brief = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int ax = x + dx, ay = y + dy;
                        if (ax < 0 || ay < 0 || ax >= SIDE || ay >= SIDE) continue;
                        on_moving |= moving.px[static_cast<size_t>(ay * SIDE + ax)] == current->moving;
                        const uint8_t* c = brief.palette[brief.px[static_cast<size_t>(ay * SIDE + ax)]];
                        on_brief |= std::abs(c[0] - current->r) + std::abs(c[1] - current->g) + std::abs(c[2] - current->b) < 40;
                    }
                EXPECT_TRUE(on_moving) << current->colour_line << " in cell" << group << " at tile " << number << " " << x << "," << y;
                EXPECT_TRUE(on_brief) << current->colour_line << " in cell" << group << " at tile " << number << " " << x << "," << y;
                ++current->found;
            }
        }
    }
    // The valley runs some seven cells from the coast: dozens of stretches of each.
    EXPECT_GT(kinds[0].found, 100);
    EXPECT_GT(kinds[1].found, 100);
}

// A base's centre in the air base file, found by its name.
place base_centre(const char* name) {
    const std::string bases = read_file(game_path("theater/tvx/tvx.abf"));
    const size_t at = bases.find(name);
    EXPECT_NE(at, std::string::npos) << name;
    if (at == std::string::npos) return {name, 0.0, 0.0};
    return {name, f64_at(bases, at + 18), f64_at(bases, at + 26)};
}

// Where a mission's first priority target stands: its id from the ownship file's priority list
// (after the route), its place from the surface entity file's record of that id (id, briefed,
// model, side, north, east).
place first_priority_target(const char* mission) {
    const std::string own = read_file(game_path(std::string("theater/tvx/") + mission + ".own"));
    int32_t points = 0, count = 0, id = 0;
    std::memcpy(&points, own.data() + 136, 4);
    const size_t list = 140 + 24 * static_cast<size_t>(std::clamp(points, 0, 100));
    if (list + 8 > own.size()) return {mission, -1.0, -1.0};
    std::memcpy(&count, own.data() + list, 4);
    std::memcpy(&id, own.data() + list + 4, 4);
    EXPECT_GE(count, 1) << mission;
    const std::string sem = read_file(game_path(std::string("theater/tvx/") + mission + ".sem"));
    for (size_t at = 4; at + 32 <= sem.size(); ++at) {
        int32_t v[4];
        std::memcpy(v, sem.data() + at, 16);
        const double north = f64_at(sem, at + 16), east = f64_at(sem, at + 24);
        if (v[0] == id && (v[1] == 0 || v[1] == 1) && v[2] > 0 && v[2] < 1000 && (v[3] == 1 || v[3] == 2) && north > 0.0 &&
            east > 0.0 && north < TILES * CELL && east < TILES * CELL)
            return {mission, north, east};
    }
    ADD_FAILURE() << "no entity " << id << " in " << mission << ".sem";
    return {mission, -1.0, -1.0};
}

// Every mission's target area, the centre its reconnaissance photograph is ringed on, is built
// over on the 3D ground and drawn so on both maps: the moving map has detail there and the
// briefing map the town's colours, where the world has it. Only the buoy of the solo flight lies
// out at sea.
TEST(TheaterLand, EveryMissionsTargetAreaShowsOnBothMapsWhereTheGroundHasIt) {
    const place home = base_centre("GULLHAVEN"), hostile = base_centre("VARN PASS");
    const place targets[] = {
        {"solo", home.north - 178284.0, home.east - 178284.0},
        {"train1", home.north, home.east},
        first_priority_target("train2"),
        {"approach", home.north, home.east},
        first_priority_target("active1"),
        {"active2", hostile.north, hostile.east},
        // The ford's crossing: its massed armour stands on the bank, well inside the built-over area.
        first_priority_target("hammer"),
        {"lastlight", hostile.north, hostile.east},
        {"instant1", home.north + 110000.0, home.east - 40000.0},
    };
    int on_land = 0;
    for (const place& p : targets) {
        SCOPED_TRACE(p.what);
        const std::string texture = cell_texture_at(p.north, p.east);
        if (p.what == "solo") {
            EXPECT_EQ(texture, "NULL");
            continue;
        }
        EXPECT_EQ(texture, "road03") << "built over on the 3D ground";
        const int tx = static_cast<int>(std::floor(p.east / CELL)), ty = static_cast<int>(std::floor(p.north / CELL));
        ASSERT_TRUE(tx >= 0 && ty >= 0 && tx < TILES && ty < TILES);
        const std::string number = tile_number(tx, ty);
        indexed_bmp moving, brief;
        ASSERT_NO_FATAL_FAILURE(read_map_tiles(number, moving, brief));
        const int x = std::clamp(static_cast<int>((p.east - tx * CELL) / FEET_PER_PIXEL), 0, SIDE - 1);
        const int y = std::clamp(SIDE - 1 - static_cast<int>((p.north - ty * CELL) / FEET_PER_PIXEL), 0, SIDE - 1);
        std::set<uint8_t> around;
        int town = 0, compared = 0;
        for (int dy = -7; dy <= 7; ++dy)
            for (int dx = -7; dx <= 7; ++dx) {
                const int ax = x + dx, ay = y + dy;
                if (ax < 1 || ay < 1 || ax >= SIDE || ay >= SIDE) continue;
                around.insert(moving.px[static_cast<size_t>(ay * SIDE + ax)]);
                if (std::abs(dx) > 2 || std::abs(dy) > 2) continue;
                ++compared;
                town += use_of_entry(brief.px[static_cast<size_t>(ay * SIDE + ax)]) == "road03";
            }
        EXPECT_GE(around.size(), 2u) << "moving-map tile " << number << " at " << x << "," << y;
        // The runway, the valley's road and the chart's grid may cross the place; the rest of
        // the briefing map's pixels around it are the town's.
        EXPECT_GE(town * 2, compared) << "briefing tile " << number << " at " << x << "," << y;
        ++on_land;
    }
    EXPECT_EQ(on_land, 8);
}

}  // namespace
