// The frame the whole-frame benchmarks measure, built by their own code: the game at its own
// detail level over the strike scene shows aircraft and buildings over the terrain, a head-up
// display reading a live speed and altitude, and both displays lit.
#include "../../bench/game_frame.h"
#include "cockpit/hud/hud_painters.h"
#include "cockpit_panels.h"
#include "glyph_reader.h"
#include "screen_dump.h"
#include "sim/os_public.h"
#include "support.h"
#include "view/view.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the child saw beside its dumps: where the head-up display stands and what it was given.
struct frame_facts {
    int hud_left = 0, hud_bottom = 0, glyph_width = 0;
    long speed = 0, altitude = 0;
    int airborne = 0, detail = -1, memory_class = -1;
};

struct built_frame {
    child_result run;
    frame_facts facts;
    screen_dump frame, again, no_aircraft, no_sites;
};

// Builds the benchmarks' scene in a child process (the flight's state is the process's own), flies
// one scene's worth of passes and dumps the last frame; then the same frame drawn again, without
// the aircraft, and without the ground sites.
built_frame build_frame(const temp_dir& dir) {
    built_frame b;
    b.run = run_in_child([&] {
        std::string error;
        if (!game_frame_open(dir.path, &error)) {
            std::printf("not opened: %s\n", error.c_str());
            std::fflush(stdout);
            _exit(3);
        }
        // As each benchmark run begins: the scene restarted, then flown to its last pass.
        game_frame_restart();
        for (int i = 0; i < GAME_FRAME_SCENE_PASSES; ++i) flight_pass();
        auto dump = [&](const char* name) { plat_display_dump((dir.path + "/" + name + ".bmp").c_str()); };
        dump("frame");
        view_render_frame();
        dump("again");
        const int32_t aircraft = vo_aircraft_count, sites = vo_ground_site_count;
        vo_aircraft_count = 0;
        view_render_frame();
        dump("no_aircraft");
        vo_aircraft_count = aircraft;
        vo_ground_site_count = 0;
        view_render_frame();
        dump("no_sites");
        vo_ground_site_count = sites;
        const hud_record& hud = os_public.hud;
        const long speed = hud.speed_calibrated != 0 ? hud.calibrated_airspeed : hud.true_airspeed;
        std::printf("facts %d %d %d %ld %ld %d %d %d\n", hud_window_left, hud_window_bottom, hud_font.glyph_width, speed,
                    static_cast<long>(hud.altitude), os_public.os_airborne, settings_block.detail_level, memory_class);
        std::fflush(stdout);
        _exit(0);
    });
    std::istringstream out(b.run.out);
    for (std::string word; out >> word;)
        if (word == "facts") {
            frame_facts& f = b.facts;
            out >> f.hud_left >> f.hud_bottom >> f.glyph_width >> f.speed >> f.altitude >> f.airborne >> f.detail >>
                f.memory_class;
        }
    b.frame = read_screen_dump(dir.file("frame.bmp"));
    b.again = read_screen_dump(dir.file("again.bmp"));
    b.no_aircraft = read_screen_dump(dir.file("no_aircraft.bmp"));
    b.no_sites = read_screen_dump(dir.file("no_sites.bmp"));
    return b;
}

// Pixels of the 3D view (through the panel, not under a head-up display symbol) where two
// pictures differ.
long differing_3d_pixels(const loaded_panel& panel, const screen_dump& a, const screen_dump& b) {
    long n = 0;
    for (int y = 0; y < screen_dump::H; ++y)
        for (int x = 0; x < screen_dump::W; ++x)
            n += panel.sees(x, y) && a.at(x, y) != HUD_COLOUR && a.at(x, y) != b.at(x, y);
    return n;
}

// The head-up display font's strip, as the generated game holds it.
struct hud_strip {
    std::vector<uint8_t> px;
    glyph_strip_font font{};
};

hud_strip generated_hud_font(int glyph_width) {
    scoped_chdir in{TORVANE_GAME_DIR};
    fatal_guard guard;
    init_memstack();
    image_reset_slots();
    hud_strip s;
    int w = 0, h = 0;
    s.px = decoded_pixels("cd:cockpit\\hudfnt8.bmp", &w, &h);
    image_reset_slots();
    s.font = {glyph_width, h, w, 0, s.px.data()};
    return s;
}

// The digit or point whose every ink pixel stands at (x, y), the fullest where several do
// (an 8 holds the ink of a 0); ' ' where the cell holds no ink of the display, '?' where none fits.
char read_hud_cell(const screen_dump& d, const glyph_strip_font& f, int x, int y) {
    bool inked = false;
    for (int r = 0; r < f.glyph_height; ++r)
        for (int c = 0; c < f.glyph_width; ++c)
            inked = inked || d.at(x + c, y + r) == HUD_COLOUR;
    if (!inked) return ' ';
    char best = '?';
    int most = 0;
    for (char ch : std::string("0123456789.")) {
        const int cell = glyph_index(ch);
        if (!glyph_cell_inked(d.px.data(), f, cell, x, y)) continue;
        int ink = 0;
        for (int r = 0; r < f.glyph_height; ++r)
            for (int c = 0; c < f.glyph_width; ++c) ink += f.pixels[r * f.strip_width + cell * f.glyph_width + c] != f.key;
        if (ink > most) {
            most = ink;
            best = ch;
        }
    }
    return best;
}

// The numbers a tape's labels read, `cells` wide from column x, on every row of the tape.
std::set<double> tape_labels(const screen_dump& d, const glyph_strip_font& f, int x, int cells, int bottom) {
    std::set<double> labels;
    for (int y = bottom - 150; y <= bottom - 70; ++y) {
        std::string text;
        for (int i = 0; i < cells; ++i) text += read_hud_cell(d, f, x + i * f.glyph_width, y);
        const size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
        if (first == std::string::npos || text.find('?') != std::string::npos) continue;
        const std::string number = text.substr(first, last - first + 1);
        if (number.find(' ') != std::string::npos || number.find_first_of("0123456789") == std::string::npos) continue;
        labels.insert(std::stod(number));
    }
    return labels;
}

// The labels the speed tape gives about a speed in knots: tens of knots, every fifty, none below 0.
std::set<double> speed_tape_labels(long speed) {
    long tens = speed / 10;
    tens -= (tens + 5) % 5;
    std::set<double> labels;
    for (int k = 0; k < 4; ++k)
        if (tens + 10 - 5 * k >= 0) labels.insert(static_cast<double>(tens + 10 - 5 * k));
    return labels;
}

// The labels the altitude tape gives about an altitude in feet: thousands, every 500 ft, down to 0.
std::set<double> altitude_tape_labels(long altitude) {
    std::set<double> labels;
    for (int k = 0; k < 4; ++k) {
        const long m = altitude - 500 * k + 1000;
        const double label = static_cast<double>(m / 1000) + static_cast<double>((m % 1000) / 500) * 0.5;
        labels.insert(label);
        if (label == 0.0) break;
    }
    return labels;
}

// Pixels of a display's square that are not the panel beneath it: what the display shows.
long display_pixels(const loaded_panel& panel, const screen_dump& d, int x0, int y0) {
    long n = 0;
    for (int y = y0; y < y0 + MFD_SMALL_SIDE; ++y)
        for (int x = x0; x < x0 + MFD_SMALL_SIDE; ++x) n += d.at(x, y) != panel.picture_at(x, y);
    return n;
}

TEST(GameFrame, ShowsTheFightOverTheBaseWithALiveCockpit) {
    temp_dir dir;
    const built_frame b = build_frame(dir);
    ASSERT_EQ(b.run.exit_code, 0) << b.run.out << b.run.err;
    ASSERT_TRUE(b.frame.ok && b.again.ok && b.no_aircraft.ok && b.no_sites.ok);
    const frame_facts& f = b.facts;

    // The detail level the program picks for this machine's memory.
    EXPECT_EQ(f.detail, memory_class_for(read_cmos_memory() + 384));
    EXPECT_EQ(f.detail, f.memory_class);

    const loaded_panel panel = generated_panel(0);
    long seen = 0;
    for (int y = 0; y < screen_dump::H; ++y)
        for (int x = 0; x < screen_dump::W; ++x) seen += panel.sees(x, y);
    ASSERT_GT(seen, 50000);

    // The same world drawn again is the same picture, so what hiding a kind of object changes is
    // that kind's own pixels: several aircraft and the base's buildings, each more than a speck.
    EXPECT_EQ(differing_3d_pixels(panel, b.frame, b.again), 0);
    EXPECT_GE(differing_3d_pixels(panel, b.frame, b.no_aircraft), 250);
    EXPECT_GE(differing_3d_pixels(panel, b.frame, b.no_sites), 60);

    // Terrain: most of the view below the sky is ground, in many shades. The sky is every colour
    // of the view's top row.
    std::set<uint8_t> sky, ground;
    for (int x = 0; x < screen_dump::W; ++x)
        if (panel.sees(x, 0)) sky.insert(b.frame.at(x, 0));
    long ground_pixels = 0;
    for (int y = 0; y < screen_dump::H; ++y)
        for (int x = 0; x < screen_dump::W; ++x) {
            const uint8_t c = b.frame.at(x, y);
            if (!panel.sees(x, y) || c == HUD_COLOUR || sky.count(c) != 0) continue;
            ++ground_pixels;
            ground.insert(c);
        }
    EXPECT_GE(ground_pixels, seen / 4);
    EXPECT_GE(ground.size(), 16u);

    // The head-up display's tapes read the live flight: every label read is one the tape gives
    // for the speed and altitude the ownship handed it, and among them stand labels a standing
    // aircraft on the ground would not show (above 100 knots, above 1000 ft).
    EXPECT_EQ(f.airborne, 1);
    ASSERT_GT(f.glyph_width, 0);
    const hud_strip strip = generated_hud_font(f.glyph_width);
    const std::set<double> speeds = tape_labels(b.frame, strip.font, f.hud_left + 4, 3, f.hud_bottom);
    const std::set<double> heights = tape_labels(b.frame, strip.font, f.hud_left + 189, 4, f.hud_bottom);
    const std::set<double> speed_marks = speed_tape_labels(f.speed), height_marks = altitude_tape_labels(f.altitude);
    EXPECT_GE(speeds.size(), 2u);
    EXPECT_GE(heights.size(), 2u);
    for (double v : speeds) EXPECT_EQ(speed_marks.count(v), 1u) << v << " on the speed tape at " << f.speed;
    for (double v : heights) EXPECT_EQ(height_marks.count(v), 1u) << v << " on the altitude tape at " << f.altitude;
    EXPECT_GE(speeds.empty() ? 0.0 : *speeds.rbegin(), 15.0);
    EXPECT_GE(heights.empty() ? 0.0 : *heights.rbegin(), 1.5);

    // Both displays lit: the radar on the left, the stores on the right.
    EXPECT_GE(display_pixels(panel, b.frame, 42, 340), 500);
    EXPECT_GE(display_pixels(panel, b.frame, 456, 340), 500);
}

}  // namespace
