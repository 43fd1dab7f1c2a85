// Pictures drawn by code: the game's palette, full-colour canvases, text, and the BMP and IFF writers.
#pragma once

#include "formats/pictures.h"
#include "mkdata.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The one palette every picture of the frame and the Control Center is drawn in. Its fixed roles:
//   0 black (the key colour of fonts and sprites)     1-32 greys        33-64 sky blues
//   65-96 sunset warm ramp    97-128 greens    129-160 earth    161-176 steel    177-191 dusk mauve
//   192 text cursor   193-202 reds   203 main-page fill (slate)   204-207 slate ramp   208 dark fill
//   209-222 display greens (210 the multi-function displays' text)   223 head-up and menu green
//   224 progress amber   225-254 teal ramp   255 dark panel fill
namespace pal {
constexpr int BLACK = 0;
constexpr int GREY0 = 1;          // 32 greys, GREY0 + 31 white
constexpr int SKY0 = 33;
constexpr int WARM0 = 65;
constexpr int GREEN0 = 97;
constexpr int EARTH0 = 129;
constexpr int STEEL0 = 161;
constexpr int MAUVE0 = 177;
constexpr int CURSOR = 192;
constexpr int RED0 = 193;
constexpr int POINTER_KEY = 200;
constexpr int MAIN_FILL = 203;
constexpr int SLATE0 = 204;
constexpr int DARK_FILL = 208;
constexpr int MFD_GREEN = 210;
constexpr int HUD_GREEN = 223;
constexpr int PROGRESS = 224;
constexpr int TEAL0 = 225;
constexpr int GLOW0 = 240;
constexpr int PANEL_FILL = 255;
}  // namespace pal

const palette_table& game_palette();

struct colour {
    float r, g, b;   // 0..255
};
colour mix(colour a, colour b, float t);
colour palette_colour(int index);

// A full-colour picture; quantised to the palette when written.
struct canvas {
    int w = 0, h = 0;
    std::vector<colour> px;
    canvas(int width, int height, colour fill = {0, 0, 0});
    colour& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    void blend(int x, int y, colour c, float alpha);
    void fill_rect(int x, int y, int width, int height, colour c, float alpha = 1.0f);
    void vertical_gradient(int y0, int y1, const std::vector<colour>& stops);
    // Filled polygon with anti-aliased edges (4 x 4 samples a pixel).
    void polygon(const std::vector<std::array<float, 2>>& points, colour c, float alpha = 1.0f);
    void disc(float cx, float cy, float r, colour c, float alpha = 1.0f);
    void glow(float cx, float cy, float r, colour c, float strength);
    void line(float x0, float y0, float x1, float y1, colour c, float width = 1.0f, float alpha = 1.0f);
    void frame(int x, int y, int width, int height, colour light, colour dark, int thickness);

    // Where texts (by their ink) and buttons were put, for a picture that checks its texts fit.
    struct placed {
        int x, y, w, h;
        std::string text;
    };
    std::vector<placed> texts, buttons;
};

// One byte a pixel in the game palette.
struct indexed_picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    uint8_t& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
};

// Nearest palette entry; entries below `first` are not chosen (1 keeps clear of the key colour).
int nearest_index(colour c, int first = 0);
indexed_picture quantise(const canvas& c, bool dither, int first = 0);

inline std::string bmp_bytes(const indexed_picture& p, const palette_table& palette, bool rle8 = false) {
    return bmp8_bytes(p.w, p.h, p.px, palette, {.rle8 = rle8});
}
inline std::string ilbm_bytes(const indexed_picture& p, const palette_table& palette, bool planar, bool byterun1) {
    return ilbm_bytes(p.w, p.h, p.px, palette, planar, byterun1);
}

// Text: a coverage mask of a line at a pixel height, from a DejaVu face through FreeType.
enum class face { sans_bold, sans_condensed_bold, sans_condensed, mono, serif_bold };
// Opens every face before anything is drawn, so a missing font stops the generator at once.
void open_faces(const mkdata_context& ctx);
struct text_mask {
    int w = 0, h = 0, baseline = 0;
    std::vector<float> a;
    float at(int x, int y) const { return a[static_cast<size_t>(y) * w + x]; }
};
text_mask render_text(const mkdata_context& ctx, face f, int pixel_height, const std::string& text);
// One glyph with its advance: the font strips cut a line of glyphs into columns.
struct glyph_cell {
    text_mask mask;
    int advance = 0;
    int left = 0;   // left edge of the mask relative to the pen
};
glyph_cell render_glyph(const mkdata_context& ctx, face f, int pixel_height, char c);
int face_line_height(const mkdata_context& ctx, face f, int pixel_height, int* ascent);

// Draws a mask onto a canvas: a fill (top to bottom gradient), an outline and a shadow.
struct lettering {
    colour top, bottom;
    colour outline{0, 0, 0};
    float outline_width = 0.0f;
    int shadow = 0;
    float shadow_alpha = 0.6f;
};
void draw_mask(canvas& c, const text_mask& m, int x, int y, const lettering& style);
// Writes a line of text centred on cx with its top at y; returns the width.
int draw_text_centred(const mkdata_context& ctx, canvas& c, face f, int pixel_height, const std::string& text, int cx,
                      int y, const lettering& style);
int draw_text_at(const mkdata_context& ctx, canvas& c, face f, int pixel_height, const std::string& text, int x, int y,
                 const lettering& style);

// The cockpit's pixel font from data/fonts/glyphs5x7.txt: seven rows of five bits a glyph.
const std::array<std::array<uint8_t, 7>, 128>& pixel_font(const mkdata_context& ctx);

// The landscape every picture shares: sky bands, stars, a sun, cloud banks lit from the sun's
// side, and ridges from far to near, each lower, darker and less hazy than the one behind it.
struct landscape_style {
    std::vector<colour> sky;   // top to horizon
    colour haze;               // the far ridges fade into it
    colour near_land, far_land, sun;
    float sun_x, sun_y, sun_r;   // sun_r 0: no sun
    int horizon;
    uint32_t seed;
    bool stars = false;
};
// Draws it over the canvas's rows 0 to height - 1 with that many ridge layers.
void draw_landscape(canvas& c, const landscape_style& s, int height, int ridges);
// A twin-tailed fighter's outline seen from above, nose along -y, one unit from nose to tail.
const std::vector<std::array<float, 2>>& fighter_outline();
// The fighter drawn at heading (radians) with that size from nose to tail.
void draw_fighter(canvas& c, float cx, float cy, float size, float heading, colour body, float alpha = 1.0f);
// The fighter placed as draw_fighter places it, seen from below with its landing gear down.
void draw_fighter_gear_down(canvas& c, float cx, float cy, float size, float heading, colour body);
// A fading trail of vapour from (x0, y0) towards (x1, y1).
void draw_contrail(canvas& c, float x0, float y0, float x1, float y1, float alpha);

// A deterministic noise source for the drawings.
struct drawing_noise {
    uint32_t state;
    explicit drawing_noise(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    float next();   // [0, 1)
};
// Smooth 1D noise (several octaves) at x, in [0, 1].
float ridge_noise(uint32_t seed, float x);
float value_noise_2d(uint32_t seed, float x, float y);
