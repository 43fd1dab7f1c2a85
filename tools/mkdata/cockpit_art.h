// The cockpit's drawing kit for mkdata: where every element sits on the panels, the sizes of the
// lamp pictures, the mask colours, and the helpers that draw panels, lamps and markings.
#pragma once

#include "picture.h"

#include <string>
#include <vector>

namespace cockpit_art {

// Palette entries with a role in the cockpit (the game palette gives them their colours).
constexpr int SCALE_WHITE = 212;     // needles, scale lines and dial markings
constexpr int SYMBOL_YELLOW = 213;   // aircraft symbols
constexpr int DISPLAY_FACE = 215;    // the displays' dark face
constexpr int AUX_NEEDLE = 221;      // the fuel gauge's second needle
constexpr int BALL_GROUND = 85, BALL_SKY = 117;
constexpr int LABEL_GREY = 24;       // engraved panel lettering
constexpr int DIGIT_WHITE = 212;
constexpr int FIRST_GLOWING = 209;   // entries the palette effects keep lit at night
constexpr int HUD_INK = 223;         // the head-up display's one colour

// Mask colours: 0 the 3D window, 66 plain panel, 160 the head-up display, and the elements.
namespace mask {
constexpr int KEY = 0, PANEL = 66, HUD = 160;
constexpr int AOA_DOWN = 2, AOA_ZERO = 4, AOA_UP = 9, NWS = 10;
constexpr int LARGE_DISPLAY = 3, MFD_VIEW_LAMP = 5;
constexpr int MASTER = 14, FIRE = 16, STALL = 19, LEFT_SOI = 24, LEFT_MFD = 26, RIGHT_SOI = 29, RIGHT_MFD = 32;
constexpr int IFF = 36, AA = 37, AG = 38, MESSAGE = 40, SMALL_ADI = 42, FUEL_FLOW = 44, AIRSPEED = 45, ALTIMETER = 46;
constexpr int RWR_SCOPE = 51, RWR_SOI = 53, RWR_LAUNCH = 54, RWR_MODE = 55, RWR_UNKNOWN = 58, RWR_SYSTEM = 60,
              RWR_LOW_ALT = 62;
constexpr int BRAKES = 69, AUTO = 73, TACAN = 78, ECM = 80;
constexpr int FUEL_GAUGE = 87, AOA_TAPE = 99, LARGE_ADI = 102, VVI_TAPE = 108, STEER_DIST = 111, STEER_BEARING = 116,
              HSI = 121, RPM = 126, STAGE = 131, GEAR = 148, CHAFF = 150, FLARES = 152;
}  // namespace mask

struct rect {
    int x, y, w, h;
};

// Lamp pictures: name, size, where they sit in view 0 (lower-panel lamps in view 2), mask colour.
struct lamp_desc {
    const char* name;
    const char* label;
    int w, h;
    int x, y;
    int mask;
    colour lit;
};
const std::vector<lamp_desc>& instrument_lamps();

// The head-up display window and its lamps (bottom 225 in the cockpit, 465 in the head-up display view).
constexpr rect HUD_WINDOW_FRONT{212, 44, 218, 182};
constexpr rect HUD_WINDOW_LOW{212, 284, 218, 182};
constexpr int AOA_LAMP_W = 18, AOA_LAMP_H = 16, NWS_LAMP_W = 26, NWS_LAMP_H = 14;

// The threat display's lamps: unlit picture and place, lit picture and place.
struct rwr_lamp_desc {
    const char* name;
    const char* label;
    int x, y, w, h;        // unlit
    int lx, ly, lw, lh;    // lit
    int mask;
    colour lit;
};
const std::vector<rwr_lamp_desc>& rwr_lamps();
constexpr rect RWR_SCOPE_RECT{112, 244, 80, 80};

// A panel being drawn: the picture in full colour and the mask in mask colours, 640 by 480.
struct sheet {
    canvas art{640, 480, {0, 0, 0}};
    indexed_picture mask;
    sheet();
    void mark(const rect& r, int colour);
    void mark_polygon(const std::vector<std::array<float, 2>>& points, int colour);
};

// Panel surfaces and fittings.
colour panel_colour();
void panel_surface(canvas& c, const std::vector<std::array<float, 2>>& outline, uint32_t seed);
void bezel(canvas& c, const rect& r, int thickness);
void round_bezel(canvas& c, float cx, float cy, float r, float rim);
void screw(canvas& c, float x, float y);

// Markings on a quantised picture: crisp lines and the 5 by 7 pixel font, in one palette entry.
void put_pixel(indexed_picture& p, int x, int y, int colour);
void put_line(indexed_picture& p, int x0, int y0, int x1, int y1, int colour);
void put_text(const mkdata_context& ctx, indexed_picture& p, int x, int y, const std::string& text, int colour,
              int scale = 1);
int text_width(const std::string& text, int scale = 1);

// The threat scope's face (80 by 80): rings and a cross on the dark scope, colour 0 outside it.
void rwr_scope_face(indexed_picture& p, int ox, int oy);

// Every run of the mask made to start and end on an even column, the way the compiler and the
// doubled interpreters want them: a pair that holds an element is that element, else panel.
void even_pairs(indexed_picture& mask);
// The upper (rows 0 to 239) or lower half of a 640 by 480 picture.
indexed_picture half(const indexed_picture& p, bool lower);

}  // namespace cockpit_art
