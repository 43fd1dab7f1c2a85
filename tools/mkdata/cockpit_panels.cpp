// The cockpit panels: the front cockpit with its head-up display and instrument panel, the lower
// instrument panel, the large display, the looking-aside canopy views, their masks and the view file.
#include "cockpit_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace cockpit_art;

namespace {

constexpr float PI = 3.14159265f;
using outline = std::vector<std::array<float, 2>>;

// A picture and its mask, finished: the mask's runs on even columns, the picture's 3D window and
// head-up display glass cleared to colour 0 (through which the overlay shows the 3D image).
struct finished_panel {
    indexed_picture picture, mask;
};

struct marking {
    // Crisp markings drawn after quantising, so they keep their exact palette entries.
    std::vector<std::function<void(indexed_picture&)>> steps;
};

finished_panel finish(sheet& s, const marking& m) {
    finished_panel f;
    f.picture = quantise(s.art, true, 1);
    for (const auto& step : m.steps) step(f.picture);
    even_pairs(s.mask);
    for (size_t i = 0; i < f.picture.px.size(); ++i)
        if (s.mask.px[i] == mask::KEY || s.mask.px[i] == mask::HUD) f.picture.px[i] = 0;
    f.mask = s.mask;
    return f;
}

// ---- Fittings ----

void lamp_unlit(const mkdata_context& ctx, sheet& s, marking& m, int x, int y, int w, int h, const std::string& label,
                int mask_colour) {
    s.art.fill_rect(x - 1, y - 1, w + 2, h + 2, {20, 20, 22});
    s.art.fill_rect(x, y, w, h, {44, 40, 36});
    s.art.frame(x, y, w, h, {70, 66, 60}, {24, 22, 20}, 1);
    if (mask_colour >= 0) s.mark({x, y, w, h}, mask_colour);
    m.steps.push_back([&ctx, x, y, w, h, label](indexed_picture& p) {
        put_text(ctx, p, x + (w - text_width(label)) / 2, y + (h - 7) / 2, label, LABEL_GREY);
    });
}

void label(const mkdata_context& ctx, marking& m, int cx, int y, const std::string& text) {
    m.steps.push_back([&ctx, cx, y, text](indexed_picture& p) { put_text(ctx, p, cx - text_width(text) / 2, y, text, LABEL_GREY); });
}

void readout_window(sheet& s, marking& m, const rect& r, int mask_colour) {
    bezel(s.art, r, 2);
    s.mark(r, mask_colour);
    m.steps.push_back([r](indexed_picture& p) {
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) p.at(x, y) = 0;
    });
}

// Dial marks: ticks from r0 to r1 at each angle (radians, counter-clockwise from the right, y up).
void ticks(marking& m, int cx, int cy, const std::vector<float>& angles, float r0, float r1) {
    m.steps.push_back([=](indexed_picture& p) {
        for (float a : angles)
            put_line(p, cx + static_cast<int>(std::lround(r0 * std::cos(a))), cy - static_cast<int>(std::lround(r0 * std::sin(a))),
                     cx + static_cast<int>(std::lround(r1 * std::cos(a))), cy - static_cast<int>(std::lround(r1 * std::sin(a))),
                     SCALE_WHITE);
    });
}

void dial_numbers(const mkdata_context& ctx, marking& m, int cx, int cy, float r,
                  const std::vector<std::pair<float, std::string>>& numbers) {
    m.steps.push_back([&ctx, cx, cy, r, numbers](indexed_picture& p) {
        for (const auto& [a, text] : numbers) {
            const int x = cx + static_cast<int>(std::lround(r * std::cos(a))) - text_width(text) / 2;
            const int y = cy - static_cast<int>(std::lround(r * std::sin(a))) - 3;
            put_text(ctx, p, x, y, text, SCALE_WHITE);
        }
    });
}

double airspeed_angle(int v) {
    if (v < 200) return PI / 2 - v / 200.0 * 2.443461;
    if (v < 400) return -0.872665 - (v - 200) / 200.0 * 1.396263;
    if (v < 900) return -2.268928 - (v - 400) / 500.0 * 2.443461;
    return PI / 2;
}

void airspeed_dial(const mkdata_context& ctx, sheet& s, marking& m) {
    round_bezel(s.art, 264, 432, 30, 4);
    s.mark({234, 402, 60, 60}, mask::AIRSPEED);
    std::vector<float> major, minor;
    for (int v = 0; v < 900; v += 50) (v % 100 == 0 ? major : minor).push_back(static_cast<float>(airspeed_angle(v)));
    ticks(m, 264, 432, major, 24, 29);
    ticks(m, 264, 432, minor, 26, 29);
    std::vector<std::pair<float, std::string>> numbers;
    for (int v : {100, 200, 300, 400, 500, 600, 700, 800})
        numbers.push_back({static_cast<float>(airspeed_angle(v)), std::to_string(v / 100)});
    dial_numbers(ctx, m, 264, 432, 18, numbers);
    m.steps.push_back([](indexed_picture& p) {
        for (int y = 441; y < 451; ++y)
            for (int x = 253; x < 277; ++x) p.at(x, y) = 0;
    });
    label(ctx, m, 264, 391, "KNOTS");
}

void altimeter_dial(const mkdata_context& ctx, sheet& s, marking& m) {
    round_bezel(s.art, 375, 432, 30, 4);
    s.mark({345, 402, 60, 60}, mask::ALTIMETER);
    std::vector<float> major, minor;
    for (int k = 0; k < 50; ++k) (k % 5 == 0 ? major : minor).push_back(PI / 2 - k / 50.0f * 2 * PI);
    ticks(m, 375, 432, major, 24, 29);
    ticks(m, 375, 432, minor, 27, 29);
    std::vector<std::pair<float, std::string>> numbers;
    for (int k = 0; k < 10; ++k) numbers.push_back({PI / 2 - k / 10.0f * 2 * PI, std::to_string(k)});
    dial_numbers(ctx, m, 375, 432, 18, numbers);
    m.steps.push_back([](indexed_picture& p) {
        for (int y = 428; y < 438; ++y)
            for (int x = 354; x < 386; ++x) p.at(x, y) = 0;
    });
    label(ctx, m, 375, 391, "ALT");
}

// A small display face with cut corners, the face entry exact.
void display_face(sheet& s, marking& m, const rect& r, int mask_colour, bool buttons) {
    const int t = 8;
    s.art.fill_rect(r.x - t, r.y - t, r.w + 2 * t, r.h + 2 * t, {30, 32, 36});
    s.art.frame(r.x - t, r.y - t, r.w + 2 * t, r.h + 2 * t, {96, 100, 108}, {14, 14, 16}, 2);
    if (buttons) {
        for (int k = 0; k < 5; ++k) {
            const int off = r.w * (k + 1) / 6 - 5;
            for (int side : {0, 1}) {
                s.art.fill_rect(r.x + off, side ? r.y + r.h + 2 : r.y - 7, 10, 5, {88, 90, 96});
                s.art.fill_rect(side ? r.x + r.w + 2 : r.x - 7, r.y + off, 5, 10, {88, 90, 96});
            }
        }
    }
    s.mark(r, mask_colour);
    m.steps.push_back([r](indexed_picture& p) {
        const int cut[4] = {4, 2, 1, 1};
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const int dy = std::min(y - r.y, r.y + r.h - 1 - y), dx = std::min(x - r.x, r.x + r.w - 1 - x);
                p.at(x, y) = static_cast<uint8_t>(dy < 4 && dx < cut[dy] ? 16 : DISPLAY_FACE);
            }
    });
}

void hud_housing(const mkdata_context& ctx, sheet& s, marking& m, int dy) {
    const float y = static_cast<float>(dy);
    const outline housing = {{150, 239 + y}, {150, 162 + y}, {202, 148 + y}, {204, 34 + y},
                             {438, 34 + y},  {440, 148 + y}, {492, 162 + y}, {492, 239 + y}};
    panel_surface(s.art, housing, 11u + static_cast<uint32_t>(dy));
    s.mark_polygon(housing, mask::PANEL);
    const rect window{HUD_WINDOW_FRONT.x, HUD_WINDOW_FRONT.y + dy, HUD_WINDOW_FRONT.w, HUD_WINDOW_FRONT.h};
    s.art.fill_rect(window.x - 4, window.y - 4, window.w + 8, window.h + 8, {26, 28, 32});
    s.art.frame(window.x - 4, window.y - 4, window.w + 8, window.h + 8, {110, 116, 124}, {16, 16, 18}, 1);
    s.mark(window, mask::HUD);
    // The up-front controls below the glass.
    for (int k = 0; k < 6; ++k) s.art.fill_rect(236 + k * 30, 229 + dy, 20, 7, {82, 86, 92});
    for (float sx : {158.0f, 484.0f}) screw(s.art, sx, 232 + y);
    lamp_unlit(ctx, s, m, 169, 205 + dy, AOA_LAMP_W, AOA_LAMP_H, "", mask::AOA_UP);
    lamp_unlit(ctx, s, m, 169, 183 + dy, AOA_LAMP_W, AOA_LAMP_H, "", mask::AOA_ZERO);
    lamp_unlit(ctx, s, m, 169, 164 + dy, AOA_LAMP_W, AOA_LAMP_H, "", mask::AOA_DOWN);
    lamp_unlit(ctx, s, m, 453, 183 + dy, NWS_LAMP_W, NWS_LAMP_H, "NWS", mask::NWS);
    label(ctx, m, 178, 154 + dy, "AOA");
}

void rwr_scope(const mkdata_context& ctx, sheet& s, marking& m) {
    round_bezel(s.art, 152, 284, 40, 3);
    s.mark(RWR_SCOPE_RECT, mask::RWR_SCOPE);
    m.steps.push_back([](indexed_picture& p) { rwr_scope_face(p, RWR_SCOPE_RECT.x, RWR_SCOPE_RECT.y); });
    for (const rwr_lamp_desc& l : rwr_lamps()) lamp_unlit(ctx, s, m, l.x, l.y, l.w, l.h, l.label, l.mask);
    label(ctx, m, 78, 329, "THREAT");
}

// The small attitude ball as it reads level, until the instrument draws it.
void small_adi(const mkdata_context& ctx, sheet& s, marking& m) {
    round_bezel(s.art, 482, 302, 23, 4);
    s.mark({460, 280, 45, 45}, mask::SMALL_ADI);
    m.steps.push_back([](indexed_picture& p) {
        for (int i = 0; i < 45; ++i) {
            const int w = static_cast<int>(std::trunc(std::sqrt(484.0 - (i - 22) * (i - 22))));
            for (int x = 482 - w; x <= 482 + w; ++x) p.at(x, 280 + i) = static_cast<uint8_t>(280 + i > 302 ? BALL_GROUND : BALL_SKY);
        }
    });
    label(ctx, m, 482, 328, "ADI");
}

const outline& front_panel_outline() {
    static const outline o = {{0, 300}, {54, 240}, {568, 240}, {640, 297.6f}, {640, 480}, {0, 480}};
    return o;
}

// The front cockpit: the head-up display on its housing and the instrument panel below it.
finished_panel front_panel(const mkdata_context& ctx) {
    sheet s;
    marking m;
    panel_surface(s.art, front_panel_outline(), 7u);
    s.mark_polygon(front_panel_outline(), mask::PANEL);
    // The glareshield's lip along the panel's top edge.
    s.art.line(54, 240.5f, 568, 240.5f, {20, 20, 22}, 2.0f);
    hud_housing(ctx, s, m, 0);

    for (const lamp_desc& l : instrument_lamps()) {
        const std::string name = l.name;
        if (name == "mfdf_on" || name == "gear" || name == "video" || name == "launch") continue;
        lamp_unlit(ctx, s, m, l.x, l.y, l.w, l.h, l.label, l.mask);
        if (name == "mfd_soi") lamp_unlit(ctx, s, m, 444, 465, l.w, l.h, l.label, mask::RIGHT_SOI);
    }
    display_face(s, m, {42, 340, 140, 140}, mask::LEFT_MFD, true);
    display_face(s, m, {456, 340, 140, 140}, mask::RIGHT_MFD, true);
    display_face(s, m, {439, 248, 124, 30}, mask::MESSAGE, false);
    rwr_scope(ctx, s, m);
    small_adi(ctx, s, m);
    readout_window(s, m, {513, 305, 65, 17}, mask::FUEL_FLOW);
    label(ctx, m, 545, 325, "FUEL FLOW");
    airspeed_dial(ctx, s, m);
    altimeter_dial(ctx, s, m);
    label(ctx, m, 320, 260, "MASTER ARM");
    // Beside the faces, not on them: a page covers its whole face, and the faces are restored
    // from one copy of the left face.
    label(ctx, m, 210, 346, "L MFD");
    label(ctx, m, 429, 346, "R MFD");
    for (auto [x, y] : std::vector<std::pair<float, float>>{{10, 470}, {630, 470}, {214, 470}, {424, 470}, {320, 340}})
        screw(s.art, x, y);
    return finish(s, m);
}

// The lower instrument panel, seen in the instrument view below the upper panel.
finished_panel lower_panel(const mkdata_context& ctx) {
    sheet s;
    marking m;
    const outline all = {{0, 240}, {640, 240}, {640, 480}, {0, 480}};
    panel_surface(s.art, all, 23u);
    s.mark_polygon(all, mask::PANEL);
    for (const lamp_desc& l : instrument_lamps()) {
        const std::string name = l.name;
        if (name == "gear" || name == "video") lamp_unlit(ctx, s, m, l.x, l.y, l.w, l.h, l.label, l.mask);
    }
    // The gear handle below its lamp.
    s.art.fill_rect(22, 352, 6, 44, {70, 72, 78});
    s.art.disc(25, 350, 9, {230, 230, 226});
    s.art.disc(25, 350, 5, {190, 40, 30});

    readout_window(s, m, {4, 414, 47, 13}, mask::CHAFF);
    readout_window(s, m, {4, 442, 47, 13}, mask::FLARES);
    label(ctx, m, 27, 405, "CHAFF");
    label(ctx, m, 27, 433, "FLARE");

    round_bezel(s.art, 320, 303, 30, 4);
    s.mark({290, 273, 61, 61}, mask::LARGE_ADI);
    readout_window(s, m, {222, 279, 20, 70}, mask::AOA_TAPE);
    readout_window(s, m, {404, 279, 20, 70}, mask::VVI_TAPE);
    label(ctx, m, 232, 266, "AOA");
    label(ctx, m, 414, 266, "VVI");

    readout_window(s, m, {268, 368, 29, 11}, mask::STEER_DIST);
    readout_window(s, m, {347, 368, 29, 11}, mask::STEER_BEARING);
    label(ctx, m, 282, 357, "RNG");
    label(ctx, m, 361, 357, "BRG");

    round_bezel(s.art, 321, 425, 42, 3);
    s.mark({279, 383, 84, 84}, mask::HSI);
    m.steps.push_back([](indexed_picture& p) {
        // The lubber line and the aircraft at the card's centre.
        put_line(p, 321, 383, 321, 387, SYMBOL_YELLOW);
        put_line(p, 315, 425, 327, 425, SYMBOL_YELLOW);
        put_line(p, 321, 420, 321, 432, SYMBOL_YELLOW);
        put_line(p, 318, 431, 324, 431, SYMBOL_YELLOW);
    });

    auto small_dial = [&](int cx, int cy, int mask_colour, const std::vector<std::pair<float, std::string>>& numbers,
                          const std::vector<float>& marks, const std::string& name) {
        round_bezel(s.art, static_cast<float>(cx), static_cast<float>(cy), 20, 3);
        s.mark({cx - 20, cy - 20, 40, 40}, mask_colour);
        ticks(m, cx, cy, marks, 16, 19);
        dial_numbers(ctx, m, cx, cy, 10, numbers);
        label(ctx, m, cx, cy - 33, name);
    };
    std::vector<float> rpm_marks, fuel_marks;
    std::vector<std::pair<float, std::string>> rpm_numbers, fuel_numbers;
    for (int k = 0; k <= 100; k += 10) rpm_marks.push_back(PI / 2 - k / 120.0f * 2 * PI);
    for (int k : {0, 50, 100}) rpm_numbers.push_back({PI / 2 - k / 120.0f * 2 * PI, k == 100 ? "10" : std::to_string(k / 10)});
    for (int q = 0; q <= 30000; q += 2500) fuel_marks.push_back(3.666239f - q / 30000.0f * 2 * PI);
    for (int q : {0, 10000, 20000}) fuel_numbers.push_back({3.666239f - q / 30000.0f * 2 * PI, std::to_string(q / 10000)});
    small_dial(413, 408, mask::RPM, rpm_numbers, rpm_marks, "RPM");
    small_dial(611, 398, mask::FUEL_GAUGE, fuel_numbers, fuel_marks, "FUEL");

    readout_window(s, m, {417, 457, 25, 14}, mask::STAGE);
    label(ctx, m, 400, 461, "AB");
    for (auto [x, y] : std::vector<std::pair<float, float>>{{8, 246}, {632, 246}, {8, 472}, {632, 472}, {180, 300}, {470, 300}})
        screw(s.art, x, y);
    return finish(s, m);
}

// The large display view: one display filling the middle of the screen. With `face_shows_3d` the
// face is the 3D window (the seeker's picture and the map are drawn into the 3D image).
finished_panel large_display_panel(const mkdata_context& ctx, bool face_shows_3d) {
    sheet s;
    marking m;
    const outline all = {{0, 0}, {640, 0}, {640, 480}, {0, 480}};
    panel_surface(s.art, all, 31u);
    s.mark_polygon(all, mask::PANEL);
    for (int k = 0; k < 6; ++k) {
        const float y = 50.0f + k * 72.0f;
        for (float x : {52.0f, 580.0f}) {
            s.art.fill_rect(static_cast<int>(x), static_cast<int>(y), 16, 26, {92, 94, 100});
            s.art.frame(static_cast<int>(x), static_cast<int>(y), 16, 26, {140, 144, 150}, {30, 30, 34}, 1);
        }
    }
    display_face(s, m, {80, 0, 480, 480}, face_shows_3d ? mask::KEY : mask::LARGE_DISPLAY, false);
    const lamp_desc& lamp = instrument_lamps().front();
    lamp_unlit(ctx, s, m, lamp.x, lamp.y, lamp.w, lamp.h, lamp.label, lamp.mask);
    return finish(s, m);
}

// The canopy seen looking aside (side: -1 left, 1 right, 0 behind) or straight up.
finished_panel canopy_panel(int side, bool overhead) {
    sheet s;
    marking m;
    std::vector<outline> parts;
    if (overhead) {
        parts.push_back({{0, 210}, {640, 250}, {640, 268}, {0, 228}});
        parts.push_back({{300, 0}, {340, 0}, {352, 480}, {288, 480}});
    } else if (side == 0) {
        parts.push_back({{170, 480}, {190, 330}, {230, 300}, {410, 300}, {450, 330}, {470, 480}});
        parts.push_back({{0, 40}, {640, 40}, {640, 70}, {0, 70}});
    } else {
        // The cockpit sill and the canopy rail along the bottom, the frame rising at the front.
        const float near = side < 0 ? 640.0f : 0.0f, far = side < 0 ? 0.0f : 640.0f;
        parts.push_back({{far, 400}, {near, 380}, {near, 480}, {far, 480}});
        parts.push_back({{near, 0}, {near + (far - near) * 0.08f, 0}, {near + (far - near) * 0.16f, 380}, {near, 380}});
    }
    uint32_t seed = 40u + static_cast<uint32_t>(side + 2) * 3u;
    for (const outline& o : parts) {
        panel_surface(s.art, o, seed++);
        s.mark_polygon(o, mask::PANEL);
    }
    return finish(s, m);
}

void write_picture(const mkdata_context& ctx, const std::string& name, const indexed_picture& p, bool rle) {
    write_data_file(ctx, "cockpit/" + name, bmp_bytes(p, game_palette(), rle));
}

// The 3D window's rows in a panel mask: the value that puts a level horizon on `horizon_row`.
float offset_for(const indexed_picture& mask, float horizon_row) {
    int top = 480, bottom = -1;
    for (int y = 0; y < mask.h; ++y)
        for (int x = 0; x < mask.w; ++x)
            if (mask.px[static_cast<size_t>(y) * mask.w + x] == 0) top = std::min(top, y), bottom = std::max(bottom, y);
    if (bottom < 0) return 0.0f;
    const float centre = top + (bottom - top + 1) * 0.5f;
    return (horizon_row - centre) / 320.0f;
}

struct view_line {
    std::string upper, lower, upper_mask, lower_mask;
    float value;
};

std::string name_of(const std::string& file) { return "hd:cockpit\\" + file; }

}  // namespace

void generate_cockpit_panels(const mkdata_context& ctx) {
    // The eye looks along the body's x axis where the head-up display draws its boresight: the
    // symbol projection puts that axis 0.1516 x 3.5756 units above the window's centre, 90 pixels
    // a unit, and the painter rounds it onto row 88 of the cockpit view. The world's direction
    // lands on that row's middle, so a level horizon and the display's horizon bar coincide.
    constexpr float HUD_BORESIGHT_UNITS = 0.1516f * 3.5756f;
    constexpr int HUD_PIXELS_PER_UNIT = 90;
    const int hud_bottom = HUD_WINDOW_FRONT.y + HUD_WINDOW_FRONT.h - 1;
    const float FRONT_HORIZON =
        static_cast<float>(hud_bottom + static_cast<int>(1.0f - (HUD_BORESIGHT_UNITS + 1.0f) * HUD_PIXELS_PER_UNIT)) + 0.5f;
    const finished_panel front = front_panel(ctx);
    const finished_panel lower = lower_panel(ctx);
    const finished_panel large = large_display_panel(ctx, false);
    const finished_panel large_3d = large_display_panel(ctx, true);

    // The head-up display view: the display's housing low on the screen, the world above it.
    sheet hud_sheet;
    marking hud_marks;
    hud_housing(ctx, hud_sheet, hud_marks, 240);
    const finished_panel hud_view = finish(hud_sheet, hud_marks);

    for (const auto& [name, panel] : std::vector<std::pair<std::string, const finished_panel*>>{
             {"front", &front}, {"hudview", &hud_view}, {"large", &large}, {"large3d", &large_3d}}) {
        if (panel != &large_3d) {
            write_picture(ctx, name + "_u.bmp", half(panel->picture, false), true);
            write_picture(ctx, name + "_l.bmp", half(panel->picture, true), true);
        }
        write_picture(ctx, name + "_um.bmp", half(panel->mask, false), true);
        write_picture(ctx, name + "_lm.bmp", half(panel->mask, true), true);
    }
    write_picture(ctx, "lower_l.bmp", half(lower.picture, true), true);
    write_picture(ctx, "lower_lm.bmp", half(lower.mask, true), true);

    indexed_picture blank;
    blank.w = 640;
    blank.h = 240;
    blank.px.assign(static_cast<size_t>(640) * 240, 0);
    write_picture(ctx, "blank.bmp", blank, true);

    // The views looking up show the canopy frames of the level views: every panel picture holds
    // a picture-store slot for the whole run, and the Control Center's pages need the rest.
    const char* canopy_names[] = {"left", "right", "behind", "overhead"};
    const finished_panel canopies[] = {canopy_panel(-1, false), canopy_panel(1, false), canopy_panel(0, false),
                                       canopy_panel(0, true)};
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::string("c_") + canopy_names[i];
        write_picture(ctx, n + "_u.bmp", half(canopies[i].picture, false), true);
        write_picture(ctx, n + "_l.bmp", half(canopies[i].picture, true), true);
        write_picture(ctx, n + "_um.bmp", half(canopies[i].mask, false), true);
        write_picture(ctx, n + "_lm.bmp", half(canopies[i].mask, true), true);
    }

    // The instrument view: the front panel's lower half on top, the lower panel under it.
    indexed_picture instrument_mask;
    instrument_mask.w = 640;
    instrument_mask.h = 480;
    instrument_mask.px = half(front.mask, true).px;
    const indexed_picture lower_mask_half = half(lower.mask, true);
    instrument_mask.px.insert(instrument_mask.px.end(), lower_mask_half.px.begin(), lower_mask_half.px.end());

    auto panel = [](const std::string& stem, float value) {
        return view_line{name_of(stem + "_u.bmp"), name_of(stem + "_l.bmp"), name_of(stem + "_um.bmp"),
                         name_of(stem + "_lm.bmp"), value};
    };
    const view_line outside{name_of("blank.bmp"), name_of("blank.bmp"), name_of("blank.bmp"), name_of("blank.bmp"), 0.0f};
    std::vector<view_line> lines;
    lines.push_back(panel("front", offset_for(front.mask, FRONT_HORIZON)));
    // The head-up display view: its window 240 rows lower, and the world with it.
    lines.push_back(panel("hudview", offset_for(hud_view.mask, FRONT_HORIZON + 240.0f)));
    lines.push_back({name_of("front_l.bmp"), name_of("lower_l.bmp"), name_of("front_lm.bmp"), name_of("lower_lm.bmp"),
                     offset_for(instrument_mask, FRONT_HORIZON - 240.0f)});
    lines.push_back(panel("large", 0.0f));
    for (int v = 4; v <= 9; ++v) lines.push_back(outside);
    lines.push_back(lines.front());
    for (int i = 0; i < 6; ++i) lines.push_back(panel(std::string("c_") + canopy_names[i % 3], 0.0f));
    // The large display with the seeker's picture or the map: the same pictures, the face open.
    const view_line large_3d_line{name_of("large_u.bmp"), name_of("large_l.bmp"), name_of("large3d_um.bmp"),
                                  name_of("large3d_lm.bmp"), 0.0f};
    lines.push_back(large_3d_line);
    lines.push_back(large_3d_line);
    lines.push_back(panel("c_overhead", 0.0f));

    std::string text;
    for (const view_line& l : lines) {
        char value[32];
        std::snprintf(value, sizeof value, "%.6f", static_cast<double>(l.value));
        text += l.upper + " " + l.lower + " " + l.upper_mask + " " + l.lower_mask + " " + value + "\r\n";
    }
    write_data_file(ctx, "cockpit/cockpit3.vew", text);
}
