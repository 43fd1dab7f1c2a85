// Texture images for the models and the terrain, drawn by code, and the 3D device settings file.
#include "formats/pictures.h"
#include "mkdata.h"
#include "view/terrain_texture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int S = 64;   // the texture side the device settings ask for
// Between the noise seeds of a cover's variants: one at which no variant's large blobs happen to
// line up with themselves across the texture (the textures test measures it).
constexpr int VARIANT_SEED_STEP = 7919;

struct rgb {
    double r, g, b;
};

rgb mix(rgb a, rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
rgb scale(rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }

// Smooth value noise that tiles over the texture side.
double hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + static_cast<uint32_t>(seed) * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0;
}

double noise(double x, double y, int cells, int seed) {
    double fx = x * cells / S, fy = y * cells / S;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    double tx = fx - x0, ty = fy - y0;
    tx = tx * tx * (3 - 2 * tx), ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int i, int j) { return hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed); };
    double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return a + (b - a) * ty;
}

double fractal(double x, double y, int seed) {
    return 0.5 * noise(x, y, 4, seed) + 0.3 * noise(x, y, 8, seed + 1) + 0.2 * noise(x, y, 16, seed + 2);
}

// The colours (0..255) of S by S * frames pixels, rows from the top; pixel(x, y, frame).
using texture_colours = std::vector<rgb>;

texture_colours colours_of(int frames, const std::function<rgb(int, int, int)>& pixel) {
    texture_colours out;
    out.reserve(static_cast<size_t>(S * S * frames));
    for (int y = 0; y < S * frames; ++y)
        for (int x = 0; x < S; ++x) out.push_back(pixel(x, y % S, y / S));
    return out;
}

// A 24-bit BMP of the colours.
std::string texture_bytes(int frames, const texture_colours& colours) {
    auto clamp = [](double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); };
    return bmp24_bytes(S, S * frames, pixels_of<rgb8>(S, S * frames, [&](int x, int y) {
        const rgb& c = colours[static_cast<size_t>(y * S + x)];
        return rgb8{clamp(c.r), clamp(c.g), clamp(c.b)};
    }));
}

std::string texture(int frames, const std::function<rgb(int, int, int)>& pixel) {
    return texture_bytes(frames, colours_of(frames, pixel));
}

// Each frame of `colours` scaled, red, green and blue apart, to the mean colour of the same frame
// of `like`: a cover's variants then read as one tone from afar, whatever their noise.
void match_tone(texture_colours& colours, const texture_colours& like) {
    const size_t frame = static_cast<size_t>(S * S);
    for (size_t first = 0; first + frame <= colours.size() && first + frame <= like.size(); first += frame) {
        rgb have{0, 0, 0}, want{0, 0, 0};
        for (size_t i = first; i < first + frame; ++i) {
            have = {have.r + colours[i].r, have.g + colours[i].g, have.b + colours[i].b};
            want = {want.r + like[i].r, want.g + like[i].g, want.b + like[i].b};
        }
        for (size_t i = first; i < first + frame; ++i)
            colours[i] = {have.r > 0 ? colours[i].r * want.r / have.r : colours[i].r,
                          have.g > 0 ? colours[i].g * want.g / have.g : colours[i].g,
                          have.b > 0 ? colours[i].b * want.b / have.b : colours[i].b};
    }
}

// Ground cover seen from four heights: finer detail near the ground, smoother further up.
texture_colours terrain(rgb low, rgb high, int seed, const std::function<rgb(int, int, rgb)>& feature = nullptr) {
    return colours_of(4, [=](int x, int y, int f) {
        double detail = 1.0 - 0.25 * f;
        double n = fractal(x, y, seed);
        double fine = noise(x, y, 32, seed + 7) - 0.5;
        rgb c = mix(low, high, n);
        c = scale(c, 1.0 + fine * 0.35 * detail);
        if (feature) c = feature(x, y, c);
        return c;
    });
}

// The ground covers, drawn from noise shifted by `seed`: every variant of a cover has the same
// colours and the same kind of pattern, laid out differently.
const std::pair<const char*, std::function<texture_colours(int)>> GROUND_COVERS[] = {
    {"coast", [](int seed) {
         return terrain({196, 176, 128}, {222, 202, 150}, 11 + seed, [seed](int x, int y, rgb c) {
             // Damp patches of darker sand and pools left by the tide.
             const double wet = fractal(x, y, 13 + seed);
             if (wet > 0.62) return mix(c, rgb{60, 96, 118}, std::min(1.0, (wet - 0.62) * 5.0) * 0.6);
             return wet < 0.4 ? c : mix(c, rgb{150, 132, 96}, (wet - 0.4) * 2.0);
         });
     }},
    {"scrub", [](int seed) {
         return terrain({120, 118, 70}, {160, 146, 96}, 21 + seed, [seed](int x, int y, rgb c) {
             // Bushes: dark specks where the fine noise peaks.
             return noise(x, y, 32, 23 + seed) > 0.72 ? scale(c, 0.7) : c;
         });
     }},
    {"kuw001", [](int seed) { return terrain({196, 176, 128}, {222, 202, 150}, 31 + seed); }},
    {"kuw002", [](int seed) {
         return terrain({132, 118, 100}, {176, 164, 140}, 41 + seed, [seed](int x, int y, rgb c) {
             // Bare rock: cracks and boulders as dark and light blotches.
             const double r = noise(x, y, 16, 43 + seed);
             return r < 0.25 ? scale(c, 0.75) : r > 0.8 ? scale(c, 1.12) : c;
         });
     }},
    {"scruest3", [](int seed) { return terrain({98, 122, 62}, {150, 140, 84}, 51 + seed); }},
    {"screst4", [](int seed) { return terrain({104, 112, 64}, {160, 146, 96}, 61 + seed); }},
    {"river5", [](int seed) {
         return terrain({74, 112, 52}, {132, 140, 70}, 71 + seed, [seed](int x, int y, rgb c) {
             // Fields: patches of green crops and brown ploughland, their edges broken by noise.
             const double f = noise(x, y, 8, 73 + seed) + 0.15 * (noise(x, y, 32, 75 + seed) - 0.5);
             return f < 0.38 ? mix(c, rgb{140, 112, 72}, 0.6) : c;
         });
     }},
    {"road03", [](int seed) {
         return terrain({150, 138, 110}, {190, 180, 154}, 81 + seed, [seed](int x, int y, rgb c) {
             // A town seen from above: roofs, yards and streets at random, no street plan that repeats.
             // Its streets are warm enough that in the dim light of bad weather they do not fall on
             // the palette's neutral greys, the cloud layer's.
             const double lot = noise(x, y, 16, 83 + seed), roof = noise(x, y, 32, 85 + seed);
             if (lot > 0.55) return roof > 0.5 ? rgb{150, 84, 62} : rgb{118, 112, 108};
             return lot < 0.3 ? mix(c, rgb{90, 110, 60}, 0.5) : c;
         });
     }},
};

}  // namespace

void generate_textures(const mkdata_context& ctx) {
    auto put = [&](const std::string& name, const std::string& bytes) { write_data_file(ctx, "textures/" + name + ".bmp", bytes); };
    // The ground covers are noise only: drawn every 4700 ft, any line or shape in them would
    // repeat across the land as stripes. Each comes in the variants the terrain names, the
    // first of them under the cover's own name.
    for (const auto& [name, draw] : GROUND_COVERS) {
        const auto* row = std::find_if(std::begin(terrain_texture_variants), std::end(terrain_texture_variants),
                                       [cover = name](const auto& variants) { return std::string(variants[0]) == cover; });
        if (row == std::end(terrain_texture_variants)) throw std::runtime_error(std::string("no variants for ") + name);
        const texture_colours own = draw(0);
        put((*row)[0], texture_bytes(4, own));
        for (int k = 1; k < TERRAIN_TEXTURE_VARIANTS; ++k) {
            texture_colours variant = draw(k * VARIANT_SEED_STEP);
            match_tone(variant, own);
            put((*row)[k], texture_bytes(4, variant));
        }
    }
    // Light points: a bright core whose glow shrinks as the camera climbs.
    put("lights", texture(4, [](int x, int y, int f) {
        double d = std::hypot(x - S / 2 + 0.5, y - S / 2 + 0.5) / (S / 2);
        double glow = std::max(0.0, 1.0 - d * (1.0 + f));
        // Warm all the way to the edge, which the mask cuts: a dim rim would match the greens.
        return glow > 0.3 ? mix(rgb{255, 176, 64}, rgb{255, 248, 220}, (glow - 0.3) / 0.7) : rgb{0, 0, 0};
    }));
    put("afterbn", texture(1, [](int x, int y, int) {
        double r = std::hypot(x - S / 2 + 0.5, y - S / 2 + 0.5) / (S / 2);
        rgb hot{255, 250, 210}, flame{255, 140, 40}, edge{120, 40, 20};
        return r < 0.4 ? mix(hot, flame, r / 0.4) : mix(flame, edge, std::min(1.0, (r - 0.4) / 0.6));
    }));
    // Six tail liveries: a fin colour, a band and a squadron number bar.
    put("f16ttail", texture(6, [](int x, int y, int f) {
        const rgb fins[6] = {{110, 118, 128}, {96, 104, 92}, {128, 120, 100}, {90, 100, 120}, {118, 112, 118}, {104, 108, 110}};
        const rgb bands[6] = {{180, 30, 30}, {230, 200, 40}, {30, 70, 170}, {30, 140, 60}, {20, 20, 20}, {220, 220, 220}};
        rgb c = scale(fins[f], 0.9 + 0.2 * noise(x, y, 16, f));
        if (y > 8 && y < 16) c = bands[f];
        if (y > 30 && y < 40 && x > 14 && x < 14 + 6 * (f + 1)) c = rgb{240, 240, 240};
        return c;
    }));
    // Animated glow: frames step through a pulse.
    for (int k = 1; k <= 2; ++k)
        put("anuc00" + std::to_string(k), texture(4, [k](int x, int y, int f) {
            double r = std::hypot(x - S / 2 + 0.5, y - S / 2 + 0.5) / (S / 2);
            double pulse = 0.6 + 0.4 * std::cos((f + k) * 1.5708);
            return mix(rgb{255, 120 + 60.0 * k, 40}, rgb{60, 20, 10}, std::min(1.0, r / pulse));
        }));
    // Six stages of a smoke puff, from a fiery core to thin grey.
    put("smoke", texture(6, [](int x, int y, int f) {
        double r = std::hypot(x - S / 2 + 0.5, y - S / 2 + 0.5) / (S / 2);
        double n = fractal(x, y, 90 + f);
        rgb core = f < 2 ? mix(rgb{255, 160, 40}, rgb{80, 60, 50}, f * 0.6) : rgb{70.0 + 25 * f, 70.0 + 25 * f, 72.0 + 25 * f};
        return r + 0.3 * (n - 0.5) < 0.9 ? scale(core, 0.8 + 0.4 * n) : rgb{0, 0, 0};
    }));
    put("fire", texture(1, [](int x, int y, int) {
        double n = fractal(x, y * 2, 101);
        return mix(rgb{255, 230, 120}, rgb{200, 50, 10}, std::clamp(y / double(S) + 0.4 * (n - 0.5), 0.0, 1.0));
    }));
    put("flash", texture(1, [](int, int, int) { return rgb{255, 255, 240}; }));
    put("trail", texture(1, [](int x, int y, int) { return scale(rgb{230, 230, 235}, 0.85 + 0.3 * noise(x, y, 8, 111)); }));
    put("cloud", texture(1, [](int x, int y, int) {
        double n = fractal(x, y, 121);
        return n > 0.45 ? scale(rgb{245, 245, 250}, 0.85 + 0.3 * n) : rgb{0, 0, 0};
    }));
    // Only the light blues of the palette: the ground never uses them, so a picture tells sky from ground.
    put("sky", texture(1, [](int, int y, int) { return mix(rgb{100, 152, 220}, rgb{206, 226, 248}, y / double(S)); }));
    put("sun", texture(1, [](int x, int y, int) {
        double r = std::hypot(x - S / 2 + 0.5, y - S / 2 + 0.5) / (S / 2);
        // A white core in a warm rim; black outside is cut away by the mask.
        return r < 0.55 ? rgb{255, 255, 236} : r < 0.9 ? mix(rgb{255, 236, 150}, rgb{255, 176, 64}, (r - 0.55) / 0.35)
                                                         : rgb{0, 0, 0};
    }));
    put("runway", texture(1, [](int x, int y, int) {
        rgb c = scale(rgb{84, 84, 86}, 0.9 + 0.2 * noise(x, y, 16, 131));
        if (std::abs(x - S / 2) < 1 && (y % 16) < 9) c = rgb{235, 235, 235};
        if (x < 3 || x > S - 4) c = rgb{220, 220, 220};
        return c;
    }));
    put("concrete", texture(1, [](int x, int y, int) {
        rgb c = scale(rgb{160, 156, 148}, 0.9 + 0.2 * noise(x, y, 16, 141));
        if (x % 32 == 0 || y % 32 == 0) c = scale(c, 0.7);
        return c;
    }));
    put("camo", texture(1, [](int x, int y, int) {
        double n = fractal(x, y, 151);
        return n < 0.4 ? rgb{92, 96, 70} : n < 0.55 ? rgb{140, 126, 90} : rgb{70, 66, 52};
    }));
    put("desert", texture(1, [](int x, int y, int) {
        double n = fractal(x, y, 161);
        return n < 0.5 ? rgb{190, 168, 120} : rgb{150, 130, 92};
    }));
    put("roof", texture(1, [](int x, int y, int) {
        rgb c = scale(rgb{120, 116, 108}, 0.9 + 0.2 * noise(x, y, 16, 171));
        if (x % 8 == 0) c = scale(c, 0.75);
        return c;
    }));
    put("wall", texture(1, [](int x, int y, int) {
        rgb c = scale(rgb{176, 160, 130}, 0.9 + 0.2 * noise(x, y, 16, 181));
        if (y % 16 > 4 && y % 16 < 10 && x % 16 > 4 && x % 16 < 11) c = rgb{40, 48, 60};
        return c;
    }));
}

void generate_device_settings(const mkdata_context& ctx) {
    write_data_file(ctx, "dosrw.ini",
                    "; 3D device settings\r\n[device]\r\nwidth=640\r\nheight=480\r\ndepth=8\r\n"
                    "doublebuffer=yes\r\ngamma=no\r\ndacsize=6\r\ntexturesize=64\r\n");
}

void generate_models(const mkdata_context& ctx) {
    const std::string listing = read_source_file(ctx, "models/models.lst");
    size_t pos = 0;
    while (pos < listing.size()) {
        size_t end = listing.find('\n', pos);
        if (end == std::string::npos) end = listing.size();
        std::string name = listing.substr(pos, end - pos);
        pos = end + 1;
        while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
        if (name.empty() || name[0] == '#') continue;
        write_data_file(ctx, "scripts/" + name + ".rwx", read_source_file(ctx, "models/" + name + ".rwx"));
    }
}
