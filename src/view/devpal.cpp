// The device palette, the palette entries texture matching may use, and the three shade table sets.
#include "view/devpal.h"

#include "frame/image.h"
#include "frame/memstack.h"
#include "kit3d/kit3d.h"
#include "view/render.h"

#include <algorithm>
#include <cstring>

std::array<std::array<uint8_t, 4>, 256> devpal_copy{};
// Set to -1 by devpal_install, then to 0 or 1 by the sync function it calls.
int32_t devpal_usable_class = -1;

namespace {

// The single allocation from mmalloc. The three table pointers below all point into it and are
// reset together with it.
uint8_t* g_shade_block = nullptr;
uint8_t* g_shading = nullptr;     // 8192 bytes, aligned to 256 inside the block
uint8_t* g_colour_b = nullptr;    // 5120 bytes
uint8_t* g_colour_c = nullptr;

void set_usable(int first, int last, bool usable) {
    rw_entry_range range{first, last, usable ? 1 : 0};
    rw_device_control(RW_CONTROL_USABLE, 0, &range);
}

}  // namespace

// Does nothing when the device has no palette, or when the slot is out of range or has no palette.
// Entry 0 is forced to black in the slot's own palette before it is copied. Only the device's
// entries from first to last are sent. The world entries are then made the usable ones.
void devpal_install(int slot) {
    if (rw_device_query(RW_QUERY_HAS_PALETTE) == 0) return;
    if (slot < 0 || slot >= IMAGE_SLOTS || image_slot_table[static_cast<size_t>(slot)].palette == nullptr) return;
    uint8_t* palette = image_slot_table[static_cast<size_t>(slot)].palette;
    const int32_t first = rw_device_query(RW_QUERY_FIRST_ENTRY);
    const int32_t last = rw_device_query(RW_QUERY_LAST_ENTRY);
    palette[0] = palette[1] = palette[2] = 0;
    std::array<uint8_t, 768> rgb{};
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) {
            devpal_copy[static_cast<size_t>(i)][static_cast<size_t>(c)] = palette[3 * i + c];
            rgb[static_cast<size_t>(3 * i + c)] = palette[3 * i + c];
        }
        devpal_copy[static_cast<size_t>(i)][3] = 0;
    }
    // For example, with first 10 and last 245 the count is 236, and 236 entries are sent starting
    // at rgb[30]. A first entry outside 0..255 sends nothing.
    const int32_t count = std::min(256, last - first + 1);
    if (first >= 0 && first < 256 && count > 0)
        rw_device_set_palette(first, std::min(count, 256 - first), rgb.data() + 3 * first);
    devpal_usable_class = -1;
    devpal_sync_entries2();
}

// Makes the light entries usable for matching and the world entries not, rebuilds, and records
// class 1. devpal_sync_entries2 does the reverse and records class 0.
void devpal_sync_entries() {
    set_usable(DEVPAL_WORLD_FIRST, DEVPAL_WORLD_LAST, false);
    set_usable(DEVPAL_LIGHTS_FIRST, DEVPAL_LIGHTS_LAST, true);
    rw_device_control(RW_CONTROL_REBUILD, 1, nullptr);
    devpal_usable_class = 1;
}

void devpal_sync_entries2() {
    set_usable(DEVPAL_WORLD_FIRST, DEVPAL_WORLD_LAST, true);
    set_usable(DEVPAL_LIGHTS_FIRST, DEVPAL_LIGHTS_LAST, false);
    rw_device_control(RW_CONTROL_REBUILD, 1, nullptr);
    devpal_usable_class = 0;
}

// For every self-lit entry and every shade level, the cell is set back to the entry itself, so
// those colours keep full brightness at every level. A cell that cannot be read is left as it is.
void devpal_shade_ramp() {
    const int32_t levels = rw_device_query(RW_QUERY_SHADE_LEVELS);
    for (int entry = DEVPAL_SELF_LIT_FIRST; entry <= DEVPAL_SELF_LIT_LAST; ++entry) {
        for (int level = 0; level < levels; ++level) {
            rw_colour_cell cell{level, entry, 0};
            if (rw_device_control(RW_CONTROL_GET_CELL, 0, &cell) == 0) continue;
            cell.value = entry;
            rw_device_control(RW_CONTROL_SET_CELL, 0, &cell);
        }
    }
}

// Any earlier block is freed first. Set b is the device's own shading and colour tables as copied
// here. Set c reuses that shading table with the colour table rebuilt under the light palette. Set
// a is the device's own tables, selected by passing null pointers. Installing the flight palette
// last puts the world entries back in use.
void shade_build_tables() {
    shade_free_tables();
    g_shade_block = static_cast<uint8_t*>(mmalloc(SHADE_BLOCK_SIZE));
    auto base = reinterpret_cast<uintptr_t>(g_shade_block);
    // Pads up to the next multiple of 256. For example, an address ending in 64 gains 192 bytes,
    // and an address that is already aligned gains 0. The static_assert checks that 255 bytes of
    // padding plus the three tables fit in the block.
    g_shading = g_shade_block + ((256 - (base & 255)) & 255);
    g_colour_b = g_shading + RW_SHADING_TABLE_SIZE;
    g_colour_c = g_colour_b + RW_COLOUR_TABLE_SIZE;
    static_assert(255 + RW_SHADING_TABLE_SIZE + 2 * RW_COLOUR_TABLE_SIZE <= SHADE_BLOCK_SIZE);

    // Null pointers put the device back on its own tables, so the tables read next are the
    // device's and not an earlier copy.
    rw_device_use_shade_tables(nullptr, nullptr);
    uint8_t* shading = nullptr;
    uint8_t* colour = nullptr;
    rw_device_shade_tables(&shading, &colour);
    std::memcpy(g_shading, shading, RW_SHADING_TABLE_SIZE);
    std::memcpy(g_colour_b, colour, RW_COLOUR_TABLE_SIZE);

    // Set c: the lighter palette's colour table with the self-lit entries kept at full brightness.
    devpal_install(flight_light_palette_slot);
    devpal_sync_entries();
    devpal_shade_ramp();
    rw_device_shade_tables(&shading, &colour);
    // Only the colour table is copied again; sets b and c share the shading table copied earlier.
    std::memcpy(g_colour_c, colour, RW_COLOUR_TABLE_SIZE);

    devpal_install(flight_palette_slot);
    rw_device_set_color(0.5f, 0.5f, 2.875f);
    shade_select_set_a();
}

// With every pointer null afterwards, set b and set c cannot be selected until the tables are
// rebuilt.
void shade_free_tables() {
    if (g_shade_block != nullptr) mfree(g_shade_block);
    g_shade_block = g_shading = g_colour_b = g_colour_c = nullptr;
}

void shade_select_set_a() { rw_device_use_shade_tables(nullptr, nullptr); }
void shade_select_set_b() {
    if (g_shade_block != nullptr) rw_device_use_shade_tables(g_shading, g_colour_b);
}
void shade_select_set_c() {
    if (g_shade_block != nullptr) rw_device_use_shade_tables(g_shading, g_colour_c);
}

const uint8_t* shade_shading_table() { return g_shading; }
const uint8_t* shade_colour_table_b() { return g_colour_b; }
const uint8_t* shade_colour_table_c() { return g_colour_c; }
