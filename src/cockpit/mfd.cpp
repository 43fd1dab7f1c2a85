// The multi-function displays.
#include "cockpit/mfd.h"

#include "frame/draw.h"
#include "frame/glyph_text.h"
#include "frame/image.h"
#include "view/effects.h"
#include "view/inset.h"

uint8_t* mfd_page_copies[MFD_PAGE_COPY_COUNT] = {};
int32_t mfd_force_redraw = 0;
int32_t cockpit_layout = 0;
glyph_strip_font mfd_font_small{}, mfd_font_medium{}, mfd_font_large{};

namespace {

// A glyph strip from the picture store. The store keeps rows at the picture's own width, which
// is therefore the strip's pitch (every display strip is a multiple of 4 wide).
glyph_strip_font load_strip_font(const char* name, int glyph_width) {
    const int slot = image_load_image(name);
    image_decode(slot);
    image_unload_image(slot, IMAGE_KEEP_PIXELS);
    return {glyph_width, image_get_height(slot), image_get_width(slot), 0, image_get_pixels(slot)};
}

}  // namespace

void mfd_register_draw_hooks() {
    draw_set_hooks({[] { return cockpit_layout; }});
}

// The workspaces and pages arrive with the cockpit displays.
void InitQuo() {
    inset_open();
    particle_clear_all();
    smoke_reset();
    effect_seed_random(EFFECT_SEED);
}

void mfd_free_workspaces() {
    inset_close();
    smoke_clear_all();
}

void write_mfd_text(const char*, int) {}

void mfd_load_fonts() {
    mfd_font_small = load_strip_font("cd:cockpit\\mfdfnt8.bmp", 6);
    mfd_font_medium = load_strip_font("cd:cockpit\\mfdfnt10.bmp", 7);
}

// The large font, the symbol pictures and the blank display face come with the display pages.
void mfd_load_pictures() { mfd_load_fonts(); }
