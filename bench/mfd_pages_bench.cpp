// The display pages' drawing cost on the generated fonts and symbols: the radar page at its
// busiest (40 contacts, 10 strobes, every readout and scale) on both display sizes, and the
// text pages. The budget for the busy radar page is 60 us (median).
#include "cockpit/mfd.h"
#include "cockpit/mfd_pages.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "view/vo.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

glyph_strip_font load_strip(const char* name, int glyph_width) {
    const int slot = image_load_image(name);
    image_decode(slot);
    image_unload_image(slot, IMAGE_KEEP_PIXELS);
    return {glyph_width, image_get_height(slot), image_get_width(slot), 0, image_get_pixels(slot)};
}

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
        large_font = load_strip("cd:cockpit\\mfdfnt27.bmp", 18);
        radar_symbol_strip = {load_strip("cd:cockpit\\radar.bmp", 15), load_strip("cd:cockpit\\bradar.bmp", 30)};
        jtids_symbol_strip = {load_strip("cd:cockpit\\jtids.bmp", 15), load_strip("cd:cockpit\\bjtids.bmp", 30)};
        mfd_workspaces_alloc();

        radar.radar_mode = 2;
        radar.range_scale = 40;
        radar.az_limits_shown = 1;
        radar.scan_half_width = 0.5f;
        radar.ground_width_shown = 1;
        radar.ground_half_width_deg = 30;
        radar.scan_labels_shown = 1;
        radar.width_label = 6;
        radar.bar_label = 4;
        radar.ground_class = 1;
        radar.az_caret_shown = radar.el_caret_shown = 1;
        radar.az_caret = 0.2f;
        radar.el_caret = 0.6f;
        radar.contact_count = RADAR_CONTACTS_MAX;
        for (int i = 0; i < RADAR_CONTACTS_MAX; ++i)
            radar.contacts[i] = {static_cast<uint8_t>(i % 7), -0.95f + 0.047f * i, 0.05f + 0.023f * i, i, i % 8};
        radar.strobe_count = RADAR_STROBES_MAX;
        for (int i = 0; i < RADAR_STROBES_MAX; ++i) radar.strobes[i] = -0.9f + 0.2f * i;
        radar.aspect_shown = radar.closing_shown = radar.altitude_shown = radar.range_shown = 1;
        radar.heading_shown = radar.speed_shown = 1;
        radar.aspect_tens = 12;
        radar.closing_kt = 450;
        radar.altitude_kft = 21;
        radar.range_nm = 31.5f;
        radar.heading_deg = 275;
        radar.speed_kt = 480;
        radar.objective_flag = 1;
        radar.cursor_mode = 1;
        radar.cursor_x = 0.1f;
        radar.cursor_y = 0.6f;
        radar.cues_shown = 1;
        radar.cue_max = 0.8f;
        radar.cue_min = 0.2f;
        radar.cue_opt = 0.6f;
        radar.attitude_y = 0.5f;
        radar.attitude_roll = 15.0f;
        radar.steer_shown = 1;
        radar.steer_x = -0.3f;
        radar.steer_y = 0.4f;
        display_pointer_table.radar = &radar;

        stores.gun_rounds = 511;
        stores.selected_station = 3;
        stores.jettison_station = 9;
        for (int i = 0; i < OS_STATIONS; ++i) stores.stations[i] = {static_cast<uint8_t>(1 + i % 11), {}, 2};
        display_pointer_table.stores = &stores;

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
    cockpit_layout = static_cast<int32_t>(state.range(0));
    const bool small = cockpit_layout == 1;
    const int x = small ? 42 : 80, y = small ? 340 : 0, size = small ? 140 : 480;
    screen_clip_rect = {x, x + size - 1, y, y + size - 1};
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
    screen_clip_rect = {42, 181, 340, 479};
    for (auto _ : state) {
        draw_stores_mfd(42, 340, mfd_font_small);
        draw_nav_mfd(42, 340, mfd_font_small);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TextPages)->Unit(benchmark::kMicrosecond);

}  // namespace
