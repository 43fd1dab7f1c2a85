// The cockpit's drawing kit: element places, lamp sizes, panel surfaces, bezels and crisp markings.
#include "cockpit_art.h"

#include <algorithm>
#include <cmath>

namespace cockpit_art {

namespace {
constexpr colour RED{255, 70, 40}, AMBER{255, 180, 40}, GREEN{90, 255, 110}, BLUE{110, 190, 255};
}

const std::vector<lamp_desc>& instrument_lamps() {
    static const std::vector<lamp_desc> lamps = {
        {"mfdf_on", "SOI", 32, 14, 40, 404, mask::MFD_VIEW_LAMP, GREEN},
        {"gear", "GEAR", 40, 24, 7, 320, mask::GEAR, GREEN},
        {"video", "VIDEO", 36, 14, 589, 298, -1, GREEN},
        {"master", "CAUTN", 36, 16, 43, 255, mask::MASTER, AMBER},
        {"stall", "STALL", 28, 14, 1, 308, mask::STALL, RED},
        {"fire", "FIRE", 28, 14, 20, 289, mask::FIRE, RED},
        {"iff", "IFF", 26, 12, 296, 243, mask::IFF, AMBER},
        {"ag", "A-G", 26, 12, 385, 243, mask::AG, GREEN},
        {"aa", "A-A", 26, 12, 355, 243, mask::AA, GREEN},
        {"mfd_soi", "", 12, 12, 29, 465, mask::LEFT_SOI, GREEN},
        {"auto", "AP", 20, 14, 587, 277, mask::AUTO, GREEN},
        {"tacan", "TCN", 20, 14, 604, 293, mask::TACAN, GREEN},
        {"ecm", "ECM", 20, 14, 619, 308, mask::ECM, BLUE},
        {"launch", "LCH", 16, 12, 69, 291, -1, RED},
        {"brakes", "BRK", 20, 14, 571, 261, mask::BRAKES, AMBER},
    };
    return lamps;
}

const std::vector<rwr_lamp_desc>& rwr_lamps() {
    static const std::vector<rwr_lamp_desc> lamps = {
        {"rwr_soi", "SOI", 88, 268, 18, 18, 89, 273, 16, 12, mask::RWR_SOI, GREEN},
        {"msl_lch", "LCH", 68, 288, 18, 18, 68, 291, 18, 14, mask::RWR_LAUNCH, RED},
        {"mod", "MOD", 88, 288, 18, 18, 88, 294, 18, 12, mask::RWR_MODE, AMBER},
        {"sys", "SYS", 68, 308, 18, 18, 69, 314, 16, 12, mask::RWR_SYSTEM, AMBER},
        {"low_alt", "LOW", 88, 308, 18, 18, 88, 311, 18, 14, mask::RWR_LOW_ALT, RED},
        {"unknown", "UNK", 48, 308, 18, 18, 48, 314, 18, 12, mask::RWR_UNKNOWN, AMBER},
    };
    return lamps;
}

sheet::sheet() {
    mask.w = 640;
    mask.h = 480;
    mask.px.assign(static_cast<size_t>(640) * 480, static_cast<uint8_t>(mask::KEY));
}

// Clips the rectangle to the 640 by 480 mask, so parts off the sheet are dropped, and a zero or
// negative width or height marks nothing.
void sheet::mark(const rect& r, int c) {
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, 480); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, 640); ++x) mask.at(x, y) = static_cast<uint8_t>(c);
}

// Pixel centres inside the polygon (even-odd rule).
void sheet::mark_polygon(const std::vector<std::array<float, 2>>& pts, int c) {
    // Scanline fill: each row is sampled at its pixel centres, and each edge that crosses the row
    // adds one x crossing. Sorted crossings pair up as inside spans.
    for (int y = 0; y < 480; ++y) {
        const float fy = static_cast<float>(y) + 0.5f;
        std::vector<float> xs;
        for (size_t i = 0; i < pts.size(); ++i) {
            const auto& a = pts[i];
            const auto& b = pts[(i + 1) % pts.size()];
            // The half-open test counts a vertex shared by two edges once and skips horizontal
            // edges, so the division below never divides by zero.
            if ((a[1] <= fy && b[1] > fy) || (b[1] <= fy && a[1] > fy))
                xs.push_back(a[0] + (fy - a[1]) / (b[1] - a[1]) * (b[0] - a[0]));
        }
        std::sort(xs.begin(), xs.end());
        // A pixel is filled when its centre lies in the span. For example, the span 10.2 to 13.7
        // starts at ceil(9.7) = 10 and fills 10 to 13, since 13.5 < 13.7.
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = std::max(0, static_cast<int>(std::ceil(xs[i] - 0.5f))); x < 640 && x + 0.5f < xs[i + 1]; ++x)
                mask.at(x, y) = static_cast<uint8_t>(c);
    }
}

colour panel_colour() { return {62, 66, 72}; }

// A matt grey panel with a soft light from above and a little grain.
void panel_surface(canvas& c, const std::vector<std::array<float, 2>>& outline, uint32_t seed) {
    canvas layer(c.w, c.h, {0, 0, 0});
    // The vertical extent of the outline sets which rows get shaded and the range of the gradient.
    float top = 1e9f, bottom = -1e9f;
    for (const auto& p : outline) top = std::min(top, p[1]), bottom = std::max(bottom, p[1]);
    c.polygon(outline, panel_colour());
    drawing_noise noise(seed);
    for (int y = std::max(0, static_cast<int>(top)); y < std::min(c.h, static_cast<int>(bottom) + 1); ++y) {
        // t runs from 0 at the outline's top to 1 at its bottom. The max(1) keeps a flat outline
        // from dividing by zero.
        const float t = (static_cast<float>(y) - top) / std::max(1.0f, bottom - top);
        for (int x = 0; x < c.w; ++x) {
            colour& px = c.at(x, y);
            // Pure black pixels are left alone, so the blank canvas outside the outline stays
            // black. Noise is drawn only for pixels that get shaded.
            if (px.r == 0 && px.g == 0 && px.b == 0) continue;
            // Brightness falls from 1.08 at the top to 0.86 at the bottom, plus a small noise term
            // centred by subtracting 0.5.
            const float shade = 1.08f - 0.22f * t + (noise.next() - 0.5f) * 0.05f;
            px = {px.r * shade, px.g * shade, px.b * shade};
        }
    }
    // The edge catches the light.
    for (size_t i = 0; i < outline.size(); ++i) {
        // The last edge wraps to the first point, closing the outline.
        const auto& a = outline[i];
        const auto& b = outline[(i + 1) % outline.size()];
        c.line(a[0], a[1], b[0], b[1], {120, 126, 134}, 1.2f, 0.8f);
    }
}

void bezel(canvas& c, const rect& r, int t) {
    // Drawn from the outside in, each step painting over the last: plate, raised outer frame,
    // sunken one-pixel lip, then the dark face itself.
    c.fill_rect(r.x - t, r.y - t, r.w + 2 * t, r.h + 2 * t, {34, 36, 40});
    c.frame(r.x - t, r.y - t, r.w + 2 * t, r.h + 2 * t, {104, 110, 118}, {18, 18, 20}, 1);
    c.frame(r.x - 1, r.y - 1, r.w + 2, r.h + 2, {14, 14, 16}, {80, 84, 90}, 1);
    c.fill_rect(r.x, r.y, r.w, r.h, {10, 10, 12});
}

void round_bezel(canvas& c, float cx, float cy, float r, float rim) {
    // Rim disc, then a recess shifted 0.8 down so the rim looks thicker below, then the face just
    // over r.
    c.disc(cx, cy, r + rim, {96, 100, 108});
    c.disc(cx, cy + 0.8f, r + rim - 1.5f, {36, 38, 42});
    c.disc(cx, cy, r + 0.5f, {10, 10, 12});
}

void screw(canvas& c, float x, float y) {
    c.disc(x, y, 2.6f, {24, 24, 26});
    c.disc(x - 0.4f, y - 0.4f, 1.9f, {130, 134, 140});
    c.line(x - 1.5f, y + 1.2f, x + 1.5f, y - 1.2f, {40, 40, 44}, 0.8f);
}

// Clips silently, so markings may run off the picture's edges.
void put_pixel(indexed_picture& p, int x, int y, int c) {
    if (x >= 0 && y >= 0 && x < p.w && y < p.h) p.at(x, y) = static_cast<uint8_t>(c);
}

void put_line(indexed_picture& p, int x0, int y0, int x1, int y1, int c) {
    // Integer line drawing with a combined error term (dy kept negative). It covers every
    // direction and always stops exactly on the end point.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        put_pixel(p, x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

// Each character advances 6 pixels (5 glyph columns and a gap) times the scale, minus the trailing
// gap. For example, "FIRE" at scale 1 is 4 × 6 − 1 = 23. An empty string gives −scale.
int text_width(const std::string& text, int scale) { return static_cast<int>(text.size()) * 6 * scale - scale; }

void put_text(const mkdata_context& ctx, indexed_picture& p, int x, int y, const std::string& text, int c, int scale) {
    const auto& font = pixel_font(ctx);
    for (size_t i = 0; i < text.size(); ++i) {
        int code = static_cast<unsigned char>(text[i]);
        // Lower case is folded to upper case. Codes 128 and up draw nothing but still take their
        // advance, because x comes from i.
        if (code >= 'a' && code <= 'z') code -= 32;
        if (code >= 128) continue;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (font[static_cast<size_t>(code)][static_cast<size_t>(row)] & (0x10 >> col))
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx)
                            put_pixel(p, x + static_cast<int>(i) * 6 * scale + col * scale + sx, y + row * scale + sy, c);
    }
}

void rwr_scope_face(indexed_picture& p, int ox, int oy) {
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            // Pixel centres are measured from 39.5, the middle of the 80 by 80 square. Pixels
            // beyond radius 39.5 are not written.
            const float dx = x - 39.5f, dy = y - 39.5f, d = std::sqrt(dx * dx + dy * dy);
            if (d > 39.5f) continue;
            int c = DISPLAY_FACE;
            // Rings sit at radii 38.5, 24 and 10.
            if (std::fabs(d - 38.5f) < 0.7f || std::fabs(d - 24.0f) < 0.5f || std::fabs(d - 10.0f) < 0.5f) c = 218;
            // Cross spokes are dotted: they are drawn only where the whole part of d is a multiple
            // of 3, between radii 8 and 38.
            if ((std::fabs(dx) < 0.6f || std::fabs(dy) < 0.6f) && d > 8.0f && d < 38.0f && static_cast<int>(d) % 3 == 0) c = 216;
            put_pixel(p, ox + x, oy + y, c);
        }
}

void even_pairs(indexed_picture& m) {
    // An element is any mask value other than the 3D window, plain panel or head-up display.
    auto element = [](int v) { return v != mask::KEY && v != mask::PANEL && v != mask::HUD; };
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x + 1 < m.w; x += 2) {
            const int a = m.at(x, y), b = m.at(x + 1, y);
            if (a == b) continue;
            int v = mask::PANEL;
            // Precedence: the left element, then the right one, then the head-up display, else
            // panel. For example, KEY beside 37 makes both pixels 37. An odd last column is left
            // alone.
            if (element(a)) v = a;
            else if (element(b)) v = b;
            else if (a == mask::HUD || b == mask::HUD) v = mask::HUD;
            m.at(x, y) = m.at(x + 1, y) = static_cast<uint8_t>(v);
        }
}

indexed_picture half(const indexed_picture& p, bool lower) {
    indexed_picture h;
    h.w = p.w;
    // With an odd height the last row belongs to neither half; the lower half starts at row h.h.
    h.h = p.h / 2;
    const auto first = p.px.begin() + (lower ? static_cast<std::ptrdiff_t>(h.h) * p.w : 0);
    h.px.assign(first, first + static_cast<std::ptrdiff_t>(h.h) * p.w);
    return h;
}

}  // namespace cockpit_art
