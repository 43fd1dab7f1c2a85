// The Kestrel Coast theater: its height field, relief map, theater file, missions and object list.
#include "formats/mission_files.h"
#include "mkdata.h"
#include "picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double CELL = 151902.5;           // 25 nautical miles
constexpr int AREA_CELLS = 12;              // the flying area, cells a side
constexpr int GRID_CELLS = THEATER_GRID_CELLS;   // with the margin of one cell around it
static_assert(GRID_CELLS == AREA_CELLS + 2);
constexpr int SAMPLES = THEATER_CELL_SAMPLES;   // per cell side
constexpr double SUB = CELL / (SAMPLES - 1);    // ft, a sub-square's side
constexpr uint32_t SEED = 0x6B657374;

// The sample flags that split a sub-square: 0x20 on its north-east sample along the north-east
// to south-west diagonal, else 0x08 on its north-west sample along the other one. The ground
// height is then the surface of the cell models' triangles.
constexpr uint8_t SPLIT_FROM_EAST = 0x20;
constexpr uint8_t SPLIT_FROM_BASE = 0x08;

const std::vector<theater_air_base_site> AIR_BASES = {
    {"GULLHAVEN", 1, 3.55 * CELL, 5.30 * CELL, 0.0},
    {"VARN PASS", 2, 9.20 * CELL, 8.70 * CELL, 0.0},
    {"SKERRY", 1, 6.10 * CELL, 3.60 * CELL, 0.0},
};
// Level ground around a base's centre reaching every sample of the sub-squares its runways touch.
constexpr double FLAT_RADIUS = 34000.0;   // ft
constexpr double BLEND_RADIUS = 60000.0;  // ft over which the land returns to its own shape

// A hash of lattice points: the same theater on every run and every machine.
uint32_t hash3(int32_t x, int32_t y, uint32_t salt) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ salt * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

double lattice(int32_t x, int32_t y, uint32_t salt) { return (hash3(x, y, salt ^ SEED) & 0xFFFFFF) / 16777215.0; }

double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Value noise in [0, 1] on a lattice of unit spacing.
double value_noise(double x, double y, uint32_t salt) {
    double fx = std::floor(x), fy = std::floor(y);
    int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    double tx = smooth(x - fx), ty = smooth(y - fy);
    double a = lattice(ix, iy, salt), b = lattice(ix + 1, iy, salt);
    double c = lattice(ix, iy + 1, salt), d = lattice(ix + 1, iy + 1, salt);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// Fractal sums of octaves: the rolling land, and ridges for the mountains.
double fbm(double x, double y, int octaves, uint32_t salt) {
    double sum = 0, amplitude = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * value_noise(x, y, salt + static_cast<uint32_t>(i));
        total += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum / total;
}

double ridged(double x, double y, int octaves, uint32_t salt) {
    double sum = 0, amplitude = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        double n = 1.0 - std::fabs(2.0 * value_noise(x, y, salt + 31u * static_cast<uint32_t>(i)) - 1.0);
        sum += amplitude * n * n;
        total += amplitude;
        x *= 2.1;
        y *= 2.1;
        amplitude *= 0.5;
    }
    return sum / total;
}

// The land before the air bases are levelled, in feet; 0 is the sea.
double natural_height(double north, double east) {
    double x = east / CELL, y = north / CELL;   // cells from the south-west corner
    // The coast runs from north-west to south-east; the sea lies to the south-west.
    double inland = (x + y - 7.0) + 1.6 * (fbm(x * 0.45, y * 0.45, 4, 11) - 0.5) * 2.0;
    if (inland <= 0.0) return 0.0;
    double shore = std::min(1.0, inland / 1.2);
    double land = 120.0 + 900.0 * fbm(x * 0.8, y * 0.8, 5, 23);
    // The Harrow range: a band of ridges across the north-east, rising away from the coast.
    double range = std::clamp((x + y - 11.0) / 3.0, 0.0, 1.0);
    double mountains = range * 8200.0 * ridged(x * 0.9, y * 0.9, 5, 47);
    // The Harrow valley: a river valley cutting from the high valley down to the coast.
    double valley_axis = (y - 0.85 * x - 2.2) + 0.6 * (fbm(x * 0.7, y * 0.7, 3, 71) - 0.5);
    double valley = std::exp(-valley_axis * valley_axis / 0.18);
    double h = shore * (land + mountains * (1.0 - 0.85 * valley));
    return std::max(h, 0.0);
}

double base_elevation(const theater_air_base_site& base) {
    return std::max(60.0, std::round(natural_height(base.north, base.east)));
}

// The land with the air bases levelled into it.
double land_height(double north, double east) {
    double h = natural_height(north, east);
    for (const auto& base : AIR_BASES) {
        double d = std::hypot(north - base.north, east - base.east);
        if (d >= BLEND_RADIUS) continue;
        double level = base_elevation(base);
        double t = d <= FLAT_RADIUS ? 0.0 : smooth((d - FLAT_RADIUS) / (BLEND_RADIUS - FLAT_RADIUS));
        h = level + (h - level) * t;
    }
    return h;
}

// How far a coordinate lies across the margin cell at either end of the grid's span (0 on its
// side toward the flying area, 1 on its outer side, -1 outside the margin), and the coordinates
// of the margin cell's two sides.
double across_margin(double v, double* inner, double* outer) {
    const double low = -CELL, high = (GRID_CELLS - 1) * CELL;
    if (v >= low && v <= low + CELL) {
        *inner = low + CELL, *outer = low;
        return (low + CELL - v) / CELL;
    }
    if (v >= high - CELL && v <= high) {
        *inner = high - CELL, *outer = high;
        return (v - (high - CELL)) / CELL;
    }
    return -1.0;
}

// A height across a margin cell moved by the share t of the step between its inner and outer
// sides: on the outer side (t = 1) exactly the inner side's.
double tiled(double here, double inner, double outer, double t) { return t >= 1.0 ? inner : here + t * (inner - outer); }

double terrain_height(double north, double east) {
    // Beyond the grid the world shows its outermost cells again (the terrain's lookups clamp
    // into the grid), each beside a copy of itself: the margin's outer side takes the heights of
    // its inner side, the difference spread across the cell, so the copies meet it without a
    // step through which the sky would show.
    auto across_east = [](double n, double e) {
        double inner = 0.0, outer = 0.0;
        const double t = across_margin(e, &inner, &outer);
        const double h = land_height(n, e);
        return t < 0.0 ? h : tiled(h, land_height(n, inner), land_height(n, outer), t);
    };
    double inner = 0.0, outer = 0.0;
    const double t = across_margin(north, &inner, &outer);
    const double h = across_east(north, east);
    return std::clamp(t < 0.0 ? h : tiled(h, across_east(inner, east), across_east(outer, east), t), 0.0, 30000.0);
}

using cell_samples = theater_cell;

// The groups of the terrain cells: open sea shares one; every other cell has its own, below 300
// and clear of the visual-model ids the group file gives models (the aircraft, the weapons).
std::vector<int> land_cell_groups() {
    std::vector<int> groups;
    for (int g = THEATER_SEA_GROUP + 1; g < 300; ++g)
        if (!(g >= 100 && g <= 109) && !(g >= 200 && g <= 215)) groups.push_back(g);
    return groups;
}

// Grid column c and row r (from the north edge) are world cell (c - 1, GRID_CELLS - 2 - r).
cell_samples build_cell(int c, int r) {
    cell_samples cell;
    cell.column = c - 1;
    cell.row = GRID_CELLS - 2 - r;
    cell.heights.resize(SAMPLES * SAMPLES);
    double west = (c - 1) * CELL, north_edge = (GRID_CELLS - 1 - r) * CELL;
    int sea = 0;
    for (int b = 0; b < SAMPLES; ++b) {
        for (int a = 0; a < SAMPLES; ++a) {
            double east = west + a * SUB;
            double north = north_edge - b * SUB;
            int16_t h = static_cast<int16_t>(std::lround(terrain_height(north, east)));
            cell.heights[static_cast<size_t>(b * SAMPLES + a)] = h;
            sea += h == 0;
        }
    }
    // Each sub-square is split along the diagonal whose ends lie nearer in height, so the ground
    // folds along the ridges and valleys; where three corners lie at sea level that diagonal
    // joins two of them and the water reaches it, and the coast runs across the sub-square
    // instead of stepping around it.
    cell.split_nw_se.resize((SAMPLES - 1) * (SAMPLES - 1));
    auto h = [&](int a, int b) { return static_cast<int>(cell.heights[static_cast<size_t>(b * SAMPLES + a)]); };
    for (int b = 0; b + 1 < SAMPLES; ++b)
        for (int a = 0; a + 1 < SAMPLES; ++a)
            cell.split_nw_se[static_cast<size_t>(b * (SAMPLES - 1) + a)] =
                std::abs(h(a, b) - h(a + 1, b + 1)) < std::abs(h(a + 1, b) - h(a, b + 1));
    cell.sea = sea == SAMPLES * SAMPLES;
    cell.group = THEATER_SEA_GROUP;
    return cell;
}

// The flag bytes of a cell's samples that split its sub-squares as the cell says.
std::vector<uint8_t> split_flags(const cell_samples& cell) {
    std::vector<uint8_t> flags(SAMPLES * SAMPLES, 0);
    for (int b = 0; b + 1 < SAMPLES; ++b)
        for (int a = 0; a + 1 < SAMPLES; ++a) {
            const size_t nw = static_cast<size_t>(b * SAMPLES + a);
            if (cell.split_nw_se[static_cast<size_t>(b * (SAMPLES - 1) + a)]) flags[nw] |= SPLIT_FROM_BASE;
            else flags[nw + 1] |= SPLIT_FROM_EAST;
        }
    return flags;
}

const std::vector<cell_samples>& all_cells() {
    static const std::vector<cell_samples> cells = [] {
        std::vector<cell_samples> out;
        const std::vector<int> groups = land_cell_groups();
        size_t next = 0;
        for (int r = 0; r < GRID_CELLS; ++r)
            for (int c = 0; c < GRID_CELLS; ++c) {
                out.push_back(build_cell(c, r));
                if (!out.back().sea) out.back().group = groups.at(next++);
            }
        return out;
    }();
    return cells;
}

std::string build_height_field() {
    const int count = GRID_CELLS * GRID_CELLS;
    const std::vector<cell_samples>& cells = all_cells();

    // Cells of open sea share one set of samples.
    std::vector<int> descriptor_of(count, -1);
    std::vector<int> unique;
    int sea_descriptor = -1;
    for (int i = 0; i < count; ++i) {
        bool all_sea = std::all_of(cells[i].heights.begin(), cells[i].heights.end(), [](int16_t h) { return h == 0; });
        if (all_sea && sea_descriptor >= 0) {
            descriptor_of[i] = sea_descriptor;
            continue;
        }
        descriptor_of[i] = static_cast<int>(unique.size());
        if (all_sea) sea_descriptor = descriptor_of[i];
        unique.push_back(i);
    }

    height_field_desc field;
    field.columns = field.rows = GRID_CELLS;
    for (const auto& cell : cells) field.tile_groups.push_back(static_cast<uint16_t>(cell.group));
    field.cell_samples = descriptor_of;
    for (int index : unique)
        field.samples.push_back(
            {SAMPLES, SAMPLES, cells[static_cast<size_t>(index)].heights, split_flags(cells[static_cast<size_t>(index)])});
    return height_field_bytes(field);
}

// ---- the relief map -----------------------------------------------------------------------

struct rgb {
    uint8_t r, g, b;
};

rgb mix(rgb a, rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {static_cast<uint8_t>(a.r + (b.r - a.r) * t), static_cast<uint8_t>(a.g + (b.g - a.g) * t),
            static_cast<uint8_t>(a.b + (b.b - a.b) * t)};
}

// Palette: 0-31 sea depths and frame, 32-223 land by height (6 shades of 32 bands), 224-255 marks.
std::array<rgb, 256> relief_palette() {
    std::array<rgb, 256> p{};
    for (int i = 0; i < 32; ++i) p[static_cast<size_t>(i)] = mix({14, 38, 78}, {52, 112, 160}, i / 31.0);
    const rgb stops[] = {{70, 118, 62}, {118, 150, 78}, {170, 160, 96}, {140, 112, 80}, {120, 110, 104}, {236, 236, 240}};
    for (int band = 0; band < 32; ++band) {
        double t = band / 31.0 * 5.0;
        int s = std::min(4, static_cast<int>(t));
        rgb base = mix(stops[s], stops[s + 1], t - s);
        for (int shade = 0; shade < 6; ++shade) {
            double f = 0.55 + shade * 0.11;
            p[static_cast<size_t>(32 + band * 6 + shade)] = {static_cast<uint8_t>(std::min(255.0, base.r * f)),
                                                             static_cast<uint8_t>(std::min(255.0, base.g * f)),
                                                             static_cast<uint8_t>(std::min(255.0, base.b * f))};
        }
    }
    for (int i = 0; i < 16; ++i) p[static_cast<size_t>(224 + i)] = mix({18, 22, 30}, {70, 80, 96}, i / 15.0);
    p[240] = {250, 250, 250};
    p[241] = {30, 30, 30};
    p[242] = {60, 140, 230};
    p[243] = {220, 60, 50};
    p[244] = {232, 200, 90};
    return p;
}

// The theater picture for the theater page: 640 by 337, the flying area shaded as a relief
// map in the middle of a dark frame with a grid of 25-mile cells and the air bases marked.
std::string build_relief_map() {
    constexpr int W = 640, H = 337, MAP = 321;
    const int left = (W - MAP) / 2, top = (H - MAP) / 2;
    std::vector<uint8_t> px(static_cast<size_t>(W * H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double v = 0.5 + 0.5 * std::sin((x + y) * 0.02) * 0.2 + (y / static_cast<double>(H)) * 0.4;
            px[static_cast<size_t>(y * W + x)] = static_cast<uint8_t>(224 + std::clamp(static_cast<int>(v * 10), 0, 15));
        }
    const double span = AREA_CELLS * CELL, step = span / MAP;
    auto height_at = [&](int mx, int my) { return terrain_height(span - (my + 0.5) * step, (mx + 0.5) * step); };
    for (int my = 0; my < MAP; ++my) {
        for (int mx = 0; mx < MAP; ++mx) {
            double h = height_at(mx, my);
            uint8_t colour;
            if (h <= 0.0) {
                // Deeper blue away from the shore.
                double shore = 0;
                for (int k = 1; k <= 12 && shore == 0; ++k)
                    if (height_at(std::min(MAP - 1, mx + k), std::max(0, my - k)) > 0) shore = k;
                colour = static_cast<uint8_t>(shore > 0 ? 31 - static_cast<int>(shore * 1.5) : 8);
            } else {
                double west = height_at(std::max(0, mx - 1), my), north = height_at(mx, std::max(0, my - 1));
                double slope = ((h - west) + (h - north)) / (2.0 * step) * 6.0;   // light from the north-west
                int shade = std::clamp(static_cast<int>(3 + slope * 3), 0, 5);
                int band = std::clamp(static_cast<int>(h / 9000.0 * 31.0), 0, 31);
                colour = static_cast<uint8_t>(32 + band * 6 + shade);
            }
            px[static_cast<size_t>((top + my) * W + left + mx)] = colour;
        }
    }
    // Cell grid, frame and bases.
    for (int k = 0; k <= AREA_CELLS; ++k) {
        int at = static_cast<int>(std::lround(k * CELL / step));
        for (int i = 0; i < MAP; ++i) {
            if (i % 4 < 2) {
                px[static_cast<size_t>((top + i) * W + left + std::min(at, MAP - 1))] = 241;
                px[static_cast<size_t>((top + std::min(at, MAP - 1)) * W + left + i)] = 241;
            }
        }
    }
    for (int i = -2; i < MAP + 2; ++i) {
        for (int t : {-2, MAP + 1}) {
            px[static_cast<size_t>((top + t) * W + left + i)] = 240;
            px[static_cast<size_t>((top + i) * W + left + t)] = 240;
        }
    }
    for (const auto& base : AIR_BASES) {
        int cx = left + static_cast<int>(base.east / step), cy = top + static_cast<int>((span - base.north) / step);
        uint8_t mark = base.side == 1 ? 242 : 243;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                bool ring = std::abs(dx) == 4 || std::abs(dy) == 4;
                bool runway = std::abs(dx - dy) <= 0;
                if (ring || runway) px[static_cast<size_t>((cy + dy) * W + cx + dx)] = ring ? mark : 244;
            }
    }
    // The theater page shows this picture in its own background's palette, which is the game's:
    // the relief colours are matched into it rather than written with a palette of their own.
    const std::array<rgb, 256> relief = relief_palette();
    canvas shaded(W, H);
    for (size_t i = 0; i < px.size(); ++i) {
        const rgb c = relief[px[i]];
        shaded.px[i] = {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
    }
    return bmp_bytes(quantise(shaded, true, 1), game_palette());
}

// Text of data/ in the CR LF lines the game's readers expect.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

const std::vector<theater_air_base_site>& theater_air_base_sites() {
    static std::vector<theater_air_base_site> sites = [] {
        std::vector<theater_air_base_site> s = AIR_BASES;
        for (auto& base : s) base.elevation = base_elevation(base);
        return s;
    }();
    return sites;
}

const std::vector<theater_cell>& theater_cells() { return all_cells(); }

namespace {

// The cell of the grid holding a world point, and the point's place in it: the sub-square
// (column from the west edge, row from the north edge) and the fractions across it, east and
// south. Null outside the grid.
struct cell_place {
    const theater_cell* cell;
    int a, b;
    double u, v;
};

cell_place place_of(double north, double east) {
    const int i = static_cast<int>(std::floor(east / CELL)), j = static_cast<int>(std::floor(north / CELL));
    const int c = i + 1, r = GRID_CELLS - 2 - j;
    if (c < 0 || r < 0 || c >= GRID_CELLS || r >= GRID_CELLS) return {nullptr, 0, 0, 0.0, 0.0};
    const double x = east - i * CELL, y = (j + 1) * CELL - north;
    const int a = std::clamp(static_cast<int>(x / SUB), 0, SAMPLES - 2), b = std::clamp(static_cast<int>(y / SUB), 0, SAMPLES - 2);
    return {&all_cells()[static_cast<size_t>(r * GRID_CELLS + c)], a, b, x / SUB - a, y / SUB - b};
}

// Which of a sub-square's two triangles holds the point at fractions (u east, v south).
int triangle_at(const theater_cell& cell, int a, int b, double u, double v) {
    if (cell.split_nw_se[static_cast<size_t>(b * (SAMPLES - 1) + a)]) return u <= v ? 0 : 1;
    return u + v <= 1.0 ? 0 : 1;
}

// How squarely a ground triangle faces the midday sun, high in the south (the cosine).
double sunlit(const double (&x)[3], const double (&z)[3], const double (&h)[3]) {
    // Kit axes: x east, y up, z south.
    const double u[3] = {x[1] - x[0], h[1] - h[0], z[1] - z[0]};
    const double v[3] = {x[2] - x[0], h[2] - h[0], z[2] - z[0]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length <= 0.0) return 1.0;
    const double up = n[1] < 0.0 ? -1.0 / length : 1.0 / length;
    const double sun[3] = {-0.3 / 0.9, 0.75 / 0.9, 0.45 / 0.9};
    return up * (n[0] * sun[0] + n[1] * sun[1] + n[2] * sun[2]);
}

// The use of one ground triangle from its corners' heights (ft), its centre (world ft) and how
// squarely it faces the sun.
theater_land land_of(const double (&h)[3], double north, double east, double light) {
    constexpr double TOWN_RADIUS = 26000.0;   // ft around a base's centre built over
    if (h[0] == 0.0 && h[1] == 0.0 && h[2] == 0.0) return theater_land::sea;
    if (h[0] == 0.0 || h[1] == 0.0 || h[2] == 0.0) return theater_land::shore;
    for (const auto& base : AIR_BASES)
        if (std::hypot(north - base.north, east - base.east) < TOWN_RADIUS) return theater_land::town;
    // The radius reaches every corner of the triangle a target area's centre lies in.
    for (const theater_target_area& target : theater_target_areas()) {
        const double dn = north - target.north, de = east - target.east;
        if (dn * dn + de * de < THEATER_TARGET_RADIUS * THEATER_TARGET_RADIUS) return theater_land::town;
    }
    const double mean = (h[0] + h[1] + h[2]) / 3.0;
    // Patches some cells across, so the lowland is not one cover from the coast to the hills.
    const double patch = fbm(east / CELL * 1.6, north / CELL * 1.6, 3, 97);
    if (mean < 700.0) return patch < 0.45 ? theater_land::fields : patch < 0.6 ? theater_land::scrub : theater_land::sand;
    if (mean < 2600.0) return patch < 0.4 ? theater_land::meadow : patch < 0.62 ? theater_land::scrub : theater_land::sand;
    // The mountains: slopes turned from the sun in the darker cover, so the relief reads from afar.
    if (light < 0.8) return theater_land::hills;
    return theater_land::rock;
}

// The use of one of a cell's ground triangles, found at its centre as the maps find it there.
theater_land land_of(const theater_cell& cell, const theater_ground_triangle& g) {
    double x[3], z[3], h[3];
    for (int k = 0; k < 3; ++k) {
        x[k] = g.column[k] * SUB;
        z[k] = g.row[k] * SUB;
        h[k] = cell.heights[static_cast<size_t>(g.row[k] * SAMPLES + g.column[k])];
    }
    const double west = cell.column * CELL, north_edge = (cell.row + 1) * CELL;
    return land_of(h, north_edge - (z[0] + z[1] + z[2]) / 3.0, west + (x[0] + x[1] + x[2]) / 3.0, sunlit(x, z, h));
}

// A sub-square's two triangles, their use not yet known. Corners counter-clockwise seen from
// above: north-west, south-west, north-east and north-east, south-west, south-east; or
// north-west, south-west, south-east and north-west, south-east, north-east.
std::array<theater_ground_triangle, 2> sub_square_corners(const theater_cell& cell, int a, int b) {
    if (cell.split_nw_se[static_cast<size_t>(b * (SAMPLES - 1) + a)])
        return {theater_ground_triangle{{a, a, a + 1}, {b, b + 1, b + 1}, theater_land::sea},
                theater_ground_triangle{{a, a + 1, a + 1}, {b, b + 1, b}, theater_land::sea}};
    return {theater_ground_triangle{{a, a, a + 1}, {b, b + 1, b}, theater_land::sea},
            theater_ground_triangle{{a + 1, a, a + 1}, {b, b + 1, b + 1}, theater_land::sea}};
}

}  // namespace

std::array<theater_ground_triangle, 2> theater_sub_square(const theater_cell& cell, int a, int b) {
    std::array<theater_ground_triangle, 2> t = sub_square_corners(cell, a, b);
    for (theater_ground_triangle& g : t) g.land = land_of(cell, g);
    return t;
}

double theater_ground_height(double north, double east) {
    // The samples' triangles, as the game reads the height field.
    const cell_place p = place_of(north, east);
    if (p.cell == nullptr) return terrain_height(north, east);
    const theater_ground_triangle t = sub_square_corners(*p.cell, p.a, p.b)[static_cast<size_t>(triangle_at(*p.cell, p.a, p.b, p.u, p.v))];
    // The plane through the triangle's corners, in sub-squares from the sub-square's north-west.
    double x[3], z[3], h[3];
    for (int k = 0; k < 3; ++k) {
        x[k] = t.column[k] - p.a;
        z[k] = t.row[k] - p.b;
        h[k] = p.cell->heights[static_cast<size_t>(t.row[k] * SAMPLES + t.column[k])];
    }
    const double d = (x[1] - x[0]) * (z[2] - z[0]) - (x[2] - x[0]) * (z[1] - z[0]);
    const double s = ((p.u - x[0]) * (z[2] - z[0]) - (x[2] - x[0]) * (p.v - z[0])) / d;
    const double q = ((x[1] - x[0]) * (p.v - z[0]) - (p.u - x[0]) * (z[1] - z[0])) / d;
    return h[0] + (h[1] - h[0]) * s + (h[2] - h[0]) * q;
}

theater_land theater_land_at(double north, double east) {
    const cell_place p = place_of(north, east);
    if (p.cell == nullptr) return theater_land::sea;
    return land_of(*p.cell, sub_square_corners(*p.cell, p.a, p.b)[static_cast<size_t>(triangle_at(*p.cell, p.a, p.b, p.u, p.v))]);
}

namespace {

// The Harrow valley's axis at `east` cells (where the land's valley term is deepest), in ft.
theater_point valley_axis(double east_cells) {
    double y = 0.85 * east_cells + 2.2;
    for (int i = 0; i < 20; ++i) y = 0.85 * east_cells + 2.2 - 0.6 * (fbm(east_cells * 0.7, y * 0.7, 3, 71) - 0.5);
    return {y * CELL, east_cells * CELL};
}

// Points along the axis every fiftieth of a cell, `north` ft off it, kept where there is land.
std::vector<theater_point> along_the_valley(double north) {
    std::vector<theater_point> out;
    for (int k = 0; k <= 400; ++k) {
        theater_point p = valley_axis(3.0 + k * 0.02);
        p.north += north;
        if (theater_ground_height(p.north, p.east) > 0.0) out.push_back(p);
        else if (!out.empty()) break;   // the valley's end against the range's foot
    }
    return out;
}

}  // namespace

const std::vector<theater_point>& theater_valley_road() {
    static const std::vector<theater_point> road = along_the_valley(0.0);
    return road;
}

const std::vector<theater_point>& theater_river() {
    static const std::vector<theater_point> river = along_the_valley(2500.0);
    return river;
}

void generate_theater(const mkdata_context& ctx) {
    make_directory(ctx, "theater/tvx/saved");
    write_data_file(ctx, "theater/tvx/tvx.grp", build_height_field());
    write_data_file(ctx, "theater/tvx/tvx.bmp", build_relief_map());
    write_data_file(ctx, "theater/tvx.thr", crlf(read_source_file(ctx, "theater/tvx.thr")));
    for (const char* mission : {"solo", "train1", "train2", "approach", "active1", "active2", "hammer", "lastlight", "instant1"}) {
        std::string name = std::string("theater/tvx/") + mission + ".mis";
        write_data_file(ctx, name, crlf(read_source_file(ctx, name)));
    }
    write_data_file(ctx, "theater/tvx/tvx.obj", crlf(read_source_file(ctx, "theater/tvx/tvx.obj")));
}
