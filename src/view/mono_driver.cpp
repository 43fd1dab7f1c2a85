// The monochrome monitor's driver: probe and mode, page flipping, the dirty map and the primitives.
#include "view/mono.h"

#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

std::array<int32_t, MONO_STATE_WORDS> mono_state{};
std::array<uint8_t, MONO_DIRTY_BYTES> mono_dirty_map{};

namespace {

constexpr uint8_t MODE_PAGE_0 = 0x0A;   // graphics, video on, page 0 shown
constexpr uint8_t MODE_PAGE_1 = 0x8A;
constexpr uint8_t CONFIG_GRAPHICS_BOTH_PAGES = 3;
constexpr int PROBE_REGISTER = 15;      // the cursor address's low byte: harmless to write
// What a clear zeroes of each bank: its 87 lines and the bytes past them.
constexpr int CLEAR_BANK_BYTES = 7919;
// Beyond this a line is cut to the page before it is stepped, so stepping stays short.
constexpr int LINE_STEP_LIMIT = 4096;

std::array<int32_t, MONO_SINE_ENTRIES> make_sine_table() {
    std::array<int32_t, MONO_SINE_ENTRIES> t{};
    for (int k = 0; k < MONO_SINE_ENTRIES; ++k)
        t[static_cast<size_t>(k)] = static_cast<int32_t>(std::lround(16384.0 * std::sin(k * 90.0 / 256.0 * M_PI / 180.0)));
    return t;
}

bool present() { return mono_state[MONO_PRESENT] == 1; }

int page_index(int page) { return page == 0 ? 0 : 1; }

// The drawn page's memory, nullptr without a card.
uint8_t* drawn_page() {
    if (!present()) return nullptr;
    return plat_mono_page(static_cast<uint32_t>(mono_state[MONO_DRAWN_ADDRESS]));
}

uint8_t* drawn_dirty() { return mono_dirty_map.data() + page_index(mono_state[MONO_DRAWN_PAGE]) * MONO_PAGE_BYTES; }

int byte_of(int x, int y) { return (y >> 2) * MONO_ROW_BYTES + (y & 3) * MONO_BANK_BYTES + (x >> 3); }

bool on_page(int x, int y) { return x >= 0 && x < MONO_W && y >= 0 && y < MONO_H; }

// Puts the bits of mask into one page byte by the mode; set mode flags the byte. Replace (bitmaps
// only) writes the byte whole.
inline void apply(uint8_t* page, uint8_t* dirty, int at, uint8_t mask, int mode) {
    switch (mode) {
    case MONO_SET:
        page[at] = static_cast<uint8_t>(page[at] | mask);
        dirty[at] = 1;
        break;
    case MONO_CLEAR:
        page[at] = static_cast<uint8_t>(page[at] & ~mask);
        break;
    case MONO_INVERT:
        page[at] = static_cast<uint8_t>(page[at] ^ mask);
        break;
    case MONO_REPLACE:
        page[at] = mask;
        break;
    default:
        break;
    }
}

void write_crtc(int reg, uint8_t value) {
    plat_port_out(MONO_PORT_CRTC_INDEX, static_cast<uint8_t>(reg));
    plat_port_out(MONO_PORT_CRTC_DATA, value);
}

// Liang-Barsky: cuts the segment to the page grown by a pixel; false when nothing is left.
bool cut_to_page(int& x0, int& y0, int& x1, int& y1) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 + 1.0, MONO_W - x0 + 0.0, y0 + 1.0, MONO_H - y0 + 0.0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    const double sx = x0, sy = y0;
    x0 = static_cast<int>(std::lround(sx + t0 * dx));
    y0 = static_cast<int>(std::lround(sy + t0 * dy));
    x1 = static_cast<int>(std::lround(sx + t1 * dx));
    y1 = static_cast<int>(std::lround(sy + t1 * dy));
    return true;
}

}  // namespace

const std::array<int32_t, MONO_SINE_ENTRIES> mono_sine_table = make_sine_table();

void mono_init() {
    plat_port_out(MONO_PORT_CRTC_INDEX, PROBE_REGISTER);
    plat_port_out(MONO_PORT_CRTC_DATA, 1);
    if (plat_port_in(MONO_PORT_CRTC_DATA) != 1) {
        mono_state[MONO_PRESENT] = 0;
        mono_state[MONO_SWITCHED_ON] = 0;
        return;
    }
    mono_state[MONO_PRESENT] = 1;
    mono_state[MONO_SWITCHED_ON] = 1;
    mono_state[MONO_SHOWN_PAGE] = 0;
    mono_state[MONO_DRAWN_PAGE] = 1;
    mono_state[MONO_DRAWN_ADDRESS] = static_cast<int32_t>(MONO_PAGE_ADDRESS[1]);
    mono_dirty_map.fill(0);
    plat_port_out(MONO_PORT_CONFIG, CONFIG_GRAPHICS_BOTH_PAGES);
    plat_port_out(MONO_PORT_MODE, 0);
    for (int r = 0; r < 16; ++r) write_crtc(r, MONO_CRTC_GRAPHICS[r]);
    plat_port_out(MONO_PORT_MODE, MODE_PAGE_0);
    mono_select_page(0);
    for (int i = 0; i < 3; ++i) {
        mono_clear_page(mono_state[MONO_DRAWN_PAGE]);
        mono_flip();
    }
    mono_select_page(0);
}

void mono_select_page(int page) {
    if (!present()) return;
    const int shown = page_index(page);
    plat_port_out(MONO_PORT_MODE, shown == 0 ? MODE_PAGE_0 : MODE_PAGE_1);
    mono_state[MONO_SHOWN_PAGE] = shown;
    mono_state[MONO_DRAWN_PAGE] = 1 - shown;
    mono_state[MONO_DRAWN_ADDRESS] = static_cast<int32_t>(MONO_PAGE_ADDRESS[1 - shown]);
}

void mono_flip() { mono_select_page(1 - page_index(mono_state[MONO_SHOWN_PAGE])); }

void mono_clear_page(int page) {
    if (!present()) return;
    uint8_t* p = plat_mono_page(MONO_PAGE_ADDRESS[page_index(page)]);
    if (p == nullptr) return;
    for (int bank = 0; bank < 4; ++bank) std::memset(p + bank * MONO_BANK_BYTES, 0, CLEAR_BANK_BYTES);
}

void mono_erase_dirty(int page) {
    if (!present()) return;
    const int i = page_index(page);
    uint8_t* p = plat_mono_page(MONO_PAGE_ADDRESS[i]);
    if (p == nullptr) return;
    uint8_t* dirty = mono_dirty_map.data() + i * MONO_PAGE_BYTES;
    // Most of the map is clear: look at it eight flags at a time. Flags are 0 or 1, so eight
    // of them times 0xFF make the mask of the page bytes to zero, with no carry between bytes.
    constexpr uint64_t ZERO = 0;
    for (int at = 0; at < MONO_PAGE_BYTES; at += 8) {
        uint64_t flags;
        std::memcpy(&flags, dirty + at, sizeof flags);
        if (flags == 0) continue;
        uint64_t bytes;
        std::memcpy(&bytes, p + at, sizeof bytes);
        bytes &= ~(flags * 0xFF);
        std::memcpy(p + at, &bytes, sizeof bytes);
        std::memcpy(dirty + at, &ZERO, sizeof ZERO);
    }
}

void mono_plot(int x, int y, int mode) {
    uint8_t* page = drawn_page();
    if (page == nullptr || !on_page(x, y)) return;
    apply(page, drawn_dirty(), byte_of(x, y), static_cast<uint8_t>(0x80 >> (x & 7)), mode);
}

void mono_line(int x0, int y0, int x1, int y1, int mode) {
    uint8_t* page = drawn_page();
    if (page == nullptr) return;
    if (std::abs(static_cast<int64_t>(x1) - x0) > LINE_STEP_LIMIT || std::abs(static_cast<int64_t>(y1) - y0) > LINE_STEP_LIMIT) {
        if (!cut_to_page(x0, y0, x1, y1)) return;
    }
    uint8_t* dirty = drawn_dirty();
    // Frames, ticks and cross-hairs are straight: they take whole bytes, or one bit a line, at once.
    if (y0 == y1) {
        if (y0 < 0 || y0 >= MONO_H) return;
        const int from = std::max(std::min(x0, x1), 0), to = std::min(std::max(x0, x1), MONO_W - 1);
        const int row = byte_of(0, y0);
        for (int x = from; x <= to;) {
            const int last = std::min(to, x | 7);
            apply(page, dirty, row + (x >> 3), static_cast<uint8_t>((0xFF >> (x & 7)) & (0xFF << (7 - (last & 7)))), mode);
            x = last + 1;
        }
        return;
    }
    if (x0 == x1) {
        if (x0 < 0 || x0 >= MONO_W) return;
        const int from = std::max(std::min(y0, y1), 0), to = std::min(std::max(y0, y1), MONO_H - 1);
        const auto bit = static_cast<uint8_t>(0x80 >> (x0 & 7));
        for (int y = from; y <= to; ++y) apply(page, dirty, byte_of(x0, y), bit, mode);
        return;
    }
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    // The pixels of a run that share a byte are written together, each byte once per run.
    int byte = -1;
    uint8_t mask = 0;
    for (;;) {
        if (on_page(x0, y0)) {
            const int at = byte_of(x0, y0);
            if (at != byte) {
                if (byte >= 0) apply(page, dirty, byte, mask, mode);
                byte = at;
                mask = 0;
            }
            mask = static_cast<uint8_t>(mask | (0x80 >> (x0 & 7)));
        }
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    if (byte >= 0) apply(page, dirty, byte, mask, mode);
}

namespace {

// One row's bytes into the page. Each source byte lands in two page bytes, shifted right by x mod
// 8; the share of two neighbours in one page byte is put in together, so replace mode leaves
// each covered byte with exactly the bitmap's bits. The mode is fixed per call so the loop
// carries no choice.
template <int MODE>
void blit_rows(uint8_t* page, uint8_t* dirty, const uint8_t* bits, int width_bytes, int first_row, int end_row, int y,
               int first_column, int shift) {
    const int from = std::max(0, -first_column), to = std::min(width_bytes, MONO_ROW_BYTES - 1 - first_column);
    for (int r = first_row; r < end_row; ++r) {
        const int row = byte_of(0, y + r) + first_column;
        const uint8_t* src = bits + static_cast<size_t>(r) * static_cast<size_t>(width_bytes);
        for (int j = from; j <= to; ++j) {
            const unsigned left = j > 0 ? static_cast<unsigned>(src[j - 1]) << (8 - shift) : 0u;
            const unsigned here = j < width_bytes ? static_cast<unsigned>(src[j]) >> shift : 0u;
            apply(page, dirty, row + j, static_cast<uint8_t>(left | here), MODE);
        }
    }
}

}  // namespace

void mono_blit(int width_bytes, int rows, const uint8_t* bits, int x, int y, int mode) {
    uint8_t* page = drawn_page();
    if (page == nullptr || bits == nullptr || width_bytes <= 0 || rows <= 0) return;
    if (y >= MONO_H || static_cast<int64_t>(y) + rows <= 0) return;
    uint8_t* dirty = drawn_dirty();
    const int shift = x & 7;
    const int first_column = (x - shift) / 8;   // x & 7 keeps x - shift a multiple of 8 below zero too
    const int first_row = std::max(0, -y), end_row = std::min(rows, MONO_H - y);
    switch (mode) {
    case MONO_SET: blit_rows<MONO_SET>(page, dirty, bits, width_bytes, first_row, end_row, y, first_column, shift); break;
    case MONO_CLEAR: blit_rows<MONO_CLEAR>(page, dirty, bits, width_bytes, first_row, end_row, y, first_column, shift); break;
    case MONO_INVERT: blit_rows<MONO_INVERT>(page, dirty, bits, width_bytes, first_row, end_row, y, first_column, shift); break;
    case MONO_REPLACE: blit_rows<MONO_REPLACE>(page, dirty, bits, width_bytes, first_row, end_row, y, first_column, shift); break;
    default: break;
    }
}

void mono_char(int x, int y, int mode, char c) {
    uint8_t* page = drawn_page();
    if (page == nullptr) return;
    const uint8_t* glyph = mono_glyph(c);
    if (mode != MONO_SET) {
        mono_blit(1, 8, glyph, x, y, mode);
        return;
    }
    // The cell cleared and the glyph set in one pass over the two page bytes of each row; both
    // are flagged, as a set-mode bitmap flags them.
    uint8_t* dirty = drawn_dirty();
    const int shift = x & 7;
    const int column = (x - shift) / 8;
    const auto cell_left = static_cast<uint8_t>(0xFF >> shift), cell_right = static_cast<uint8_t>(0xFF << (8 - shift));
    for (int r = 0; r < 8; ++r) {
        const int yy = y + r;
        if (yy < 0 || yy >= MONO_H) continue;
        const int row = byte_of(0, yy);
        const unsigned g = glyph[r];
        if (column >= 0 && column < MONO_ROW_BYTES) {
            uint8_t& b = page[row + column];
            b = static_cast<uint8_t>((b & ~cell_left) | (g >> shift));
            dirty[row + column] = 1;
        }
        if (column + 1 >= 0 && column + 1 < MONO_ROW_BYTES) {
            uint8_t& b = page[row + column + 1];
            b = static_cast<uint8_t>((b & ~cell_right) | ((g << (8 - shift)) & 0xFF));
            dirty[row + column + 1] = 1;
        }
    }
}

void mono_text(int x, int y, int direction, const char* text, int mode) {
    if (text == nullptr || drawn_page() == nullptr) return;
    for (; *text != '\0'; ++text) {
        mono_char(x, y, mode, *text);
        if (direction == 0) x += MONO_CELL;
        else y += MONO_CELL;
        // Past the page nothing more can show.
        if (x >= MONO_W || y >= MONO_H) break;
    }
}

int mono_ellipse_points(mono_ellipse& points, int cx, int cy, int rx, int ry) {
    int e = rx + ry;
    if (e > 128) e /= 2;
    int n = 32;
    while (n < e && n < 1024) n *= 2;
    const int quarter = n / 4;
    const int step = 256 / quarter;
    const int half = n / 2;
    for (int i = 0; i <= quarter; ++i) {
        const int k = i * step;
        const int dx = static_cast<int>((int64_t{rx} * mono_sine_table[static_cast<size_t>(256 - k)] + 8192) >> 14);
        const int dy = static_cast<int>((int64_t{ry} * mono_sine_table[static_cast<size_t>(k)] + 8192) >> 14);
        points[static_cast<size_t>(i)] = {cx + dx, cy - dy};
        points[static_cast<size_t>(half - i)] = {cx - dx, cy - dy};
        points[static_cast<size_t>(half + i)] = {cx - dx, cy + dy};
        points[static_cast<size_t>(n - i)] = {cx + dx, cy + dy};
    }
    return n;
}
