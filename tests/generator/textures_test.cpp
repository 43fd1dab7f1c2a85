// The generated ground textures: drawn once every 4700 ft over the whole theater, any shape in
// them that lines up with itself at a shift shows from the air as stripes across the land; the
// variants of each cover look alike from afar and differ in their pattern.
#include "support.h"
#include "view/terrain_texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int SIDE = 64;
constexpr int FRAMES = 4;

// Luminance of a 24-bit BMP, rows from the top.
struct grey_picture {
    int w = 0, h = 0;
    std::vector<double> px;
    double at(int x, int y) const { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
};

uint32_t u32(const std::string& b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

grey_picture read_grey(const std::string& path) {
    const std::string b = read_file(path);
    grey_picture g;
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return g;
    const uint32_t offset = u32(b, 10);
    const int32_t w = static_cast<int32_t>(u32(b, 18)), h = static_cast<int32_t>(u32(b, 22));
    uint16_t bits = 0;
    std::memcpy(&bits, b.data() + 28, 2);
    if (bits != 24 || w <= 0 || h == 0) return g;
    const int rows = std::abs(h);
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    if (offset + stride * static_cast<size_t>(rows) > b.size()) return g;
    g.w = w;
    g.h = rows;
    g.px.resize(static_cast<size_t>(w) * static_cast<size_t>(rows));
    for (int y = 0; y < rows; ++y) {
        const int file_row = h > 0 ? rows - 1 - y : y;
        for (int x = 0; x < w; ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(b.data() + offset + stride * static_cast<size_t>(file_row) + 3 * static_cast<size_t>(x));
            g.px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2];
        }
    }
    return g;
}

// The largest normalised autocorrelation of one frame, the texture read as tiling (it repeats
// on the ground), over every shift at least a quarter of its side long: smooth noise is alike
// only over a few pixels, a stripe or a repeated shape stays alike along it.
double worst_autocorrelation(const grey_picture& g, int frame) {
    const int top = frame * SIDE;
    // The frame less its mean, twice across and twice down, so every shifted row is one run.
    std::vector<double> d(static_cast<size_t>(4 * SIDE * SIDE));
    double mean = 0.0;
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) mean += g.at(x, top + y);
    mean /= SIDE * SIDE;
    double variance = 0.0;
    for (int y = 0; y < 2 * SIDE; ++y)
        for (int x = 0; x < 2 * SIDE; ++x) {
            const double v = g.at(x % SIDE, top + y % SIDE) - mean;
            d[static_cast<size_t>(y * 2 * SIDE + x)] = v;
            if (x < SIDE && y < SIDE) variance += v * v;
        }
    if (variance <= 0.0) return 1.0;   // one flat colour repeats at every shift
    const double* p = d.data();
    double worst = -1.0;
    // A shift and its opposite line the frame up alike, so half the shifts are measured.
    for (int dy = 0; dy <= SIDE / 2; ++dy)
        for (int dx = 0; dx < SIDE; ++dx) {
            const int ex = std::min(dx, SIDE - dx), ey = std::min(dy, SIDE - dy);
            if (ex * ex + ey * ey < (SIDE / 4) * (SIDE / 4)) continue;
            double sum = 0.0;
            for (int y = 0; y < SIDE; ++y) {
                const double* row = p + y * 2 * SIDE;
                const double* shifted = p + (y + dy) * 2 * SIDE + dx;
                for (int x = 0; x < SIDE; ++x) sum += row[x] * shifted[x];
            }
            worst = std::max(worst, sum / variance);
        }
    return worst;
}

// Covers drawn in straight stripes measure about 0.8 (a shore 0.78, an apron 0.84), a river
// cover 0.41; fractal noise stays below 0.3.
constexpr double STRIPE_BOUND = 0.35;

grey_picture ground_texture(const char* name) {
    return read_grey(std::string(TORVANE_GAME_DIR) + "/textures/" + name + ".bmp");
}

TEST(GroundTextures, NoFrameLinesUpWithItselfAtALongShift) {
    for (const auto& variants : terrain_texture_variants)
        for (const char* name : variants) {
            const grey_picture g = ground_texture(name);
            ASSERT_EQ(g.w, SIDE) << name;
            ASSERT_EQ(g.h, SIDE * FRAMES) << name;
            for (int f = 0; f < FRAMES; ++f) EXPECT_LT(worst_autocorrelation(g, f), STRIPE_BOUND) << name << " frame " << f;
        }
}

// Mean and normalised likeness of two frames pixel by pixel (1 the same picture).
double mean_of(const grey_picture& g, int frame) {
    double sum = 0.0;
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) sum += g.at(x, frame * SIDE + y);
    return sum / (SIDE * SIDE);
}

double likeness(const grey_picture& a, const grey_picture& b, int frame) {
    const double ma = mean_of(a, frame), mb = mean_of(b, frame);
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            const double da = a.at(x, frame * SIDE + y) - ma, db = b.at(x, frame * SIDE + y) - mb;
            ab += da * db;
            aa += da * da;
            bb += db * db;
        }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 1.0;
}

// Seen from afar a cover is one tone whatever its variant (within a few steps of 255), but no
// variant repeats another's pattern: neighbouring triangles showing them would still look like
// one picture laid twice.
constexpr double TONE_SPREAD = 6.0;
constexpr double PATTERN_LIKENESS = 0.5;

TEST(GroundTextures, EachCoversVariantsShareItsToneAndDifferInPattern) {
    for (const auto& variants : terrain_texture_variants) {
        std::vector<grey_picture> pictures;
        for (const char* name : variants) {
            pictures.push_back(ground_texture(name));
            ASSERT_EQ(pictures.back().h, SIDE * FRAMES) << name;
        }
        for (int f = 0; f < FRAMES; ++f)
            for (size_t i = 0; i < pictures.size(); ++i)
                for (size_t j = i + 1; j < pictures.size(); ++j) {
                    SCOPED_TRACE(std::string(variants[i]) + " and " + variants[j] + " frame " + std::to_string(f));
                    EXPECT_LT(std::fabs(mean_of(pictures[i], f) - mean_of(pictures[j], f)), TONE_SPREAD);
                    EXPECT_LT(likeness(pictures[i], pictures[j], f), PATTERN_LIKENESS);
                }
    }
}

TEST(GroundTextures, StripesAndFlatColoursAreCaught) {
    grey_picture g;
    g.w = SIDE;
    g.h = SIDE * FRAMES;
    g.px.assign(static_cast<size_t>(SIDE * SIDE * FRAMES), 100.0);
    EXPECT_GE(worst_autocorrelation(g, 0), STRIPE_BOUND);
    // A wavy band down the middle, as a shore drawn with one wavy edge has.
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x)
            g.px[static_cast<size_t>(y * SIDE + x)] = x + 8 * std::sin(y * 6.2831853 / SIDE) < SIDE / 2 ? 40.0 : 180.0;
    EXPECT_GE(worst_autocorrelation(g, 0), STRIPE_BOUND);
}

}  // namespace
