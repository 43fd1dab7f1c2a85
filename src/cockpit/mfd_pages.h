// The pages of the multi-function displays: radar, JTIDS, stores, navigation, damage and TV.
// Each painter draws one page at the display's top-left pixel (x, y) after the frame has cleared
// the display and set the clip rectangle; the size (140 or 480 pixels) follows `cockpit_layout`.
#pragma once

#include "cockpit/bitmap_text.h"
#include "frame/glyph_text.h"

#include <array>
#include <cstdint>

constexpr int MFD_WORKSPACE_TEXT_SIZE = 64;
constexpr int MFD_STORES_LINES = 13;
constexpr int MFD_STORESB_LINES = 9;
constexpr int MFD_NAV_LINES = 12;
constexpr int MFD_JTIDS_LINES = 11;
// The stores page's 22 workspace lines: name and count of stations 1 to 9 (name of station i at
// 2 i, its count at 2 i + 1), then jettison, gun, chaff and flares.
constexpr int MFD_STORE_LINES = MFD_STORES_LINES + MFD_STORESB_LINES;
constexpr int MFD_STORE_LINE_JETTISON = 18;
constexpr int MFD_STORE_LINE_GUN = 19;
constexpr int MFD_STORE_LINE_CHAFF = 20;
constexpr int MFD_STORE_LINE_FLARES = 21;
constexpr int MFD_STORE_TYPES = 14;
constexpr int MFD_STORE_KIND_GUN = 11;

extern const char* const mfd_store_type_names[MFD_STORE_TYPES];

// The text workspaces. Their positions are fixed; the texts (MFD_WORKSPACE_TEXT_SIZE bytes a line)
// are allocated at flight start by mfd_workspaces_alloc and freed by mfd_workspaces_free, which
// InitQuo and mfd_free_workspaces call. A painter run without them draws nothing of its texts.
extern std::array<menu_line, MFD_STORES_LINES> Stores;
extern std::array<menu_line, MFD_STORESB_LINES> StoresB;
extern std::array<menu_line, MFD_NAV_LINES> NavWorkSpace;
extern std::array<menu_line, MFD_JTIDS_LINES> JTidsTargets;
void mfd_workspaces_alloc();
// The writable text of a workspace line (null before mfd_workspaces_alloc).
inline char* mfd_line_text(menu_line& line) { return const_cast<char*>(line.text); }
void mfd_workspaces_free();

// The symbol strips, index 0 for the 140-pixel display and 1 for the 480-pixel one: the radar's
// contact cells (radar.bmp, bradar.bmp: cells 15 and 30 wide, as tall as the picture) and the
// JTIDS track symbols (jtids.bmp, bjtids.bmp, drawn as a font). The frame loads them
// (mfd_load_pictures and InitQuo); a strip without pixels draws nothing.
extern std::array<glyph_strip_font, 2> radar_symbol_strip;
extern std::array<glyph_strip_font, 2> jtids_symbol_strip;

// Cell `cell` of a strip with its top-left corner at (x, y), keyed; a cell beyond the strip
// draws nothing.
void mfd_draw_cell(const glyph_strip_font& strip, int cell, int x, int y);

// Copies a 140 by 140 picture onto a small display with its corners cut (row 139 is not copied).
void mfd_blit_picture(int x, int y, int source_x, int source_y, int source_pitch, const uint8_t* picture);

// Radar and JTIDS pages: fS and fL are the page's small and large fonts.
void draw_radar_mfd(int x, int y, const glyph_strip_font& small_font, const glyph_strip_font& large_font);
// A mode outside 0 to 10 is fatal (Quo 202).
void draw_radar_mode(int x, int y, const glyph_strip_font& small_font, int mode);
void draw_radar_scales(int x, int y, int cx, int cy, int tick_length, int size, const glyph_strip_font& small_font);
int leading_blank_count(int32_t value, int n);
void draw_jtids(int x, int y, const glyph_strip_font& small_font, const glyph_strip_font& large_font);

// Stores, navigation, damage and TV pages, one font each.
void draw_stores_mfd(int x, int y, const glyph_strip_font& font);
void draw_nav_mfd(int x, int y, const glyph_strip_font& font);
void draw_damage_mfd(int x, int y, const glyph_strip_font& font);
void draw_tv_mfd(int x, int y, const glyph_strip_font& font);

// The pixel box (for draw_thick_box, colour 210) around a text of `length` glyphs centred on an
// MFD position (y downwards).
struct thick_box_record;
void mfd_text_box(int length, int x, int y, const glyph_strip_font& font, const menu_line& position,
                  thick_box_record& box);
// Frames stores-page line `line` (0 to 21); any other line frames nothing.
void mfd_box_store_line(int line, int x, int y, const glyph_strip_font& font);
