// Drawing a full Control Center page (background, buttons, labels, lists, a text box) and presenting it.
#include "control_center/gui.h"
#include "formats/pictures.h"
#include "frame/font.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The index 1 + (...) % 250 stays within 1 to 250; rows are counted from the bottom through height
// - 1 - y. For x = 2, y = 0, height 12, seed 7: 6 + 55 + 7 = 68, giving 69.
void write_bmp(const std::string& path, int width, int height, int seed) {
    const std::string b = bmp8_bytes(width, height, pixels_of<uint8_t>(width, height, [&](int x, int y) {
                                         return 1 + (x * 3 + (height - 1 - y) * 5 + seed) % 250;
                                     }),
                                     grey_palette());
    std::ofstream(path, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
}

// A font of the printable characters, 8 pixels a glyph.
void write_font(const std::string& dir) {
    // The strip is 95 * 8 + 1 = 761 pixels wide; each .dat line gives a character and its glyph's
    // start and end column, '!' (33) spanning 1 to 9. The loop covers 33 to 126, 94 glyphs.
    write_bmp(dir + "/bmps/bench.bmp", 95 * 8 + 1, 12, 7);
    std::ofstream dat(dir + "/bmps/bench.dat");
    for (int c = 33; c < 127; ++c) dat << static_cast<char>(c) << ' ' << 1 + (c - 33) * 8 << ' ' << 1 + (c - 32) * 8 << '\n';
}

struct bench_page {
    std::string dir;
    bench_page() {
        // mkdtemp replaces the XXXXXX in place with a unique suffix, so the pattern must be a
        // writable array.
        char pattern[] = "/tmp/torvane-bench-XXXXXX";
        dir = mkdtemp(pattern);
        std::filesystem::create_directories(dir + "/bmps");
        write_bmp(dir + "/bmps/back.bmp", 640, 480, 0);
        write_bmp(dir + "/bmps/up_arw.bmp", 22, 24, 3);
        write_bmp(dir + "/bmps/down_arw.bmp", 22, 24, 4);
        write_bmp(dir + "/bmps/up_arw2.bmp", 22, 24, 5);
        write_bmp(dir + "/bmps/down_ar3.bmp", 16, 18, 6);
        for (int i = 0; i < 4; ++i) write_bmp(dir + "/bmps/b" + std::to_string(i) + ".bmp", 92, 42, 10 + i);
        write_font(dir);
        // Every cd: name below is resolved from this folder; without it no page can be built, so
        // the process stops.
        if (chdir(dir.c_str()) != 0) std::abort();
        init_memstack();
        image_reset_slots();
        init_vesa();
        font_add("bench.bmp");
        gui_page_table_init();
        gui_create_page({640, 480});
        gui_page_record* page = gui_current_page();
        page->drawable = 1;
        page->fill_colour = 203;
        page->background = image_load_image("cd:bmps/back.bmp");
        gui_set_current_page(0);
        // Nine buttons in rows of four, 150 apart across and 50 down: button 5 sits at x = 5 + 150
        // = 155, y = 300 + 50 = 350. Each takes the four pictures b0 to b3.
        for (int i = 0; i < 9; ++i) {
            gui_button_record b;
            gui_init_button(&b);
            gui_set_button_size(&b, 92, 42);
            gui_set_button_position(&b, 5 + (i % 4) * 150, 300 + (i / 4) * 50);
            for (int f = 0; f < 4; ++f) gui_button_add_picture(&b, ("cd:bmps/b" + std::to_string(f) + ".bmp").c_str());
            gui_add_button(page, b);
        }
        // Twelve labels in two columns of six: label 7 sits at x = 100 + 255 = 355, y = 20 + 12 =
        // 32.
        for (int i = 0; i < 12; ++i) {
            gui_text_label_record l{};
            l.left_flag = 1;
            l.field_width = 32;
            l.x = 100 + (i / 6) * 255;
            l.y = 20 + (i % 6) * 12;
            std::snprintf(l.text, sizeof l.text, "STATUS LINE %d OF THE PAGE", i);
            gui_add_text_label(page, l);
        }
        for (int n = 0; n < 2; ++n) {
            // Two lists at x 242 and 392, each filled with twelve rows before it is added; the
            // template's memory is freed once the list is added.
            auto* t = static_cast<gui_list_record*>(mmalloc(sizeof(gui_list_record)));
            gui_make_list_template(t, 242 + n * 150, 150, 105, 111, 194, 0, 255, 2, 3);
            for (int r = 0; r < 12; ++r) {
                gui_text_label_record row{};
                row.field_width = 18;
                row.left_flag = 1;
                std::snprintf(row.text, sizeof row.text, "PILOT %d", r);
                gui_list_add(t, &row);
            }
            gui_add_list(page, *t);
            mfree(t);
        }
        gui_text_box_template box;
        gui_make_text_box_template(&box, 20, 150, 200, 111, 0, 2, 1);
        gui_add_text_box(page, box);
        gui_set_box_text(gui_current_text_box(),
                         "The northern coast and the Harrow range: a briefing of several lines that wraps in the box "
                         "and runs on for a while so that the words fill it.");
        gui_drawing_enabled = 1;
        gui_shown_background = page->background;   // the page is already shown: no fade
    }
    ~bench_page() { std::filesystem::remove_all(dir); }
};

void BM_ControlCenterPageDrawAndPresent(benchmark::State& state) {
    // A function-local static: the page is built on the first run only, and its folder is removed
    // when the program exits.
    static bench_page page;
    for (auto _ : state) {
        gui_draw_page();
        screen_update(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
        // Makes the presented pixels count as used, so the draw and present cannot be optimised
        // away.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ControlCenterPageDrawAndPresent)->Unit(benchmark::kMicrosecond);

}  // namespace
