// The Control Center's pictures: page backgrounds, buttons with their animation frames, arrows, the slider knob, medals, help cards, stores, pilot portraits and mission pictures.
#include "picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

// Every page background is drawn at this full-screen size, and console(), record_tabs() and the
// record sheets take their widths and heights from it rather than from the canvas.
constexpr int W = 640, H = 480;
constexpr float PI = 3.14159265f;

// ---------------------------------------------------------------------------------------------
// Colours of the style: dark steel consoles, teal engraving, amber light.

const colour CAPTION{150, 196, 204};
const colour HEADER{255, 184, 72};
// Each rest and lit pair is the top and bottom ink of button lettering; button_face and the corner
// button mix each pair by the press amount, so a frame at press 0.4 sits 40 percent of the way
// from the rest ink to the lit ink.
const colour INK_REST_TOP{236, 240, 246};
const colour INK_REST_BOTTOM{168, 176, 190};
const colour INK_LIT_TOP{255, 246, 200};
const colour INK_LIT_BOTTOM{255, 168, 48};
// The lamp pair is mixed the same way for lamp strips, icons and arrow triangles; record_tabs uses
// the two ends unmixed to mark the chosen tab and the others.
const colour LAMP_OFF{58, 40, 14};
const colour LAMP_ON{255, 196, 80};

// The second colour is the same ink taken a fifth of the way towards black, so engraved lettering
// needs only one colour from each caller; the fields' meaning comes from the lettering type in
// picture.h.
lettering engraved(colour c) { return {c, mix(c, {0, 0, 0}, 0.2f), {0, 0, 0}, 0.0f, 1, 0.7f}; }
lettering title_style() { return {{255, 238, 170}, {220, 130, 40}, {20, 10, 4}, 1.5f, 3, 0.6f}; }
lettering silver_style() { return {{250, 250, 255}, {150, 160, 180}, {8, 10, 16}, 1.0f, 2, 0.5f}; }

// The largest size up to `px` at which the text fits `max_w` pixels.
text_mask fitted_text(const mkdata_context& ctx, face f, int px, const std::string& text, int max_w) {
    // The text is rendered once at the asked size and then one pixel size smaller at a time while
    // it is too wide. The loop stops at 7 px even when the text is still wider than max_w, so
    // callers can get a mask wider than they asked for. For example, text 70 px wide at 10 px with
    // max_w 60 is tried again at 9, 8 and 7.
    text_mask m = render_text(ctx, f, px, text);
    while (m.w > max_w && px > 7) m = render_text(ctx, f, --px, text);
    return m;
}

// Picks which edge or middle of the text the x passed to caption() names.
enum class align { left, centre, right };

// The box a mask's ink takes (coverage of a quarter and more), with the one-pixel shadow below
// and right of it, in mask coordinates; empty for a mask without ink.
struct ink_box {
    // x1 and y1 run one past the last inked pixel, which is the column and row the one-pixel
    // shadow falls on; adding one again when a width is taken makes that shadow part of the box.
    int x0, y0, x1, y1;   // inclusive
    bool empty() const { return x1 < x0; }
};
ink_box ink_of(const text_mask& m) {
    // The box starts inverted, so the first inked pixel replaces all four edges; a mask with no
    // pixel of coverage 0.25 or more keeps x1 at -1, below x0, which is what empty() tests.
    ink_box b{m.w, m.h, -1, -1};
    for (int j = 0; j < m.h; ++j)
        for (int i = 0; i < m.w; ++i)
            if (m.at(i, j) >= 0.25f) {
                b.x0 = std::min(b.x0, i);
                b.y0 = std::min(b.y0, j);
                b.x1 = std::max(b.x1, i + 1);
                b.y1 = std::max(b.y1, j + 1);
            }
    return b;
}

// Returns the left edge the text was drawn at.
int caption(const mkdata_context& ctx, canvas& c, const std::string& text, int x, int y, int max_w, align a,
            int px = 10, colour ink = CAPTION, face f = face::sans_condensed_bold) {
    // The text is fitted to max_w first, so the alignment below works from the width actually
    // drawn, not from the asked size.
    text_mask m = fitted_text(ctx, f, px, text, max_w);
    // For align::centre at x = 586 with a mask 60 px wide the text starts at 556; for align::right
    // it would start at 526, so x names the right edge.
    int left = a == align::left ? x : a == align::centre ? x - m.w / 2 : x - m.w;
    // Only the inked part of the mask is recorded in c.texts, offset to canvas coordinates, so
    // check_page_texts tests the letters and their shadow, not the mask's empty padding.
    draw_mask(c, m, left, y, engraved(ink));
    if (const ink_box b = ink_of(m); !b.empty())
        c.texts.push_back({left + b.x0, y + b.y0, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1, text});
    // well_caption needs this left edge to know which pixels the caption could have changed.
    return left;
}

// Text turned a quarter to the left (reads bottom to top), centred on (cx, cy).
void vertical_text(const mkdata_context& ctx, canvas& c, const std::string& text, float cx, float cy, int px, int max_len,
                   colour ink) {
    // max_len limits the text's length along the turned direction, which is the mask's width
    // before turning.
    text_mask m = fitted_text(ctx, face::sans_condensed_bold, px, text, max_len);
    // The mask is turned so its width runs up the page: a mask 40 wide and 12 high centred on
    // (620, 100) covers columns 614 to 625 and rows 80 down to 120, with mask column 0 at the
    // bottom row 120.
    int x0 = static_cast<int>(cx) - m.h / 2, y0 = static_cast<int>(cy) + m.w / 2;
    for (int j = 0; j < m.h; ++j)
        for (int i = 0; i < m.w; ++i) {
            float a = m.at(i, j);
            // The shadow goes down and right by one pixel after turning and is blended before the
            // ink so the ink covers it where they meet.
            c.blend(x0 + j + 1, y0 - i + 1, {0, 0, 0}, a * 0.7f);
            c.blend(x0 + j, y0 - i, ink, a);
        }
    // Mask column i lands on row y0 - i, mask row j on column x0 + j.
    if (const ink_box b = ink_of(m); !b.empty())
        c.texts.push_back({x0 + b.y0, y0 - b.x1 + 1, b.y1 - b.y0 + 1, b.x1 - b.x0 + 1, text});
}

// ---------------------------------------------------------------------------------------------
// Writing: pictures whose exact palette entries matter keep them; the rest is dithered.

// A picture drawn in full colour, with rectangles that must come out as one exact palette entry
// (the wells that labels erase with their page's fill colour) and an optional key mask.
struct art {
    // The full-colour picture; its pixels are quantised by to_indexed except where exact says
    // otherwise.
    canvas c;
    // One entry per canvas pixel, row by row, so index j * c.w + i matches the canvas pixel (i,
    // j).
    std::vector<int16_t> exact;   // -1: quantise; else the palette index
    // Every pixel starts at -1, so a picture with no exact_rect call is quantised in full.
    explicit art(int w, int h, colour fill = {0, 0, 0}) : c(w, h, fill), exact(static_cast<size_t>(w) * h, -1) {}
    void exact_rect(int x, int y, int w, int h, int index) {
        // The canvas is painted with the entry's own colour as well, so dithering of the pixels
        // around the rectangle works from the colour the rectangle will really have.
        c.fill_rect(x, y, w, h, palette_colour(index));
        // The rectangle is clipped to the canvas, so a rectangle partly off the picture marks only
        // the pixels inside it.
        for (int j = std::max(0, y); j < std::min(c.h, y + h); ++j)
            for (int i = std::max(0, x); i < std::min(c.w, x + w); ++i) exact[static_cast<size_t>(j) * c.w + i] = static_cast<int16_t>(index);
    }
};

// Quantisation runs first on the whole canvas, then every pixel with an exact index is
// overwritten, so the exact entries win whatever the quantiser chose there.
indexed_picture to_indexed(const art& a, bool dither, int first = 1) {
    indexed_picture p = quantise(a.c, dither, first);
    for (size_t i = 0; i < p.px.size(); ++i)
        if (a.exact[i] >= 0) p.px[i] = static_cast<uint8_t>(a.exact[i]);
    return p;
}

// Every picture in this file is written with the one game palette, so the indices chosen by
// quantise, exact_rect and keyed all refer to that palette.
void write_bmp(const mkdata_context& ctx, const std::string& name, const indexed_picture& p) {
    write_data_file(ctx, name, bmp_bytes(p, game_palette()));
}

// A picture with a transparent surround: pixels whose coverage stays below one half take the key
// colour, the rest are quantised from entries above it so that no drawn pixel turns transparent.
indexed_picture keyed(const canvas& c, const std::vector<float>& cover, int key) {
    // With first = key + 1 no quantised pixel can be given the key index itself; only the coverage
    // test below sets it.
    indexed_picture p = quantise(c, false, key + 1);
    for (size_t i = 0; i < p.px.size(); ++i)
        if (cover[i] < 0.5f) p.px[i] = static_cast<uint8_t>(key);
    return p;
}

// ---------------------------------------------------------------------------------------------
// Surfaces.

// Brushed steel: a vertical gradient with fine horizontal streaks.
void brushed(canvas& c, int x, int y, int w, int h, colour top, colour bottom, uint32_t seed) {
    for (int j = std::max(0, y); j < std::min(c.h, y + h); ++j) {
        // t runs from 0 on the rectangle's first row to 1 on its last, even where rows are clipped
        // off the canvas; a one-row rectangle takes the top colour alone instead of dividing by
        // zero.
        float t = h > 1 ? static_cast<float>(j - y) / static_cast<float>(h - 1) : 0.0f;
        colour base = mix(top, bottom, t);
        for (int i = std::max(0, x); i < std::min(c.w, x + w); ++i) {
            // x is divided by 40 and y multiplied by 1.7, so the noise changes slowly along a row
            // and fast between rows, which draws long horizontal streaks.
            float n = value_noise_2d(seed, static_cast<float>(i) / 40.0f, static_cast<float>(j) * 1.7f) - 0.5f;
            // Positive noise lightens and negative noise darkens the base, each by |n| times 0.16,
            // so the gradient keeps its average tone.
            c.at(i, j) = mix(base, n > 0 ? colour{255, 255, 255} : colour{0, 0, 0}, std::fabs(n) * 0.16f);
        }
    }
}

void rivet(canvas& c, float x, float y) {
    // The dark disc offset down and right is the rivet's shadow, the middle disc its head and the
    // small disc up and left its highlight.
    c.disc(x + 0.6f, y + 0.6f, 2.0f, {0, 0, 0}, 0.6f);
    c.disc(x, y, 1.8f, {110, 118, 134});
    c.disc(x - 0.5f, y - 0.5f, 0.8f, {200, 206, 218});
}

// A raised plate with a bevel and rivets at its corners.
void plate(canvas& c, int x, int y, int w, int h, uint32_t seed, bool rivets = true) {
    // The same seed gives the same streaks, so a page drawn twice comes out identical.
    brushed(c, x, y, w, h, {58, 66, 82}, {36, 41, 52}, seed);
    // Two nested frames with light top-left and dark bottom-right edges make a two-pixel raised
    // bevel.
    c.frame(x, y, w, h, {112, 122, 140}, {12, 14, 18}, 1);
    c.frame(x + 1, y + 1, w - 2, h - 2, {80, 88, 104}, {22, 25, 32}, 1);
    // Rivets sit 6 or 7 px in from each corner; a plate 24 px or less in either direction has no
    // room for them and is left plain.
    if (rivets && w > 24 && h > 24) {
        rivet(c, static_cast<float>(x) + 6, static_cast<float>(y) + 6);
        rivet(c, static_cast<float>(x + w) - 7, static_cast<float>(y) + 6);
        rivet(c, static_cast<float>(x) + 6, static_cast<float>(y + h) - 7);
        rivet(c, static_cast<float>(x + w) - 7, static_cast<float>(y + h) - 7);
    }
}

// A recessed well whose inside is one exact palette entry (the page's fill colour), with a
// bevel outside it so that labels erasing the inside never touch the frame.
void well(art& a, int x, int y, int w, int h, int fill) {
    // The bevel lies entirely outside the rectangle (2 px out and 1 px out), so a label that
    // erases exactly the rectangle with the fill colour leaves the bevel intact.
    a.c.frame(x - 2, y - 2, w + 4, h + 4, {10, 12, 16}, {104, 114, 132}, 1);
    a.c.frame(x - 1, y - 1, w + 2, h + 2, {4, 5, 8}, {70, 78, 94}, 1);
    // The inside is marked exact, so quantisation cannot shift its pixels to a neighbouring
    // palette entry that the erasing label would not match.
    a.exact_rect(x, y, w, h, fill);
}

// A socket behind a button: a dark recess a little larger than the button.
void socket(canvas& c, int x, int y, int w, int h) {
    // The recess runs 2 px beyond the button on each side and its frame 3 px, so a button drawn at
    // (x, y) with size w by h leaves a dark border round it.
    c.fill_rect(x - 2, y - 2, w + 4, h + 4, {8, 9, 12});
    c.frame(x - 3, y - 3, w + 6, h + 6, {16, 18, 24}, {96, 106, 124}, 1);
    // Only the button's own rectangle is recorded, not the recess; check_page_texts fails a page
    // when any caption overlaps one of these rectangles.
    c.buttons.push_back({x, y, w, h, ""});
}

// The console: the bottom band of every option page.
void console(canvas& c, int top, uint32_t seed) {
    // The console fills from top to the bottom of the screen; the light line and the dark line
    // under it make the seam's bevel.
    brushed(c, 0, top, W, H - top, {54, 61, 76}, {30, 34, 44}, seed);
    c.fill_rect(0, top, W, 2, {140, 150, 168});
    c.fill_rect(0, top + 2, W, 1, {10, 12, 16});
    // Hazard stripes along the seam.
    for (int x = -10; x < W; x += 16)
        c.polygon({{static_cast<float>(x), static_cast<float>(top) - 6}, {static_cast<float>(x) + 8, static_cast<float>(top) - 6},
                   {static_cast<float>(x) + 2, static_cast<float>(top)}, {static_cast<float>(x) - 6, static_cast<float>(top)}},
                  {200, 150, 40}, 0.85f);
    // The dark line runs one pixel above the stripes, which start 6 px above the seam, closing the
    // stripe band at the top.
    c.fill_rect(0, top - 7, W, 1, {12, 12, 14});
}

// A group frame on the console with its header lettered into the top edge.
void group(const mkdata_context& ctx, canvas& c, int x, int y, int w, int h, const std::string& header) {
    // The second frame swaps the first frame's colours, so the pair reads as a groove cut into the
    // console rather than a ridge.
    c.frame(x, y, w, h, {18, 20, 26}, {92, 102, 120}, 1);
    c.frame(x + 1, y + 1, w - 2, h - 2, {92, 102, 120}, {18, 20, 26}, 1);
    // Without a header only the groove is drawn.
    if (header.empty()) return;
    // The header is fitted to the frame's width less 16 px so it cannot run past the frame's right
    // edge.
    text_mask m = fitted_text(ctx, face::sans_condensed_bold, 10, header, w - 16);
    // The patch in the console's colour is 6 px taller than the frame line and spans the header
    // plus 3 px on each side, hiding the groove behind the letters.
    c.fill_rect(x + 6, y - 2, m.w + 6, 6, {44, 50, 63});
    // The text is centred on the frame's top edge; it goes through draw_mask, not caption(), so
    // this function adds nothing to c.texts and group headers are not checked by check_page_texts.
    draw_mask(c, m, x + 9, y - m.h / 2, engraved(HEADER));
}

// ---------------------------------------------------------------------------------------------
// Scenes: sky, ridges and aircraft, as the opening pictures paint them.

landscape_style day_scene(uint32_t seed) {
    // The three scene styles differ only in their values; the callers then set horizon, sun
    // position and stars on the copy they receive, and the seed varies the ground and clouds
    // between pages.
    return {{{34, 66, 140}, {92, 140, 208}, {188, 212, 238}}, {196, 212, 232}, {44, 74, 38}, {96, 112, 124}, {255, 250, 220},
            520, 60, 14, 230, seed};
}
landscape_style dusk_scene(uint32_t seed) {
    return {{{26, 28, 74}, {118, 58, 106}, {236, 118, 52}, {255, 198, 110}}, {226, 148, 110}, {28, 22, 28}, {104, 68, 88},
            {255, 200, 120}, 150, 200, 18, 230, seed};
}
landscape_style night_scene(uint32_t seed) {
    return {{{2, 4, 16}, {10, 20, 54}, {36, 56, 104}}, {48, 62, 106}, {8, 12, 18}, {28, 38, 64}, {230, 236, 255},
            520, 70, 10, 240, seed};
}

// A page title in the top left: lit lettering on a dark strip.
void page_title(const mkdata_context& ctx, canvas& c, const std::string& title, const std::string& subtitle, int x = 16,
                int y = 10) {
    // Both lines are rendered at fixed sizes without fitting, so a long title is not shrunk.
    text_mask t = render_text(ctx, face::sans_condensed_bold, 30, title);
    text_mask s = render_text(ctx, face::sans_condensed, 13, subtitle);
    // The strip is the wider of the two lines plus 24 px of padding.
    int w = std::max(t.w, s.w) + 24;
    // Each one-pixel column of the strip is blended at 0.55 up to the text's width and then fades
    // to nothing over 60 px: at i = w + 30 the alpha is 0.275, at i = w + 60 it is 0.
    for (int i = 0; i < w + 60; ++i)
        c.fill_rect(x - 8 + i, y - 4, 1, t.h + s.h + 12, {0, 0, 0}, 0.55f * std::clamp(1.0f - static_cast<float>(i - w) / 60.0f, 0.0f, 1.0f));
    // The amber rule sits 2 px under the title, between the title and the subtitle, and spans the
    // full-strength part of the strip.
    c.fill_rect(x - 8, y + t.h + 2, w, 1, {255, 184, 72}, 0.8f);
    draw_mask(c, t, x, y, title_style());
    draw_mask(c, s, x + 2, y + t.h + 4, engraved({200, 214, 230}));
}

// ---------------------------------------------------------------------------------------------
// Buttons. A button's frames run from rest (0) to fully pressed and lit (1); the toolkit plays
// them first to last on a press and back on the release.

struct button_look {
    // The letter size before fitting; fitted_text may go smaller for long labels.
    int text_px = 15;
    // Even when set, the lamp is drawn only on buttons at least 24 px high.
    bool lamp = true;         // a lamp strip along the bottom edge
    colour top{84, 94, 112}, bottom{44, 50, 62};
};

using icon_fn = std::function<void(canvas&, float cx, float cy, float scale, colour ink)>;

// Draws one animation frame at press 0 (rest) to 1 (pressed and lit). From press 0.5 on, the bevel
// is reversed and the face, icon and label move one pixel down and right, so the frame sequence
// shows a jump in depth halfway and a gradual change in colour, glow and lamp brightness
// throughout.
canvas button_face(const mkdata_context& ctx, int w, int h, float press, const std::string& label, const button_look& look,
                   const icon_fn& icon = nullptr) {
    canvas c(w, h, {6, 7, 10});
    const int shift = press >= 0.5f ? 1 : 0;
    // The face darkens towards a colour a fifth darker than the bottom, reaching 90 percent of the
    // way at full press, while the bottom lightens a little, flattening the gradient as the button
    // sinks.
    colour top = mix(look.top, mix(look.bottom, {0, 0, 0}, 0.2f), press * 0.9f);
    colour bottom = mix(look.bottom, look.top, press * 0.35f);
    // The seed depends only on the size, so every frame of one button has the same streaks and
    // only the colours change from frame to frame.
    brushed(c, 1, 1, w - 2, h - 2, top, bottom, static_cast<uint32_t>(w * 31 + h));
    const colour light{176, 186, 204}, dark{10, 12, 16};
    // Before halfway the light edge fades towards the face colour at 1.6 times the press, so at
    // press 0.4 it is 64 percent of the way to the face; after halfway the dark edge is on top and
    // left, drawing the button as sunk.
    if (press < 0.5f) {
        c.frame(1, 1, w - 2, h - 2, mix(light, top, press * 1.6f), dark, 1);
        c.frame(2, 2, w - 4, h - 4, mix(mix(light, top, 0.45f), top, press * 1.6f), mix(dark, bottom, 0.4f), 1);
    } else {
        c.frame(1, 1, w - 2, h - 2, dark, mix(light, bottom, 0.3f), 1);
        c.frame(2, 2, w - 4, h - 4, mix(dark, top, 0.5f), mix(light, bottom, 0.6f), 1);
    }
    const colour ink_top = mix(INK_REST_TOP, INK_LIT_TOP, press), ink_bottom = mix(INK_REST_BOTTOM, INK_LIT_BOTTOM, press);
    // The lamp needs the look to ask for one and at least 24 px of height; 12 and 23 px buttons
    // never get one.
    int lamp_h = look.lamp && h >= 24 ? 3 : 0;
    // The text area keeps 3 px from the edges and, with a lamp, also the lamp's height plus 2 px
    // from the bottom.
    int text_top = 3, text_bottom = h - 3 - (lamp_h ? lamp_h + 2 : 0);
    int text_left = 4, text_right = w - 4;
    if (icon) {
        // The icon square is the text area's height less 4 px, at most 20. On a 92 by 42 page
        // button with a lamp the area runs from 3 to 34, so s = min(27, 20) = 20, the icon centre
        // is at x = 17 (plus the press shift) and the label's area starts at 28.
        float s = static_cast<float>(std::min(text_bottom - text_top - 4, 20));
        float icx = static_cast<float>(text_left) + s / 2 + 3 + static_cast<float>(shift);
        float icy = static_cast<float>(text_top + text_bottom) / 2 + static_cast<float>(shift);
        if (press > 0.3f) c.glow(icx, icy, s * 0.8f, LAMP_ON, 0.35f * press);
        icon(c, icx, icy, s, mix(INK_REST_BOTTOM, LAMP_ON, press));
        // The label then centres in the space right of the icon, not on the whole button.
        text_left += static_cast<int>(s) + 4;
    }
    // The label is fitted to the space left between text_left and text_right, so long labels such
    // as DIFFICULTY shrink instead of running under the icon.
    text_mask m = fitted_text(ctx, face::sans_condensed_bold, look.text_px, label, text_right - text_left);
    int tx = (text_left + text_right) / 2 - m.w / 2 + shift;
    int ty = (text_top + text_bottom) / 2 - m.h / 2 + shift;
    // Above press 0.3 each pixel of the letters adds a faint glow, so the lettering seems lit as
    // the lamp comes on.
    if (press > 0.3f)
        for (int j = 0; j < m.h; ++j)
            for (int i = 0; i < m.w; ++i)
                if (m.at(i, j) > 0.3f) c.glow(static_cast<float>(tx + i), static_cast<float>(ty + j), 4.0f, LAMP_ON, 0.05f * press);
    // The ink runs from the top colour to the bottom colour of the current press, both mixed
    // above.
    draw_mask(c, m, tx, ty, {ink_top, ink_bottom, {0, 0, 0}, 0.0f, 1, 0.8f});
    if (lamp_h) {
        // The strip is 8 px in from each side and ends 4 px above the bottom; a dark border 1 px
        // wider surrounds it.
        int lx = 8, lw = w - 16, ly = h - 4 - lamp_h;
        c.fill_rect(lx - 1, ly - 1, lw + 2, lamp_h + 2, {4, 4, 6});
        c.fill_rect(lx, ly, lw, lamp_h, mix(LAMP_OFF, LAMP_ON, press));
        // The strip's top line is a highlight that goes from a dim sheen at rest to a pale gold
        // when lit.
        c.fill_rect(lx, ly, lw, 1, mix(mix(LAMP_OFF, {255, 255, 255}, 0.15f), {255, 240, 200}, press));
        // The glow spreads from the lamp's middle across 60 percent of its width and grows with
        // the press; at rest none is drawn.
        if (press > 0) c.glow(static_cast<float>(w) / 2, static_cast<float>(ly) + 1, static_cast<float>(lw) * 0.6f, LAMP_ON, 0.25f * press);
    }
    return c;
}

// The press of each frame of a four-frame button, first to last; the gaps are uneven, so the last
// steps of the press are shorter.
const float FOUR_FRAMES[] = {0.0f, 0.4f, 0.75f, 1.0f};
// The press of each frame of a three-frame button.
const float THREE_FRAMES[] = {0.0f, 0.55f, 1.0f};

void button_set(const mkdata_context& ctx, const std::vector<std::string>& files, int w, int h, const std::string& label,
                const button_look& look, const icon_fn& icon = nullptr) {
    // Four names take FOUR_FRAMES and any other count takes THREE_FRAMES, so callers pass exactly
    // three or four names, in frame order.
    const float* press = files.size() == 4 ? FOUR_FRAMES : THREE_FRAMES;
    // Every frame is quantised without dithering from palette entry 1 up, and written under bmps/
    // with the name as given.
    for (size_t i = 0; i < files.size(); ++i)
        write_bmp(ctx, "bmps/" + files[i], quantise(button_face(ctx, w, h, press[i], label, look, icon), false, 1));
}

// Icons for the main page's buttons, drawn in a square of side s.
icon_fn icon_helmet() {
    // Each icon factory returns a drawing function that paints in ink within a square of side s
    // centred on (x, y); the dark blue-black shapes punch holes back in the ink so the icons read
    // as outlines.
    return [](canvas& c, float x, float y, float s, colour ink) {
        c.disc(x, y - s * 0.05f, s * 0.38f, ink);
        c.polygon({{x - s * 0.38f, y - s * 0.02f}, {x + s * 0.38f, y - s * 0.02f}, {x + s * 0.34f, y + s * 0.36f},
                   {x - s * 0.34f, y + s * 0.36f}},
                  ink);
        c.polygon({{x - s * 0.30f, y - s * 0.04f}, {x + s * 0.30f, y - s * 0.04f}, {x + s * 0.22f, y + s * 0.16f},
                   {x - s * 0.22f, y + s * 0.16f}},
                  {20, 24, 34});
    };
}
icon_fn icon_globe() {
    return [](canvas& c, float x, float y, float s, colour ink) {
        float r = s * 0.4f;
        c.disc(x, y, r, ink);
        c.disc(x, y, r - 1.6f, {20, 24, 34});
        c.line(x - r, y, x + r, y, ink, 1.2f);
        c.line(x, y - r, x, y + r, ink, 1.2f);
        // Two lines at half the radius above and below the centre, cut to 0.87 of the radius so
        // they end inside the disc, stand for lines of latitude.
        for (float k : {-0.5f, 0.5f}) c.line(x - r * 0.87f, y + r * k, x + r * 0.87f, y + r * k, ink, 1.0f);
        // The 24 points trace an ellipse 0.45 of the radius wide and the full radius tall, drawn
        // as single pixels to stand for a meridian.
        for (int i = 0; i < 24; ++i) {
            float a = static_cast<float>(i) / 24.0f * 2 * PI;
            c.blend(static_cast<int>(x + std::cos(a) * r * 0.45f), static_cast<int>(y + std::sin(a) * r), ink, 1.0f);
        }
    };
}
icon_fn icon_target() {
    return [](canvas& c, float x, float y, float s, colour ink) {
        // Each ring is a full disc with a smaller dark disc 1.5 px inside it, leaving a ring 1.5
        // px wide.
        for (float r : {s * 0.4f, s * 0.24f}) {
            c.disc(x, y, r, ink);
            c.disc(x, y, r - 1.5f, {20, 24, 34});
        }
        c.disc(x, y, 1.8f, ink);
        // The four cross-hair lines stop at 0.12 of s from the centre, leaving the middle dot on
        // its own.
        c.line(x - s * 0.48f, y, x - s * 0.12f, y, ink, 1.3f);
        c.line(x + s * 0.12f, y, x + s * 0.48f, y, ink, 1.3f);
        c.line(x, y - s * 0.48f, x, y - s * 0.12f, ink, 1.3f);
        c.line(x, y + s * 0.12f, x, y + s * 0.48f, ink, 1.3f);
    };
}
icon_fn icon_bomb() {
    return [](canvas& c, float x, float y, float s, colour ink) {
        c.polygon({{x, y - s * 0.45f}, {x + s * 0.12f, y - s * 0.3f}, {x + s * 0.12f, y + s * 0.2f}, {x, y + s * 0.26f},
                   {x - s * 0.12f, y + s * 0.2f}, {x - s * 0.12f, y - s * 0.3f}},
                  ink);
        c.polygon({{x - s * 0.24f, y + s * 0.46f}, {x + s * 0.24f, y + s * 0.46f}, {x + s * 0.08f, y + s * 0.18f},
                   {x - s * 0.08f, y + s * 0.18f}},
                  ink);
    };
}
icon_fn icon_gauge() {
    return [](canvas& c, float x, float y, float s, colour ink) {
        float r = s * 0.42f;
        c.disc(x, y, r, ink);
        c.disc(x, y, r - 1.6f, {20, 24, 34});
        for (int i = 0; i <= 6; ++i) {
            // Seven ticks from 0.8 pi to 2.2 pi, a 252 degree arc; with the canvas's y running
            // down, angles between pi and 2 pi lie above the centre, so the arc opens downwards.
            float a = PI * (0.8f + 1.4f * static_cast<float>(i) / 6.0f);
            c.line(x + std::cos(a) * r * 0.7f, y + std::sin(a) * r * 0.7f, x + std::cos(a) * r * 0.95f,
                   y + std::sin(a) * r * 0.95f, ink, 1.0f);
        }
        // The needle points up and to the right from the centre.
        c.line(x, y, x + r * 0.6f, y - r * 0.45f, ink, 1.6f);
        c.disc(x, y, 2.0f, ink);
    };
}
icon_fn icon_gear() {
    return [](canvas& c, float x, float y, float s, colour ink) {
        std::vector<std::array<float, 2>> g;
        for (int i = 0; i < 32; ++i) {
            float a = static_cast<float>(i) / 32.0f * 2 * PI;
            // Two points at the outer radius follow two at the inner radius, so the 32 points make
            // 8 teeth.
            float r = (i / 2) % 2 == 0 ? s * 0.44f : s * 0.33f;
            g.push_back({x + std::cos(a) * r, y + std::sin(a) * r});
        }
        c.polygon(g, ink);
        c.disc(x, y, s * 0.14f, {20, 24, 34});
    };
}
icon_fn icon_wings() {
    return [](canvas& c, float x, float y, float s, colour ink) {
        c.polygon({{x - s * 0.5f, y - s * 0.14f}, {x - s * 0.1f, y - s * 0.02f}, {x, y + s * 0.12f}, {x + s * 0.1f, y - s * 0.02f},
                   {x + s * 0.5f, y - s * 0.14f}, {x + s * 0.16f, y + s * 0.12f}, {x, y + s * 0.3f}, {x - s * 0.16f, y + s * 0.12f}},
                  ink);
        c.disc(x, y - s * 0.12f, s * 0.13f, ink);
    };
}
icon_fn icon_exit() {
    return [](canvas& c, float x, float y, float s, colour ink) {
        // The door is an ink frame 2 px wide on the left half of the square, with the arrow
        // leaving it to the right.
        c.frame(static_cast<int>(x - s * 0.36f), static_cast<int>(y - s * 0.42f), static_cast<int>(s * 0.5f),
                static_cast<int>(s * 0.84f), ink, ink, 2);
        c.line(x - s * 0.05f, y, x + s * 0.46f, y, ink, 2.0f);
        c.polygon({{x + s * 0.5f, y}, {x + s * 0.28f, y - s * 0.18f}, {x + s * 0.28f, y + s * 0.18f}}, ink);
    };
}

// The small lit check box: a glass lamp in a recess; fully lit when chosen.
canvas check_box(float lit) {
    // The 20 by 18 size matches the sockets that checkbox_caption makes for check boxes.
    canvas c(20, 18, {6, 7, 10});
    brushed(c, 1, 1, 18, 16, {70, 78, 94}, {40, 45, 56}, 5);
    c.frame(1, 1, 18, 16, {150, 160, 178}, {10, 12, 16}, 1);
    c.fill_rect(4, 4, 12, 10, {4, 5, 6});
    // The glass goes from dark green at lit 0 to bright green at lit 1; the intermediate frames
    // get the colours between.
    colour glass = mix({18, 40, 26}, {96, 255, 128}, lit);
    c.fill_rect(5, 5, 10, 8, glass);
    c.fill_rect(5, 5, 10, 2, mix(glass, {255, 255, 255}, 0.25f + 0.2f * lit));
    // The glow is skipped at rest, so the unlit box shows no halo.
    if (lit > 0) c.glow(10, 9, 9, {150, 255, 170}, 0.35f * lit);
    c.frame(4, 4, 12, 10, {4, 5, 6}, {90, 100, 116}, 1);
    return c;
}

// An arrow button, left or right (dx -1 or 1) or up or down (dy).
canvas arrow_button(int w, int h, float press, int dx, int dy, colour top, colour bottom) {
    // The face is brushed with colours moving towards each other as the press grows, and the bevel
    // flips at press 0.5 as on the text buttons.
    canvas c(w, h, {6, 7, 10});
    brushed(c, 1, 1, w - 2, h - 2, mix(top, bottom, press * 0.8f), mix(bottom, top, press * 0.3f), static_cast<uint32_t>(w + h));
    if (press < 0.5f)
        c.frame(1, 1, w - 2, h - 2, {170, 180, 198}, {10, 12, 16}, 1);
    else
        c.frame(1, 1, w - 2, h - 2, {10, 12, 16}, {130, 140, 158}, 1);
    // The triangle moves one pixel down and right once the press reaches 0.5, the same jump as the
    // text buttons make.
    const float s = press >= 0.5f ? 1.0f : 0.0f;
    const float cx = static_cast<float>(w) / 2 + s, cy = static_cast<float>(h) / 2 + s;
    // The arrow's size is 0.3 of the shorter side: on a 22 by 22 button r is 6.6 px.
    const float r = static_cast<float>(std::min(w, h)) * 0.3f;
    std::vector<std::array<float, 2>> tri;
    // The tip sits r from the centre in the arrow's direction and the base 0.7 r behind it, 2 r
    // wide. For dx = 1 on a 22 px button at rest the tip is at x = 17.6 and the base at x = 6.38.
    if (dx != 0)
        tri = {{cx + dx * r, cy}, {cx - dx * r * 0.7f, cy - r}, {cx - dx * r * 0.7f, cy + r}};
    else
        tri = {{cx, cy + dy * r}, {cx - r, cy - dy * r * 0.7f}, {cx + r, cy - dy * r * 0.7f}};
    colour ink = mix(INK_REST_TOP, LAMP_ON, press);
    if (press > 0) c.glow(cx, cy, r * 2.2f, LAMP_ON, 0.3f * press);
    // The shadow copy is moved one pixel down and right and drawn first at 0.7, so the arrow seems
    // to stand off the face.
    std::vector<std::array<float, 2>> shadow = tri;
    for (auto& p : shadow) p = {p[0] + 1, p[1] + 1};
    c.polygon(shadow, {0, 0, 0}, 0.7f);
    c.polygon(tri, ink);
    return c;
}

// The small round arrows of the record pages, on a transparent surround (key colour 1).
indexed_picture round_arrow(int dy) {
    // The canvas starts black, but its colour matters only where coverage reaches 0.5, since
    // keyed() turns the rest into key colour 1.
    const int w = 16, h = 18;
    canvas c(w, h, {0, 0, 0});
    std::vector<float> cover(static_cast<size_t>(w * h), 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float d = std::hypot(static_cast<float>(x) + 0.5f - 8.0f, static_cast<float>(y) + 0.5f - 9.0f);
            // Coverage is 1 up to 7.4 px from the centre (8, 9) and falls to 0 at 8.4 px, so with
            // keyed()'s threshold a pixel is kept when its centre lies within 7.9 px.
            cover[static_cast<size_t>(y * w + x)] = std::clamp(8.4f - d, 0.0f, 1.0f);
            float t = static_cast<float>(y) / static_cast<float>(h - 1);
            // Pixels more than 7 px out form a light rim; the inside darkens from top to bottom.
            c.at(x, y) = d > 7.0f ? colour{150, 160, 178} : mix({80, 90, 108}, {28, 32, 42}, t);
        }
    // The triangle's centre moves half a pixel towards the tip, and the tip lies 4.5 px from that
    // centre, pointing up for dy = -1 and down for dy = 1.
    const float cx = 8.0f, cy = 9.0f + (dy > 0 ? 0.5f : -0.5f);
    std::vector<std::array<float, 2>> tri = {{cx, cy + dy * 4.5f}, {cx - 4.5f, cy - dy * 3.0f}, {cx + 4.5f, cy - dy * 3.0f}};
    c.polygon(tri, LAMP_ON);
    return keyed(c, cover, 1);
}

// The slider knob: a throttle-style grip on the key colour 0.
indexed_picture slider_knob() {
    // A 12 by 16 knob; its colour runs from light on the left to dark on the right.
    const int w = 12, h = 16;
    canvas c(w, h, {0, 0, 0});
    std::vector<float> cover(static_cast<size_t>(w * h), 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Only the four corner pixels are left out, which rounds the knob's corners after
            // keying.
            bool inside = !((x == 0 || x == w - 1) && (y == 0 || y == h - 1));
            cover[static_cast<size_t>(y * w + x)] = inside ? 1.0f : 0.0f;
            float t = static_cast<float>(x) / static_cast<float>(w - 1);
            c.at(x, y) = mix({176, 186, 204}, {40, 46, 58}, t);
        }
    c.frame(0, 0, w, h, {210, 218, 230}, {14, 16, 20}, 1);
    // Dark ridges every other row from row 3 to row 12 give the grip, leaving a 3 px margin on
    // each side.
    for (int y = 3; y < h - 3; y += 2) c.fill_rect(3, y, w - 6, 1, {30, 34, 44});
    // The amber centre line is drawn last, over the ridges.
    c.fill_rect(w / 2 - 1, 1, 2, h - 2, LAMP_ON);
    return keyed(c, cover, 0);
}

// ---------------------------------------------------------------------------------------------
// The button sets.

void buttons(const mkdata_context& ctx) {
    // The page buttons are 92 by 42, tall enough for a lamp, with labels starting at 14 px.
    button_look page;   // the 92 by 42 page buttons
    page.text_px = 14;
    // n is the last number in the file names p1_<frame>_<n>.bmp; the four frame numbers are 0, 2,
    // 4 and 5.
    const struct {
        int n;
        const char* label;
        icon_fn icon;
    } main_buttons[] = {{0, "PILOTS", icon_helmet()},       {1, "THEATER", icon_globe()},     {2, "MISSION", icon_target()},
                        {3, "LOADOUT", icon_bomb()},        {4, "DIFFICULTY", icon_gauge()}, {5, "OPTIONS", icon_gear()},
                        {6, "RECORDS", icon_wings()},       {9, "EXIT", icon_exit()}};
    for (const auto& b : main_buttons) {
        std::vector<std::string> files;
        // Frame numbers 0, 2, 4 and 5 are paired in order with the presses of FOUR_FRAMES, so
        // p1_5_<n> is the fully pressed frame.
        for (int f : {0, 2, 4, 5}) files.push_back("p1_" + std::to_string(f) + "_" + std::to_string(b.n) + ".bmp");
        button_set(ctx, files, 92, 42, b.label, page, b.icon);
    }
    // The calibrate and sound buttons follow the same 92 by 42 size and four-frame naming under
    // other prefixes.
    button_set(ctx, {"pp_0_0.bmp", "pp_2_0.bmp", "pp_4_0.bmp", "pp_5_0.bmp"}, 92, 42, "CALIBRATE", page, icon_target());
    button_set(ctx, {"ss_0_0.bmp", "ss_2_0.bmp", "ss_4_0.bmp", "ss_5_0.bmp"}, 92, 42, "SOUND",
               page, [](canvas& c, float x, float y, float s, colour ink) {
                   // The sound icon is a speaker: a box with a flared cone, then two arcs of dots
                   // at 0.26 and 0.4 of s to its right.
                   c.polygon({{x - s * 0.4f, y - s * 0.14f}, {x - s * 0.18f, y - s * 0.14f}, {x + s * 0.08f, y - s * 0.4f},
                              {x + s * 0.08f, y + s * 0.4f}, {x - s * 0.18f, y + s * 0.14f}, {x - s * 0.4f, y + s * 0.14f}},
                             ink);
                   for (float r : {0.26f, 0.4f}) {
                       for (int i = -6; i <= 6; ++i) {
                           float a = static_cast<float>(i) / 6.0f * 0.8f;
                           c.disc(x + 0.1f * s + std::cos(a) * r * s, y + std::sin(a) * r * s, 0.9f, ink);
                       }
                   }
               });

    // The large corner button: a climbing jet over the word that sends the player on.
    for (int i = 0; i < 3; ++i) {
        // The corner button has three frames, named p1_0_10, p1_2_10 and p1_4_10 from i * 2.
        const float press = THREE_FRAMES[i];
        const int w = 76, h = 66;
        button_look look;
        look.text_px = 16;
        // The face is drawn with an empty label so that the jet and GO can be placed by hand; a 66
        // px high face also gets the lamp strip.
        canvas c = button_face(ctx, w, h, press, "", look);
        // The same one-pixel press shift as button_face uses, applied to everything drawn on top.
        const float shift = press >= 0.5f ? 1.0f : 0.0f;
        // A dark disc and a blue one 1.5 px smaller make a porthole for the jet; the blue
        // brightens with the press.
        c.disc(38 + shift, 25 + shift, 19, {8, 10, 16});
        c.disc(38 + shift, 25 + shift, 17.5f, mix({24, 44, 80}, {60, 100, 170}, press));
        c.glow(38 + shift, 18 + shift, 18, {120, 170, 255}, 0.3f + 0.3f * press);
        draw_fighter(c, 38 + shift, 26 + shift, 15, 0.5f, mix({210, 216, 228}, {255, 236, 190}, press));
        // GO is rendered at a fixed 16 px with no fitting; it is centred on x = 38, the button's
        // middle.
        text_mask m = render_text(ctx, face::sans_condensed_bold, 16, "GO");
        if (press > 0.3f) c.glow(38 + shift, 51 + shift, 16, LAMP_ON, 0.3f * press);
        draw_mask(c, m, 38 - m.w / 2 + static_cast<int>(shift), 43 + static_cast<int>(shift),
                  {mix(INK_REST_TOP, INK_LIT_TOP, press), mix(INK_REST_BOTTOM, INK_LIT_BOTTOM, press), {0, 0, 0}, 0.0f, 1, 0.8f});
        // The same flat quantisation from entry 1 as button_set uses.
        write_bmp(ctx, "bmps/p1_" + std::to_string(i * 2) + "_10.bmp", quantise(c, false, 1));
    }

    // One look serves both the 76 by 30 buttons and, with changes, the 78 by 23 help button below;
    // 30 px is high enough for the lamp.
    button_look small;   // 76 by 30 and 78 by 23
    small.text_px = 13;
    button_set(ctx, {"uu_0_0.bmp", "uu_0_2.bmp", "uu_0_4.bmp", "uu_0_5.bmp"}, 76, 30, "UNDO", small);
    button_set(ctx, {"aa_0_0.bmp", "aa_2_0.bmp", "aa_4_0.bmp", "aa_5_0.bmp"}, 76, 30, "ACCEPT", small);
    // Only three frames are written for RESTORE, so button_set picks the three-frame presses.
    button_set(ctx, {"rg0000.bmp", "rg0003.bmp", "rg0005.bmp"}, 76, 30, "RESTORE", small);
    button_look help = small;
    help.lamp = false;
    help.text_px = 12;
    // The help button is a copy of the small look with the lamp off; at 23 px high it would have
    // had none anyway.
    button_set(ctx, {"help0.bmp", "help2.bmp", "help4.bmp", "help5.bmp"}, 78, 23, "? HELP", help);
    // The loadout's store toggle and reset button.
    button_set(ctx, {"lo_0_0.bmp", "lo_2_0.bmp", "lo_4_0.bmp", "lo_5_0.bmp"}, 76, 30, "REMOVE", small);
    button_set(ctx, {"lo_0_1.bmp", "lo_2_1.bmp", "lo_4_1.bmp", "lo_5_1.bmp"}, 76, 30, "RESET", small);
    // The mission page's button that deletes the chosen saved mission.
    button_set(ctx, {"dl_0_0.bmp", "dl_2_0.bmp", "dl_4_0.bmp", "dl_5_0.bmp"}, 76, 30, "DELETE", small);

    // At 12 px high these buttons could not have a lamp; the flag only states it.
    button_look tiny;   // the 52 and 54 by 12 push buttons
    tiny.lamp = false;
    tiny.text_px = 10;
    const struct {
        const char* base;
        int w;
        const char* label;
    } tiny_buttons[] = {{"add", 52, "ADD"},     {"delete", 52, "DELETE"}, {"mil", 54, "MIL"},
                        {"idle", 54, "IDLE"},   {"reset", 54, "RESET"},   {"center", 54, "CENTER"}};
    for (const auto& b : tiny_buttons) {
        std::string base = b.base;
        // Each push button gets three frames named <base>1, <base>2 and <base>3.
        button_set(ctx, {base + "1.bmp", base + "2.bmp", base + "3.bmp"}, b.w, 12, b.label, tiny);
    }

    // The check box frames are written as p5_0_0, p5_2_0 and p5_4_0 with lit 0, 0.55 and 1.
    for (int f = 0; f < 3; ++f)
        write_bmp(ctx, "bmps/p5_" + std::to_string(f * 2) + "_0.bmp", quantise(check_box(THREE_FRAMES[f]), false, 1));
    // The four frame numbers of the 22 by 22 arrows, paired in order with FOUR_FRAMES: the left
    // arrow ends in _0, the right in _1.
    const int four[] = {0, 2, 4, 5};
    for (int f = 0; f < 4; ++f) {
        const colour top{84, 94, 112}, bottom{44, 50, 62};
        write_bmp(ctx, "bmps/p8_" + std::to_string(four[f]) + "_0.bmp",
                  quantise(arrow_button(22, 22, FOUR_FRAMES[f], -1, 0, top, bottom), false, 1));
        write_bmp(ctx, "bmps/p8_" + std::to_string(four[f]) + "_1.bmp",
                  quantise(arrow_button(22, 22, FOUR_FRAMES[f], 1, 0, top, bottom), false, 1));
    }
    // Scroll arrows of lists and boxes sit on the dark red scroll strip.
    const colour strip_top{112, 52, 48}, strip_bottom{58, 18, 16};
    // The scroll arrows exist at rest only: one picture each, on the red strip's colours.
    write_bmp(ctx, "bmps/up_arw.bmp", quantise(arrow_button(22, 24, 0.0f, 0, -1, strip_top, strip_bottom), false, 1));
    write_bmp(ctx, "bmps/down_arw.bmp", quantise(arrow_button(22, 24, 0.0f, 0, 1, strip_top, strip_bottom), false, 1));
    // up_arw2 and up_arw3 are the same picture written twice.
    write_bmp(ctx, "bmps/up_arw2.bmp", round_arrow(-1));
    write_bmp(ctx, "bmps/up_arw3.bmp", round_arrow(-1));
    write_bmp(ctx, "bmps/down_ar3.bmp", round_arrow(1));
    // The knob keeps palette entry 0 as its transparent colour, unlike the round arrows' entry 1.
    write_bmp(ctx, "bmps/slider.bmp", slider_knob());

    // The loadout's nine station buttons: the number on a green plate when the chosen store
    // may go there, on a red one when it may not (the toggled picture).
    for (int s = 1; s <= 9; ++s)
        for (int f = 0; f < 2; ++f) {
            // The 32 by 16 size matches the station sockets that loadout_page places under each
            // station.
            canvas c(32, 16, {6, 7, 10});
            // Frame 0 is the green plate and frame 1 the red, giving the file names st<n>_0 and
            // st<n>_1.
            colour glass = f == 0 ? colour{40, 150, 70} : colour{180, 30, 24};
            brushed(c, 1, 1, 30, 14, mix(glass, {255, 255, 255}, 0.15f), mix(glass, {0, 0, 0}, 0.45f), 9);
            c.frame(1, 1, 30, 14, mix(glass, {255, 255, 255}, 0.5f), {10, 12, 16}, 1);
            // Inside the plate's frame, however wide the face draws the number.
            text_mask m = fitted_text(ctx, face::sans_condensed_bold, 11, "STA " + std::to_string(s), 26);
            // The label is centred on the plate's middle at (16, 8) from the mask's own size.
            draw_mask(c, m, 16 - m.w / 2, 8 - m.h / 2, {{255, 255, 255}, {220, 226, 236}, {0, 0, 0}, 0.0f, 1, 0.8f});
            write_bmp(ctx, "bmps/st" + std::to_string(s) + "_" + std::to_string(f) + ".bmp", quantise(c, false, 1));
        }
}

// ---------------------------------------------------------------------------------------------
// Medals: five decorations in velvet cases of 80 by 92, the same case the record page shows
// where no medal is held.

void velvet_case(canvas& c, int x, int y) {
    // The velvet fills exactly 80 by 92 px from (x, y) with no clipping, so the case must lie
    // inside the canvas.
    for (int j = 0; j < 92; ++j)
        for (int i = 0; i < 80; ++i) {
            // The noise is sampled at page coordinates, so a case drawn at another position on the
            // record page shows a different grain from the one in the medal files.
            float n = value_noise_2d(17, static_cast<float>(x + i) / 3.0f, static_cast<float>(y + j) / 3.0f);
            c.at(x + i, y + j) = mix({18, 22, 50}, {40, 46, 86}, n * 0.8f);
        }
    // Two frames with a dark top-left and a brass bottom-right edge make the case's rim.
    c.frame(x, y, 80, 92, {8, 8, 14}, {110, 96, 60}, 1);
    c.frame(x + 1, y + 1, 78, 90, {4, 4, 8}, {70, 60, 36}, 1);
}

void ribbon(canvas& c, const std::vector<colour>& stripes) {
    // The ribbon occupies x 24 to 56 and y 6 to 34 of the case, above the medal, whose centre all
    // medals put at (40, 64) or (40, 62).
    const float x0 = 24, x1 = 56, y0 = 6, y1 = 34;
    // Each stripe is an equal share of the 32 px width; three stripes get 10.67 px each.
    const float band = (x1 - x0) / static_cast<float>(stripes.size());
    for (size_t i = 0; i < stripes.size(); ++i)
        c.fill_rect(static_cast<int>(x0 + band * static_cast<float>(i)), static_cast<int>(y0),
                    static_cast<int>(std::ceil(band)), static_cast<int>(y1 - y0), stripes[i]);
    // Each row is darkened by up to a quarter towards the bottom, so the ribbon seems to fold
    // under the clasp.
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
        c.fill_rect(static_cast<int>(x0), y, static_cast<int>(x1 - x0), 1, {0, 0, 0}, 0.25f * static_cast<float>(y - y0) / (y1 - y0));
    c.frame(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), {0, 0, 0}, {0, 0, 0}, 1);
    // The clasp sits just under the ribbon, 8 by 6 px centred on x = 40, with a light and dark
    // bevel.
    c.fill_rect(36, 34, 8, 6, {200, 170, 90});
    c.frame(36, 34, 8, 6, {250, 230, 160}, {110, 80, 30}, 1);
}

// Returns 2 * points vertices alternating between the outer and inner radius, starting straight up
// (at -pi/2, as y runs down) and turned clockwise by turn radians.
std::vector<std::array<float, 2>> star_points(float cx, float cy, float r_out, float r_in, int points, float turn = 0) {
    std::vector<std::array<float, 2>> s;
    for (int i = 0; i < points * 2; ++i) {
        // Neighbouring vertices are pi / points apart, so a five-point star has ten vertices 36
        // degrees apart.
        float r = i % 2 == 0 ? r_out : r_in, a = -PI / 2 + turn + static_cast<float>(i) * PI / static_cast<float>(points);
        s.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    return s;
}

void metal_shape(canvas& c, const std::vector<std::array<float, 2>>& pts, colour light, colour dark) {
    // The shadow copy moves 1.5 px down and right and is drawn first at 0.6.
    std::vector<std::array<float, 2>> shadow = pts;
    for (auto& p : shadow) p = {p[0] + 1.5f, p[1] + 1.5f};
    c.polygon(shadow, {0, 0, 0}, 0.6f);
    // The whole shape in the dark colour forms the bevel's edge.
    c.polygon(pts, dark);
    std::vector<std::array<float, 2>> inner;
    // The centre is the average of the vertices, not the area's centroid; for the symmetric stars
    // and cross arms the two are close.
    float cx = 0, cy = 0;
    for (const auto& p : pts) {
        cx += p[0];
        cy += p[1];
    }
    cx /= static_cast<float>(pts.size());
    cy /= static_cast<float>(pts.size());
    // The light copy is shrunk to 82 percent about that centre and moved 0.6 px up and left, so a
    // dark rim shows most on the lower right.
    for (const auto& p : pts) inner.push_back({cx + (p[0] - cx) * 0.82f - 0.6f, cy + (p[1] - cy) * 0.82f - 0.6f});
    c.polygon(inner, light);
}

void medals(const mkdata_context& ctx) {
    // A medal is its ribbon stripes, left to right, and a function drawing the decoration into an
    // 80 by 92 case.
    struct medal {
        std::vector<colour> stripes;
        std::function<void(canvas&)> draw;
    };
    const colour gold_l{255, 226, 130}, gold_d{170, 110, 30}, silver_l{236, 240, 248}, silver_d{120, 128, 146},
        bronze_l{230, 160, 90}, bronze_d{120, 70, 30};
    // The list's order sets the file names: the first entry becomes medal1.bmp.
    const medal list[] = {
        // 1: the wound medal, a heart of purple enamel in a gold rim.
        {{{90, 30, 110}, {240, 240, 240}, {90, 30, 110}},
         [&](canvas& c) {
             std::vector<std::array<float, 2>> heart;
             for (int i = 0; i < 48; ++i) {
                 float t = static_cast<float>(i) / 48.0f * 2 * PI;
                 // The classic parametric heart curve, x = 16 sin^3 t and y from four cosines; y
                 // is negated because the canvas's y runs down.
                 float x = 16 * std::pow(std::sin(t), 3.0f);
                 float y = -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t));
                 // Scaled by 1.45 about (40, 64), so the heart reaches about 23 px to each side.
                 heart.push_back({40 + x * 1.45f, 64 + y * 1.45f});
             }
             metal_shape(c, heart, gold_l, gold_d);
             std::vector<std::array<float, 2>> inner;
             // The enamel is the same outline shrunk to 72 percent about the same centre, leaving
             // a gold rim.
             for (const auto& p : heart) inner.push_back({40 + (p[0] - 40) * 0.72f, 64 + (p[1] - 64) * 0.72f});
             c.polygon(inner, {120, 40, 150});
             c.glow(35, 58, 12, {220, 150, 255}, 0.4f);
         }},
        // 2: the bronze star.
        {{{150, 30, 30}, {240, 240, 240}, {30, 50, 140}, {240, 240, 240}, {150, 30, 30}},
         [&](canvas& c) {
             // A small gold star is laid over the middle of the bronze one.
             metal_shape(c, star_points(40, 64, 25, 10, 5), bronze_l, bronze_d);
             metal_shape(c, star_points(40, 64, 8, 3.5f, 5), gold_l, bronze_d);
         }},
        // 3: the flying cross: a cross with a propeller over it.
        {{{30, 50, 140}, {240, 240, 240}, {200, 40, 40}, {240, 240, 240}, {30, 50, 140}},
         [&](canvas& c) {
             // Four arms, each the same quadrilateral turned by a quarter turn about (40, 64);
             // with y down the first arm points up.
             for (int k = 0; k < 4; ++k) {
                 float a = static_cast<float>(k) * PI / 2;
                 auto rot = [&](float x, float y) -> std::array<float, 2> {
                     return {40 + x * std::cos(a) - y * std::sin(a), 64 + x * std::sin(a) + y * std::cos(a)};
                 };
                 // Each arm is narrow near the centre (10 px) and wide at its end (22 px), 25 px
                 // out.
                 metal_shape(c, {rot(-5, -4), rot(-11, -25), rot(11, -25), rot(5, -4)}, bronze_l, bronze_d);
             }
             // The propeller blades are lines at the diagonals, between the arms, drawn over them.
             for (int k = 0; k < 4; ++k) {
                 float a = static_cast<float>(k) * PI / 2 + PI / 4;
                 c.line(40, 64, 40 + std::cos(a) * 22, 64 + std::sin(a) * 22, gold_l, 3.0f);
             }
             c.disc(40, 64, 6, gold_d);
             c.disc(40, 64, 4.5f, gold_l);
         }},
        // 4: the silver star: a gold star with a small silver one at its heart.
        {{{30, 50, 140}, {240, 240, 240}, {200, 40, 40}, {240, 240, 240}, {30, 50, 140}},
         [&](canvas& c) {
             // The disc over the star's middle gives the small silver star a dark field to sit on.
             metal_shape(c, star_points(40, 64, 26, 10.5f, 5), gold_l, gold_d);
             c.disc(40, 64, 10, gold_d);
             metal_shape(c, star_points(40, 64, 8, 3.5f, 5), silver_l, silver_d);
         }},
        // 5: the highest decoration: a gold star in a laurel wreath on a sky-blue ribbon.
        {{{90, 150, 220}, {240, 240, 240}, {90, 150, 220}},
         [&](canvas& c) {
             // Fourteen leaves on each side along an arc of 27 px radius, from 0.15 pi to 0.85 pi,
             // with y down, so the wreath curves round the star's lower half.
             for (int i = 0; i < 14; ++i) {
                 float a = PI * (0.15f + 0.7f * static_cast<float>(i) / 13.0f);
                 for (int side : {-1, 1}) {
                     // side flips the x offset, mirroring each leaf to the other side of the star.
                     float x = 40 + static_cast<float>(side) * std::cos(a) * 27, y = 64 + std::sin(a) * 27 - 6;
                     c.disc(x, y, 3.2f, {70, 140, 60});
                     c.disc(x - 0.8f, y - 0.8f, 1.6f, {140, 200, 110});
                 }
             }
             c.glow(40, 62, 30, {255, 220, 120}, 0.4f);
             metal_shape(c, star_points(40, 62, 24, 9.5f, 5), gold_l, gold_d);
             c.disc(40, 62, 6, {40, 80, 170});
             c.disc(40, 62, 4, {90, 150, 220});
         }},
    };
    // Each medal is drawn fresh: case, then ribbon, then decoration, so the decoration lies over
    // the ribbon's clasp.
    for (int i = 0; i < 5; ++i) {
        canvas c(80, 92);
        velvet_case(c, 0, 0);
        ribbon(c, list[i].stripes);
        list[i].draw(c);
        // Medals are quantised with dithering, unlike the buttons, since their gradients and glows
        // have many shades.
        write_bmp(ctx, "bmps/medal" + std::to_string(i + 1) + ".bmp", quantise(c, true, 1));
    }
}

// ---------------------------------------------------------------------------------------------
// Help cards: steel panels with a small drawing and a few lines.

canvas help_card(const mkdata_context& ctx, int w, int h, const std::string& title, const std::vector<std::string>& lines,
                 const std::function<void(canvas&, float, float)>& drawing) {
    // The card is a full plate; the title strip and its amber rule cover the top 21 px.
    canvas c(w, h);
    plate(c, 0, 0, w, h, static_cast<uint32_t>(w + h * 7));
    c.fill_rect(4, 4, w - 8, 16, {16, 20, 32});
    c.fill_rect(4, 20, w - 8, 1, {255, 184, 72});
    // The title is drawn at a fixed 12 px with no fitting.
    draw_text_at(ctx, c, face::sans_condensed_bold, 12, title, 10, 5, engraved(HEADER));
    int text_x = 10;
    if (drawing) {
        // The drawing's square has side h - 31 at (8, 25): on a 78 px card it is 47 px square and
        // ends at y = 72, leaving room for the plate's bevel.
        c.fill_rect(8, 25, h - 31, h - 31, {10, 14, 22});
        c.frame(7, 24, h - 29, h - 29, {10, 12, 16}, {100, 110, 128}, 1);
        // The drawing function gets the square's centre; on a 78 px card that is (31.5, 48.5).
        drawing(c, 8 + static_cast<float>(h - 31) / 2, 25 + static_cast<float>(h - 31) / 2);
        // The text then starts at h - 14, 64 px on a 78 px card, 8 px right of the square's frame,
        // which ends at 56.
        text_x = h - 14;
    }
    // Lines start just under the title strip and advance 12 px each; nothing stops them at the
    // card's bottom, so the number of lines must fit the height.
    int y = 25;
    for (const std::string& line : lines) {
        // Each line is fitted to the width right of text_x less 8 px, so a long line shrinks below
        // 11 px instead of running off the card.
        text_mask m = fitted_text(ctx, face::sans_condensed, 11, line, w - text_x - 8);
        draw_mask(c, m, text_x, y, engraved({214, 222, 232}));
        y += 12;
    }
    return c;
}

void help_pictures(const mkdata_context& ctx) {
    const colour line_ink{96, 255, 128};
    // The stick drawing: a base, the stick leaning right with a red grip, and two faint green axes
    // through the middle.
    auto stick = [&](canvas& c, float x, float y) {
        c.fill_rect(static_cast<int>(x) - 14, static_cast<int>(y) + 10, 28, 8, {70, 78, 94});
        c.line(x, y + 12, x + 6, y - 12, {170, 180, 198}, 3.0f);
        c.disc(x + 6, y - 14, 5, {200, 60, 40});
        c.line(x - 16, y - 2, x + 16, y - 2, line_ink, 1.0f, 0.5f);
        c.line(x, y - 18, x, y + 14, line_ink, 1.0f, 0.5f);
    };
    // Three response curves in a 36 px box, y = v^k for k = 1, 2 and 3, with the sign kept so each
    // curve passes through the centre.
    auto curves = [&](canvas& c, float x, float y) {
        c.line(x - 18, y, x + 18, y, {80, 90, 108}, 1.0f);
        c.line(x, y - 18, x, y + 18, {80, 90, 108}, 1.0f);
        for (int k = 1; k <= 3; ++k)
            for (int i = -18; i < 18; ++i) {
                float v0 = static_cast<float>(i) / 18.0f, v1 = static_cast<float>(i + 1) / 18.0f;
                // copysign keeps odd symmetry: v = -0.5 with k = 2 gives -0.25, not 0.25, times 18
                // px.
                auto f = [&](float v) { return std::copysign(std::pow(std::fabs(v), static_cast<float>(k)), v) * 18.0f; };
                // The colour runs from green for the linear curve to amber for the cube.
                c.line(x + v0 * 18, y - f(v0), x + v1 * 18, y - f(v1), mix(line_ink, LAMP_ON, static_cast<float>(k - 1) / 2), 1.0f);
            }
    };
    // Two pedals 9 px either side of the centre, each with five tread lines, and a green line
    // under them for the travel bar.
    auto pedals = [&](canvas& c, float x, float y) {
        for (int side : {-1, 1}) {
            float px = x + static_cast<float>(side) * 9;
            c.polygon({{px - 5, y - 14}, {px + 5, y - 14}, {px + 6, y + 14}, {px - 6, y + 14}}, {150, 160, 178});
            for (int r = -10; r <= 10; r += 5) c.line(px - 4, y + static_cast<float>(r), px + 4, y + static_cast<float>(r), {60, 66, 80}, 1.0f);
        }
        c.line(x - 16, y + 17, x + 16, y + 17, line_ink, 1.0f, 0.6f);
    };
    // A slot with a handle across it, and two marks to its right at the top (amber) and bottom
    // (green) of its travel.
    auto throttle = [&](canvas& c, float x, float y) {
        c.fill_rect(static_cast<int>(x) - 3, static_cast<int>(y) - 16, 6, 32, {20, 22, 28});
        c.frame(static_cast<int>(x) - 3, static_cast<int>(y) - 16, 6, 32, {10, 12, 16}, {100, 110, 128}, 1);
        c.fill_rect(static_cast<int>(x) - 9, static_cast<int>(y) - 6, 18, 8, {170, 180, 198});
        c.line(x + 9, y - 12, x + 16, y - 12, LAMP_ON, 1.0f);
        c.line(x + 9, y + 12, x + 16, y + 12, line_ink, 1.0f);
    };
    // The four control cards share the 258 by 78 size; the pilot card is 250 by 112, has six lines
    // and no drawing, so its text starts at x = 10.
    write_bmp(ctx, "bmps/calibrat.bmp",
              quantise(help_card(ctx, 258, 78, "CALIBRATION",
                                 {"Move the stick to every corner, then let it", "rest and press CENTER. RESET starts again.",
                                  "The box shows the range and the curves."},
                                 stick),
                       false, 1));
    write_bmp(ctx, "bmps/stick.bmp",
              quantise(help_card(ctx, 258, 78, "STICK RESPONSE",
                                 {"DEAD ZONE: travel that does nothing.", "CURVE 0 linear, 1 square, 2 cube.",
                                  "GAIN: how far the aircraft answers."},
                                 curves),
                       false, 1));
    write_bmp(ctx, "bmps/pedals.bmp",
              quantise(help_card(ctx, 258, 78, "RUDDER PEDALS",
                                 {"Push each pedal to its stop, then centre", "them with CENTER. The bar below the",
                                  "box shows the pedal travel."},
                                 pedals),
                       false, 1));
    write_bmp(ctx, "bmps/throttle.bmp",
              quantise(help_card(ctx, 258, 78, "THROTTLE",
                                 {"Pull back to idle and press IDLE; push to", "the detent and press MIL. The bar at the",
                                  "left shows the throttle range."},
                                 throttle),
                       false, 1));
    write_bmp(ctx, "bmps/plthelp.bmp",
              quantise(help_card(ctx, 250, 112, "PILOT ROSTER",
                                 {"Choose a pilot from the roster and a callsign", "from the list beside it.",
                                  "To enlist a new pilot type the name and", "press ADD, then choose a portrait.",
                                  "DELETE removes the chosen pilot.", "RECORDS on the main page shows the career."},
                                 nullptr),
                       false, 1));
}

// ---------------------------------------------------------------------------------------------
// Stores as the loadout's stations show them: 48 by 100, nose up, on the key colour 0.

struct store_art {
    // The file name under bmps/ that this picture is written to.
    const char* file;
    // How many stores hang from the station: 1, 2 or 3; it sets the rack and the spacing in
    // stores().
    int count;
    // body length and radius in pixels, fin size, colour, and a nose shape
    float length, radius, fin;
    colour body;
    // The colour of the two marking bands across the body.
    colour band;
    // The shape of the body; bomb and dispenser share one outline.
    enum { missile, bomb, pod, tank, dispenser } kind;
};

// The outline is first filled in white on a separate black canvas, so its antialiased red channel
// gives each pixel's coverage; the store is then shaded from that coverage onto c, and cover keeps
// the highest coverage any store gives a pixel for keyed().
void draw_store(canvas& c, std::vector<float>& cover, float cx, float top, const store_art& s) {
    canvas shape(c.w, c.h, {0, 0, 0});
    std::vector<std::array<float, 2>> body;
    // The store runs from top down to top + length, nose up.
    const float r = s.radius, bottom = top + s.length;
    switch (s.kind) {
    case store_art::missile:
        // A missile is a pointed nose reaching full width 3 r below the tip, then a straight body
        // to a flat tail.
        body = {{cx, top}, {cx + r, top + r * 3}, {cx + r, bottom}, {cx - r, bottom}, {cx - r, top + r * 3}};
        break;
    case store_art::bomb:
    case store_art::dispenser:
        // A bomb has a rounded nose, straight sides and a tail tapering from 2.2 r above the
        // bottom to half width.
        body = {{cx, top}, {cx + r * 0.7f, top + r * 0.6f}, {cx + r, top + r * 2}, {cx + r, bottom - r * 2.2f},
                {cx + r * 0.5f, bottom}, {cx - r * 0.5f, bottom}, {cx - r, bottom - r * 2.2f}, {cx - r, top + r * 2},
                {cx - r * 0.7f, top + r * 0.6f}};
        break;
    case store_art::pod:
        // A pod has bevelled corners at both ends, r tall and 0.4 r deep.
        body = {{cx - r * 0.6f, top}, {cx + r * 0.6f, top}, {cx + r, top + r}, {cx + r, bottom - r}, {cx + r * 0.6f, bottom},
                {cx - r * 0.6f, bottom}, {cx - r, bottom - r}, {cx - r, top + r}};
        break;
    case store_art::tank:
        // A tank's half-width follows sin(pi t) from tip to tail: zero at both ends and r at
        // mid-length, traced in 21 points down the right side and back up the left.
        for (int i = 0; i <= 20; ++i) {
            float t = static_cast<float>(i) / 20.0f;
            body.push_back({cx + r * std::sin(t * PI) * (t < 0.5f ? 1.0f : 1.0f), top + t * s.length});
        }
        for (int i = 20; i >= 0; --i) {
            float t = static_cast<float>(i) / 20.0f;
            body.push_back({cx - r * std::sin(t * PI), top + t * s.length});
        }
        break;
    }
    // Fins: a cross at the tail, and small canards on missiles.
    std::vector<std::vector<std::array<float, 2>>> fins;
    // Tail fins stand out fin px beyond the body on each side, rising 1.6 fin above the tail; pods
    // and tanks in the list have fin 0 and get none.
    if (s.fin > 0) {
        fins.push_back({{cx + r, bottom - s.fin * 1.6f}, {cx + r + s.fin, bottom - s.fin * 0.3f}, {cx + r + s.fin, bottom},
                        {cx + r, bottom}});
        fins.push_back({{cx - r, bottom - s.fin * 1.6f}, {cx - r - s.fin, bottom - s.fin * 0.3f}, {cx - r - s.fin, bottom},
                        {cx - r, bottom}});
        // Canards sit on missiles only, 4 r below the tip, smaller than the tail fins.
        if (s.kind == store_art::missile) {
            float y = top + r * 4;
            fins.push_back({{cx + r, y}, {cx + r + s.fin * 0.6f, y + s.fin * 0.6f}, {cx + r, y + s.fin}});
            fins.push_back({{cx - r, y}, {cx - r - s.fin * 0.6f, y + s.fin * 0.6f}, {cx - r, y + s.fin}});
        }
    }
    // Fins are filled before the body, though both use white, so the order only matters where the
    // edges blend.
    for (const auto& f : fins) shape.polygon(f, {255, 255, 255});
    shape.polygon(body, {255, 255, 255});
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // The mask's red channel over 255 is the pixel's coverage; pixels the outline never
            // reached are skipped.
            float a = shape.at(x, y).r / 255.0f;
            if (a <= 0) continue;
            // Round shading across the body, lit from the left.
            float u = std::clamp((static_cast<float>(x) + 0.5f - cx) / (r + s.fin), -1.0f, 1.0f);
            // The shade goes from the body colour lightened by 35 percent on the left to darkened
            // by 55 percent on the right, across the body plus its fins; u is clamped so fin tips
            // take the end shades.
            colour base = mix(mix(s.body, {255, 255, 255}, 0.35f), mix(s.body, {0, 0, 0}, 0.55f), (u + 1) / 2);
            c.blend(x, y, base, a);
            // Taking the maximum keeps a pixel solid where two stores or a rack and a store
            // overlap.
            float& cv = cover[static_cast<size_t>(y * c.w + x)];
            cv = std::max(cv, a);
        }
    // Marking bands and a seeker window.
    for (float k : {0.22f, 0.3f}) c.fill_rect(static_cast<int>(cx - r + 1), static_cast<int>(top + s.length * k), static_cast<int>(2 * r - 1), 1, s.band);
    // The seeker window is a dark disc 1.6 r below a missile's tip, after the bands so they never
    // cover it.
    if (s.kind == store_art::missile) c.disc(cx, top + r * 1.6f, r * 0.45f, {40, 50, 70});
}

void stores(const mkdata_context& ctx) {
    const colour white{220, 224, 228}, olive{96, 110, 70}, grey{140, 146, 150}, sand{190, 180, 150}, dark{70, 76, 84};
    const colour yellow{240, 200, 40}, brown{150, 100, 50}, blue{60, 110, 190};
    // Each entry is file, count, length, radius, fin, body colour, band colour and kind, in the
    // order of store_art's fields.
    const store_art list[] = {
        {"aim9.bmp", 1, 86, 3.0f, 5, white, yellow, store_art::missile},
        {"aim120.bmp", 1, 90, 4.0f, 5, white, yellow, store_art::missile},
        {"agm65x1.bmp", 1, 70, 5.5f, 7, sand, yellow, store_art::missile},
        {"agm65x2.bmp", 2, 70, 5.0f, 5, sand, yellow, store_art::missile},
        {"agm65.bmp", 3, 66, 4.0f, 3, sand, yellow, store_art::missile},
        {"agm88.bmp", 1, 92, 4.5f, 6, white, yellow, store_art::missile},
        {"gbu10.bmp", 1, 92, 7.5f, 9, olive, yellow, store_art::bomb},
        {"mk82x1.bmp", 1, 62, 6.0f, 6, olive, yellow, store_art::bomb},
        {"mk82x2.bmp", 2, 62, 5.5f, 4, olive, yellow, store_art::bomb},
        {"mk82.bmp", 3, 56, 4.2f, 3, olive, yellow, store_art::bomb},
        {"mk84.bmp", 1, 88, 9.0f, 8, olive, yellow, store_art::bomb},
        {"mk20x1.bmp", 1, 70, 6.5f, 6, grey, yellow, store_art::dispenser},
        {"mk20.bmp", 2, 70, 5.5f, 4, grey, yellow, store_art::dispenser},
        {"mk77.bmp", 1, 70, 8.0f, 0, grey, brown, store_art::tank},
        {"cbu72x1.bmp", 1, 72, 6.5f, 6, dark, yellow, store_art::dispenser},
        {"cbu72.bmp", 2, 72, 5.5f, 4, dark, yellow, store_art::dispenser},
        {"b61.bmp", 1, 86, 5.5f, 7, white, blue, store_art::bomb},
        {"ecmpod.bmp", 1, 80, 7.0f, 0, grey, {40, 44, 50}, store_art::pod},
        {"fuel.bmp", 1, 94, 14.0f, 0, grey, {90, 96, 104}, store_art::tank},
    };
    for (const store_art& s : list) {
        // Every store picture is 48 by 100 whatever the count.
        const int w = 48, h = 100;
        canvas c(w, h, {0, 0, 0});
        std::vector<float> cover(static_cast<size_t>(w * h), 0.0f);
        // Three stores sit 15 px apart so the outer ones stay inside 48 px; one or two use 17 px.
        const float spacing = s.count == 3 ? 15.0f : 17.0f;
        // Stores are centred on x = 24: three stand at 9, 24 and 39; two at 15.5 and 32.5.
        auto store_x = [&](int i) { return 24.0f + (static_cast<float>(i) - static_cast<float>(s.count - 1) / 2) * spacing; };
        // Every store's tail ends at y = 97, 3 px above the bottom; with three stores the outer
        // two are raised 4 px.
        auto store_top = [&](int i) { return 100.0f - s.length - 3 - (s.count == 3 && i != 1 ? 4.0f : 0.0f); };
        // The pylon, and for several stores the rack that carries them, down to the stores' tops.
        const int top = static_cast<int>(store_top(0));
        // Rack parts are fully opaque, so their pixels are marked covered regardless of keying.
        auto solid = [&](int x, int y, int rw, int rh, colour col) {
            c.fill_rect(x, y, rw, rh, col);
            for (int j = std::max(0, y); j < std::min(h, y + rh); ++j)
                for (int i = std::max(0, x); i < std::min(w, x + rw); ++i) cover[static_cast<size_t>(j * w + i)] = 1.0f;
        };
        // With one store the pylon reaches 2 px into the nose; with a rack its beam ends 6 px
        // above the stores. For aim9 (length 86) the top is 11 and the pylon ends at 13.
        const int beam = s.count > 1 ? top - 6 : top + 2;
        solid(19, 0, 10, beam, {70, 78, 94});
        solid(20, 0, 2, beam, {110, 120, 138});
        if (s.count > 1) {
            // The rack's beam spans from 4 px left of the first store to 5 px right of the last;
            // each store then hangs from a 3 px link reaching down to its own top.
            solid(static_cast<int>(store_x(0)) - 4, beam - 1, static_cast<int>(store_x(s.count - 1) - store_x(0)) + 9, 4, {58, 64, 78});
            for (int i = 0; i < s.count; ++i) solid(static_cast<int>(store_x(i)) - 1, beam + 2, 3, static_cast<int>(store_top(i)) - beam, {58, 64, 78});
        }
        // Stores are drawn after the rack so their noses lie over the links.
        for (int i = 0; i < s.count; ++i) draw_store(c, cover, store_x(i), store_top(i), s);
        // Key colour 0 marks every pixel with coverage under one half, so the station's background
        // shows through.
        write_bmp(ctx, std::string("bmps/") + s.file, keyed(c, cover, 0));
    }
}

// ---------------------------------------------------------------------------------------------
// Pilot portraits (100 by 120), chosen on the pilot picture page.

void portraits(const mkdata_context& ctx) {
    // visor_up above 0.5 draws the visor raised with the eyes showing; otherwise it covers the
    // face.
    struct look {
        colour sky_top, sky_bottom, suit, helmet, visor, skin;
        float visor_up;
        uint32_t seed;
    };
    const look list[] = {
        {{40, 80, 160}, {180, 210, 240}, {80, 96, 60}, {230, 232, 236}, {30, 40, 60}, {220, 170, 130}, 0.0f, 1},
        {{20, 24, 60}, {200, 110, 70}, {60, 66, 74}, {60, 70, 80}, {200, 140, 40}, {160, 110, 80}, 1.0f, 2},
        {{60, 100, 150}, {220, 220, 210}, {100, 90, 60}, {200, 60, 40}, {20, 24, 30}, {200, 150, 110}, 0.0f, 3},
        {{10, 20, 50}, {60, 90, 140}, {50, 56, 70}, {180, 190, 200}, {60, 120, 180}, {120, 80, 60}, 1.0f, 4},
    };
    // Portraits are numbered from 1 in the list's order: pilot1.bmp to pilot4.bmp.
    int n = 1;
    for (const look& l : list) {
        canvas c(100, 120);
        // The sky gradient covers the whole 120 px height; the suit and face cover its bottom.
        c.vertical_gradient(0, 120, {l.sky_top, l.sky_bottom});
        // A small dark jet in the top right, behind everything else.
        draw_fighter(c, 78, 20, 14, 0.9f, {30, 34, 44}, 0.8f);
        // Shoulders in the flight suit with the harness.
        c.polygon({{6, 120}, {12, 92}, {34, 80}, {66, 80}, {88, 92}, {94, 120}}, l.suit);
        // Two darker straps run from the collar down to the bottom edge as the harness.
        c.polygon({{30, 82}, {38, 82}, {44, 120}, {36, 120}}, mix(l.suit, {0, 0, 0}, 0.4f));
        c.polygon({{62, 82}, {70, 82}, {64, 120}, {56, 120}}, mix(l.suit, {0, 0, 0}, 0.4f));
        c.fill_rect(14, 100, 14, 8, {200, 60, 40});
        c.fill_rect(15, 101, 12, 6, {240, 200, 80});
        // Neck, face and the helmet over them.
        c.polygon({{42, 70}, {58, 70}, {60, 84}, {40, 84}}, mix(l.skin, {0, 0, 0}, 0.25f));
        // The face disc is drawn before the helmet, whose larger disc and band cover all but its
        // lower part.
        c.disc(50, 56, 19, l.skin);
        c.disc(50, 46, 24, l.helmet);
        c.fill_rect(26, 46, 48, 12, l.helmet);
        // A half-strength pale disc on the helmet's upper left is its shine.
        c.disc(44, 36, 9, mix(l.helmet, {255, 255, 255}, 0.5f), 0.5f);
        if (l.visor_up > 0.5f) {
            // A raised visor is a band on the helmet's brow; the two discs below are the eyes.
            c.polygon({{30, 34}, {70, 34}, {68, 42}, {32, 42}}, l.visor);
            c.disc(43, 60, 2.2f, {30, 24, 20});
            c.disc(57, 60, 2.2f, {30, 24, 20});
        } else {
            // A lowered visor covers the face from y = 48 to 66, with a faint white streak as its
            // reflection.
            c.polygon({{29, 48}, {71, 48}, {66, 66}, {34, 66}}, l.visor);
            c.line(34, 52, 56, 50, {255, 255, 255}, 2.0f, 0.35f);
        }
        // The oxygen mask and its hose.
        c.polygon({{40, 66}, {60, 66}, {56, 80}, {44, 80}}, {50, 56, 60});
        c.line(50, 80, 66, 100, {40, 44, 48}, 4.0f);
        // A dark one-pixel border closes the portrait; the picture is written to the pilots folder
        // with dithering through write_player_file rather than write_data_file.
        c.frame(0, 0, 100, 120, {10, 12, 16}, {10, 12, 16}, 1);
        // The pilots folder is the player's: a portrait put there in place of ours is kept.
        write_player_file(ctx, "pilots/pilot" + std::to_string(n++) + ".bmp", bmp_bytes(quantise(c, true, 1), game_palette()));
    }
}

// ---------------------------------------------------------------------------------------------
// The mission pictures of the sample theater (320 by 337), two for every mission: a
// reconnaissance photograph of its own target area, taken from the theater's ground, and the
// aircraft on its way there.

struct mission_picture_plan {
    // The mission's name; it forms the file names <mission>1.bmp and <mission>2.bmp under
    // theater/tvx/.
    const char* mission;
    const char* area;       // the photograph's caption: its number and the area it shows
    const char* mark;       // the interpreter's word beside the ring
    // North and east in feet of the point the photograph is centred on and ringed.
    double north, east;     // the ring's centre, ft
    const char* leg;        // the second picture's caption
    // Seeds the photograph's land-cover wander, water swell and grain, and the second picture's
    // scene.
    uint32_t seed;
    // Selects the dusk scene and its low sun for the second picture instead of the day scene.
    bool dusk;
    bool gear_down = false;   // the aircraft of the second picture
    // The scale of the photograph: at 260 ft a pixel the 320 px frame spans 83,200 ft east to
    // west.
    double feet = 260.0;    // ft a pixel of the photograph
};

std::vector<mission_picture_plan> mission_picture_plans() {
    // The first site is taken as the home base and the second as the hostile base, so the sites
    // list needs at least two entries.
    const auto& bases = theater_air_base_sites();
    const theater_air_base_site &home = bases[0], &hostile = bases[1];
    // Takes the first of the mission's priority targets and writes its position into north and
    // east; the list must not be empty.
    auto first_target = [](const char* mission, double& north, double& east) {
        surface_entity_position(mission, surface_priority_targets(mission).front(), north, east);
    };
    double range_n = 0, range_e = 0, column_n = 0, column_e = 0, ford_n = 0, ford_e = 0;
    first_target("train2", range_n, range_e);
    first_target("active1", column_n, column_e);
    surface_harrow_ford(ford_n, ford_e);
    // Each plan's fields follow mission_picture_plan's order; solo overrides the scale to 440 ft a
    // pixel and approach sets gear_down, while the rest keep the defaults of 260 ft and gear up.
    return {
        {"solo", "RECON 0101  GULLHAVEN BAY", "BUOY", home.north - 150000.0 - 28284.0, home.east - 150000.0 - 28284.0,
         "LOW OVER THE BAY", 201, false, false, 440.0},
        {"train1", "RECON 0204  GULLHAVEN CIRCUIT", "RUNWAY", home.north, home.east, "CIRCUIT AT GULLHAVEN", 202, false},
        {"train2", "RECON 0311  SKERRY RANGE", "TARGETS", range_n, range_e, "OUTBOUND TO SKERRY", 203, false},
        {"approach", "RECON 0402  GULLHAVEN FINAL", "THRESHOLD", home.north, home.east, "GEAR DOWN, TRIMMED", 204, false, true},
        {"active1", "RECON 0412  HARROW VALLEY ROAD", "COLUMN", column_n, column_e, "INGRESS AT LOW LEVEL", 205, false},
        {"active2", "RECON 0520  VARN PASS AIRFIELD", "RUNWAY", hostile.north, hostile.east, "HIGH STRIKE", 206, false},
        {"hammer", "RECON 0613  HARROW FORD", "CROSSING", ford_n, ford_e, "ONE WEAPON, ONE PASS", 207, true},
        {"lastlight", "RECON 0709  VARN PASS", "ENEMY FIELD", hostile.north, hostile.east, "THE LAST FIGHT", 208, true},
        {"instant1", "RECON 0815  NORTH OF GULLHAVEN", "THREAT AXIS", home.north + 110000.0, home.east - 40000.0,
         "QUICK REACTION", 209, false},
    };
}

// A hash of whole numbers for the photograph's textures: the same print on every run.
uint32_t photo_hash(int64_t a, int64_t b, uint32_t salt) {
    // The three inputs are each multiplied and combined, then mixed by shifts and a multiply so
    // that neighbouring cells give unrelated values; the result depends only on the inputs, so
    // every run gives the same textures.
    uint32_t h = static_cast<uint32_t>(a) * 0x8DA6B343u ^ static_cast<uint32_t>(b) * 0xD8163841u ^ salt * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

// The low 16 bits over 65535 give a value from 0 to 1 inclusive.
float photo_unit(int64_t a, int64_t b, uint32_t salt) { return (photo_hash(a, b, salt) & 0xFFFF) / 65535.0f; }

// floor, not truncation, so negative coordinates fall in the lower cell: -1 in cells of 10 gives
// -1, where a plain cast would give 0.
int64_t photo_cell(double v, double size) { return static_cast<int64_t>(std::floor(v / size)); }

// The grey of one use of the land as seen from above, at a world point: each its own tone and
// texture, laid on the world so neighbouring photographs agree where they overlap.
float photo_land_tone(theater_land land, double north, double east) {
    // Both noises are sampled at world feet, so the same point gets the same tone in any
    // photograph and at any scale.
    const float e = static_cast<float>(east), n = static_cast<float>(north);
    const float fine = value_noise_2d(11, e / 300.0f, n / 300.0f);
    const float soft = value_noise_2d(12, e / 3000.0f, n / 3000.0f);
    switch (land) {
    case theater_land::sea:
    // Sea counts as shore here: recon_photograph only asks for land tones where the ground stands
    // above zero.
    case theater_land::shore: return 200.0f + 18.0f * soft + 10.0f * fine;   // pale sand and shingle
    case theater_land::fields: {
        // Plots in rows, each row's plots of their own widths, hedges dark between them.
        constexpr double ROW = 2300.0;
        // Rows are 2300 ft from south to north; every plot in a row shares that row's width.
        const int64_t row = photo_cell(north, ROW);
        // Each row's plots are 2400 to 5600 ft wide, and the row's start is shifted east by up to
        // one plot width, so plot edges do not line up from row to row. A row with unit 0.5 has
        // 4000 ft plots.
        const double width = 2400.0 + 3200.0 * photo_unit(row, 0, 21);
        const double shifted = east + width * photo_unit(row, 1, 22);
        const int64_t plot = photo_cell(shifted, width);
        const double in_row = north - static_cast<double>(row) * ROW, in_plot = shifted - static_cast<double>(plot) * width;
        // The first 260 ft of each row and of each plot is a dark hedge, so each plot has hedges
        // on its south and west sides.
        if (in_row < 260.0 || in_plot < 260.0) return 74.0f + 16.0f * fine;
        const float crop = photo_unit(row, plot, 23);
        float tone = 95.0f + 110.0f * crop;
        // Ploughed or drilled plots show their furrows.
        if (crop > 0.55f && static_cast<int64_t>(std::floor((crop > 0.8f ? east : north) / 260.0)) % 2 == 0) tone -= 16.0f;
        return tone + 10.0f * fine;
    }
    case theater_land::meadow: return 128.0f + 28.0f * soft + 10.0f * fine;
    case theater_land::scrub: {
        // Bushes: dark specks on a dry ground.
        const float bush = value_noise_2d(13, e / 420.0f, n / 420.0f);
        // Where the bush noise passes 0.62 the ground drops from 122 to 70, giving dark specks
        // about the noise's 420 ft scale.
        return (bush > 0.62f ? 70.0f : 122.0f) + 20.0f * soft + 12.0f * fine;
    }
    // The north axis is stretched more than the east, so the sand's ripples are longer from north
    // to south.
    case theater_land::sand: return 196.0f + 14.0f * value_noise_2d(14, e / 900.0f, n / 2200.0f) + 8.0f * fine;
    case theater_land::hills: {
        const float rough = value_noise_2d(15, e / 700.0f, n / 700.0f);
        return 92.0f + 30.0f * rough + 16.0f * fine;
    }
    case theater_land::rock: {
        const float rough = value_noise_2d(16, e / 350.0f, n / 350.0f), cracks = value_noise_2d(17, e / 160.0f, n / 160.0f);
        // Squaring the roughness darkens most rock and leaves a few bright patches; crack noise
        // above 0.7 adds 36, drawing pale lines.
        return 52.0f + 46.0f * rough * rough + (cracks > 0.7f ? 36.0f : 0.0f) + 12.0f * fine;
    }
    case theater_land::town: {
        // Blocks of small roofs between lighter streets.
        constexpr double BLOCK = 2200.0, STREET = 320.0, ROOF = 620.0;
        // Blocks are 2200 ft square; the first 320 ft of each along east and along north is a pale
        // street.
        const int64_t bx = photo_cell(east, BLOCK), by = photo_cell(north, BLOCK);
        const double in_x = east - static_cast<double>(bx) * BLOCK, in_y = north - static_cast<double>(by) * BLOCK;
        if (in_x < STREET || in_y < STREET) return 168.0f + 10.0f * fine;
        // Some blocks are left as yards and gardens.
        if (photo_unit(bx, by, 31) < 0.15f) return 118.0f + 20.0f * fine;
        // Each house a roof with its shadow falling to the south-east, some plots empty.
        const int64_t hx = photo_cell(east - STREET, ROOF), hy = photo_cell(north - STREET, ROOF);
        const double in_hx = east - STREET - static_cast<double>(hx) * ROOF, in_hy = north - STREET - static_cast<double>(hy) * ROOF;
        const float roof = photo_unit(hx, hy, 32);
        // About one plot in eight (unit below 0.12) is left empty ground.
        if (roof < 0.12f) return 112.0f + 16.0f * fine;
        // A 140 ft band on each plot's east side and on its south side (the low north values) is
        // the roof's dark shadow.
        if (in_hx > ROOF - 140.0 || in_hy < 140.0) return 70.0f + 10.0f * fine;
        // The roof's tone comes from the same unit that decided the plot was built, 142 to 230 for
        // the plots that pass.
        return 130.0f + 100.0f * roof;
    }
    }
    // Reached only for land values the switch does not list.
    return 128.0f;
}

// The photograph: the theater's own ground around the ring's centre as the camera sees it from
// above, the uses of the land in their greys, the relief shaded from the north-west, the valley's
// river and road and the air bases' runways and aprons, printed in the green-grey of a print.
void recon_photograph(const mkdata_context& ctx, const mission_picture_plan& m) {
    constexpr int PW = 320, PH = 337;
    const double FEET = m.feet;   // ft a pixel
    constexpr int RELIEF = 5;        // pixels either side over which the slope is taken
    canvas c(PW, PH);
    // Pixel rows run south as y grows and columns east as x grows, about the frame's centre: at
    // 260 ft a pixel, x = 0 lies 41,600 ft west of the ring's centre.
    auto north_of = [&](double y) { return m.north + (PH / 2.0 - y) * FEET; };
    auto east_of = [&](double x) { return m.east + (x - PW / 2.0) * FEET; };
    // px_x and px_y invert east_of and north_of for features placed by world position, such as the
    // river and runways.
    auto px_x = [&](double east) { return static_cast<float>(PW / 2.0 + (east - m.east) / FEET); };
    auto px_y = [&](double north) { return static_cast<float>(PH / 2.0 - (north - m.north) / FEET); };
    // Heights over the frame and a margin around it, for the shading at its edges.
    constexpr int HW = PW + 2 * RELIEF, HH = PH + 2 * RELIEF;
    // Heights are sampled once at pixel centres over the frame plus 5 px on each side, so the
    // slope at the frame's edge can read neighbours outside it.
    std::vector<double> h(static_cast<size_t>(HW * HH));
    for (int y = 0; y < HH; ++y)
        for (int x = 0; x < HW; ++x)
            h[static_cast<size_t>(y * HW + x)] = theater_ground_height(north_of(y - RELIEF + 0.5), east_of(x - RELIEF + 0.5));
    // Coordinates are in frame pixels; beyond the margin they clamp to the nearest stored height.
    auto at = [&](int x, int y) {
        x = std::clamp(x + RELIEF, 0, HW - 1);
        y = std::clamp(y + RELIEF, 0, HH - 1);
        return h[static_cast<size_t>(y * HW + x)];
    };
    // Searches the (2r + 1) square around a pixel and returns the Chebyshev distance of the first
    // land pixel met in row order, or r + 1 when there is none.
    auto near_land = [&](int x, int y, int r) {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (at(x + dx, y + dy) > 0.0) return std::max(std::abs(dx), std::abs(dy));
        return r + 1;
    };
    // The land's use on a grid of two pixels, its edges wandering a little, as real covers' do,
    // rather than following the ground's triangles.
    constexpr int CW = (PW + 1) / 2, CH = (PH + 1) / 2;
    // Land use is looked up once per 2 by 2 block of pixels, halving the calls to theater_land_at.
    std::vector<theater_land> cover(static_cast<size_t>(CW * CH));
    for (int y = 0; y < CH; ++y)
        for (int x = 0; x < CW; ++x) {
            const double north = north_of(2 * y + 1.0), east = east_of(2 * x + 1.0);
            const float fn = static_cast<float>(north / 5000.0), fe = static_cast<float>(east / 5000.0);
            // The look-up point is moved by (noise - 0.5) * 3000 ft on each axis, with noise
            // varying over about 5000 ft, so cover boundaries wander instead of following the
            // ground's triangles.
            const double wn = (value_noise_2d(m.seed + 2, fe, fn) - 0.5) * 3000.0;
            const double we = (value_noise_2d(m.seed + 3, fe, fn) - 0.5) * 3000.0;
            cover[static_cast<size_t>(y * CW + x)] = theater_land_at(north + wn, east + we);
        }
    for (int y = 0; y < PH; ++y)
        for (int x = 0; x < PW; ++x) {
            const double north = north_of(y + 0.5), east = east_of(x + 0.5);
            const float swell = value_noise_2d(m.seed, static_cast<float>(east / 4000.0), static_cast<float>(north / 4000.0));
            // Ground at zero height or below is drawn as water, whatever the cover says.
            if (at(x, y) <= 0.0) {
                // Open water dark and smooth; the surf a light line along the beach.
                const int shore = near_land(x, y, 3);
                float tone = 36.0f + 10.0f * swell;
                // Water within 3 px of land gets lighter towards it: 1 px away adds 66, 3 px away
                // adds 22.
                if (shore <= 3) tone += (4 - shore) * 22.0f;
                c.at(x, y) = {tone, tone, tone};
                continue;
            }
            theater_land land = cover[static_cast<size_t>((y / 2) * CW + x / 2)];
            // A land pixel whose cover says sea is drawn as shore, so the coast's sand follows the
            // height test.
            if (land == theater_land::sea) land = theater_land::shore;
            float tone = photo_land_tone(land, north, east);
            const double west_h = at(x - RELIEF, y), east_h = at(x + RELIEF, y);
            const double north_h = at(x, y - RELIEF), south_h = at(x, y + RELIEF);
            // The slope is the height change across 10 px east to west plus that across 10 px
            // north to south, divided by the 10 px distance in feet.
            const double slope = ((east_h - west_h) + (south_h - north_h)) / (2.0 * RELIEF * FEET);
            // Light falls as the slope rises, and is held between 0.45 and 1.45: a slope of 0.1
            // gives 0.65, one of -0.2 would give 1.7 and is held at 1.45.
            const float light = std::clamp(1.0f - static_cast<float>(slope) * 3.5f, 0.45f, 1.45f);
            // The product is capped at 250 so bright sand on a lit slope stays just under white.
            tone = std::min(250.0f, tone * light);
            c.at(x, y) = {tone, tone, tone};
        }
    // The valley's river dark between its banks, the road a pale thread beside it.
    auto trace = [&](const std::vector<theater_point>& line, colour ink, float width) {
        for (size_t i = 0; i + 1 < line.size(); ++i)
            c.line(px_x(line[i].east), px_y(line[i].north), px_x(line[i + 1].east), px_y(line[i + 1].north), ink, width);
    };
    // The wider pale line drawn first and the narrower dark line on top leave 0.7 px of pale bank
    // on each side of the water.
    trace(theater_river(), {150, 150, 146}, 3.2f);
    trace(theater_river(), {44, 50, 52}, 1.8f);
    trace(theater_valley_road(), {210, 206, 196}, 1.1f);
    // The ford: a track from the road down across the river, the water pale where it is churned.
    double ford_n = 0, ford_e = 0;
    surface_harrow_ford(ford_n, ford_e);
    const std::vector<theater_point>& river = theater_river();
    // The ford's track needs a river; without one it is left out.
    if (!river.empty()) {
        const theater_point* bank = &river.front();
        for (const theater_point& p : river)
            if (std::hypot(p.north - ford_n, p.east - ford_e) < std::hypot(bank->north - ford_n, bank->east - ford_e)) bank = &p;
        const double dn = bank->north - ford_n, de = bank->east - ford_e;
        // The distance is held at 1 ft or more, so a ford placed on a river point does not divide
        // by zero.
        const double d = std::max(1.0, std::hypot(dn, de));
        // The track runs from the ford point through that river point to 1500 ft beyond it,
        // crossing the water.
        const double far_n = bank->north + dn / d * 1500.0, far_e = bank->east + de / d * 1500.0;
        c.disc(px_x(bank->east), px_y(bank->north), 3.0f, {150, 148, 140});
        c.line(px_x(ford_e), px_y(ford_n), px_x(far_e), px_y(far_n), {222, 218, 206}, 2.0f);
    }
    // The air bases in view: the field's grass cleared around the strip, the runway along its
    // heading, a taxiway beside it and the apron with its shelters.
    const auto& bases = theater_air_base_sites();
    for (size_t b = 0; b < bases.size(); ++b) {
        const float cx = px_x(bases[b].east), cy = px_y(bases[b].north);
        // Bases whose centre lies more than 60 px outside the frame are skipped; those nearer are
        // drawn and clipped by the canvas.
        if (cx < -60 || cy < -60 || cx > PW + 60 || cy > PH + 60) continue;
        // The heading is in degrees and converted to radians.
        const float heading = static_cast<float>(theater_main_runway_heading(b)) * PI / 180.0f;
        const float half = static_cast<float>(THEATER_RUNWAY_LENGTH / 2.0 / FEET);
        // With y down, heading 0 points up the picture (north) and heading 90 points right (east).
        const float ax = std::sin(heading), ay = -std::cos(heading);   // along the strip
        // The across vector is the along vector turned a quarter, so positive across lies to the
        // right of the runway's heading.
        const float sx = -ay, sy = ax;                                   // across it
        auto corner = [&](float along, float across) { return std::array<float, 2>{cx + ax * along + sx * across, cy + ay * along + sy * across}; };
        // The cleared ground reaches 10 px past each runway end and 16 px to each side.
        c.polygon({corner(-half - 10, -16), corner(half + 10, -16), corner(half + 10, 16), corner(-half - 10, 16)}, {104, 106, 100});
        c.line(cx - ax * half, cy - ay * half, cx + ax * half, cy + ay * half, {226, 226, 220}, 2.2f);
        // The taxiway runs 5 px to the right of the runway, 2 px short of its ends, with a link at
        // each end.
        c.line(cx - ax * (half - 2) + sx * 5, cy - ay * (half - 2) + sy * 5, cx + ax * (half - 2) + sx * 5,
               cy + ay * (half - 2) + sy * 5, {196, 196, 190}, 1.0f);
        for (float end : {-1.0f, 1.0f})
            c.line(cx + ax * end * (half - 2), cy + ay * end * (half - 2), cx + ax * end * (half - 2) + sx * 5,
                   cy + ay * end * (half - 2) + sy * 5, {196, 196, 190}, 1.0f);
        // The apron sits 6 to 10 px right of the runway's middle, 16 px long, with four shelters
        // 4.5 px apart along it.
        c.polygon({corner(-8, 6), corner(8, 6), corner(8, 10), corner(-8, 10)}, {204, 204, 198});
        for (int k = 0; k < 4; ++k) {
            const auto p = corner(-7.0f + k * 4.5f, 8.5f);
            c.disc(p[0], p[1], 1.1f, {70, 70, 66});
        }
    }
    // Grain of the emulsion over the whole print.
    for (int y = 0; y < PH; ++y)
        for (int x = 0; x < PW; ++x) {
            colour& p = c.at(x, y);
            // The grain is between -5 and +5 per pixel, seeded by the plan, so each photograph's
            // grain is fixed and differs from the others'.
            const float grain = (photo_unit(x, y, m.seed) - 0.5f) * 10.0f;
            p = {std::clamp(p.r + grain, 0.0f, 255.0f), std::clamp(p.g + grain, 0.0f, 255.0f), std::clamp(p.b + grain, 0.0f, 255.0f)};
        }
    for (int y = 0; y < PH; ++y)
        for (int x = 0; x < PW; ++x) {
            colour& p = c.at(x, y);
            // The picture is reduced to grey and then tinted, red at 90 percent and blue at 85,
            // giving a green-grey print.
            const float g = (p.r + p.g + p.b) / 3;
            p = {g * 0.9f, g, g * 0.85f};
        }
    // The interpreter's marks: a ring on the target area, the frame's centre lines and the caption.
    for (int i = 0; i < 64; ++i) {
        const float a = static_cast<float>(i) / 64.0f * 2 * PI;
        // The ring is 64 dots on a 30 px radius around the frame's centre: 7800 ft at 260 ft a
        // pixel, 13,200 ft on the solo photograph.
        c.disc(PW / 2.0f + std::cos(a) * 30, PH / 2.0f + std::sin(a) * 30, 1.2f, {255, 70, 50});
    }
    // The centre lines cross at the ring's centre, faint at 0.3.
    c.line(0, PH / 2.0f, PW, PH / 2.0f, {255, 255, 255}, 1.0f, 0.3f);
    c.line(PW / 2.0f, 0, PW / 2.0f, PH, {255, 255, 255}, 1.0f, 0.3f);
    // A dark band across the top 20 px holds the area caption.
    c.fill_rect(0, 0, PW, 20, {0, 0, 0}, 0.6f);
    draw_text_at(ctx, c, face::mono, 12, m.area, 6, 3, engraved({255, 255, 255}));
    // The interpreter's word is placed below and right of the ring, 34 px right and 24 px below
    // the centre.
    draw_text_at(ctx, c, face::sans_condensed_bold, 12, m.mark, PW / 2 + 34, PH / 2 + 24, engraved({255, 90, 70}));
    // Photographs are written as <mission>1.bmp and are not passed through check_page_texts.
    write_bmp(ctx, std::string("theater/tvx/") + m.mission + "1.bmp", quantise(c, true, 1));
}

void leg_picture(const mkdata_context& ctx, const mission_picture_plan& m) {
    // The same 320 by 337 size as the photograph.
    canvas c(320, 337);
    landscape_style s = m.dusk ? dusk_scene(m.seed) : day_scene(m.seed);
    // Every second picture uses horizon 200; the sun is low on the left at dusk and high on the
    // right by day.
    s.horizon = 200;
    s.sun_x = m.dusk ? 60 : 260;
    s.sun_y = m.dusk ? 170 : 50;
    draw_landscape(c, s, 337, 3);
    // Low and slow on final, the aircraft leaves no trail.
    if (m.gear_down) {
        draw_fighter_gear_down(c, 150, 170, 70, -1.9f, {44, 50, 62});
    } else {
        draw_contrail(c, 200, 150, 320, 110, 0.5f);
        draw_fighter(c, 150, 170, 70, -1.9f, {44, 50, 62});
    }
    // A dark band over the bottom 30 px holds the leg's caption.
    c.fill_rect(0, 307, 320, 30, {0, 0, 0}, 0.55f);
    draw_text_at(ctx, c, face::sans_condensed_bold, 14, m.leg, 10, 313, engraved({255, 220, 150}));
    write_bmp(ctx, std::string("theater/tvx/") + m.mission + "2.bmp", quantise(c, true, 1));
}

void mission_pictures(const mkdata_context& ctx) {
    // Each plan yields its photograph first, then its second picture; the plans are rebuilt on
    // each call.
    for (const mission_picture_plan& m : mission_picture_plans()) {
        recon_photograph(ctx, m);
        leg_picture(ctx, m);
    }
}

// ---------------------------------------------------------------------------------------------
// Page backgrounds.

// A caption inside a well: its letters leave the well's exact colour, the rest keeps it.
void well_caption(const mkdata_context& ctx, art& a, const std::string& text, int x, int y, int max_w, align al, int px,
                  colour ink) {
    // The mask is rendered with the same arguments caption() uses, so its size matches what
    // caption() draws.
    text_mask m = fitted_text(ctx, face::sans_condensed_bold, px, text, max_w);
    // A copy of the canvas before drawing, to find the pixels the caption changed.
    canvas before = a.c;
    int left = caption(ctx, a.c, text, x, y, max_w, al, px, ink);
    // The area checked is the mask's box from caption()'s left edge plus one pixel right and down
    // for the shadow.
    for (int j = y; j < std::min(a.c.h, y + m.h + 1); ++j)
        for (int i = std::max(0, left); i < std::min(a.c.w, left + m.w + 1); ++i) {
            const colour& was = before.at(i, j);
            const colour& now = a.c.at(i, j);
            // A pixel whose red, green and blue differ from before by more than 12 in total loses
            // its exact index and is quantised; the rest of the well stays the exact fill. For
            // example, a change of 5, 4 and 4 keeps the pixel exact.
            if (std::fabs(was.r - now.r) + std::fabs(was.g - now.g) + std::fabs(was.b - now.b) > 12.0f)
                a.exact[static_cast<size_t>(j) * a.c.w + i] = -1;
        }
}

// A page's captions stay clear of the screen's edges, of each other and of the buttons that
// the program puts into the page's sockets: a caption cut by the edge or under a button is
// unreadable, and the data set is not written with one.
void check_page_texts(const std::string& file, const canvas& c) {
    // Captions must keep 2 px from each edge of the picture.
    constexpr int MARGIN = 2;
    // Rectangles touching edge to edge do not overlap: one ending at x = 10 with width counted
    // exclusively and one starting at 10 pass.
    auto overlap = [](const canvas::placed& p, const canvas::placed& q) {
        return p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h;
    };
    // Throws with the file, the caption's text and its position, stopping the run at the first
    // problem found.
    auto fail = [&](const canvas::placed& t, const std::string& why) {
        throw std::runtime_error(file + ": the caption \"" + t.text + "\" at " + std::to_string(t.x) + ", " +
                                 std::to_string(t.y) + " " + why);
    };
    // Each caption is checked against the edges, against every caption after it (so each pair
    // once), and against every button rectangle.
    for (size_t i = 0; i < c.texts.size(); ++i) {
        const canvas::placed& t = c.texts[i];
        if (t.x < MARGIN || t.y < MARGIN || t.x + t.w > c.w - MARGIN || t.y + t.h > c.h - MARGIN)
            fail(t, "runs to the picture's edge");
        for (size_t k = i + 1; k < c.texts.size(); ++k)
            if (overlap(t, c.texts[k])) fail(t, "runs over the caption \"" + c.texts[k].text + "\"");
        for (const canvas::placed& b : c.buttons)
            if (overlap(t, b)) fail(t, "runs under the button at " + std::to_string(b.x) + ", " + std::to_string(b.y));
    }
}

// The check runs before the write, so a page that fails leaves no file; it is then quantised with
// dithering and keeps its exact rectangles.
void write_page(const mkdata_context& ctx, const std::string& name, const art& a) {
    check_page_texts("bmps/" + name, a.c);
    write_bmp(ctx, "bmps/" + name, to_indexed(a, true));
}

// The right-hand column of an option page: the sockets of the help, undo and corner buttons.
void right_column(canvas& c, bool help, bool undo) {
    // The help socket is 78 by 23 and the undo socket 76 by 30, the sizes of the help and small
    // buttons; the 76 by 66 corner socket is always placed.
    if (help) socket(c, 547, 348, 78, 23);
    if (undo) socket(c, 548, 376, 76, 30);
    socket(c, 548, 406, 76, 66);
}

// A list well with the scroll strip beside it (the list draws itself; the bezel is ours).
void list_bezel(art& a, int x, int y, int w, int h) {
    // The frames extend 22 px beyond the list's width on the right for the scroll strip, with a
    // two-step bevel like well()'s.
    a.c.frame(x - 3, y - 3, w + 26, h + 6, {10, 12, 16}, {104, 114, 132}, 1);
    a.c.frame(x - 2, y - 2, w + 24, h + 4, {4, 5, 8}, {70, 78, 94}, 1);
    // The inside and the strip are painted through the canvas only, not through exact_rect, so
    // their pixels go through quantisation.
    a.c.fill_rect(x - 1, y - 1, w + 22, h + 2, palette_colour(pal::PANEL_FILL));
}

void checkbox_caption(const mkdata_context& ctx, canvas& c, const std::string& text, int box_x, int box_y, int left) {
    // The socket is 20 by 18, the check box picture's size.
    socket(c, box_x, box_y, 20, 18);
    // The caption ends 5 px left of the box, 3 px lower than the box's top, and may take the width
    // back to left: box at 125 with left 10 allows 110 px.
    caption(ctx, c, text, box_x - 5, box_y + 3, box_x - 5 - left, align::right);
}

void main_page(const mkdata_context& ctx) {
    // The main page has no title strip; its name is lettered large in the sky.
    art a(W, H);
    landscape_style s = dusk_scene(11);
    s.horizon = 250;
    s.sun_x = 470;
    s.sun_y = 215;
    // The landscape fills down to row 336; the console covers from 340 down, and its stripes start
    // 6 px above that.
    draw_landscape(a.c, s, 336, 3);
    draw_contrail(a.c, 250, 150, 440, 60, 0.45f);
    draw_contrail(a.c, 200, 215, 390, 125, 0.4f);
    draw_fighter(a.c, 220, 175, 68, -2.0f, {24, 20, 28});
    draw_fighter(a.c, 170, 240, 52, -2.0f, {24, 20, 28});
    // Each of the top 130 rows is darkened by a fading amount, 0.35 at the top to nothing, so the
    // title stands out against the sky.
    for (int y = 0; y < 130; ++y) a.c.fill_rect(0, y, W, 1, {0, 0, 0}, 0.35f * (1.0f - static_cast<float>(y) / 130.0f));
    draw_text_centred(ctx, a.c, face::sans_condensed_bold, 72, "TORVANE", 450, 14, title_style());
    draw_text_centred(ctx, a.c, face::sans_bold, 18, "CONTROL CENTER", 450, 98, silver_style());
    console(a.c, 340, 21);
    // Six 92 by 40 sockets in two columns of three, with two 92 by 42 sockets and the corner
    // socket to the right.
    for (int col : {5, 260})
        for (int row : {352, 392, 432}) socket(a.c, col, row, 92, 40);
    socket(a.c, 422, 352, 92, 42);
    socket(a.c, 542, 352, 92, 42);
    socket(a.c, 548, 406, 76, 66);
    // The status panel: the labels erase with the page's fill colour, so the wells are exactly it.
    well(a, 100, 350, 156, 128, pal::MAIN_FILL);
    well(a, 355, 350, 64, 42, pal::MAIN_FILL);
    well(a, 355, 398, 190, 80, pal::MAIN_FILL);
    const colour dim{96, 130, 150};
    // The status captions are placed inside the wells, so well_caption keeps the wells exact
    // around them.
    well_caption(ctx, a, "PILOT", 253, 351, 60, align::right, 9, dim);
    well_caption(ctx, a, "THEATER", 253, 394, 60, align::right, 9, dim);
    well_caption(ctx, a, "MISSION", 253, 431, 60, align::right, 9, dim);
    well_caption(ctx, a, "LOADOUT", 416, 351, 60, align::right, 9, dim);
    well_caption(ctx, a, "DIFFICULTY", 542, 399, 80, align::right, 9, dim);
    well_caption(ctx, a, "CONTROLS", 542, 432, 80, align::right, 9, dim);
    // Centred at x = 586, the middle of the corner socket at 548 and 76 px wide.
    caption(ctx, a.c, "FLY MISSION", 586, 395, 76, align::centre, 10, HEADER);
    write_page(ctx, "main.bmp", a);
}

void roster_page(const mkdata_context& ctx) {
    art a(W, H);
    landscape_style s = day_scene(31);
    s.horizon = 240;
    draw_landscape(a.c, s, 336, 3);
    // The flight line: three jets parked nose towards the viewer.
    for (int i = 0; i < 3; ++i) draw_fighter(a.c, 120.0f + static_cast<float>(i) * 90, 290, 42, PI, {70, 76, 88});
    page_title(ctx, a.c, "PILOT ROSTER", "Choose a pilot, or enlist a new one");
    // The records plate with the restore switch at (357, 166).
    plate(a.c, 330, 140, 290, 62, 5);
    caption(ctx, a.c, "PILOT FILE", 344, 148, 120, align::left, 11, HEADER);
    // The socket registers the switch's rectangle so the captions beside it are checked against
    // it.
    socket(a.c, 357, 166, 18, 10);
    a.c.fill_rect(357, 166, 18, 10, {150, 30, 24});
    a.c.frame(357, 166, 18, 10, {240, 110, 90}, {60, 8, 6}, 1);
    a.c.fill_rect(360, 169, 12, 2, {255, 190, 160});
    caption(ctx, a.c, "RESTORE FROM BACKUP", 384, 165, 228, align::left, 11);
    caption(ctx, a.c, "undoes the last flight's changes", 384, 180, 228, align::left, 10, {170, 180, 196}, face::sans_condensed);
    console(a.c, 340, 23);
    // The group's left column holds the three field captions right-aligned at x = 114, next to
    // their wells at 120.
    group(ctx, a.c, 4, 350, 232, 124, "NEW PILOT");
    well(a, 120, 362, 116, 22, pal::PANEL_FILL);
    well(a, 120, 392, 116, 22, pal::PANEL_FILL);
    a.exact_rect(123, 425, 105, 19, pal::PANEL_FILL);
    well(a, 120, 423, 116, 23, pal::PANEL_FILL);
    caption(ctx, a.c, "PILOT", 114, 367, 100, align::right, 11);
    caption(ctx, a.c, "CALLSIGN", 114, 397, 100, align::right, 11);
    caption(ctx, a.c, "NEW NAME", 114, 429, 100, align::right, 11);
    // Two 52 by 12 sockets for the ADD and DELETE push buttons.
    socket(a.c, 121, 452, 52, 12);
    socket(a.c, 177, 452, 52, 12);
    // Two lists 105 px wide, each with its 22 px scroll strip from list_bezel.
    list_bezel(a, 242, 363, 105, 111);
    list_bezel(a, 392, 363, 105, 111);
    caption(ctx, a.c, "ROSTER", 244, 348, 120, align::left, 11, HEADER);
    caption(ctx, a.c, "CALLSIGNS", 394, 348, 120, align::left, 11, HEADER);
    right_column(a.c, true, false);
    write_page(ctx, "pilot.bmp", a);
}

// A chart of contour lines for the theater page (its theater picture covers it when present).
void chart(canvas& c, int height, uint32_t seed) {
    // Only the first height rows are painted; the page's console covers the rest.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < c.w; ++x) {
            float v = value_noise_2d(seed, static_cast<float>(x) / 90.0f, static_cast<float>(y) / 90.0f);
            // Noise below 0.42 is water, shaded blue, and the rest is land from green to tan; each
            // range is stretched over 0 to 1 for its mix.
            colour base = v < 0.42f ? mix({20, 40, 70}, {40, 80, 110}, v / 0.42f) : mix({60, 90, 50}, {170, 150, 110}, (v - 0.42f) / 0.58f);
            // The noise is cut into 14 bands, and pixels within 0.04 of a band's edge are darkened
            // as contour lines.
            float ring = std::fabs(std::fmod(v * 14.0f, 1.0f) - 0.5f);
            if (ring > 0.46f) base = mix(base, {20, 24, 20}, 0.5f);
            // Every 80th column and row is lightened as a grid.
            if (x % 80 == 0 || y % 80 == 0) base = mix(base, {220, 230, 240}, 0.25f);
            c.at(x, y) = base;
        }
}

void theater_page(const mkdata_context& ctx) {
    art a(W, H);
    // The chart fills rows 0 to 336, above the console.
    chart(a.c, 337, 71);
    page_title(ctx, a.c, "THEATER OF OPERATIONS", "Choose where the war is fought");
    console(a.c, 340, 25);
    list_bezel(a, 55, 374, 109, 100);
    list_bezel(a, 206, 374, 293, 100);
    caption(ctx, a.c, "THEATERS", 57, 358, 120, align::left, 11, HEADER);
    caption(ctx, a.c, "INTELLIGENCE BRIEFING", 208, 358, 200, align::left, 11, HEADER);
    right_column(a.c, false, false);
    write_page(ctx, "theatre.bmp", a);
}

void mission_page(const mkdata_context& ctx) {
    art a(W, H);
    chart(a.c, 337, 73);
    landscape_style s = night_scene(19);
    // The right half's night scene is drawn on its own 320 by 337 canvas and copied onto columns
    // 320 to 639 over the chart.
    canvas right(320, 337);
    s.horizon = 220;
    s.sun_x = 250;
    s.sun_y = 60;
    s.stars = true;
    draw_landscape(right, s, 337, 3);
    for (int y = 0; y < 337; ++y)
        for (int x = 0; x < 320; ++x) a.c.at(320 + x, y) = right.at(x, y);
    // A dark 2 px line covers the seam between the chart and the scene.
    a.c.fill_rect(319, 0, 2, 337, {10, 12, 16});
    page_title(ctx, a.c, "MISSION", "Briefing map and mission pictures");
    console(a.c, 340, 27);
    group(ctx, a.c, 4, 356, 144, 118, "MISSION TYPE");
    // Four check boxes at x = 125, 20 px apart, with captions allowed back to x = 10.
    checkbox_caption(ctx, a.c, "INSTANT ACTION", 125, 370, 10);
    checkbox_caption(ctx, a.c, "TRAINING", 125, 390, 10);
    checkbox_caption(ctx, a.c, "ACTIVE DUTY", 125, 410, 10);
    checkbox_caption(ctx, a.c, "SAVED MISSIONS", 125, 430, 10);
    list_bezel(a, 154, 363, 130, 111);
    list_bezel(a, 313, 363, 206, 111);
    // While the briefing map is put together the progress panel stands from row 357 down, over
    // the wells but clear of their captions.
    caption(ctx, a.c, "MISSIONS", 156, 344, 120, align::left, 11, HEADER);
    caption(ctx, a.c, "SUMMARY", 315, 344, 120, align::left, 11, HEADER);
    // The socket under the saved-mission delete button sits where an option page keeps its undo.
    right_column(a.c, false, true);
    write_page(ctx, "mission.bmp", a);
}

// The loadout: the aircraft from above with its nine stations across the wing (station 1 at
// the right wing tip), the three store lists, the weight and radius readouts.
void loadout_page(const mkdata_context& ctx) {
    art a(W, H);
    // A plain brushed panel fills the top 340 rows, and a faint grid every 20 px covers its first
    // 292.
    brushed(a.c, 0, 0, W, 340, {36, 42, 56}, {20, 24, 32}, 29);
    for (int x = 0; x < W; x += 20) a.c.fill_rect(x, 0, 1, 292, {90, 140, 170}, 0.12f);
    for (int y = 0; y < 292; y += 20) a.c.fill_rect(0, y, W, 1, {90, 140, 170}, 0.12f);
    // The planform, wide across the page.
    std::vector<std::array<float, 2>> jet;
    // The fighter outline is scaled 420 across and 150 down about (320, 150), so it spans most of
    // the page's width.
    for (const auto& p : fighter_outline()) jet.push_back({320 + p[0] * 420, 150 + p[1] * 150});
    a.c.polygon(jet, {70, 80, 98}, 0.9f);
    page_title(ctx, a.c, "LOADOUT", "Arm the aircraft station by station");
    for (int s = 1; s <= 9; ++s) {
        // Stations are 64 px apart from right to left: station 1 at x = 576, station 9 at x = 64.
        int cx = 576 - (s - 1) * 64;
        a.c.fill_rect(cx - 8, 138, 16, 10, {24, 28, 36});
        a.c.frame(cx - 25, 149, 50, 102, {20, 24, 30}, {110, 120, 138}, 1);
        // Each station's socket is 32 by 16, the size of the station button pictures st<n>_<f>.
        socket(a.c, cx - 16, 258, 32, 16);
    }
    // The readout plate has no rivets, so the wells on it are not crowded.
    plate(a.c, 8, 294, 624, 40, 35, false);
    // The program writes what the wells show, their names included.
    well(a, 148, 301, 150, 24, pal::PANEL_FILL);
    well(a, 470, 301, 150, 24, pal::PANEL_FILL);
    console(a.c, 340, 37);
    // Three lists 120 px wide at 166 px steps, each with its scroll strip.
    list_bezel(a, 24, 366, 120, 104);
    list_bezel(a, 190, 366, 120, 104);
    list_bezel(a, 356, 366, 120, 104);
    caption(ctx, a.c, "MISSILES", 26, 349, 120, align::left, 11, HEADER);
    caption(ctx, a.c, "BOMBS", 192, 349, 120, align::left, 11, HEADER);
    caption(ctx, a.c, "PODS AND TANKS", 358, 349, 140, align::left, 11, HEADER);
    // The three sockets in the right column take the small buttons (76 by 30) and the corner
    // button (76 by 66).
    socket(a.c, 548, 344, 76, 30);
    socket(a.c, 548, 376, 76, 30);
    socket(a.c, 548, 406, 76, 66);
    write_page(ctx, "loadout.bmp", a);
}

void difficulty_page(const mkdata_context& ctx) {
    art a(W, H);
    landscape_style s = day_scene(43);
    s.horizon = 250;
    draw_landscape(a.c, s, 336, 3);
    draw_contrail(a.c, 380, 120, 560, 200, 0.5f);
    draw_contrail(a.c, 300, 180, 150, 90, 0.5f);
    draw_fighter(a.c, 350, 110, 52, 1.2f, {40, 44, 56});
    draw_fighter(a.c, 320, 190, 46, -1.9f, {90, 40, 36});
    // The level readout in the top left: "LEVEL: 100" at (135, 13).
    plate(a.c, 4, 4, 268, 36, 41, false);
    caption(ctx, a.c, "REALISM", 126, 13, 110, align::right, 13, HEADER);
    well(a, 134, 11, 132, 22, pal::PANEL_FILL);
    // The page's name is lettered in the sky, not through page_title, and is not added to the
    // page's checked captions.
    draw_text_at(ctx, a.c, face::sans_condensed_bold, 30, "DIFFICULTY", 420, 6, title_style());
    console(a.c, 340, 45);
    group(ctx, a.c, 3, 354, 168, 102, "SYSTEMS");
    const char* left[] = {"STORES", "DECOYS", "FUEL", "CONTACTS"};
    const char* right[] = {"CRASHES", "LANDINGS", "FAILURES", "G FORCES"};
    for (int i = 0; i < 4; ++i) {
        // Each row places two check boxes 20 px apart in height; left captions may reach back to x
        // = 7, right ones to 92.
        checkbox_caption(ctx, a.c, left[i], 69, 372 + i * 20, 7);
        checkbox_caption(ctx, a.c, right[i], 147, 372 + i * 20, 92);
    }
    group(ctx, a.c, 173, 354, 123, 122, "REALISM");
    const char* levels[] = {"LO", "MED", "HI"};
    for (int k = 0; k < 3; ++k) {
        // The level headings are centred on the socket columns: socket 226 + k * 23 is 20 px wide,
        // so its middle is 236 + k * 23; the opposition group's start at 354, middle 364.
        caption(ctx, a.c, levels[k], 236 + k * 23, 360, 22, align::centre, 9);
        caption(ctx, a.c, levels[k], 364 + k * 23, 360, 22, align::centre, 9);
    }
    const char* mid[] = {"FLIGHT", "RADAR", "WEAPONS", "TARGETS", "LANDING"};
    for (int i = 0; i < 5; ++i) {
        // Five rows of three 20 by 18 sockets, 23 px apart, for the check box pictures.
        caption(ctx, a.c, mid[i], 221, 375 + i * 20, 44, align::right);
        for (int k = 0; k < 3; ++k) socket(a.c, 226 + k * 23, 372 + i * 20, 20, 18);
    }
    group(ctx, a.c, 298, 354, 125, 102, "OPPOSITION");
    const char* opp[] = {"ENEMY AIR", "DEFENCES", "ACCURACY", "THREATS"};
    for (int i = 0; i < 4; ++i) {
        caption(ctx, a.c, opp[i], 349, 375 + i * 20, 48, align::right);
        for (int k = 0; k < 3; ++k) socket(a.c, 354 + k * 23, 372 + i * 20, 20, 18);
    }
    group(ctx, a.c, 425, 354, 101, 122, "PRESETS");
    const char* presets[] = {"TRAINING", "ROOKIE", "INTERMEDIATE", "EXPERIENCED", "ACE"};
    // The preset captions may run back to x = 430, 5 px inside their group.
    for (int i = 0; i < 5; ++i) checkbox_caption(ctx, a.c, presets[i], 500, 372 + i * 20, 430);
    right_column(a.c, false, true);
    write_page(ctx, "diff1.bmp", a);
}

void preferences_page(const mkdata_context& ctx) {
    art a(W, H);
    landscape_style s = dusk_scene(47);
    s.horizon = 260;
    s.sun_x = 520;
    s.sun_y = 230;
    draw_landscape(a.c, s, 336, 3);
    draw_fighter(a.c, 200, 200, 60, 1.9f, {24, 20, 28});
    draw_contrail(a.c, 140, 215, 20, 250, 0.4f);
    page_title(ctx, a.c, "PREFERENCES", "Controls, display detail and the world");
    console(a.c, 340, 49);
    group(ctx, a.c, 3, 354, 126, 122, "CONTROLS");
    const char* controls[] = {"KEYBOARD", "MOUSE", "JOYSTICK", "F16 FLCS", "PEDALS"};
    for (int i = 0; i < 5; ++i) checkbox_caption(ctx, a.c, controls[i], 85, 372 + i * 20, 8);
    checkbox_caption(ctx, a.c, "ANALOG THROTTLE", 231, 372, 134);
    // Two sockets of the page button size, 92 by 42, for the calibrate and sound buttons.
    socket(a.c, 133, 397, 92, 42);
    socket(a.c, 133, 437, 92, 42);
    group(ctx, a.c, 258, 354, 142, 60, "WORLD");
    checkbox_caption(ctx, a.c, "SPARE", 377, 372, 300);
    checkbox_caption(ctx, a.c, "WEATHER", 377, 392, 300);
    group(ctx, a.c, 258, 424, 142, 52, "PIXEL DOUBLING");
    checkbox_caption(ctx, a.c, "OFF", 306, 433, 262);
    checkbox_caption(ctx, a.c, "WIDE", 377, 433, 332);
    checkbox_caption(ctx, a.c, "TALL", 306, 453, 262);
    checkbox_caption(ctx, a.c, "BOTH", 377, 453, 332);
    group(ctx, a.c, 403, 354, 140, 122, "WORLD DETAIL");
    const char* steppers[] = {"ENEMY AIR", "DETAIL", "OBJECT SIZE"};
    for (int i = 0; i < 3; ++i) {
        int y = 379 + i * 31;
        caption(ctx, a.c, steppers[i], 468, y + 5, 60, align::right);
        // Each stepper is a 22 by 22 socket on each side of a value well, matching the arrow
        // button size.
        socket(a.c, 472, y, 22, 22);
        socket(a.c, 517, y, 22, 22);
        // The value well lies between the two arrows, from 497 to 516.
        well(a, 497, y + 4, 19, 21, pal::PANEL_FILL);   // the value label at (495, y + 5), 5 in
    }
    right_column(a.c, false, true);
    write_page(ctx, "prefs1.bmp", a);
}

void sound_page(const mkdata_context& ctx) {
    art a(W, H);
    landscape_style s = night_scene(53);
    s.horizon = 250;
    s.sun_x = 120;
    s.sun_y = 80;
    s.stars = true;
    draw_landscape(a.c, s, 336, 3);
    draw_fighter(a.c, 430, 170, 70, -1.2f, {30, 36, 50});
    // Sound waves rising from the jet.
    for (int k = 1; k <= 4; ++k)
        for (int i = -20; i <= 20; ++i) {
            // Each wave is an arc of 41 dots either side of pi, left of the jet, on radii of 30 to
            // 120 px; farther waves are fainter.
            float ang = static_cast<float>(i) / 20.0f * 0.7f + PI;
            a.c.disc(430 + std::cos(ang) * 30.0f * static_cast<float>(k), 170 + std::sin(ang) * 30.0f * static_cast<float>(k), 1.2f,
                     {120, 200, 255}, 0.6f / static_cast<float>(k));
        }
    page_title(ctx, a.c, "SOUND", "Engine, voices and volumes");
    console(a.c, 340, 55);
    group(ctx, a.c, 3, 362, 166, 62, "SWITCHES");
    checkbox_caption(ctx, a.c, "ENGINE SOUND", 127, 383, 10);
    checkbox_caption(ctx, a.c, "VOICE WARNINGS", 127, 403, 10);
    // The device's name is short ("SB MIX", "None"): its well stops clear of the volume group.
    well(a, 46, 430, 150, 24, pal::MAIN_FILL);
    caption(ctx, a.c, "SOUND DEVICE", 48, 458, 150, align::left, 10, HEADER);
    group(ctx, a.c, 206, 362, 330, 90, "VOLUME");
    const char* names[] = {"MASTER", "TONES", "CUES"};
    // Three tracks at different rows, each 188 by 10 with a recessed inside.
    const int tracks[] = {390, 408, 430};
    for (int i = 0; i < 3; ++i) {
        int y = tracks[i];
        caption(ctx, a.c, names[i], 300, y - 1, 80, align::right);
        a.c.fill_rect(313, y + 1, 186, 8, {8, 9, 12});
        a.c.frame(312, y, 188, 10, {10, 12, 16}, {96, 106, 124}, 1);
        // Eleven ticks 18 px apart from x = 316 to 496, those at 0, 5 and 10 one pixel longer; the
        // 0 and 10 captions are centred on the end ticks.
        for (int t = 0; t <= 10; ++t) a.c.fill_rect(316 + t * 18, y + 10, 1, t % 5 == 0 ? 3 : 2, {150, 196, 204});
    }
    caption(ctx, a.c, "0", 316, 442, 20, align::centre, 9);
    caption(ctx, a.c, "10", 496, 442, 20, align::centre, 9);
    right_column(a.c, false, false);
    write_page(ctx, "prefs2.bmp", a);
}

void calibration_page(const mkdata_context& ctx) {
    art a(W, H);
    brushed(a.c, 0, 0, W, 340, {40, 46, 60}, {22, 26, 34}, 59);
    // The help cards cascade from the top left to the bottom right; the title and a stick
    // fill the corners they leave free.
    a.c.glow(110, 250, 120, {60, 100, 160}, 0.35f);
    a.c.polygon({{40, 334}, {180, 334}, {160, 296}, {60, 296}}, {50, 56, 70});
    a.c.line(110, 300, 92, 196, {90, 100, 118}, 12.0f);
    a.c.disc(90, 186, 20, {110, 40, 34});
    a.c.disc(85, 179, 7, {200, 120, 100}, 0.5f);
    draw_text_at(ctx, a.c, face::sans_condensed_bold, 30, "CALIBRATION", 360, 16, title_style());
    draw_text_at(ctx, a.c, face::sans_condensed, 13, "Stick, rudder pedals and throttle", 362, 52, engraved({200, 214, 230}));
    console(a.c, 340, 61);
    // The live display: stick box, throttle bar and rudder bar are drawn by the program.
    a.c.frame(1, 348, 120, 106, {10, 12, 16}, {104, 114, 132}, 1);
    a.c.fill_rect(2, 349, 118, 104, {8, 9, 12});
    a.c.frame(16, 455, 104, 14, {10, 12, 16}, {104, 114, 132}, 1);
    a.c.fill_rect(17, 456, 102, 12, {8, 9, 12});
    // Below the rudder bar the screen ends: the stick box is named beside its top corner.
    caption(ctx, a.c, "STICK", 124, 350, 54, align::left, 9);
    // Four 54 by 12 sockets 18 px apart, the size of the MIL, IDLE, RESET and CENTER push buttons.
    for (int i = 0; i < 4; ++i) socket(a.c, 122, 384 + i * 18, 54, 12);
    caption(ctx, a.c, "THROTTLE", 149, 370, 60, align::centre, 9);
    const char* rows[] = {"READING", "DEAD ZONE", "CURVE", "GAIN"};
    const int label_y[] = {375, 398, 421, 445};
    // The reading row has no arrows, so its entry is not used.
    const int arrow_y[] = {0, 395, 419, 443};
    for (int r = 0; r < 4; ++r) caption(ctx, a.c, rows[r], 256, label_y[r] + 4, 74, align::right);
    const struct {
        int left, right, label;
        const char* name;
    } cols[] = {{261, 324, 286, "STICK X"}, {349, 412, 373, "STICK Y"}, {438, 502, 464, "RUDDER"}};
    for (const auto& col : cols) {
        // The column name is centred between the left arrow's left edge and the right arrow's
        // right edge: (261 + 324 + 22) / 2 = 303 for STICK X.
        caption(ctx, a.c, col.name, (col.left + col.right + 22) / 2, 356, 80, align::centre, 10, HEADER);
        for (int r = 0; r < 4; ++r) {
            if (r > 0) {
                socket(a.c, col.left, arrow_y[r], 22, 22);
                socket(a.c, col.right, arrow_y[r], 22, 22);
            }
            // The reading row has no steppers: its well runs on to where the right arrow would
            // be, room for a four-digit count or "NONE" from an axis that does not answer.
            const int right = r == 0 ? col.right + 22 : col.right - 2;
            well(a, col.left + 25, label_y[r], right - col.left - 25, 19, pal::PANEL_FILL);
        }
    }
    right_column(a.c, true, false);
    write_page(ctx, "calib1.bmp", a);
}

void portrait_page(const mkdata_context& ctx) {
    art a(W, H);
    landscape_style s = day_scene(67);
    s.horizon = 250;
    draw_landscape(a.c, s, 336, 3);
    for (int i = 0; i < 4; ++i) draw_fighter(a.c, 380.0f + static_cast<float>(i) * 44, 120.0f + static_cast<float>(i) * 26, 30, -2.3f, {50, 54, 66});
    page_title(ctx, a.c, "PILOT PORTRAIT", "Choose the face in your pilot file");
    console(a.c, 340, 71);
    // The portrait frame, its inside in the page's fill colour.
    plate(a.c, 340, 346, 200, 132, 73);
    // The 100 by 120 well is the size of the pilot portraits, and its inside is the exact dark
    // fill.
    well(a, 390, 352, 100, 120, pal::DARK_FILL);
    // Two 22 by 22 sockets for the browsing arrows, either side of the portrait well.
    socket(a.c, 366, 401, 22, 22);
    socket(a.c, 492, 401, 22, 22);
    caption(ctx, a.c, "PREV", 377, 426, 40, align::centre, 9);
    caption(ctx, a.c, "NEXT", 503, 426, 40, align::centre, 9);
    caption(ctx, a.c, "Use the arrows to look through the portraits,", 20, 372, 300, align::left, 12, CAPTION, face::sans_condensed);
    caption(ctx, a.c, "then press GO to keep the one you like.", 20, 390, 300, align::left, 12, CAPTION, face::sans_condensed);
    right_column(a.c, false, false);
    write_page(ctx, "pilot2.bmp", a);
}

// The tab strip down the right edge of the record pages.
void record_tabs(const mkdata_context& ctx, canvas& c, int chosen) {
    // The strip fills the right 40 px of the page; the sheet covers the other 600.
    brushed(c, 600, 0, 40, H, {40, 46, 60}, {24, 28, 36}, 79);
    c.fill_rect(600, 0, 1, H, {10, 12, 16});
    const struct {
        int y0, y1;
    } tabs[] = {{24, 110}, {113, 193}, {195, 274}, {276, 355}, {357, 437}};
    const char* names[] = {"PILOT", "ACTIVE DUTY", "TRAINING", "INSTANT", "MAIN PAGE"};
    for (int i = 0; i < 5; ++i) {
        int y0 = tabs[i].y0, y1 = tabs[i].y1;
        // The chosen tab is lighter and its lamp lit; passing -1, as the mission summary does,
        // lights no tab.
        colour face_top = i == chosen ? colour{96, 106, 124} : colour{64, 72, 88};
        brushed(c, 607, y0, 30, y1 - y0, face_top, mix(face_top, {0, 0, 0}, 0.4f), static_cast<uint32_t>(83 + i));
        c.frame(607, y0, 30, y1 - y0, {150, 160, 178}, {10, 12, 16}, 1);
        c.fill_rect(633, y0 + 4, 2, y1 - y0 - 8, i == chosen ? LAMP_ON : LAMP_OFF);
        // The name is turned to read upwards and limited to 10 px less than the tab's height; MAIN
        // PAGE is in the header colour.
        vertical_text(ctx, c, names[i], 620, static_cast<float>(y0 + y1) / 2, 11, y1 - y0 - 10, i == 4 ? HEADER : INK_REST_TOP);
    }
}

void record_sheet(canvas& c, uint32_t seed) {
    brushed(c, 0, 0, 600, H, {46, 52, 66}, {26, 30, 40}, seed);
    // A faint line every 24 rows across the sheet's full height.
    for (int y = 0; y < H; y += 24) c.fill_rect(0, y, 600, 1, {255, 255, 255}, 0.03f);
}

// A panel that the record texts lie on (they are drawn over the picture without erasing).
void record_panel(canvas& c, int x, int y, int w, int h) {
    // The panel is 85 percent opaque, so some of the sheet's streaks show through.
    c.fill_rect(x, y, w, h, {14, 17, 26}, 0.85f);
    c.frame(x - 1, y - 1, w + 2, h + 2, {10, 12, 16}, {90, 100, 118}, 1);
}

void record_row(const mkdata_context& ctx, canvas& c, const std::string& text, int value_x, int y, int left) {
    // The name is right-aligned 6 px left of value_x and may shrink to fit back to left.
    caption(ctx, c, text, value_x - 6, y + 2, value_x - 6 - left, align::right, 11);
    // The dotted leader runs from left every 4 px and stops short of the name, estimating 6 px per
    // character: for RANK with value_x 132 and left 20 it stops before 98.
    for (int x = left; x < value_x - 10 - static_cast<int>(text.size()) * 6; x += 4) c.fill_rect(x, y + 11, 1, 1, {90, 110, 120});
}

void record_page(const mkdata_context& ctx) {
    art a(W, H);
    record_sheet(a.c, 89);
    record_tabs(ctx, a.c, 0);
    draw_text_at(ctx, a.c, face::sans_condensed_bold, 28, "PILOT RECORD", 20, 14, title_style());
    a.c.fill_rect(20, 50, 460, 1, {255, 184, 72}, 0.8f);
    record_panel(a.c, 14, 70, 476, 80);
    record_row(ctx, a.c, "NAME", 132, 76, 20);
    record_row(ctx, a.c, "RANK", 132, 94, 20);
    record_row(ctx, a.c, "STATUS", 132, 112, 20);
    record_row(ctx, a.c, "CALLSIGN", 398, 76, 290);
    record_row(ctx, a.c, "ENLISTED", 398, 94, 290);
    record_row(ctx, a.c, "FLIGHT TIME", 398, 112, 290);
    record_row(ctx, a.c, "AVERAGE LEVEL", 398, 130, 290);
    caption(ctx, a.c, "CAREER", 20, 156, 200, align::left, 12, HEADER);
    record_panel(a.c, 14, 178, 476, 80);
    record_row(ctx, a.c, "SUCCESSFUL MISSIONS", 224, 184, 20);
    record_row(ctx, a.c, "AIR KILLS", 224, 202, 20);
    record_row(ctx, a.c, "GROUND KILLS", 224, 220, 20);
    record_row(ctx, a.c, "FRIENDLY LOSSES", 224, 238, 20);
    record_row(ctx, a.c, "AIRCRAFT LOST", 382, 184, 262);
    record_row(ctx, a.c, "MISSILE HITS", 382, 202, 262);
    record_row(ctx, a.c, "GUN HITS", 382, 220, 262);
    record_row(ctx, a.c, "BOMB HITS", 382, 238, 262);
    // The portrait frame at (492, 4) and the medal cases.
    a.c.frame(489, 1, 106, 126, {150, 160, 178}, {10, 12, 16}, 2);
    a.c.fill_rect(492, 4, 100, 120, {16, 20, 32});
    caption(ctx, a.c, "DECORATIONS", 20, 290, 200, align::left, 12, HEADER);
    a.c.fill_rect(20, 306, 560, 1, {255, 184, 72}, 0.6f);
    for (int i = 0; i < 5; ++i) {
        // Five cases 90 px apart; under each a small panel of 28 by 20, centred on the case's
        // middle.
        velvet_case(a.c, 70 + i * 90, 315);
        record_panel(a.c, 96 + i * 90, 414, 28, 20);
    }
    write_page(ctx, "summary.bmp", a);
}

void mission_summary_page(const mkdata_context& ctx) {
    art a(W, H);
    record_sheet(a.c, 97);
    // No tab is lit on this page.
    record_tabs(ctx, a.c, -1);
    caption(ctx, a.c, "MISSION SUMMARY", 20, 6, 300, align::left, 14, HEADER);
    // Theater and mission lines with their browsing arrows.
    // The theater's name runs from the down arrow to the up arrow at 264: "Kestrel Coast" fits.
    record_panel(a.c, 136, 29, 148, 24);
    record_panel(a.c, 352, 29, 228, 24);
    caption(ctx, a.c, "THEATER", 132, 35, 120, align::right, 11);
    caption(ctx, a.c, "MISSION", 348, 35, 70, align::right, 11);
    // Panel and row positions differ from the pilot record's but follow the same row spacing of 18
    // px.
    record_panel(a.c, 14, 54, 560, 60);
    record_row(ctx, a.c, "DATE", 190, 58, 20);
    record_row(ctx, a.c, "AIRCRAFT", 190, 76, 20);
    record_row(ctx, a.c, "RESULT", 190, 94, 20);
    record_row(ctx, a.c, "FLIGHT TIME", 372, 58, 280);
    record_row(ctx, a.c, "MEDALS", 372, 76, 280);
    record_row(ctx, a.c, "LEVEL", 372, 94, 280);
    caption(ctx, a.c, "SCORE", 20, 126, 200, align::left, 12, HEADER);
    record_panel(a.c, 14, 144, 560, 60);
    record_row(ctx, a.c, "AIR KILLS", 228, 148, 20);
    record_row(ctx, a.c, "GROUND KILLS", 228, 166, 20);
    record_row(ctx, a.c, "FRIENDLY LOSSES", 228, 184, 20);
    record_row(ctx, a.c, "MISSILE HITS", 400, 148, 290);
    record_row(ctx, a.c, "GUN HITS", 400, 166, 290);
    record_row(ctx, a.c, "BOMB HITS", 400, 184, 290);
    caption(ctx, a.c, "DEBRIEF", 20, 216, 200, align::left, 12, HEADER);
    // The debrief and shot log panels start at x = 66, leaving their headings room to the left.
    record_panel(a.c, 66, 232, 536, 62);
    caption(ctx, a.c, "SHOT LOG", 20, 322, 200, align::left, 12, HEADER);
    record_panel(a.c, 66, 338, 536, 140);
    write_page(ctx, "miss_sum.bmp", a);
}

}  // namespace

const std::vector<theater_target_area>& theater_target_areas() {
    // The list is built once on the first call and kept for the life of the program; each entry
    // holds a plan's mission name and ring centre, so it matches what the photographs show.
    static const std::vector<theater_target_area> areas = [] {
        std::vector<theater_target_area> out;
        for (const mission_picture_plan& m : mission_picture_plans()) out.push_back({m.mission, m.north, m.east});
        return out;
    }();
    return areas;
}

void generate_cc_pictures(const mkdata_context& ctx) {
    // Buttons and other pictures are written before the page backgrounds; a page that fails
    // check_page_texts throws after those files have already been written.
    buttons(ctx);
    medals(ctx);
    help_pictures(ctx);
    stores(ctx);
    portraits(ctx);
    mission_pictures(ctx);
    main_page(ctx);
    roster_page(ctx);
    theater_page(ctx);
    mission_page(ctx);
    loadout_page(ctx);
    difficulty_page(ctx);
    preferences_page(ctx);
    sound_page(ctx);
    calibration_page(ctx);
    portrait_page(ctx);
    record_page(ctx);
    mission_summary_page(ctx);
}
