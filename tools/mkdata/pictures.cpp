// The frame's pictures: opening, title, intro, information, exit and end pictures, the panels, the pointer, the screenshot template.
#include "picture.h"

#include <algorithm>
#include <cmath>

namespace {

// Every frame picture is 640 by 480, and the text calls centre on W / 2.
constexpr int W = 640, H = 480;
constexpr float PI = 3.14159265f;

// Fields in lettering order: top fill, bottom fill, outline colour, outline width, shadow, shadow
// alpha; gold shades from pale yellow to orange with a 2-pixel dark outline.
lettering gold() { return {{255, 238, 160}, {214, 120, 30}, {30, 16, 8}, 2.0f, 4, 0.6f}; }
lettering silver() { return {{250, 250, 255}, {150, 160, 180}, {10, 12, 20}, 1.5f, 3, 0.5f}; }
// The same colour at both ends gives a flat fill, with no outline and only a shadow of 2.
lettering plain(colour c) { return {c, c, {0, 0, 0}, 0.0f, 2, 0.5f}; }

// Quantises with dithering from index 0, so black can be chosen; the panels use an undithered
// quantise instead.
void write_picture(const mkdata_context& ctx, const std::string& name, const canvas& c) {
    write_data_file(ctx, name, bmp_bytes(quantise(c, true), game_palette()));
}

// Values follow the field order of landscape_style: sky stops, haze, near and far land, sun
// colour, sun_x, sun_y, sun_r, horizon, seed, stars; the day sun sits high at (520, 70) over a
// horizon at row 330.
landscape_style day_sky(uint32_t seed) {
    return {{{40, 80, 160}, {100, 150, 215}, {190, 215, 240}}, {200, 215, 235}, {48, 84, 40}, {90, 110, 120},
            {255, 250, 220}, 520, 70, 16, 330, seed, false};
}
// The dusk sun sits at row 300 with radius 22, so it reaches the horizon at row 318.
landscape_style dusk_sky(uint32_t seed) {
    return {{{30, 30, 80}, {120, 60, 110}, {240, 120, 50}, {255, 200, 110}}, {230, 150, 110}, {30, 24, 30},
            {110, 70, 90}, {255, 200, 120}, 420, 300, 22, 318, seed, false};
}
// Night turns stars on and uses a pale disc of radius 14 high at (120, 90) as its sun.
landscape_style night_sky(uint32_t seed) {
    return {{{2, 4, 16}, {10, 20, 54}, {40, 60, 110}}, {50, 66, 110}, {8, 12, 18}, {30, 40, 66}, {230, 236, 255},
            120, 90, 14, 340, seed, true};
}

// jet_x and jet_y place the fighter; its contrail runs from 40 right and 90 below the jet to 260
// right and 300 below, and is drawn first so the jet covers its start.
void title_picture(const mkdata_context& ctx, const std::string& name, const landscape_style& s, float jet_x, float jet_y) {
    canvas c(W, H);
    draw_landscape(c, s, H, 4);
    draw_contrail(c, jet_x + 40, jet_y + 90, jet_x + 260, jet_y + 300, 0.5f);
    draw_fighter(c, jet_x, jet_y, 95, -0.75f, {26, 30, 40});
    // The darkening falls linearly from alpha 0.25 at row 0 to almost nothing at row 179 (row 90
    // gets 0.125), so the title stands out against a bright sky.
    for (int y = 0; y < 180; ++y) c.fill_rect(0, y, W, 1, {0, 0, 0}, 0.25f * (1.0f - static_cast<float>(y) / 180.0f));
    draw_text_centred(ctx, c, face::sans_condensed_bold, 104, "TORVANE", W / 2, 24, gold());
    draw_text_centred(ctx, c, face::sans_bold, 22, "AIR COMBAT SIMULATOR", W / 2, 140, silver());
    c.fill_rect(0, 440, W, 40, {0, 0, 0}, 0.45f);
    draw_text_centred(ctx, c, face::sans_condensed, 15, "Copyright 1996 Northwind Software.  All rights reserved.", W / 2,
                      452, plain({220, 220, 220}));
    write_picture(ctx, name, c);
}

void opening_splash(const mkdata_context& ctx) {
    canvas c(W, H);
    c.vertical_gradient(0, H, {{4, 6, 20}, {16, 26, 60}, {4, 6, 20}});
    c.glow(W / 2.0f, 200, 260, {60, 90, 170}, 0.5f);
    // The company's emblem: a ring with a fighter climbing through it.
    for (int i = 0; i < 3; ++i) c.disc(W / 2.0f, 190, 120.0f - i * 6, i == 1 ? colour{16, 26, 60} : colour{190, 200, 220});
    // Over the three discs of radius 120 (light), 114 (dark) and 108 (light), this disc of 104
    // fills the middle, leaving rings 6, 6 and 4 pixels wide.
    c.disc(W / 2.0f, 190, 104, {20, 34, 80});
    c.glow(W / 2.0f, 150, 120, {120, 170, 255}, 0.4f);
    draw_contrail(c, W / 2.0f + 30, 260, W / 2.0f + 110, 330, 0.35f);
    draw_fighter(c, W / 2.0f, 180, 88, -0.35f, {220, 226, 240});
    draw_text_centred(ctx, c, face::sans_bold, 40, "NORTHWIND SOFTWARE", W / 2, 330, silver());
    draw_text_centred(ctx, c, face::serif_bold, 22, "presents", W / 2, 384, plain({200, 210, 235}));
    write_picture(ctx, "fmv/mig29.bmp", c);
}

void opening_scene(const mkdata_context& ctx) {
    canvas c(W, H);
    landscape_style s = dusk_sky(11);
    // Moves the dusk sun from x 420 to 180, keeping the right side clear for the jets.
    s.sun_x = 180;
    draw_landscape(c, s, H, 4);
    draw_contrail(c, 400, 210, 600, 120, 0.4f);
    draw_contrail(c, 330, 270, 530, 180, 0.4f);
    // Both jets share heading -2.1, and each contrail starts 40 right of and 20 above its fighter,
    // then runs 200 right and 90 up.
    draw_fighter(c, 360, 230, 70, -2.1f, {20, 16, 24});
    draw_fighter(c, 290, 290, 58, -2.1f, {20, 16, 24});
    // Rows 400 to 479 are darkened behind the captions at 412 and 442.
    c.fill_rect(0, 400, W, 80, {0, 0, 0}, 0.5f);
    draw_text_centred(ctx, c, face::serif_bold, 24, "The border holds at dawn.", W / 2, 412, plain({250, 220, 170}));
    draw_text_centred(ctx, c, face::serif_bold, 24, "Hold the sky until then.", W / 2, 442, plain({250, 220, 170}));
    write_picture(ctx, "fmv/scene.bmp", c);
}

void intro_picture(const mkdata_context& ctx) {
    canvas c(W, H);
    landscape_style s = day_sky(23);
    s.sky = {{70, 110, 180}, {150, 180, 220}, {235, 200, 160}};
    s.sun_x = 90;
    s.sun_y = 300;
    draw_landscape(c, s, H, 4);
    // A runway runs from the viewer towards the ridges.
    c.polygon({{250, 480}, {390, 480}, {330, 345}, {312, 345}}, {60, 62, 66});
    for (int i = 0; i < 9; ++i) {
        // Nine centre-line dashes shrink with t = i / 9; at i = 3, t = 0.333 gives y 430, a width
        // of 4.33 cut to 4, and a height of 10. std::max keeps the far dashes at least one pixel
        // wide and high.
        float t = static_cast<float>(i) / 9.0f, y = 470 - t * 120, w = 6 - t * 5;
        c.fill_rect(static_cast<int>(320 - w / 2), static_cast<int>(y), std::max(1, static_cast<int>(w)), std::max(1, static_cast<int>(14 - t * 11)), {240, 240, 230});
    }
    draw_fighter(c, 470, 150, 80, -1.2f, {40, 46, 58});
    draw_contrail(c, 540, 170, 640, 200, 0.3f);
    // Rows 0 to 69 are darkened behind the heading at row 14.
    c.fill_rect(0, 0, W, 70, {0, 0, 0}, 0.4f);
    draw_text_centred(ctx, c, face::sans_condensed_bold, 34, "MISSION ACCEPTED", W / 2, 14, gold());
    draw_text_centred(ctx, c, face::sans_condensed, 18, "Stand by for take-off clearance", W / 2, 440, plain({255, 255, 255}));
    write_picture(ctx, "fmv/intro.bmp", c);
}

void info_picture(const mkdata_context& ctx) {
    canvas c(W, H);
    landscape_style s = night_sky(5);
    // Lifts the night disc from row 90 to 70.
    s.sun_y = 70;
    draw_landscape(c, s, H, 4);
    // The progress panel stands over this picture from row 357 down while the flight's scenery
    // loads: the board and every line on it end above that.
    c.fill_rect(120, 100, 400, 244, {6, 10, 24}, 0.8f);
    c.frame(120, 100, 400, 244, {120, 140, 190}, {30, 40, 70}, 2);
    draw_text_centred(ctx, c, face::sans_condensed_bold, 26, "PRE-FLIGHT CHECKS", W / 2, 112, silver());
    const char* items[] = {"Theater and terrain", "Air bases and runways", "Flights and ground forces",
                           "Weapons and stores", "Cockpit displays", "Radio and sound"};
    for (int i = 0; i < 6; ++i) {
        // The six rows sit 26 apart from 152, so the last one starts at 282 and its text ends
        // clear of the footer at 316.
        int y = 152 + i * 26;
        draw_text_at(ctx, c, face::sans_condensed, 18, items[i], 160, y, plain({210, 220, 240}));
        draw_text_at(ctx, c, face::mono, 16, "CHECK", 420, y + 2, plain({96, 255, 128}));
        // The dots fall at x = 378, 384 … 408, six 2-by-2 dots 14 below each row's top, leading
        // from the item to CHECK at 420.
        for (int x = 378; x < 412; x += 6) c.fill_rect(x, y + 14, 2, 2, {120, 130, 160});
    }
    draw_text_centred(ctx, c, face::sans_condensed, 16, "Your aircraft is being prepared", W / 2, 316, plain({180, 190, 210}));
    write_picture(ctx, "fmv/vqe_info.bmp", c);
}

void retail_picture(const mkdata_context& ctx) {
    canvas c(W, H);
    landscape_style s = dusk_sky(41);
    // Moves the dusk sun to x 500, opposite the fighter at the lower left.
    s.sun_x = 500;
    draw_landscape(c, s, H, 4);
    draw_fighter(c, 120, 300, 56, 2.4f, {22, 18, 26});
    draw_text_centred(ctx, c, face::sans_condensed_bold, 44, "THANK YOU FOR FLYING", W / 2, 40, silver());
    draw_text_centred(ctx, c, face::sans_condensed_bold, 80, "TORVANE", W / 2, 92, gold());
    // Rows 410 to 479 are darkened behind the two closing lines.
    c.fill_rect(0, 410, W, 70, {0, 0, 0}, 0.5f);
    draw_text_centred(ctx, c, face::sans_condensed, 18, "Northwind Software - flight simulation for the PC", W / 2, 420,
                      plain({240, 230, 210}));
    draw_text_centred(ctx, c, face::sans_condensed, 16, "Press any key", W / 2, 450, plain({190, 190, 200}));
    write_picture(ctx, "fmv/retail.bmp", c);
}

void team_picture(const mkdata_context& ctx) {
    canvas c(W, H);
    landscape_style s = night_sky(77);
    s.sun_x = 540;
    draw_landscape(c, s, H, 4);
    draw_text_centred(ctx, c, face::sans_condensed_bold, 36, "THE TORVANE TEAM", W / 2, 28, gold());
    const char* lines[][2] = {{"Design and flight model", "Ingrid Halvorsen"}, {"Simulation and weapons", "Tomas Brenner"},
                              {"World and cockpit graphics", "Aiko Marsh"}, {"Control Center", "Dev Pallister"},
                              {"Sound and voices", "Ruth Okafor"}, {"Testing", "The 414th Virtual Squadron"}};
    for (int i = 0; i < 6; ++i) {
        // Each role and name pair takes 46 rows, with the name 18 below its role; the loop count
        // of 6 must match the rows of lines.
        int y = 100 + i * 46;
        draw_text_centred(ctx, c, face::sans_condensed, 16, lines[i][0], W / 2, y, plain({170, 185, 220}));
        draw_text_centred(ctx, c, face::sans_condensed_bold, 22, lines[i][1], W / 2, y + 18, plain({250, 250, 255}));
    }
    write_picture(ctx, "fmv/team2.bmp", c);
}

void end_picture(const mkdata_context& ctx) {
    canvas c(W, H);
    landscape_style s = day_sky(61);
    // A warm sky with a larger sun of radius 30, centred at x 320 and row 330 behind the medal.
    s.sky = {{40, 60, 130}, {200, 120, 110}, {255, 210, 140}};
    s.sun_x = W / 2.0f;
    s.sun_y = 330;
    s.sun_r = 30;
    draw_landscape(c, s, H, 4);
    // A medal: a five-pointed star on a ribbon.
    c.polygon({{290, 120}, {350, 120}, {340, 200}, {300, 200}}, {160, 20, 30});
    c.polygon({{312, 120}, {328, 120}, {324, 200}, {316, 200}}, {240, 240, 240});
    std::vector<std::array<float, 2>> star;
    for (int i = 0; i < 10; ++i) {
        // The star has ten points, alternating between radius 62 and 26 and stepping PI / 5 from
        // straight up; i = 0 gives (320, 188), which overlaps the ribbon's end at row 200.
        float r = i % 2 == 0 ? 62.0f : 26.0f, a = -PI / 2 + static_cast<float>(i) * PI / 5;
        star.push_back({320 + std::cos(a) * r, 250 + std::sin(a) * r});
    }
    // The glow is drawn before the star so that the star stays opaque over it.
    c.glow(320, 250, 110, {255, 220, 120}, 0.5f);
    c.polygon(star, {230, 170, 50});
    c.disc(320, 250, 14, {255, 230, 140});
    draw_text_centred(ctx, c, face::sans_condensed_bold, 48, "THEATER SECURED", W / 2, 30, gold());
    c.fill_rect(0, 400, W, 80, {0, 0, 0}, 0.45f);
    draw_text_centred(ctx, c, face::sans_condensed, 20, "The campaign is won. Your squadron comes home.", W / 2, 418,
                      plain({255, 240, 210}));
    // Written as a planar ILBM with ByteRun1 packing rather than as a BMP.
    write_data_file(ctx, "fmv/mirel.lbm", ilbm_bytes(quantise(c, true), game_palette(), true, true));
}

// A bevelled panel in flat palette colours, written without dithering so its colours stay exact.
canvas panel(int width, int height) {
    // Colours are taken straight from palette entries so an undithered quantise can map them back
    // to those entries.
    canvas c(width, height, palette_colour(pal::PANEL_FILL));
    c.frame(0, 0, width, height, palette_colour(pal::SLATE0 + 3), palette_colour(pal::SLATE0), 2);
    // A 1-pixel inner bevel sits just inside the 2-pixel outer frame.
    c.frame(2, 2, width - 4, height - 4, palette_colour(pal::SLATE0 + 1), palette_colour(pal::MAIN_FILL), 1);
    return c;
}

void stamp_pixel_text(const mkdata_context& ctx, canvas& c, const std::string& text, int x, int y, colour ink) {
    const auto& font = pixel_font(ctx);
    for (char ch : text) {
        // Lower case folds to upper (97 'a' becomes 65 'A'); bytes from 128 up fail the code < 128
        // test, draw nothing and still advance.
        int code = static_cast<unsigned char>(ch);
        if (code >= 'a' && code <= 'z') code -= 32;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (code < 128 && (font[static_cast<size_t>(code)][static_cast<size_t>(row)] & (0x10 >> col)))
                    c.blend(x + col, y + row, ink, 1.0f);
        // Glyphs are 5 wide, so an advance of 6 leaves a blank column between them.
        x += 6;
    }
}

void panels(const mkdata_context& ctx) {
    // The progress panel: title lines at 6 and 16, ticks and a bar trough below (the program draws the bar).
    canvas load = panel(192, 72);
    // The bar trough covers x 8 to 191 and rows 48 to 66 in black.
    load.fill_rect(8, 48, 184, 19, palette_colour(pal::BLACK));
    load.frame(8, 48, 184, 19, palette_colour(pal::MAIN_FILL), palette_colour(pal::SLATE0 + 2), 1);
    // No dithering here, so the flat panel colours stay on their exact entries.
    write_data_file(ctx, "bmps/loadbox.bmp", bmp_bytes(quantise(load, false), game_palette()));

    // The message box: its title bar, the message line and an OK button at 77..123, 72..91.
    canvas box = panel(192, 100);
    box.fill_rect(4, 4, 184, 14, palette_colour(pal::RED0 + 2));
    box.fill_rect(77, 72, 47, 20, palette_colour(pal::SLATE0 + 1));
    box.frame(77, 72, 47, 20, palette_colour(pal::SLATE0 + 3), palette_colour(pal::MAIN_FILL), 1);
    // The two glyphs span x 95 to 105 and rows 78 to 84, centred within the button at 77..123 and
    // 72..91.
    stamp_pixel_text(ctx, box, "OK", 95, 78, palette_colour(pal::GREY0 + 31));
    write_data_file(ctx, "bmps/errorbox.bmp", bmp_bytes(quantise(box, false), game_palette()));

    // The pointer: an arrow with its hot spot at the top left, on the key colour.
    canvas arrow(16, 22, palette_colour(pal::POINTER_KEY));
    // The arrow's tip is at (0, 0), which is the hot spot.
    std::vector<std::array<float, 2>> outline = {{0, 0}, {0, 17}, {4.5f, 13}, {7.5f, 20}, {10.5f, 19}, {7.5f, 12}, {13, 12}};
    indexed_picture p;
    p.w = 16;
    p.h = 22;
    p.px.assign(16 * 22, pal::POINTER_KEY);
    // ink and body are white-on-black coverage masks, and their red channel picks the pixels to
    // set.
    canvas ink(16, 22, {0, 0, 0});
    ink.polygon(outline, {255, 255, 255});
    canvas body(16, 22, {0, 0, 0});
    std::vector<std::array<float, 2>> inner = {{1.5f, 3.5f}, {1.5f, 14}, {5, 11}, {8.3f, 18}, {9.2f, 17.6f}, {6.2f, 10.7f}, {10, 10.7f}};
    body.polygon(inner, {255, 255, 255});
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 16; ++x) {
            // The fill test runs after the outline test, so white wins where both pass; pixels
            // with coverage below about 100/255 keep the key colour, which gives hard edges.
            if (ink.at(x, y).r > 100) p.at(x, y) = pal::GREY0;           // outline
            if (body.at(x, y).r > 110) p.at(x, y) = pal::GREY0 + 31;     // white fill
        }
    // Written without quantising, so the indices stay exactly as set.
    write_data_file(ctx, "bmps/pointer.bmp", bmp_bytes(p, game_palette()));
}

void screenshot_files(const mkdata_context& ctx) {
    indexed_picture blank;
    blank.w = W;
    blank.h = H;
    // 640 × 480 = 307200 bytes, all index 0.
    blank.px.assign(static_cast<size_t>(W) * H, 0);
    write_data_file(ctx, "shots/demo.dat", bmp_bytes(blank, game_palette()));
    write_player_file(ctx, "shots/demo.inf", "0");
}

}  // namespace

void generate_pictures(const mkdata_context& ctx) {
    // The title pictures share one routine, with day, dusk and night skies and a jet position
    // each.
    opening_splash(ctx);
    opening_scene(ctx);
    title_picture(ctx, "fmv/title_2.bmp", day_sky(3), 470, 250);
    title_picture(ctx, "fmv/title_3.bmp", dusk_sky(9), 170, 260);
    title_picture(ctx, "fmv/title_4.bmp", night_sky(13), 480, 240);
    intro_picture(ctx);
    info_picture(ctx);
    retail_picture(ctx);
    team_picture(ctx);
    end_picture(ctx);
    panels(ctx);
    screenshot_files(ctx);
}
