// The top-level run on the generated data: its pictures in their order, the intro faded out on its own palette, the settings written before the flight.
#include "frame/image.h"
#include "frame/settings.h"
#include "screen_dump.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct shown_picture {
    std::string name;
    std::vector<uint8_t> pixels;    // top row first, 640 by 480
    std::vector<uint8_t> palette;   // 768 bytes, 6-bit levels
};

shown_picture load_picture(const std::string& name) {
    shown_picture p{name, {}, {}};
    const int slot = image_load_image(("cd:fmv\\" + name).c_str());
    EXPECT_EQ(image_get_width(slot), screen_dump::W) << name;
    EXPECT_EQ(image_get_height(slot), screen_dump::H) << name;
    EXPECT_TRUE(image_decode(slot)) << name;
    const uint8_t* px = image_get_pixels(slot);
    const uint8_t* pal = image_get_palette(slot);
    p.pixels.assign(px, px + static_cast<size_t>(screen_dump::W) * screen_dump::H);
    p.palette.assign(pal, pal + IMAGE_PALETTE_SIZE);
    image_unload_image(slot, IMAGE_UNLOAD_ALL);
    return p;
}

// The dump's palette as the display showed it, back in 6-bit levels (the dump holds them times 4).
std::vector<int> dump_palette(const std::string& path) {
    const std::string b = read_file(path);
    uint32_t header = 0;
    std::memcpy(&header, b.data() + 14, 4);
    std::vector<int> levels;
    for (int i = 0; i < 256; ++i)
        for (int c : {2, 1, 0}) levels.push_back(static_cast<uint8_t>(b[14 + header + static_cast<size_t>(i) * 4 + static_cast<size_t>(c)]) / 4);
    return levels;
}

TEST(TopLevelRun, PicturesInOrderIntroFadesOnItsPaletteSettingsWrittenBeforeTheFlight) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string dumps = dir.file("dumps");
    std::filesystem::create_directories(dumps);
    constexpr int STEP = 10, LAST = 1400;
    // The dumps between the keys of the opening pictures, every event in tick order.
    std::multimap<long, std::string> events;
    std::istringstream keys(OPENING_KEYS + close_in_flight(200));
    for (std::string line; std::getline(keys, line);) events.emplace(std::stol(line), line);
    for (int t = STEP; t <= LAST; t += STEP) events.emplace(t, std::to_string(t) + " dump d" + std::to_string(t));
    std::string script;
    for (const auto& [tick, line] : events) script += line + "\n";
    const program_run r = run_program_headless({.working_dir = game, .script = script,
                                                .env = {{"TORVANE_FLY", "1"}, {"TORVANE_DUMP_DIR", dumps}}});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

    scoped_chdir in(game);
    fatal_guard guard;
    image_reset_slots();
    // The virtual clock reads 4 to 9 seconds past the minute when the title is chosen: title_4.
    const std::vector<std::string> order = {"mig29.bmp", "scene.bmp", "title_4.bmp", "intro.bmp", "vqe_info.bmp"};
    std::vector<shown_picture> pictures;
    for (const auto& n : order) pictures.push_back(load_picture(n));
    for (const char* other : {"title_2.bmp", "title_3.bmp"}) pictures.push_back(load_picture(other));

    std::vector<std::string> seen;
    std::vector<std::vector<int>> intro_palettes;
    for (int t = STEP; t <= LAST; t += STEP) {
        const std::string path = dumps + "/d" + std::to_string(t) + ".bmp";
        if (!file_exists(path)) continue;
        const screen_dump d = read_screen_dump(path);
        ASSERT_TRUE(d.ok) << path;
        for (const shown_picture& p : pictures) {
            size_t same = 0;
            for (size_t i = 0; i < p.pixels.size(); ++i) same += d.px[i] == p.pixels[i];
            if (same * 100 < p.pixels.size() * 99) continue;
            if (seen.empty() || seen.back() != p.name) seen.push_back(p.name);
            if (p.name == "intro.bmp") intro_palettes.push_back(dump_palette(path));
        }
    }
    EXPECT_EQ(seen, order);

    // The intro stays on screen through the preparation and fades out on its own colours: every
    // frame of it shows its palette scaled by one factor (within a level for the rounding), and
    // after the brightest frame come dimmer ones that are not yet black.
    const shown_picture& intro = pictures[3];
    std::vector<int> intro_levels;   // the display takes the top six bits of the picture's 8-bit levels
    for (uint8_t v : intro.palette) intro_levels.push_back(v / 4);
    auto brightness = [](const std::vector<int>& levels) {
        long sum = 0;
        for (int v : levels) sum += v;
        return sum;
    };
    auto scaled_intro = [&](const std::vector<int>& levels) {
        for (int f = 0; f <= 256; ++f) {
            bool all = true;
            for (size_t k = 0; k < levels.size() && all; ++k) all = std::abs(levels[k] - ((intro_levels[k] * f) >> 8)) <= 1;
            if (all) return true;
        }
        return false;
    };
    ASSERT_GE(intro_palettes.size(), 3U);
    size_t brightest = 0;
    for (size_t i = 0; i < intro_palettes.size(); ++i) {
        EXPECT_TRUE(scaled_intro(intro_palettes[i])) << "intro frame " << i << " in the intro's own colours";
        if (brightness(intro_palettes[i]) > brightness(intro_palettes[brightest])) brightest = i;
    }
    const long full = brightness(intro_levels);
    EXPECT_GE(brightness(intro_palettes[brightest]) * 10, full * 9) << "the intro shown near full brightness";
    bool fading = false;
    for (size_t i = brightest + 1; i < intro_palettes.size(); ++i) {
        const long b = brightness(intro_palettes[i]);
        fading |= b > 0 && b < brightness(intro_palettes[brightest]);
    }
    EXPECT_TRUE(fading) << "the fade-out ran on the intro's palette";

    // The settings went back to the file before the flight: the close in flight writes nothing,
    // yet the file holds the date of the run with its century, where the generated file held 96.
    const std::string bytes = read_file(game + "/qm_exp.dat");
    ASSERT_EQ(bytes.size(), static_cast<size_t>(SETTINGS_BLOCK_SIZE));
    settings_block_record saved{};
    std::memcpy(&saved, bytes.data(), sizeof saved);
    EXPECT_EQ(saved.flight_day, 15);
    EXPECT_EQ(saved.flight_month, 6);
    EXPECT_EQ(saved.flight_year, 1996);
}

}  // namespace
