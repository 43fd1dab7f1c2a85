// The Control Center's pages built in this process from the generated data, as the program
// builds them, on a fresh screen: for checks that hold what the program drew against them.
#pragma once

#include "cockpit_panels.h"
#include "control_center/gui.h"
#include "control_center/pages.h"
#include "frame/font.h"
#include "frame/image.h"
#include "support.h"

// Built with the object, freed with it.
struct generated_pages {
    scoped_chdir in{TORVANE_GAME_DIR};
    fatal_guard guard;
    generated_pages() {
        virtual_clock();
        fresh_screen_open();
        font_table.count = 0;
        gui_page_table_init();
        cc_build_pages();
    }
    ~generated_pages() {
        cc_free_pages();
        gui_page_table_free();
        image_reset_slots();
    }
    generated_pages(const generated_pages&) = delete;
    generated_pages& operator=(const generated_pages&) = delete;
};
