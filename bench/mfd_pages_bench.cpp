// The display pages' drawing cost on the generated fonts and symbols: the radar page at its
// busiest (40 contacts, 10 strobes, every readout and scale) on both display sizes, and the
// text pages. The budget for the busy radar page is 60 us (median).
#include "busy_records.h"
#include "cockpit/mfd.h"
#include "cockpit/mfd_pages.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "view/vo.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

// Decodes the image in its slot, then unloads it with IMAGE_KEEP_PIXELS before reading the slot's
// size and pixels. The font takes the caller's glyph width, with the strip's height and total
// width taken from the image.
glyph_strip_font load_strip(const char* name, int glyph_width) {
    const int slot = image_load_image(name);
    image_decode(slot);
    image_unload_image(slot, IMAGE_KEEP_PIXELS);
    return {glyph_width, image_get_height(slot), image_get_width(slot), 0, image_get_pixels(slot)};
}

// Owns the records that the pointer table refers to. Because the instance is static, those
// pointers stay valid across every benchmark run in the process.
struct pages_setup {
    bool ok = false;
    glyph_strip_font large_font{};
    radar_record radar{};
    stores_record stores{};
    nav_record nav{};
    pages_setup() {
        if (chdir(TORVANE_GAME_DIR) != 0) return;
        init_memstack();
        image_reset_slots();
        init_vesa();
        mfd_register_draw_hooks();
        mfd_load_fonts();
        // Glyphs 18 pixels wide. This font is used only as the large font of the 480-pixel radar
        // page.
        large_font = load_strip("cd:cockpit\\mfdfnt27.bmp", 18);
        // Each strip pairs a 15-pixel set with a 30-pixel set.
        radar_symbol_strip = {load_strip("cd:cockpit\\radar.bmp", 15), load_strip("cd:cockpit\\bradar.bmp", 30)};
        jtids_symbol_strip = {load_strip("cd:cockpit\\jtids.bmp", 15), load_strip("cd:cockpit\\bjtids.bmp", 30)};
        mfd_workspaces_alloc();

        // The busy records are copied into members, so the pointer table points at storage owned
        // by this setup and not at a temporary.
        radar = busy_radar();
        display_pointer_table.radar = &radar;

        stores = busy_stores();
        display_pointer_table.stores = &stores;

        // Only these navigation fields are set; the rest stay zero from the value-initialised
        // member.
        nav.nav_steering_valid = 1;
        nav.nav_fuel_range = 420;
        nav.nav_endurance = 3725;
        nav.nav_steer_lat_deg = 35;
        nav.nav_steer_lat_min = 7;
        nav.nav_relative_bearing = -35;
        display_pointer_table.nav = &nav;
        ok = true;
    }
};

pages_setup& setup() {
    static pages_setup s;
    return s;
}

// Arg 1: the 140-pixel display; 2: the 480-pixel one.
void BM_RadarPage(benchmark::State& state) {
    pages_setup& s = setup();
    if (!s.ok) {
        state.SkipWithError("no generated data");
        return;
    }
    // The argument is used directly as the layout: 1 selects the small display, and any other
    // value the large one.
    cockpit_layout = static_cast<int32_t>(state.range(0));
    const bool small = cockpit_layout == 1;
    // With these values the clip is {42, 181, 340, 479} for the small display and {80, 559, 0,
    // 479} for the large one, so each page is confined to its size-by-size square.
    const int x = small ? 42 : 80, y = small ? 340 : 0, size = small ? 140 : 480;
    screen_clip_rect = {x, x + size - 1, y, y + size - 1};
    // Each size takes the next larger pair of fonts: small and medium on the 140-pixel display,
    // medium and the 18-pixel strip on the 480-pixel one.
    const glyph_strip_font& fs = small ? mfd_font_small : mfd_font_medium;
    const glyph_strip_font& fl = small ? mfd_font_medium : s.large_font;
    for (auto _ : state) {
        draw_radar_mfd(x, y, fs, fl);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RadarPage)->Arg(1)->Arg(2)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_TextPages(benchmark::State& state) {
    pages_setup& s = setup();
    if (!s.ok) {
        state.SkipWithError("no generated data");
        return;
    }
    cockpit_layout = 1;
    // The same square as the small radar page. Both text pages below draw into it in turn on every
    // iteration.
    screen_clip_rect = {42, 181, 340, 479};
    for (auto _ : state) {
        draw_stores_mfd(42, 340, mfd_font_small);
        draw_nav_mfd(42, 340, mfd_font_small);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TextPages)->Unit(benchmark::kMicrosecond);

}  // namespace
