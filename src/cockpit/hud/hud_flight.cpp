// The head-up display's flight symbols: heading, speed and altitude tapes, vertical velocity,
// pitch ladder, bank scale, flight-path symbol, break-away cross and the numeric readouts.
#include "cockpit/hud/hud_painters.h"

#include "frame/error.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Radians per degree; the roll scale's corner lambda turns its degree angles into radians with it.
constexpr double DEGREES = 3.141592653589793 / 180.0;
constexpr int TAPE_ROWS = 60;          // rows of the speed and altitude tapes
constexpr int TAPE_TOP = 140;          // the tapes' top row above the window's bottom
constexpr int TAPE_FOOT = 80;          // their last label row above the bottom
constexpr int BOX_GAP_TOP = 117, BOX_GAP_FOOT = 107;   // rows the readout boxes keep free
constexpr int LADDER_LABEL_GAP = 2;    // pixels between a rung's end and the label that follows it

// A clip rectangle for the life of the object, inside the one the caller set (which keeps every
// symbol within the window), and the caller's put back at the end.
struct clip_scope {
    // The caller's rectangle, kept whole so the destructor can put it back exactly.
    screen_rect saved;
    // Each edge is the tighter of the two, so a nested scope can only shrink the area; two scopes
    // nested over disjoint bands would leave nothing drawable.
    clip_scope(int x0, int x1, int y0, int y1) : saved(screen_clip_rect) {
        screen_clip_rect = {std::max(x0, saved.x0), std::min(x1, saved.x1), std::max(y0, saved.y0),
                            std::min(y1, saved.y1)};
    }
    ~clip_scope() { screen_clip_rect = saved; }
    // A copy would restore the saved rectangle a second time, possibly after a later scope had set
    // its own.
    clip_scope(const clip_scope&) = delete;
    clip_scope& operator=(const clip_scope&) = delete;
};

// Text rows and columns come from the HUD font, so label placement and the overlap test follow
// whatever font is loaded.
int line_height() { return hud_font.glyph_height; }
int glyph_width() { return hud_font.glyph_width; }

void line(int x0, int y0, int x1, int y1) { draw_line(x0, y0, x1, y1, HUD_COLOUR); }

// The heading tape's rows for its place: the tape's own row and the row its labels start on.
struct heading_tape_rows {
    int tape, labels;
    bool above;
};
// Places 3 and 4 put the tape at hud_window_bottom minus 110 and minus 160; places 1, 2 and any
// other value use minus 57. With place 1, bottom 200 and glyph height 8, the tape row is 143 and
// the labels start at 152; with place 2 they start at 130.
heading_tape_rows tape_rows(int place) {
    const int b = hud_window_bottom, h = line_height();
    const int yb = place == 3 ? b - 110 : (place == 4 ? b - 160 : b - 57);
    const bool above = place == 1;   // index line above the tape, labels below
    return {yb, above ? yb + 1 + h : yb - 5 - h, above};
}
// The half width of the band the heading labels may occupy; hud_heading_tape clips them to it and
// over_heading_labels tests against it.
constexpr int HEADING_LABELS_HALF_WIDTH = 40;

// True when a text at (x, y) would write over the heading tape's labels: the tape is read at a
// glance, so a ladder label that falls there gives way.
bool over_heading_labels(int x, int y, const char* text) {
    const hud_record& r = hud_values();
    // With the tape off or at a place outside 1 to 4 there are no labels to protect.
    if (r.heading_tape_on == 0 || r.heading_tape_place < 1 || r.heading_tape_place > 4) return false;
    const int top = tape_rows(r.heading_tape_place).labels, bottom = top + line_height() - 1;
    const int left = hud_centre_x - HEADING_LABELS_HALF_WIDTH, right = hud_centre_x + HEADING_LABELS_HALF_WIDTH;
    // Inclusive right and bottom edges, counting every character as one glyph width.
    const int x1 = x + static_cast<int>(std::strlen(text)) * glyph_width() - 1, y1 = y + line_height() - 1;
    // Two inclusive rectangles meet unless one lies wholly beyond the other on some side.
    return x <= right && x1 >= left && y <= bottom && y1 >= top;
}

// Rows [first, first + rows) of the tape strip to row y, never reading past the strip's last row.
void copy_tape_rows(int x, int y, int first, int rows) {
    const sprite_record& strip = hud_pictures[HUD_PICTURE_TAPE];
    // A missing strip or a negative start draws nothing.
    if (strip.pixels == nullptr || first < 0) return;
    // A strip of 80 rows asked for 60 rows from row 70 gives 10.
    rows = std::min(rows, strip.height - first);
    if (rows <= 0) return;
    screen_blit(x, y, strip.pixels, 0, first, strip.width, rows, strip.width, 0);
}

// The tapes' strip offset: 20 rows repeat, so the value only moves the strip within them.
int tape_offset(long long scaled) { return 40 - static_cast<int>(scaled % 20); }

// The first label's row for a strip offset a.
int label_row0(int a) { return hud_window_bottom - TAPE_TOP + (a > 4 ? 24 - a : 4 - a); }

// Draws the tape labels through the rows a tape shows: all of it, or around the readout box.
void draw_tape_labels(int x, int columns, bool boxed, const char* const texts[4], int y0) {
    const int b = hud_window_bottom;
    // Labels sit 20 rows apart, and an empty text marks a slot left blank.
    auto draw_all = [&] {
        for (int k = 0; k < 4; ++k)
            if (texts[k][0] != '\0') hud_draw_text(x, y0 + 20 * k, texts[k]);
    };
    const int x1 = x + columns * glyph_width() - 1;
    if (!boxed) {
        clip_scope clip(x, x1, b - TAPE_TOP, b - TAPE_FOOT);
        draw_all();
        return;
    }
    {
        // Boxed, the labels are drawn twice: clipped to the band above the readout box, then, once
        // that scope has ended, to the band below it, so rows b−116 to b−108 stay clear for the
        // box.
        clip_scope clip(x, x1, b - TAPE_TOP, b - BOX_GAP_TOP);
        draw_all();
    }
    clip_scope clip(x, x1, b - BOX_GAP_FOOT, b - TAPE_FOOT);
    draw_all();
}

void draw_tape_strip(int x, int a, bool boxed, int second_rows) {
    const int b = hud_window_bottom;
    if (!boxed) {
        copy_tape_rows(x, b - TAPE_TOP, a, TAPE_ROWS);
        return;
    }
    // 24 rows from offset a fill b−140 to b−117, the band above the box.
    copy_tape_rows(x, b - TAPE_TOP, a, 24);
    // The lower part starts 33 rows down; reading from a+13 rather than a+33 shows the same
    // pattern, since the strip repeats every 20 rows, and reads 20 rows less far into the strip.
    copy_tape_rows(x, b - BOX_GAP_FOOT, a + 13, second_rows);
}

// Output longer than HUD_TEXT_SIZE−1 characters is cut off by snprintf.
void decimal(char* text, long long value) { std::snprintf(text, HUD_TEXT_SIZE, "%lld", value); }

}  // namespace

// ---- Heading tape ----

void hud_heading_tape() {
    const hud_record& r = hud_values();
    const int place = r.heading_tape_place;
    if (place < 1 || place > 4) raise_quo_error("Heading tape location invalid!", "", HUD_ERROR_NUMBER);
    const int cx = hud_centre_x, h = line_height();
    const heading_tape_rows rows = tape_rows(place);
    const int yb = rows.tape;
    const bool above = rows.above;
    // The tick row is 3 rows from the tape row on the labels' side, so the ticks lie between the
    // index line and the labels.
    const int t = above ? yb + 3 : yb - 3;
    if (above) line(cx, yb + 1, cx, yb - 4);
    else line(cx, yb + 3, cx, yb + 8);

    const float heading = std::isfinite(r.heading) ? r.heading : 0.0f;
    // q is the heading rounded to a whole degree, in tens; f is what lies past 10·q. Heading 47.6
    // gives q 4, f 7.6, so label 50 is set at cx + 2.4·hud_heading_scale; heading 43 gives label
    // 40 at cx − 3·hud_heading_scale.
    const int q = hud_trunc(heading + 0.5f) / 10;
    const float f = heading - 10.0f * static_cast<float>(q);
    int x0 = 0, value = 0;
    if (f < 5.0f) {
        x0 = hud_trunc(static_cast<float>(cx) - hud_heading_scale * f);
        value = 10 * q;
    } else {
        x0 = hud_trunc(static_cast<float>(cx) + hud_heading_scale * (10.0f - f));
        value = 10 * q + 10;
    }
    // Heading 356 rounds to label 360, which is shown as 00.
    if (value == 360) value = 0;
    {
        // Ticks at 0 and ±33 carry the labels, which are drawn 33 pixels apart; ±16, ±17 and ±49
        // fall between them, and the clip keeps only those within 39 of centre.
        clip_scope clip(cx - 39, cx + 39, t, t + 4);
        for (int dx : {-33, 0, 33, -49, -17, 16, 49}) line(x0 + dx, t, x0 + dx, t + 4);
    }
    {
        const int label_y = rows.labels;
        clip_scope clip(cx - HEADING_LABELS_HALF_WIDTH, cx + HEADING_LABELS_HALF_WIDTH, label_y, label_y + h - 1);
        for (int k = -1; k <= 1; ++k) {
            const int v = value + 10 * k;
            // Floored: the label left of 0 degrees shows 35.
            const int tens = v >= 0 ? v / 10 : -((-v + 9) / 10);
            char text[HUD_TEXT_SIZE];
            // Wrapped into 0..35, so the label right of 350 shows 00.
            std::snprintf(text, sizeof text, "%02d", ((tens % 36) + 36) % 36);
            const int width = static_cast<int>(std::strlen(text)) * glyph_width();
            // Centred on its tick.
            hud_draw_text(x0 + 33 * k - width / 2, label_y, text);
        }
    }
    if (r.steering_cue_on == 0) return;
    // One step of 360 each way, which brings any angle within ±540 into −180..180.
    auto half_turn = [](float a) {
        if (a > 180.0f) a -= 360.0f;
        if (a < -180.0f) a += 360.0f;
        return a;
    };
    const float steer = std::isfinite(r.steering_heading) ? r.steering_heading : 0.0f;
    // Steer 350 and heading 10 give −10 − 10 = −20, a turn of 20 degrees the short way.
    const float d = half_turn(half_turn(steer) - half_turn(heading));
    int x = cx;
    // Past 11.8 degrees either way the cue is pinned at the clip edge, 39 from centre; otherwise
    // it sits at the scaled difference, rounded.
    if (std::fabs(d) > 11.8f) x = d > 0.0f ? cx + 39 : cx - 39;
    else if (d != 0.0f) x = cx + hud_trunc(hud_heading_scale * d + 0.5f);
    // The caret's point lies toward the ticks and its arms open away from them.
    const int tip = above ? t - 2 : t + 6, ends = above ? t - 7 : t + 11;
    line(x, tip, x - 5, ends);
    line(x, tip, x + 5, ends);
}

// ---- Pitch ladder ----

void hud_rung_solid(int x1, int y1, int x2, int y2) {
    const int ax = hud_trunc(x1 + 0.4 * (x2 - x1) + 0.5), ay = hud_trunc(y1 + 0.4 * (y2 - y1) + 0.5);
    const int bx = hud_trunc(x1 + 0.6 * (x2 - x1) + 0.5), by = hud_trunc(y1 + 0.6 * (y2 - y1) + 0.5);
    line(x1, y1, ax, ay);
    line(bx, by, x2, y2);
}

void hud_rung_dashed(int x1, int y1, int x2, int y2) {
    const int ax = hud_trunc(x1 + 0.4 * (x2 - x1) + 0.5), ay = hud_trunc(y1 + 0.4 * (y2 - y1) + 0.5);
    const int bx = hud_trunc(x1 + 0.6 * (x2 - x1) + 0.5), by = hud_trunc(y1 + 0.6 * (y2 - y1) + 0.5);
    // The same middle gap as the solid rung, used for the negative-pitch rungs.
    draw_dashed_line(x1, y1, ax, ay, HUD_COLOUR, 5, 5);
    draw_dashed_line(bx, by, x2, y2, HUD_COLOUR, 5, 5);
}

// (c, n) is the rung's direction, so (−n, c) is square to it; each tip runs length pixels that way
// from both ends, and direction ±1 picks the side.
void hud_ladder_tips(float c, float n, int x1, int y1, int x2, int y2, int direction, int length, int colour) {
    const int m = hud_trunc(0.5f + static_cast<float>(length) * c);
    const int o = hud_trunc(0.5f - static_cast<float>(length) * n);
    draw_line(x1, y1, x1 + direction * o, y1 + direction * m, colour);
    draw_line(x2, y2, x2 + direction * o, y2 + direction * m, colour);
}

void hud_pitch_ladder() {
    const hud_record& r = hud_values();
    // Rungs are laid out about the flight-path point, not the window centre.
    const hud_pixel origin = hud_point_pixel(r.velocity_vector_x, r.velocity_vector_y);
    const int cy = hud_centre_y;
    const float pitch = std::isfinite(r.ladder_pitch) ? std::clamp(r.ladder_pitch, -1.0e6f, 1.0e6f) : 0.0f;
    // base is the pitch truncated toward zero to a multiple of 5; the branch below moves the
    // reference to the nearest multiple, leaving from within ±2.5. Pitch 8 gives base 5, d 3,
    // reference 10, from −2; pitch −8 gives base −5, d −3, reference −10, from 2.
    const int base = hud_trunc(pitch) / 5 * 5;
    const float d = pitch - static_cast<float>(base);
    int reference = base;
    float from = d;
    if (d <= -2.5f) {
        reference = base - 5;
        from = d + 5.0f;
    } else if (d >= 2.5f) {
        reference = base + 5;
        from = d - 5.0f;
    }
    const int s = hud_trunc(hud_pitch_scale * from + static_cast<float>(cy)) - cy;
    const float roll = std::isfinite(r.ladder_roll) ? r.ladder_roll : 0.0f;
    const float e = -roll * 0.0174533f;
    const float c = std::cos(e), n = std::sin(e);
    // Beyond 90 degrees of bank the rung is drawn the other way round, so the two labels trade
    // roles below.
    const bool swapped = std::abs(hud_trunc(-roll)) > 90;
    const int h = line_height();

    struct label {
        int x, y;
        char text[HUD_TEXT_SIZE];
    };
    // Room for 13 rungs with two labels each; the horizon adds none.
    label labels[26];
    int count = 0;
    // i = 0 is the reference rung; each step is 5 degrees and 5·hud_pitch_scale pixels, with angle
    // falling as y grows.
    for (int i = -6; i <= 6; ++i) {
        const int angle = reference - 5 * i;
        const float y = hud_pitch_scale * 5.0f * static_cast<float>(i) + static_cast<float>(s);
        // The horizon is 70 pixels long, every other rung 60.
        const float half = angle == 0 ? 35.0f : 30.0f;
        // Rotates a point on the level rung by e about the flight-path point, then rounds it.
        auto turn = [&](float x, int* X, int* Y) {
            *X = hud_trunc(x * c - y * n + static_cast<float>(origin.x) + 0.5f);
            *Y = hud_trunc(x * n + y * c + static_cast<float>(origin.y) + 0.5f);
        };
        int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
        turn(-half, &X1, &Y1);
        turn(half, &X2, &Y2);
        if (angle < 0) hud_rung_dashed(X1, Y1, X2, Y2);
        else hud_rung_solid(X1, Y1, X2, Y2);
        if (angle == 0) continue;   // the horizon has neither tips nor labels
        // Tips point one way on climb rungs and the other on dive rungs.
        hud_ladder_tips(c, n, X1, Y1, X2, Y2, angle > 0 ? 1 : -1, 3, HUD_COLOUR);
        const int magnitude = std::abs(angle);
        // Past 90 the ladder counts back, so 95 shows 85.
        const int shown = magnitude <= 90 ? magnitude : 180 - magnitude;
        label& left = labels[count++];
        label& right = labels[count++];
        std::snprintf(left.text, sizeof left.text, "%d", shown);
        // The right label keeps the first two characters only.
        std::memcpy(right.text, left.text, 2);
        right.text[2] = '\0';
        left.x = X1;
        left.y = Y1;
        right.x = X2;
        right.y = Y2;
        label& moved = swapped ? right : left;
        // Moved by its whole banked width, rounded up: rounded down, a bank leaves its last column
        // on the rung's end.
        moved.x -= static_cast<int>(std::ceil(static_cast<float>(std::strlen(moved.text)) * 6.0f * std::fabs(c)));
        // The other label begins past the rung's end and its tip by the blank column the moved
        // one keeps on its right: set on the tip, "5" read as "6" and "15" as "45".
        label& beyond = swapped ? left : right;
        beyond.x += hud_trunc(static_cast<float>(LADDER_LABEL_GAP) * std::fabs(c) + 0.5f);
        // Half a text row, scaled by the bank's cosine, moves both labels so they centre on the
        // rung.
        const int up = hud_trunc(static_cast<float>(h / 2) * std::fabs(c));
        left.y -= up;
        right.y -= up;
    }
    // Labels are drawn after every rung, and any that would cover the heading tape's labels is
    // dropped.
    for (int k = 0; k < count; ++k)
        if (!over_heading_labels(labels[k].x, labels[k].y, labels[k].text))
            hud_draw_text(labels[k].x, labels[k].y, labels[k].text);
}

// ---- Flight-path symbol, bank scale, break-away cross ----

void hud_flight_path_symbol() {
    const hud_record& r = hud_values();
    const glyph_strip_font& font = hud_font;
    // Without the font strip, or with one too narrow to hold the symbol's columns, nothing is
    // drawn.
    if (font.pixels == nullptr || font.strip_width < HUD_FPM_COLUMN + HUD_FPM_WIDTH) return;
    const hud_pixel p = hud_point_pixel(r.velocity_vector_x, r.velocity_vector_y);
    // The symbol is a glyph-high slice of the font strip, placed so its centre falls on the
    // flight-path point.
    screen_blit(p.x - HUD_FPM_CENTRE_X, p.y - HUD_FPM_CENTRE_Y, font.pixels, HUD_FPM_COLUMN, 0, HUD_FPM_WIDTH,
                font.glyph_height, font.strip_width, 0);
}

void hud_roll_scale() {
    const hud_record& r = hud_values();
    // The scale turns about a point 54 rows from the window centre.
    const int cx = hud_centre_x, oy = hud_centre_y + 54;
    for (const hud_roll_tick& k : hud_roll_ticks) line(cx + k.inner_x, oy + k.inner_y, cx + k.outer_x, oy + k.outer_y);
    const float roll = std::isfinite(r.ladder_roll) ? std::clamp(r.ladder_roll, -1.0e6f, 1.0e6f) : 0.0f;
    const int a = hud_trunc(roll);
    // The pointer shows only within ±90 degrees of bank.
    if (a < -90 || a > 90) return;
    // The sine is negated because screen rows run opposite to the usual y axis.
    auto corner = [&](int degrees, double radius) {
        const double phi = degrees * DEGREES;
        return hud_pixel{cx + hud_trunc(radius * std::cos(phi)), oy + hud_trunc(-radius * std::sin(phi))};
    };
    // Tip at radius 28 along a−90, base corners at radius 34, 6 degrees either side; level wings,
    // a = 0, put the tip at (cx, oy + 28).
    const hud_pixel tip = corner(a - 90, 28.0), base1 = corner(a - 84, 34.0), base2 = corner(a - 96, 34.0);
    line(tip.x, tip.y, base1.x, base1.y);
    line(tip.x, tip.y, base2.x, base2.y);
    line(base2.x, base2.y, base1.x, base1.y);
}

void hud_breakaway_cross() {
    // An X between opposite corners of the ±1 square, in the units draw_hud_line takes from the
    // window's left and bottom.
    draw_hud_line(hud_window_left, hud_window_bottom, -1.0f, -1.0f, 1.0f, 1.0f, HUD_COLOUR);
    draw_hud_line(hud_window_left, hud_window_bottom, -1.0f, 1.0f, 1.0f, -1.0f, HUD_COLOUR);
}

// ---- Speed and altitude tapes, vertical velocity ----

void hud_speed_tape() {
    const hud_record& r = hud_values();
    const int left = hud_window_left, b = hud_window_bottom, h = line_height(), w = glyph_width();
    // The flag picks calibrated or true airspeed, and the letter beside the tape names which.
    const long long speed = r.speed_calibrated != 0 ? r.calibrated_airspeed : r.true_airspeed;
    const char* letter = r.speed_calibrated != 0 ? "C" : "T";
    const bool boxed = r.speed_box_on != 0;
    // Mode 4 leaves out the tape, its labels and the box's pointed end.
    const bool gun = r.hud_mode == 4;
    if (!gun) {
        hud_draw_text(left + 36, b - 112 - h - 1, letter);
        // The strip moves 0.4 rows per unit of speed, so its 20-row repeat covers 50 units, the
        // label spacing; speed 305 gives 122 and offset 38.
        const int a = tape_offset(10 * speed / 25);
        draw_tape_strip(left + 20, a, boxed, 27);

        long long tens = speed / 10;
        // Rounds down to a multiple of 5 tens: speed 347 gives 30, and the labels read 40, 35, 30,
        // 25.
        tens -= (tens + 5) % 5;
        char texts[4][HUD_TEXT_SIZE];
        const char* shown[4];
        for (int k = 0; k < 4; ++k) {
            const long long v = tens + 10 - 5 * k;
            texts[k][0] = '\0';
            if (v >= 0) decimal(texts[k], v);
            shown[k] = texts[k];
        }
        draw_tape_labels(left + 4, 3, boxed, shown, label_row0(a));
    }
    if (r.speed_cue_on != 0) {
        const long long cue = r.speed_cue;
        int y = 0;
        // Within ±70 the cue moves 0.4 rows per unit, the tape's scale: speed 300 with cue 320
        // gives b−120, and a cue equal to the speed lands on the index at b−112. Beyond that it is
        // pinned at a tape end.
        if (cue >= speed + 70) y = b - TAPE_TOP;
        else if (cue <= speed - 70) y = b - TAPE_FOOT;
        else y = b - TAPE_TOP + static_cast<int>((speed + 70 - cue) * 10 / 25);
        line(left + 36, y, left + 39, y - 3);
        line(left + 36, y, left + 39, y + 3);
    }
    line(left + 36, b - 112, left + 36 + w, b - 112);
    if (!boxed) return;
    char text[HUD_TEXT_SIZE];
    decimal(text, speed);
    // The readout fills the rows the labels and strip left clear.
    hud_draw_text(left + 2, b - 116, text);
    if (gun) hud_draw_text(left + 36, b - 112 - h + 4, letter);
    line(left, b - 116, left + 30, b - 116);
    line(left, b - 108, left + 30, b - 108);
    line(left, b - 116, left, b - 108);
    // Square end in mode 4; otherwise the box points at the index line.
    if (gun) {
        line(left + 30, b - 116, left + 30, b - 108);
    } else {
        line(left + 30, b - 116, left + 36, b - 112);
        line(left + 30, b - 108, left + 36, b - 112);
    }
}

void hud_alt_tape() {
    const hud_record& r = hud_values();
    const int left = hud_window_left, b = hud_window_bottom, w = glyph_width();
    const long long altitude = r.altitude;
    const bool boxed = r.altitude_box_on != 0;
    // One row per 25 units, so the 20-row repeat spans 500 units, the label spacing; altitude 1250
    // gives 50 and offset 30.
    const int a = tape_offset(altitude / 25);
    draw_tape_strip(left + 174, a, boxed, 28);

    char texts[4][HUD_TEXT_SIZE];
    const char* shown[4];
    bool ended = false;
    for (int k = 0; k < 4; ++k) {
        texts[k][0] = '\0';
        shown[k] = texts[k];
        if (ended) continue;
        // Labels run from 1000 above to 500 below the altitude, in thousands with a half step:
        // 3700 shows " 3.5".
        const long long m = altitude - 500 * k + 1000;
        const long long thousands = m / 1000, halves = (m % 1000) / 500 * 5;
        std::snprintf(texts[k], HUD_TEXT_SIZE, "%2lld.%01lld", thousands, halves);
        // Once a label reads 0.0 the ones after it stay blank.
        ended = thousands == 0 && halves == 0;
    }
    draw_tape_labels(left + 189, 4, boxed, shown, label_row0(a));

    // The box spans left+183 to left+224 and points to the tape at left+175.
    if (boxed) {
        line(left + 183, b - 116, left + 175, b - 112);
        line(left + 183, b - 108, left + 175, b - 112);
        line(left + 183, b - 116, left + 224, b - 116);
        line(left + 183, b - 108, left + 224, b - 108);
        line(left + 217, b - 116, left + 217, b - 108);
        char text[HUD_TEXT_SIZE];
        decimal(text, altitude);
        hud_draw_text(left + 182, b - 116, text);
    }
    line(left + 169, b - 112, left + 171 + w, b - 112);
}

void hud_vvi_scale() {
    const hud_record& r = hud_values();
    const sprite_record& scale = hud_pictures[HUD_PICTURE_VVI];
    const int left = hud_window_left, b = hud_window_bottom;
    if (scale.pixels != nullptr)
        screen_blit(left + 154, b - 137, scale.pixels, 0, 0, scale.width, scale.height, scale.width, 0);
    const int v = std::clamp(r.vertical_speed, -6000, 6000);
    // One row per 240 units: 6000, 0 and −6000 put the pointer at b + height − 188, − 163 and −
    // 138.
    const int y = b + scale.height + (-v - 6000) / 240 - 138;
    line(left + 153, y, left + 149, y - 2);
    line(left + 153, y, left + 149, y + 2);
    line(left + 149, y - 2, left + 149, y + 2);
}

// ---- Readouts ----

void hud_readouts() {
    const hud_record& r = hud_values();
    const int left = hud_window_left, b = hud_window_bottom, cx = hud_centre_x, cy = hud_centre_y;
    char text[HUD_TEXT_SIZE];
    if (r.time_compression_on != 0) {
        // A factor of 16 shows "1x".
        decimal(text, r.compression_factor);
        text[1] = 'x';   // only the first digit shows
        text[2] = '\0';
        hud_draw_text(hud_trunc(left + 7.49), hud_trunc(b - 44.5), text);
    }
    if (r.h_letter_on != 0) hud_draw_text(left, hud_trunc(b - 44.5), "H");
    if (r.mach_on != 0) {
        // Always three decimals, with the point kept.
        std::snprintf(text, sizeof text, "%#1.3f", static_cast<double>(r.mach));
        hud_draw_text(left, hud_trunc(b - 17.5), text);
    }
    if (r.load_factor_on != 0) {
        std::snprintf(text, sizeof text, "%#.1f", static_cast<double>(r.load_factor));
        hud_draw_text(hud_trunc(left + 10.7), hud_trunc(b - 161.5), text);
    }
    if (r.boresight_cross_on != 0) {
        // A cross centred 49 rows from the window centre, its four arms kept 3 pixels clear of the
        // middle.
        const int y = cy - 49;
        line(cx - 11, y, cx - 3, y);
        line(cx + 11, y, cx + 3, y);
        line(cx, cy - 60, cx, cy - 52);
        line(cx, cy - 38, cx, cy - 46);
    }
}

void hud_mode_name() {
    const hud_record& r = hud_values();
    const int left = hud_window_left, y = hud_trunc(hud_window_bottom - 8.5);
    // A mode past the names table shows no name.
    if (r.hud_mode < HUD_MODE_COUNT) hud_draw_text(left, y, hud_mode_names[r.hud_mode]);
    if (r.combat_label_on == 0) return;
    // Only values 1 and 2 have a label.
    const char* label = r.combat_label == 1 ? "DGFT" : (r.combat_label == 2 ? "MSL" : nullptr);
    if (label != nullptr) hud_draw_text(hud_trunc(left + 37.45), y, label);
}

void hud_store_readout() {
    const hud_record& r = hud_values();
    if (r.store_name >= HUD_STORE_NAME_COUNT) return;
    const int left = hud_window_left, y = hud_trunc(hud_window_bottom - 26.5);
    hud_draw_text(hud_trunc(left + 21.4), y, hud_store_names[r.store_name]);
    // Store 0 shows its name with no count.
    if (r.store_name == 0) return;
    char text[HUD_TEXT_SIZE];
    decimal(text, r.store_count);
    hud_draw_text(left, y, text);
}

void hud_steer_readout() {
    const hud_record& r = hud_values();
    const bool ils = r.hud_mode == 1;
    char text[HUD_TEXT_SIZE];
    // n is the length written, or the length that would have been written had the buffer been
    // large enough.
    int n = std::snprintf(text, sizeof text, "%3d?", r.steer_range);
    // Clamped so the text added below starts inside the buffer even when snprintf cut off or
    // failed.
    n = std::clamp(n, 0, HUD_TEXT_SIZE - 1);
    if (ils) {
        // The name field need not hold its end: take no more than it has.
        const size_t length = strnlen(r.steer_base_name, sizeof r.steer_base_name);
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%.*s", static_cast<int>(length),
                      r.steer_base_name);
    } else {
        // Steer points are shown counting from 1, left-aligned in two columns.
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%-2lld",
                      static_cast<long long>(r.steer_point_index) + 1);
    }
    const int x = ils ? hud_trunc(hud_window_left + 160.5) : hud_trunc(hud_window_left + 171.2);
    hud_draw_text(x, hud_trunc(hud_window_bottom - 8.5), text);
}

void hud_time_readout() {
    const hud_record& r = hud_values();
    char text[HUD_TEXT_SIZE];
    // A value of 125 shows "02:05".
    std::snprintf(text, sizeof text, "%02d:%02d", r.time_readout / 60, r.time_readout % 60);
    hud_draw_text(hud_window_left + 171, hud_window_bottom - 17, text);
}

void hud_range_readout() {
    const hud_record& r = hud_values();
    char text[HUD_TEXT_SIZE];
    // One decimal, at least three characters wide.
    std::snprintf(text, sizeof text, "%#3.1f", static_cast<double>(r.target_range));
    hud_draw_text(hud_window_left + 171, hud_window_bottom - 26, text);
}

void hud_closure_readout() {
    const hud_record& r = hud_values();
    char text[HUD_TEXT_SIZE];
    // The sign always shows: 35 gives " +35k".
    std::snprintf(text, sizeof text, "%+4dk", r.closure);
    hud_draw_text(hud_window_left + 171, hud_window_bottom - 17, text);
}

namespace {

// The ground elevation's row in the fraction hud_text takes; the radar altitude uses 0.4.
constexpr float GROUND_ELEVATION_ROW = 0.56f;

// A label and its number through the HUD-unit text, as the height readouts show them.
void labelled_number(const char* label, int32_t value, float v, char (&number)[HUD_TEXT_SIZE], menu_line* lines) {
    std::snprintf(number, HUD_TEXT_SIZE, "%d", value);
    // lines[0] links to lines[1], which ends the chain; both and the number's text belong to the
    // caller, so lines[1] stays valid for the radar altitude's box after hud_text returns.
    lines[0] = {0.6f, v, label, &lines[1]};
    lines[1] = {0.8f, v, number, nullptr};
    hud_text(hud_window_left, hud_window_bottom, lines, hud_font);
}

}  // namespace

void hud_ground_elev_readout() {
    char number[HUD_TEXT_SIZE];
    menu_line lines[2];
    // Low enough that the radar altitude's box on the line above leaves its letters whole.
    labelled_number("aL ", hud_values().ground_height, GROUND_ELEVATION_ROW, number, lines);
}

void hud_radar_alt_readout() {
    char number[HUD_TEXT_SIZE];
    menu_line lines[2];
    labelled_number("R ", hud_values().height_above_ground, 0.4f, number, lines);
    thick_box_record box{};
    // The box is sized to the number's length and set around lines[1].
    hud_menu_highlight(static_cast<int>(std::strlen(number)), hud_window_left, hud_window_bottom, hud_font, lines[1],
                       &box);
    draw_thick_box(box);
}
