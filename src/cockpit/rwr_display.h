// The threat warning display: the receiver's threats as symbols on the scope's two rings, and its
// six lamps, drawn with the instruments.
#pragma once

#include "frame/sprite.h"

#include <array>
#include <cstdint>

constexpr int RWR_PICTURE_COUNT = 13;
constexpr int RWR_SCOPE_PICTURE = 12;
constexpr int RWR_THREAT_TYPE_MAX = 11;
constexpr int RWR_SCOPE_REDRAW_FLAG = 22;

struct rwr_ring_offset {
    int32_t dx, dy;
};

// Top-left corners of a 16-pixel glyph from the scope origin, clockwise from the top, so the
// symbols centre on the rings.
constexpr std::array<rwr_ring_offset, 12> RWR_OUTER_OFFSETS = {{{-8, -39}, {7, -35}, {18, -23}, {24, -8}, {19, 6},
                                                              {7, 18}, {-8, 24}, {-24, 19}, {-35, 7}, {-40, -8},
                                                              {-35, -23}, {-23, -36}}};
constexpr std::array<rwr_ring_offset, 8> RWR_INNER_OFFSETS = {
    {{-8, -20}, {1, -16}, {4, -7}, {1, 1}, {-8, 4}, {-16, 1}, {-20, -7}, {-16, -16}}};

// Lamps lit (0-5), lamps unlit (6-11), the scope face (12).
extern std::array<sprite_record, RWR_PICTURE_COUNT> rwr_pictures;

// The character of the threat-symbol font a threat type shows, or 0 for a type that draws nothing.
char rwr_type_character(int type);

void rwr_display_init();
void rwr_display_free();
// Draws the scope and lamps in the cockpit and instrument views; in any other view nothing.
void rwr_display_draw();
