// The target inset's pictures: the sheet of candidate symbols and the ring the inset is framed in.
#include "cockpit_art.h"
#include "picture.h"

#include <cmath>

using namespace cockpit_art;

namespace {

constexpr int INK = pal::MFD_GREEN;
constexpr int SIDE = 7;

// Kind 0: a square; 1: a circle; 2: a diamond; 3: a triangle; then the closure cursor, an
// arrowhead pointing at the range bar.
void square(indexed_picture& p, int x) {
    put_line(p, x, 0, x + 6, 0, INK);
    put_line(p, x, 6, x + 6, 6, INK);
    put_line(p, x, 0, x, 6, INK);
    put_line(p, x + 6, 0, x + 6, 6, INK);
}

void circle(indexed_picture& p, int x) {
    for (int dy = 0; dy < SIDE; ++dy)
        for (int dx = 0; dx < SIDE; ++dx) {
            const float r = std::hypot(dx - 3.0f, dy - 3.0f);
            if (r > 2.2f && r < 3.6f) put_pixel(p, x + dx, dy, INK);
        }
}

void diamond(indexed_picture& p, int x) {
    put_line(p, x + 3, 0, x + 6, 3, INK);
    put_line(p, x + 6, 3, x + 3, 6, INK);
    put_line(p, x + 3, 6, x, 3, INK);
    put_line(p, x, 3, x + 3, 0, INK);
}

void triangle(indexed_picture& p, int x) {
    put_line(p, x + 3, 0, x + 6, 6, INK);
    put_line(p, x + 6, 6, x, 6, INK);
    put_line(p, x, 6, x + 3, 0, INK);
}

void cursor(indexed_picture& p, int x) {
    for (int dy = 0; dy < SIDE; ++dy) {
        const int reach = 3 - std::abs(dy - 3);
        put_line(p, x, dy, x + reach, dy, INK);
    }
}

indexed_picture symbol_sheet() {
    indexed_picture p{40, SIDE, std::vector<uint8_t>(40 * SIDE, 0)};
    triangle(p, 1);
    diamond(p, 9);
    square(p, 17);
    circle(p, 25);
    cursor(p, 33);
    return p;
}

// A thin ring round the candidates' circle; the 3D picture shows through inside and outside.
indexed_picture ring() {
    constexpr int N = 64;
    indexed_picture p{N, N, std::vector<uint8_t>(N * N, 0)};
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float r = std::hypot(x - 35.5f, y - 31.5f);
            if (r >= 29.0f && r < 31.0f) p.at(x, y) = INK;
        }
    return p;
}

}  // namespace

void generate_inset_pictures(const mkdata_context& ctx) {
    write_data_file(ctx, "cockpit/heyeicon.bmp", bmp_bytes(symbol_sheet(), game_palette()));
    write_data_file(ctx, "cockpit/heyering.bmp", bmp_bytes(ring(), game_palette()));
}
