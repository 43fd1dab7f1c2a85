// Fixtures for the Control Center's tests: small BMPs written on the spot, the fonts, and a virtual clock.
#pragma once

#include "control_center/gui.h"
#include "control_center/pages.h"
#include "formats/pictures.h"
#include "frame/font.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/screen.h"
#include "platform/platform.h"
#include "sound/snd.h"
#include "support.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace cc_test {

// An 8-bit BMP of one colour index (rows bottom up, padded to four bytes) with a grey palette
// in which entry i is {i, i, i}.
inline std::string bmp_of(int width, int height, uint8_t index, uint8_t corner = 0) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), index);
    if (corner != 0) pixels[0] = corner;
    return bmp8_bytes(width, height, pixels, grey_palette());
}

inline void write_bmp(const std::string& path, int width, int height, uint8_t index, uint8_t corner = 0) {
    write_file(path, bmp_of(width, height, index, corner));
}

// The generated fonts and panel pictures, copied from the data set into a test folder.
inline void copy_fonts(const temp_dir& dir) {
    for (const char* name : cc_font_names) {
        std::string stem(name, std::strlen(name) - 4);
        for (const char* ext : {".bmp", ".dat"})
            write_file(dir.file("bmps/" + stem + ext), read_file(std::string(TORVANE_GAME_DIR) + "/bmps/" + stem + ext));
    }
    for (const char* name : {"bmps/loadbox.bmp", "bmps/errorbox.bmp", "bmps/pointer.bmp", "cockpit/mfdfnt8.bmp"})
        write_file(dir.file(name), read_file(std::string(TORVANE_GAME_DIR) + "/" + name));
}

// Feeds timed input; each line's tick counts from now.
inline void feed(const std::vector<std::pair<int, std::string>>& events) {
    static temp_dir dir;
    static int n = 0;
    std::string text;
    const int64_t now = plat_ticks();
    for (const auto& [after, event] : events) text += std::to_string(now + after) + " " + event + "\n";
    const std::string path = dir.file("feed" + std::to_string(n++));
    write_file(path, text);
    ASSERT_TRUE(plat_load_input_script(path.c_str()));
}

// A test in its own folder with fixture pictures, the fonts, the picture store and the screen.
struct gui_fixture : sandbox_test {
    void SetUp() override {
        virtual_clock();
        sandbox_test::SetUp();
        copy_fonts(dir);
        write_bmp(dir.file("bmps/up_arw.bmp"), 22, 24, 31);
        write_bmp(dir.file("bmps/down_arw.bmp"), 22, 24, 32);
        write_bmp(dir.file("bmps/up_arw2.bmp"), 22, 24, 33);
        write_bmp(dir.file("bmps/down_ar3.bmp"), 22, 24, 34);
        write_bmp(dir.file("bmps/slider.bmp"), 10, 16, 35);
        write_bmp(dir.file("bmps/back.bmp"), 640, 480, 9);
        image_reset_slots();
        init_vesa();
        font_table.count = 0;
        gui_page_table_init();
        gui_drawing_enabled = 0;
        gui_shown_background = GUI_NO_BACKGROUND;
        gui_armed_button = nullptr;
        gui_active_entry = nullptr;
        effect_ticks.store(0);
    }
    void TearDown() override {
        font_free_all();
        gui_page_table_free();
        sandbox_test::TearDown();
    }
    // A drawable page over the plain background, made current.
    gui_page_record* make_page(int fill_colour = 255) {
        gui_create_page({640, 480});
        gui_page_record* p = gui_current_page();
        p->drawable = 1;
        p->fill_colour = fill_colour;
        p->background = image_load_image("cd:bmps/back.bmp");
        gui_set_current_page(p->page_number);
        return p;
    }
    static uint8_t pixel(int x, int y) { return screen_back_buffer[y * SCREEN_WIDTH + x]; }
};

}  // namespace cc_test
