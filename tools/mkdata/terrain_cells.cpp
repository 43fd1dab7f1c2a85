// The terrain cells' models: each land cell's ground as the height field's own triangles, in feet
// from the cell's south-west corner, covered by ground type; air base cells add their runway and,
// for the night, its edge lights. Open sea shares one flat model.
#include "mkdata.h"
#include "view/terrain_texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double CELL = 151902.5;
constexpr int S = THEATER_CELL_SAMPLES;
constexpr double SUB = CELL / (S - 1);
// A texture covers a quarter of a sub-square, about 4700 ft of ground, so a ground triangle
// shows it twice at most and its neighbours show other variants.
constexpr int TEXTURES_PER_SUB = 2;
constexpr double DEGREES = 57.29577951308232;
constexpr double LAMP_SPACING = 400.0, LAMP_SIDE = 8.0;
constexpr int COVERS = 9;
constexpr int VARIANTS = TERRAIN_TEXTURE_VARIANTS;
constexpr int GRID_CELLS = THEATER_GRID_CELLS;
constexpr int WORLD_SUBS = GRID_CELLS * (S - 1);   // sub-squares a side of the whole grid

struct cover {
    int rank;              // where its triangles come in a cell's model
    const char* texture;   // null: colour only
    double r, g, b;        // the colour when textures are off: the texture's own average
};

// Sea colours stay in the deep blues, clear of the light blues the sky is drawn with.
const cover SEA{0, nullptr, 0.09, 0.20, 0.36};
const cover SHORE{1, "coast", 0.75, 0.68, 0.51};
const cover FIELDS{2, "river5", 0.43, 0.48, 0.25};
const cover SCRUB{3, "scrub", 0.52, 0.49, 0.31};
const cover ROCK{4, "kuw002", 0.58, 0.53, 0.45};
const cover MEADOW{5, "scruest3", 0.49, 0.51, 0.29};
const cover HILLS{6, "screst4", 0.52, 0.51, 0.31};
const cover SAND{7, "kuw001", 0.81, 0.73, 0.54};
const cover TOWN{8, "road03", 0.58, 0.51, 0.42};

struct site {
    double east, north;   // within the cell, ft from its south-west corner
    double elevation;
    double heading;       // degrees
};

// Hundredths at most, without the zeros a whole number would end in: the ground's scripts hold
// thousands of these.
std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    std::string out = buffer;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out == "-0" ? "0" : out;
}

// The cover of each use of the land, in the use's order.
const cover* cover_of(theater_land land) {
    static const cover* const covers[THEATER_LAND_KINDS] = {&SEA, &SHORE, &FIELDS, &MEADOW, &SCRUB, &SAND, &HILLS, &ROCK, &TOWN};
    return covers[static_cast<size_t>(land)];
}

// The texture of a cover's variant (variant 0 is the cover's own).
const char* variant_texture(const cover& c, int variant) {
    for (const auto& variants : terrain_texture_variants)
        if (std::string(variants[0]) == c.texture) return variants[variant];
    return c.texture;
}

void material(std::string& out, const cover& c, int variant) {
    out += "  color " + number(c.r) + " " + number(c.g) + " " + number(c.b) + "\n";
    out += std::string("  texture ") + (c.texture != nullptr ? variant_texture(c, variant) : "NULL") + "\n";
}

// The texture variant of every ground triangle of the whole grid, by sub-square counted from the
// grid's north-west corner (the first triangle of theater_sub_square, then the second): drawn at
// random but never the one of a triangle it shares an edge with, here or in the next cell, so
// no two neighbours of one cover show the same picture.
class ground_variants {
public:
    ground_variants() : split_(WORLD_SUBS * WORLD_SUBS), variant_(WORLD_SUBS * WORLD_SUBS) {
        for (const theater_cell& cell : theater_cells()) {
            const int c = cell.column + 1, r = GRID_CELLS - 2 - cell.row;
            for (int b = 0; b + 1 < S; ++b)
                for (int a = 0; a + 1 < S; ++a)
                    split_[index(c * (S - 1) + a, r * (S - 1) + b)] = cell.split_nw_se[static_cast<size_t>(b * (S - 1) + a)];
        }
        for (int y = 0; y < WORLD_SUBS; ++y)
            for (int x = 0; x < WORLD_SUBS; ++x) {
                // Across the west edge lies the second triangle of the sub-square there; across
                // the north edge the one holding that sub-square's south edge.
                const int west = x > 0 ? variant_[index(x - 1, y)][1] : -1;
                const int north = y > 0 ? variant_[index(x, y - 1)][split_[index(x, y - 1)] ? 0 : 1] : -1;
                std::array<uint8_t, 2>& v = variant_[index(x, y)];
                const bool nw_se = split_[index(x, y)];
                v[0] = pick(x, y, 0, west, nw_se ? -1 : north);
                v[1] = pick(x, y, 1, v[0], nw_se ? north : -1);
            }
    }
    int of(const theater_cell& cell, int a, int b, int triangle) const {
        const int c = cell.column + 1, r = GRID_CELLS - 2 - cell.row;
        return variant_[index(c * (S - 1) + a, r * (S - 1) + b)][static_cast<size_t>(triangle)];
    }

private:
    static size_t index(int x, int y) { return static_cast<size_t>(y) * WORLD_SUBS + static_cast<size_t>(x); }
    // The first variant from a hashed start that none of the neighbours has.
    static uint8_t pick(int x, int y, int triangle, int n0, int n1) {
        uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
                     static_cast<uint32_t>(triangle + 1) * 0xCB1AB31Fu;
        h ^= h >> 13;
        h *= 0x5BD1E995u;
        h ^= h >> 15;
        for (int k = 0; k < VARIANTS; ++k) {
            const int v = static_cast<int>((h + static_cast<uint32_t>(k)) % VARIANTS);
            if (v != n0 && v != n1) return static_cast<uint8_t>(v);
        }
        return 0;
    }
    std::vector<uint8_t> split_;
    std::vector<std::array<uint8_t, 2>> variant_;
};

const ground_variants& variants() {
    static const ground_variants v;
    return v;
}

// The ground: every sub-square split as the height field's samples are flagged, its triangles
// counter-clockwise seen from above, each with its use's cover in its own variant.
std::string ground_clump(const theater_cell& cell) {
    std::string out = "clumpbegin\n  surface 0.4 0.3 0\n";
    for (int b = 0; b < S; ++b)
        for (int a = 0; a < S; ++a) {
            const double h = cell.heights[static_cast<size_t>(b * S + a)];
            // The texture's edges on the sub-squares' sides, so its coordinates are whole numbers.
            out += "  vertex " + number(a * SUB) + " " + number(h) + " " + number(b * SUB - CELL) + " uv " +
                   std::to_string(a * TEXTURES_PER_SUB) + " " + std::to_string((b - (S - 1)) * TEXTURES_PER_SUB) + "\n";
        }
    // Grouped by the cover's rank and the variant, never by address, so every build writes the
    // same model.
    std::array<const cover*, COVERS * VARIANTS> used{};
    std::array<std::string, COVERS * VARIANTS> triangles;
    for (int b = 0; b + 1 < S; ++b)
        for (int a = 0; a + 1 < S; ++a) {
            const std::array<theater_ground_triangle, 2> pair = theater_sub_square(cell, a, b);
            for (int t = 0; t < 2; ++t) {
                const theater_ground_triangle& g = pair[static_cast<size_t>(t)];
                const cover& c = *cover_of(g.land);
                const size_t k = static_cast<size_t>(c.rank * VARIANTS + (c.texture != nullptr ? variants().of(cell, a, b, t) : 0));
                used[k] = &c;
                std::string& line = triangles[k];
                line += "  triangle";
                for (int i = 0; i < 3; ++i) {
                    line += ' ';
                    line += std::to_string(g.row[i] * S + g.column[i] + 1);
                }
                line += '\n';
            }
        }
    for (size_t k = 0; k < used.size(); ++k) {
        if (used[k] == nullptr) continue;
        material(out, *used[k], static_cast<int>(k % VARIANTS));
        out += triangles[k];
    }
    return out + "clumpend\n";
}

struct frame {
    double cx, cz, y;     // the strip's centre in cell model axes
    double ax, az;        // along the heading
    double rx, rz;        // to its right
};

frame strip_frame(const site& b) {
    const double h = b.heading / DEGREES;
    return {b.east, -b.north, b.elevation, std::sin(h), -std::cos(h), std::cos(h), std::sin(h)};
}

std::string corner(const frame& f, double along, double right, double lift, double u, double v) {
    return "  vertex " + number(f.cx + f.ax * along + f.rx * right) + " " + number(f.y + lift) + " " +
           number(f.cz + f.az * along + f.rz * right) + " uv " + number(u) + " " + number(v) + "\n";
}

std::string runway_clump(const std::vector<site>& bases) {
    std::string out = "clumpbegin\n  surface 0.4 0.3 0\n  color 0.35 0.35 0.36\n  texture runway\n";
    int n = 0;
    const double l = THEATER_RUNWAY_LENGTH / 2.0, w = THEATER_RUNWAY_WIDTH / 2.0, stripes = THEATER_RUNWAY_LENGTH / 170.0;
    for (const site& b : bases) {
        const frame f = strip_frame(b);
        out += corner(f, -l, -w, 0.5, 0, 0) + corner(f, -l, w, 0.5, 1, 0) + corner(f, l, w, 0.5, 1, stripes) +
               corner(f, l, -w, 0.5, 0, stripes);
        out += "  quad " + std::to_string(n + 1) + " " + std::to_string(n + 2) + " " + std::to_string(n + 3) + " " +
               std::to_string(n + 4) + "\n";
        n += 4;
    }
    return out + "clumpend\n";
}

// The night: lamps along both edges of each runway, each two crossed upright squares so it
// shows from every side and from low down. The glow is the light texture, read in the glowing
// colours, which stay bright at night.
std::string lights_model(const std::vector<site>& bases) {
    std::string out = "modelbegin\nclumpbegin\n  surface 1 0 0\n  color 1 1 0.9\n  materialmode double\n"
                      "  texture lights mask lights\n";
    int n = 0;
    const double l = THEATER_RUNWAY_LENGTH / 2.0, w = THEATER_RUNWAY_WIDTH / 2.0 + 10.0, s = LAMP_SIDE / 2.0;
    auto square = [&](const frame& f, double along0, double right0, double along1, double right1) {
        out += corner(f, along0, right0, 0.5, 0, 1) + corner(f, along1, right1, 0.5, 1, 1) +
               corner(f, along1, right1, 0.5 + LAMP_SIDE, 1, 0) + corner(f, along0, right0, 0.5 + LAMP_SIDE, 0, 0);
        out += "  quad " + std::to_string(n + 1) + " " + std::to_string(n + 2) + " " + std::to_string(n + 3) + " " +
               std::to_string(n + 4) + "\n";
        n += 4;
    };
    for (const site& b : bases) {
        const frame f = strip_frame(b);
        for (double along = -l; along <= l; along += LAMP_SPACING)
            for (double side : {-w, w}) {
                square(f, along - s, side, along + s, side);
                square(f, along, side - s, along, side + s);
            }
    }
    return out + "clumpend\nmodelend\n";
}

// The road and the river: quads along each stretch whose middle lies in the cell, a little over
// the ground's triangles so they never sink into a crease between two of them.
std::string strip_clump(const theater_cell& cell, const std::vector<theater_point>& line, double width, const char* colour) {
    constexpr double LIFT = 25.0;
    std::string quads;
    int n = 0;
    const double west = cell.column * CELL, south = cell.row * CELL;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const theater_point& a = line[i];
        const theater_point& b = line[i + 1];
        const double mid_east = (a.east + b.east) / 2.0 - west, mid_north = (a.north + b.north) / 2.0 - south;
        if (mid_east < 0.0 || mid_east >= CELL || mid_north < 0.0 || mid_north >= CELL) continue;
        const double length = std::hypot(b.east - a.east, b.north - a.north);
        if (length <= 0.0) continue;
        // Half the width to the right of the stretch (kit x east, z south), a little longer at
        // both ends so the joints between stretches stay closed.
        const double re = (b.north - a.north) / length * width / 2.0, rn = -(b.east - a.east) / length * width / 2.0;
        const double ee = (b.east - a.east) / length * width / 4.0, en = (b.north - a.north) / length * width / 4.0;
        auto corner = [&](const theater_point& p, double side, double end) {
            const double e = p.east + side * re + end * ee, no = p.north + side * rn + end * en;
            return "  vertex " + number(e - west) + " " + number(theater_ground_height(no, e) + LIFT) + " " +
                   number(-(no - south)) + "\n";
        };
        quads += corner(a, -1, -1) + corner(a, 1, -1) + corner(b, 1, 1) + corner(b, -1, 1);
        quads += "  quad " + std::to_string(n + 4) + " " + std::to_string(n + 3) + " " + std::to_string(n + 2) + " " +
                 std::to_string(n + 1) + "\n";
        n += 4;
    }
    if (n == 0) return "";
    return std::string("clumpbegin\n  surface 0.4 0.3 0\n  materialmode double\n  color ") + colour + "\n  texture NULL\n" +
           quads + "clumpend\n";
}

std::vector<site> bases_in(const theater_cell& cell) {
    std::vector<site> out;
    const auto& bases = theater_air_base_sites();
    for (size_t i = 0; i < bases.size(); ++i) {
        const double east = bases[i].east - cell.column * CELL, north = bases[i].north - cell.row * CELL;
        if (east >= 0.0 && east < CELL && north >= 0.0 && north < CELL)
            out.push_back({east, north, bases[i].elevation, theater_main_runway_heading(i)});
    }
    return out;
}

std::string day_name(int group) { return group == THEATER_SEA_GROUP ? "cellsea" : "cell" + std::to_string(group); }
std::string night_name(int group) { return "clite" + std::to_string(group); }

// Open sea: one flat polygon of the cell's square whose corners are every sample along its sides,
// where a land cell's ground has its vertices, written as the ground writes them. A land cell
// beside it then meets it vertex for vertex: a side of one edge against the ground's sixteen
// rounds their ends differently, and along a side that lies nearly level on the screen, near the
// horizon, a pixel's centre between the two went undrawn and showed the sky.
std::string sea_model() {
    std::vector<std::pair<int, int>> ring;   // (a, b) samples counter-clockwise from the north-west corner
    for (int b = 0; b + 1 < S; ++b) ring.push_back({0, b});
    for (int a = 0; a + 1 < S; ++a) ring.push_back({a, S - 1});
    for (int b = S - 1; b > 0; --b) ring.push_back({S - 1, b});
    for (int a = S - 1; a > 0; --a) ring.push_back({a, 0});
    std::string out = "modelbegin\nclumpbegin\n  surface 0.4 0.3 0\n  color " + number(SEA.r) + " " + number(SEA.g) + " " +
                      number(SEA.b) + "\n";
    for (const auto& [a, b] : ring) {
        out += "  vertex ";
        out += number(a * SUB) + " 0 " + number(b * SUB - CELL) + "\n";
    }
    out += "  polygon " + std::to_string(ring.size());
    for (size_t k = 1; k <= ring.size(); ++k) {
        out += ' ';
        out += std::to_string(k);
    }
    return out + "\nclumpend\nmodelend\n";
}

}  // namespace

std::vector<terrain_cell_group> terrain_cell_groups() {
    std::vector<terrain_cell_group> out{{THEATER_SEA_GROUP, {day_name(THEATER_SEA_GROUP), "NULL"}}};
    for (const theater_cell& cell : theater_cells()) {
        if (cell.sea) continue;
        out.push_back({cell.group, {day_name(cell.group), bases_in(cell).empty() ? "NULL" : night_name(cell.group)}});
    }
    return out;
}

void generate_terrain_cells(const mkdata_context& ctx) {
    write_data_file(ctx, "scripts/" + day_name(THEATER_SEA_GROUP) + ".rwx", sea_model());
    for (const theater_cell& cell : theater_cells()) {
        if (cell.sea) continue;
        const std::vector<site> bases = bases_in(cell);
        std::string model = "# Terrain cell (" + std::to_string(cell.column) + ", " + std::to_string(cell.row) +
                            "): feet from its south-west corner, north toward minus z.\nmodelbegin\n";
        // The runway, the river and the road are children of their own, drawn after the ground
        // they lie on.
        const std::string children = strip_clump(cell, theater_river(), THEATER_RIVER_WIDTH, "0.16 0.30 0.48") +
                                     strip_clump(cell, theater_valley_road(), THEATER_ROAD_WIDTH, "0.30 0.29 0.28") +
                                     (bases.empty() ? "" : runway_clump(bases));
        if (children.empty()) model += ground_clump(cell);
        else model += "clumpbegin\n" + ground_clump(cell) + children + "clumpend\n";
        if (!bases.empty()) write_data_file(ctx, "scripts/" + night_name(cell.group) + ".rwx", lights_model(bases));
        write_data_file(ctx, "scripts/" + day_name(cell.group) + ".rwx", model + "modelend\n");
    }
}
