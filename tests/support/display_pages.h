// The display pages' painters on the generated data: their fonts and symbol strips loaded as the
// displays load them, and the records they read behind the display pointer table.
#pragma once

#include "cockpit/mfd.h"
#include "cockpit/mfd_pages.h"
#include "frame/image.h"
#include "sim/os_public.h"
#include "view/vo.h"

// A strip picture decoded and kept in the picture store, as a glyph-strip font of that glyph width.
inline glyph_strip_font loaded_strip(const char* name, int glyph_width) {
    const int slot = image_load_image(name);
    image_decode(slot);
    image_unload_image(slot, IMAGE_KEEP_PIXELS);
    return {glyph_width, image_get_height(slot), image_get_width(slot), 0, image_get_pixels(slot)};
}

// The small and medium display fonts, and the symbol strips of both display sizes; returns the
// large display's font. The working directory must be the game's.
inline glyph_strip_font load_display_strips() {
    mfd_register_draw_hooks();
    mfd_load_fonts();
    radar_symbol_strip = {loaded_strip("cd:cockpit\\radar.bmp", 15), loaded_strip("cd:cockpit\\bradar.bmp", 30)};
    jtids_symbol_strip = {loaded_strip("cd:cockpit\\jtids.bmp", 15), loaded_strip("cd:cockpit\\bjtids.bmp", 30)};
    return loaded_strip("cd:cockpit\\mfdfnt27.bmp", 18);
}

// The records the page painters read, behind the display pointer table for the life of the object.
struct display_page_records {
    radar_record radar{};
    map_record map{};
    stores_record stores{};
    nav_record nav{};
    damage_record damage{};
    seeker_record seeker{};
    display_page_records() {
        display_pointer_table.radar = &radar;
        display_pointer_table.map = &map;
        display_pointer_table.stores = &stores;
        display_pointer_table.nav = &nav;
        display_pointer_table.damage = &damage;
        display_pointer_table.seeker = &seeker;
    }
    ~display_page_records() {
        display_pointer_table.radar = nullptr;
        display_pointer_table.map = nullptr;
        display_pointer_table.stores = nullptr;
        display_pointer_table.nav = nullptr;
        display_pointer_table.damage = nullptr;
        display_pointer_table.seeker = nullptr;
    }
    display_page_records(const display_page_records&) = delete;
    display_page_records& operator=(const display_page_records&) = delete;
};
