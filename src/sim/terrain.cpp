// The terrain height field: the theater's .GRP file, its tile grids and the ground height.
#include "sim/terrain.h"

#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"

#include <cmath>
#include <cstring>
#include <string>

// Holds a theater's height-field file image and answers tile and ground-height queries from it.
// terrain_load_height_field reads the file named in path buffer 0 and hands it to
// terrain_use_image, which checks every header entry, grid value and descriptor before taking the
// image over, so the lookups read it unchecked. The three grids are row-major tables of 16-bit
// values; grid C's values number 8-byte height descriptors, each pointing at a block of nx by ny
// 4-byte samples. terrain_ground_height folds a world point into grid C, picks its descriptor and
// interpolates across one triangle of a sample sub-square.
terrain_view_record terrain_view_records[TERRAIN_VIEW_RECORDS] = {};

namespace {

// One grid from the file header: the byte offset of its first 16-bit value, then its columns and
// rows; values are stored row by row.
struct grid_record {
    int32_t offset;
    int columns;
    int rows;
};

constexpr int GRID_A = 0, GRID_B = 1, GRID_C = 2;

// The owned file image and its length; the grid records below describe it only while it is
// non-null.
char* g_image = nullptr;
int32_t g_length = 0;
grid_record g_grids[3] = {};

int32_t read_i32(const char* image, int64_t offset) {
    int32_t v;
    std::memcpy(&v, image + offset, sizeof v);
    return v;
}

int16_t read_i16(const char* image, int64_t offset) {
    int16_t v;
    std::memcpy(&v, image + offset, sizeof v);
    return v;
}

// Clamps into 0..count-1, so an out-of-range tile or cell query reads the nearest edge value;
// check_image guarantees count is at least 1.
int clamp_index(int value, int count) { return value < 0 ? 0 : (value >= count ? count - 1 : value); }

// With no image this returns 0; otherwise it reads the value at row * columns + column after
// clamping, so column 7 in a 5-column grid reads column 4.
int16_t grid_value(int which, int column, int row) {
    const grid_record& g = g_grids[which];
    if (g_image == nullptr) return 0;
    column = clamp_index(column, g.columns);
    row = clamp_index(row, g.rows);
    return read_i16(g_image, g.offset + (static_cast<int64_t>(row) * g.columns + column) * 2);
}

// The rejected image is freed before the fatal error, and the height field already in use is left
// untouched.
[[noreturn]] void bad_file(const std::string& name, char* image) {
    mfree(image);
    raise_dorun_error("terrain - damaged .GRP file", name.c_str(), ERR_GENERAL);
}

// True when the byte range from offset to offset + size lies inside the image; 64-bit arithmetic
// keeps the sum from overflowing.
bool fits(int64_t offset, int64_t size, int32_t length) { return offset >= 0 && size >= 0 && offset + size <= length; }

// Every offset, dimension and descriptor is checked once here, so the height routine, which
// runs many times a frame, can read the image without checks.
void check_image(char* image, int32_t length, const std::string& name, grid_record grids[3]) {
    if (length < TERRAIN_HEADER_SIZE) bad_file(name, image);
    for (int i = 0; i < 3; ++i) {
        grids[i].offset = read_i32(image, i * 8);
        grids[i].columns = read_i16(image, i * 8 + 4);
        grids[i].rows = read_i16(image, i * 8 + 6);
        if (grids[i].columns <= 0 || grids[i].rows <= 0) bad_file(name, image);
        if (!fits(grids[i].offset, static_cast<int64_t>(grids[i].columns) * grids[i].rows * 2, length))
            bad_file(name, image);
    }
    const grid_record& c = grids[GRID_C];
    // Every grid C value numbers a descriptor. The descriptor must lie inside the file, and a
    // negative number fails fits. Its sample counts must be 2 to 255 each way, and its block of nx
    // * ny 4-byte samples must fit as well.
    for (int64_t cell = 0; cell < static_cast<int64_t>(c.columns) * c.rows; ++cell) {
        int64_t index = read_i16(image, c.offset + cell * 2);
        int64_t at = index * TERRAIN_DESCRIPTOR_SIZE;
        if (!fits(at, TERRAIN_DESCRIPTOR_SIZE, length)) bad_file(name, image);
        int32_t samples = read_i32(image, at);
        int nx = read_i16(image, at + 4), ny = read_i16(image, at + 6);
        if (nx < TERRAIN_MIN_SAMPLES || nx > TERRAIN_MAX_SAMPLES || ny < TERRAIN_MIN_SAMPLES ||
            ny > TERRAIN_MAX_SAMPLES)
            bad_file(name, image);
        if (!fits(samples, static_cast<int64_t>(nx) * ny * TERRAIN_SAMPLE_SIZE, length)) bad_file(name, image);
    }
}

struct sample_value {
    int height;
    uint8_t flags;
};

sample_value sample_at(const terrain_height_descriptor& d, int a, int b) {
    // The 0xFF masks keep the indexes within a byte; with nx at most 255 and a, b inside the
    // sample block they change nothing. Each sample is a 16-bit height followed by a flags byte.
    int64_t index = static_cast<int64_t>(b & 0xFF) * (d.nx & 0xFF) + (a & 0xFF);
    int64_t at = d.sample_offset + index * TERRAIN_SAMPLE_SIZE;
    return {read_i16(g_image, at), static_cast<uint8_t>(g_image[at + 2])};
}

// Folds a coordinate (already moved by one cell for the margin) into (0, count cells).
double fold(double value, int count) {
    double top = count * TERRAIN_CELL;
    // Out-of-range values move by whole cells, so a point past either edge lands in the first or
    // last cell at the same place within a cell. With 4 cells (top 607610), 700000 drops by one
    // cell to 548097.5. The while loops catch results that rounding leaves on a boundary.
    if (value <= 0.0) value += (std::floor(-value / TERRAIN_CELL) + 1.0) * TERRAIN_CELL;
    while (value <= 0.0) value += TERRAIN_CELL;
    if (value >= top) value -= (std::floor((value - top) / TERRAIN_CELL) + 1.0) * TERRAIN_CELL;
    while (value >= top) value -= TERRAIN_CELL;
    return value;
}

}  // namespace

void terrain_use_image(char* image, int32_t length, const char* name) {
    grid_record grids[3];
    // The check comes before the free, so a rejected image leaves the current field in place; only
    // then is the old image freed and the new one taken over.
    check_image(image, length, name, grids);
    terrain_free_height_field();
    g_image = image;
    g_length = length;
    for (int i = 0; i < 3; ++i) g_grids[i] = grids[i];
}

void terrain_load_height_field() {
    // View records start zeroed with each newly loaded field.
    for (auto& r : terrain_view_records) r = {};
    // A null path buffer gives an empty name; strnlen bounds the copy by the buffer size when no
    // terminator is present.
    const char* name = path_buffers[0] != nullptr ? path_buffers[0] : "";
    std::string file(name, strnlen(name, PATH_BUFFER_SIZE));
    int32_t length = 0;
    char* image = read_whole_file(file.c_str(), &length);
    if (image == nullptr) raise_dorun_error("Failed to load .GRP'", file.c_str(), ERR_FILE_NOT_FOUND);
    terrain_use_image(image, length, file.c_str());
}

void terrain_free_height_field() {
    g_image = mfree(g_image);
    g_length = 0;
    for (auto& g : g_grids) g = {};
}

bool terrain_loaded() { return g_image != nullptr; }

terrain_grid_size terrain_grid(int which) {
    // Any grid number other than 0, 1 or 2 reports a 0 by 0 grid.
    if (which < 0 || which > 2) return {0, 0};
    return {g_grids[which].columns, g_grids[which].rows};
}

// Tile coordinates are moved by the one-cell margin, and y is flipped against the stored row
// order: with 10 rows, y = 0 reads row 8.
int16_t terrain_tile_group(int x, int y) { return grid_value(GRID_A, x + 1, (g_grids[GRID_A].rows - 1) - (y + 1)); }

int16_t terrain_tile_param(int x, int y) { return grid_value(GRID_B, x + 1, (g_grids[GRID_B].rows - 1) - (y + 1)); }

terrain_height_descriptor terrain_height_cell(int column, int row) {
    if (g_image == nullptr) return {0, 0, 0};
    // The descriptor number comes from grid C with clamping, so every cell, even one outside the
    // grid, maps to a descriptor that check_image verified.
    int64_t index = grid_value(GRID_C, column, row);
    int64_t at = index * TERRAIN_DESCRIPTOR_SIZE;
    return {read_i32(g_image, at), read_i16(g_image, at + 4), read_i16(g_image, at + 6)};
}

float terrain_ground_height(double north, double east) {
    // No field, or a NaN or infinite coordinate, gives 0 instead of folding a value that cannot be
    // brought into range.
    if (g_image == nullptr || !std::isfinite(north) || !std::isfinite(east)) return 0.0f;
    const int rows = g_grids[GRID_C].rows, columns = g_grids[GRID_C].columns;
    // Adding one cell skips the margin column and row before folding into grid C's extent.
    double n = fold(north + TERRAIN_CELL, rows);
    double e = fold(east + TERRAIN_CELL, columns);
    // Rows count from the north edge, so the distance is measured down from grid A's top.
    double from_north = g_grids[GRID_A].rows * TERRAIN_CELL - n;

    int column = static_cast<int>(std::trunc(e / TERRAIN_CELL));
    int row = static_cast<int>(std::trunc(from_north / TERRAIN_CELL));
    terrain_height_descriptor d = terrain_height_cell(column, row);

    // The cell holds sx by sy sub-squares; nx = 5 gives sx = 4 and sub_x = 37975.625 ft.
    const int sx = d.nx - 1, sy = d.ny - 1;
    const double sub_x = TERRAIN_CELL / sx, sub_y = TERRAIN_CELL / sy;
    // Whole feet inside the cell; grids of unequal height can put the point outside its row.
    double ex = std::trunc(e - column * TERRAIN_CELL);
    double ey = std::trunc(from_north - row * TERRAIN_CELL);
    ex = ex < 0.0 ? 0.0 : (ex >= TERRAIN_CELL ? std::trunc(TERRAIN_CELL) : ex);
    ey = ey < 0.0 ? 0.0 : (ey >= TERRAIN_CELL ? std::trunc(TERRAIN_CELL) : ey);
    // i and j stay within 0..sx-1 and 0..sy-1, so i + 1 and j + 1 are still valid samples.
    // Continuing the example, ex = 100000 gives i = 2, fx = 24048 and u = 633.
    int i = clamp_index(static_cast<int>(std::trunc(ex / sub_x)), sx);
    int j = clamp_index(static_cast<int>(std::trunc(ey / sub_y)), sy);
    double fx = std::trunc(ex - i * sub_x), fy = std::trunc(ey - j * sub_y);
    // u and v give the point's place across the sub-square in thousandths, 0 at the i or j edge.
    int u = static_cast<int>(std::trunc(fx * 1000.0 / sub_x));
    int v = static_cast<int>(std::trunc(fy * 1000.0 / sub_y));

    sample_value p00 = sample_at(d, i, j), p10 = sample_at(d, i + 1, j);
    sample_value p01 = sample_at(d, i, j + 1), p11 = sample_at(d, i + 1, j + 1);
    // Default triangle: base p00, with u running toward p10 and v toward p01, so the diagonal
    // joins p10 and p01.
    int base = p00.height, bu = p10.height, bv = p01.height;
    // With the east flag on p10, a point past that diagonal (u + v > 1000) takes the opposite
    // triangle, based at p11 and measured back from it.
    if ((p10.flags & TERRAIN_SPLIT_FROM_EAST) && u + v > 1000) {
        base = p11.height;
        bu = p01.height;
        bv = p10.height;
        u = 1000 - u;
        v = 1000 - v;
    } else if (!(p10.flags & TERRAIN_SPLIT_FROM_EAST) && (p00.flags & TERRAIN_SPLIT_FROM_BASE)) {
        int old_u = u, old_v = v;
        if (old_u > old_v) {
            base = p10.height;
            bu = p11.height;
            bv = p00.height;
            u = old_v;
            v = 1000 - old_u;
        } else {
            base = p01.height;
            bu = p00.height;
            bv = p11.height;
            u = 1000 - old_v;
            v = old_u;
        }
    }
    // A linear blend in thousandths with one truncating division: p00 = 100, p10 = 200, p01 = 300,
    // u = 500 and v = 250 give 100 + (200 * 250 + 100 * 500) / 1000 = 200.
    return static_cast<float>(base + ((bv - base) * v + (bu - base) * u) / 1000);
}
