// The threat warning display: scope face, threat symbols on the outer and inner rings, the
// primary-threat mark and the six lamps, redrawn whole whenever the instruments draw.
#include "cockpit/rwr_display.h"

#include "cockpit/instruments.h"
#include "frame/image.h"
#include "frame/glyph_text.h"
#include "view/overlay.h"
#include "view/view.h"
#include "view/vo.h"

#include <algorithm>
#include <cstdio>

// The index order follows RWR_PICTURE_FILES. rwr_display_init loads the pictures and
// rwr_display_free releases them; an unloaded picture has null pixels.
std::array<sprite_record, RWR_PICTURE_COUNT> rwr_pictures{};

namespace {

// Indices 0 to 5 are the lamps' lit pictures and 6 to 11 their unlit pictures, as LAMPS uses them;
// the last entry is the scope face.
constexpr const char* RWR_PICTURE_FILES[RWR_PICTURE_COUNT] = {
    "cd:cockpit\\mod.bmp",      "cd:cockpit\\msl_lch.bmp",  "cd:cockpit\\rwr_soi.bmp", "cd:cockpit\\sys.bmp",
    "cd:cockpit\\unknown.bmp",  "cd:cockpit\\low_alt.bmp",  "cd:cockpit\\mmod.bmp",    "cd:cockpit\\mmsl_lch.bmp",
    "cd:cockpit\\mrwr_soi.bmp", "cd:cockpit\\msys.bmp",     "cd:cockpit\\munknown.bmp", "cd:cockpit\\mlow_alt.bmp",
    "cd:cockpit\\rwrmask.bmp",
};

// The scope's centre column; its row depends on the view.
constexpr int SCOPE_X = 152;
constexpr int SCOPE_Y_COCKPIT = 284, SCOPE_Y_INSTRUMENTS = 44;
constexpr int FACE_X = 112, FACE_RADIUS = 40;

// The lit and unlit pictures of a lamp differ in size, hence their own places.
struct rwr_lamp_place {
    int lit_picture, lit_x, lit_y;
    int unlit_picture, unlit_x, unlit_y;
    int flag;
};
// In the order of the record's lamp bytes: SOI, launch, mode, system, low altitude, unknown.
constexpr rwr_lamp_place LAMPS[6] = {
    {2, 89, 273, 8, 88, 268, 23}, {1, 68, 291, 7, 68, 288, 24}, {0, 88, 294, 6, 88, 288, 25},
    {3, 69, 314, 9, 68, 308, 27}, {5, 88, 311, 11, 88, 308, 28}, {4, 48, 314, 10, 48, 308, 26},
};

// Draws one character as a single text item in the threat symbol font.
void draw_symbol(char c, int x, int y) {
    const char text[2] = {c, '\0'};
    const text_item item{x, y, text, nullptr};
    text_list_draw(&item, rwr_symbol_font);
}

template <size_t N>
void draw_ring(const rwr_sector_entry (&sectors)[N], const std::array<rwr_ring_offset, N>& offsets, int origin_y) {
    // All threat symbols are drawn first, and the B and A marks in a second pass, so no mark is
    // covered by a symbol drawn after it.
    for (size_t i = 0; i < N; ++i) {
        const char c = rwr_type_character(sectors[i].symbol);
        if (c != 0) draw_symbol(c, SCOPE_X + offsets[i].dx, origin_y + offsets[i].dy);
    }
    for (size_t i = 0; i < N; ++i) {
        const int x = SCOPE_X + offsets[i].dx, y = origin_y + offsets[i].dy;
        if (sectors[i].several != 0) draw_symbol('B', x, y);
        if (sectors[i].highlight != 0) draw_symbol('A', x, y);
    }
}

void draw_picture(int picture, int x, int y) {
    const sprite_record& p = rwr_pictures[static_cast<size_t>(picture)];
    // A picture that failed to load draws nothing.
    if (p.pixels != nullptr) sprite_draw(x, y, p.slot);
}

}  // namespace

char rwr_type_character(int type) {
    // Types outside 1 to the maximum give 0, which draw_ring skips. Types 10 and 11 share the
    // characters of types 2 and 3, and type 3 gives '2'.
    if (type < 1 || type > RWR_THREAT_TYPE_MAX) return 0;
    constexpr const char* SYMBOLS = "0123456789AB";
    if (type == 10) return SYMBOLS[1];
    if (type == 11) return SYMBOLS[2];
    return SYMBOLS[type - 1];
}

void rwr_display_init() {
    for (int i = 0; i < RWR_PICTURE_COUNT; ++i) {
        sprite_record& p = rwr_pictures[static_cast<size_t>(i)];
        // The record is reset before loading, so a reload starts from an empty record with only
        // the name set.
        p = {};
        std::snprintf(p.name, sizeof p.name, "%s", RWR_PICTURE_FILES[i]);
        sprite_load(&p);
    }
}

void rwr_display_free() {
    for (sprite_record& p : rwr_pictures) {
        // Only loaded pictures are unloaded; clearing the record makes a second call do nothing.
        if (p.pixels != nullptr) image_unload_image(p.slot, IMAGE_UNLOAD_ALL);
        p = {};
    }
}

void rwr_display_draw() {
    int origin_y = 0, lamp_offset = 0;
    // Only the cockpit and instrument views draw the scope; any other view returns before anything
    // is drawn or flagged.
    if (vo_view_mode == VIEW_COCKPIT) {
        origin_y = SCOPE_Y_COCKPIT;
    } else if (vo_view_mode == VIEW_INSTRUMENT) {
        origin_y = SCOPE_Y_INSTRUMENTS;
        // In the instrument view the lamps move up by INSTRUMENT_VIEW_SHIFT, while the scope uses
        // its own row.
        lamp_offset = -INSTRUMENT_VIEW_SHIFT;
    } else {
        return;
    }
    const rwr_record* r = display_pointer_table.rwr;

    // The face is drawn and flagged even when there is no record.
    draw_picture(RWR_SCOPE_PICTURE, FACE_X, origin_y - FACE_RADIUS);
    cockpit_redraw_flags[RWR_SCOPE_REDRAW_FLAG] = 1;
    if (r != nullptr) {
        draw_ring(r->outer_sectors, RWR_OUTER_OFFSETS, origin_y);
        draw_ring(r->inner_sectors, RWR_INNER_OFFSETS, origin_y);
        // A slot outside its ring marks nothing, whatever the record says.
        const int32_t slot = r->primary_sector;
        // The primary mark '9' goes on the outer or inner ring, as primary_outer selects, at the
        // slot's offset.
        if (r->threat_present != 0 && slot >= 0) {
            if (r->primary_outer != 0 && slot < RWR_OUTER_SECTORS)
                draw_symbol('9', SCOPE_X + RWR_OUTER_OFFSETS[static_cast<size_t>(slot)].dx,
                            origin_y + RWR_OUTER_OFFSETS[static_cast<size_t>(slot)].dy);
            else if (r->primary_outer == 0 && slot < RWR_INNER_SECTORS)
                draw_symbol('9', SCOPE_X + RWR_INNER_OFFSETS[static_cast<size_t>(slot)].dx,
                            origin_y + RWR_INNER_OFFSETS[static_cast<size_t>(slot)].dy);
        }
    }
    // With no record, every lamp shows its unlit picture.
    uint8_t lamps[6] = {};
    if (r != nullptr) {
        const uint8_t bytes[6] = {r->rwr_is_soi, r->launch_light, r->tone_mode, r->test_pattern, r->priority_mode,
                                  r->kind1_present};
        std::copy(bytes, bytes + 6, lamps);
    }
    for (int i = 0; i < 6; ++i) {
        const rwr_lamp_place& l = LAMPS[i];
        if (lamps[i] != 0)
            draw_picture(l.lit_picture, l.lit_x, l.lit_y + lamp_offset);
        else
            draw_picture(l.unlit_picture, l.unlit_x, l.unlit_y + lamp_offset);
        // Every lamp's flag is set, lit or not.
        cockpit_redraw_flags[static_cast<size_t>(l.flag)] = 1;
    }
}
