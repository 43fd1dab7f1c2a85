// What the monochrome pages share: bitmaps drawn as text, the symbols, and the page frame and cells.
#pragma once

#include "view/mono.h"

#include <array>
#include <cstddef>
#include <cstdint>

// A bitmap written as rows of text, '#' a lit pixel, W pixels (a multiple of 8) to a row.
template <size_t W, size_t R>
constexpr std::array<uint8_t, R * W / 8> mono_art(const char* const (&rows)[R]) {
    static_assert(W % 8 == 0);
    std::array<uint8_t, R * W / 8> out{};
    for (size_t r = 0; r < R; ++r)
        for (size_t c = 0; c < W && rows[r][c] != '\0'; ++c)
            if (rows[r][c] == '#') out[r * (W / 8) + c / 8] = static_cast<uint8_t>(out[r * (W / 8) + c / 8] | (0x80 >> (c % 8)));
    return out;
}

struct mono_symbol {
    int width_bytes;
    int rows;
    const uint8_t* bits;
};

// 16 by 16 unless said.
extern const mono_symbol MONO_EYE_HOLLOW;          // sensor of interest elsewhere
extern const mono_symbol MONO_EYE_FILLED;          // the radar is the sensor of interest
extern const mono_symbol MONO_ARROW_UP;            // the range can grow
extern const mono_symbol MONO_ARROW_DOWN;          // the range can shrink
extern const mono_symbol MONO_SQUARE_FILLED;
extern const mono_symbol MONO_SQUARE_HOLLOW;
extern const mono_symbol MONO_STAR;
extern const mono_symbol MONO_DIAMOND_FILLED;
extern const mono_symbol MONO_EYE_DIAMOND;          // designated target under track
extern const mono_symbol MONO_CIRCLE_CROSS;         // returns corrupted by jamming or chaff
extern const mono_symbol MONO_SQUARE_BAR;           // a defence site busy with the ownship
extern const mono_symbol MONO_DIAMOND_BAR;          // such a site, designated
extern const mono_symbol MONO_POST;                 // steer point: a post on a base
extern const mono_symbol MONO_SHIELD;               // near approach point: a shield pointing down
extern const mono_symbol MONO_PENTAGON;             // far approach point: a pentagon pointing up
extern const mono_symbol MONO_CARET_AZIMUTH;        // a T
extern const mono_symbol MONO_CARET_ELEVATION;      // a T on its side
extern const mono_symbol MONO_ZONE_MAX;             // 16 by 8: a bar with a hook down at its right
extern const mono_symbol MONO_ZONE_MIN;             // 16 by 8: a bar with a hook up at its right
extern const mono_symbol MONO_ZONE_MID;             // 16 by 8: a plain bar
extern const mono_symbol MONO_STANDBY;              // 32 by 16: a chevron
extern const mono_symbol MONO_BLOCK_16x8;           // solid
extern const mono_symbol MONO_BLOCK_CELL;           // solid, 96 by 25: a highlighted cell

void mono_draw(const mono_symbol& s, int x, int y, int mode);
// The symbol with its centre on (x, y).
void mono_draw_centred(const mono_symbol& s, int x, int y, int mode);

// Every page: the frame, its title (none for a null title) and the sensor-of-interest eye.
void mono_page_frame(const char* title, int mode);
// Whether a page may draw: the card answered the probe.
bool mono_card_present();
// Text centred on the cell whose corner is at x (on x + 48): it starts at x - 5 x length + 48,
// on row y (a cell's own line is its corner's y + 8).
void mono_text_centred(int x, int y, const char* text, int mode);
// Text that ends at `right`: it starts at right - 10 x length.
void mono_text_right(int right, int y, const char* text, int mode);
// A highlighted cell: a lit 96 by 25 block at (x, y); the mode its text is then drawn in.
int mono_highlight_cell(int x, int y, int mode);

// Leader lines by heading code: the end's offset from the symbol's point.
struct mono_leader {
    float dx;
    float dy;
};
constexpr int MONO_LEADER_CODES = 8;
constexpr mono_leader MONO_LEADERS[MONO_LEADER_CODES] = {
    {0.0f, -10.41f}, {21.57f, -10.41f}, {21.57f, 0.0f},  {21.57f, 10.41f},
    {0.0f, 10.41f},  {-21.57f, 10.41f}, {-21.57f, 0.0f}, {-21.57f, -10.41f},
};
// A leader line from (x, y) by the heading code; any code outside 0 to 7 points up.
void mono_leader_line(int x, int y, int32_t code, int mode);
// A float truncated toward zero, held to the int range; NaN gives 0.
int mono_trunc(double v);
