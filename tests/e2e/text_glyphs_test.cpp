// The program's fixed texts and number formats against the glyphs of the generated font that draws
// each of them: a character the font cannot show would be drawn as a gap or a wrong sign.
#include "cockpit/hud/hud_painters.h"
#include "cockpit/mfd.h"
#include "cockpit/mfd_pages.h"
#include "cockpit_panels.h"
#include "control_center/debrief.h"
#include "control_center/pages.h"
#include "control_center/pilot_file.h"
#include "control_center/record_pages.h"
#include "display_pages.h"
#include "frame/font.h"
#include "frame/glyph_text.h"
#include "frame/screen.h"
#include "sim/os_public.h"
#include "support.h"
#include "view/view.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The characters a font shows: a glyph-strip font's cells that hold ink and lie inside its strip,
// or the characters a Control Center font's table lists with a width.
struct font_coverage {
    std::string name;
    std::set<char> shown;
};

font_coverage strip_coverage(const char* picture, int glyph_width) {
    font_coverage c{picture, {' '}};
    scoped_chdir in{TORVANE_GAME_DIR};
    fatal_guard guard;
    init_memstack();
    image_reset_slots();
    int w = 0, h = 0;
    const std::vector<uint8_t> px = decoded_pixels(picture, &w, &h);
    image_reset_slots();
    for (int ch = 1; ch < 128; ++ch) {
        const int g = glyph_index(ch);
        if (g < 0 || (g + 1) * glyph_width > w) continue;
        bool ink = false;
        for (int y = 0; y < h && !ink; ++y)
            for (int x = g * glyph_width; x < (g + 1) * glyph_width && !ink; ++x) ink = px[static_cast<size_t>(y * w + x)] != 0;
        if (ink) c.shown.insert(static_cast<char>(ch));
    }
    return c;
}

font_coverage table_coverage(const char* stem) {
    font_coverage c{stem, {' '}};
    std::ifstream in(std::string(TORVANE_GAME_DIR) + "/bmps/" + stem + ".dat");
    std::string line;
    while (std::getline(in, line)) {
        char ch = 0;
        int first = 0, last = 0;
        if (std::sscanf(line.c_str(), "%c %d %d", &ch, &first, &last) == 3 && last > first) c.shown.insert(ch);
    }
    return c;
}

// The characters a printf format can put out: its own characters, and for each conversion the
// digits with the signs, points and blanks its flags allow. "%s" stands for texts checked apart.
std::string format_characters(const std::string& format) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        size_t j = i + 1;
        std::string flags;
        while (j < format.size() && std::string("-+ #0123456789.*l").find(format[j]) != std::string::npos) flags += format[j++];
        const char kind = j < format.size() ? format[j] : '\0';
        i = j;
        if (kind == '%') {
            out += '%';
        } else if (kind == 'd' || kind == 'i' || kind == 'u' || kind == 'f') {
            out += "0123456789-";
            if (flags.find('+') != std::string::npos) out += '+';
            if (kind == 'f') out += '.';
            // A width pads with blanks, unless the zero flag pads with zeros.
            const std::string width = flags.substr(0, flags.find('.'));
            if (width.find_first_of("123456789") != std::string::npos && width.find('0') != width.find_first_of("0123456789"))
                out += ' ';
        }
    }
    return out;
}

struct text_case {
    const char* where;
    const font_coverage* font;
    std::vector<std::string> texts;   // fixed texts, or formats when `formats`
    bool formats = false;
};

std::vector<std::string> all_of(const char* const* table, size_t count) {
    std::vector<std::string> v;
    for (size_t i = 0; i < count; ++i)
        if (table[i] != nullptr) v.emplace_back(table[i]);
    return v;
}

std::vector<std::string> sound_card_texts() {
    std::vector<std::string> v;
    for (int driver : {0, 1, 2, 3, 4, 8, 16}) v.emplace_back(cc_sound_card_text(driver));
    return v;
}

// Pixel widths of a Control Center font, as its table gives them (a blank is the space width).
struct font_widths {
    std::map<char, int> widths;
    int space = 0;
    int of(const std::string& text) const {
        int w = 0;
        for (char ch : text) w += ch == ' ' ? space : (widths.count(ch) != 0 ? widths.at(ch) : 0);
        return w;
    }
};

font_widths table_widths(const char* stem) {
    font_widths f;
    std::ifstream in(std::string(TORVANE_GAME_DIR) + "/bmps/" + stem + ".dat");
    std::string line;
    while (std::getline(in, line)) {
        char ch = 0;
        int first = 0, last = 0;
        if (std::sscanf(line.c_str(), "%c %d %d", &ch, &first, &last) == 3) f.widths[ch] = last - first;
    }
    // The blank's width is the font reader's own.
    scoped_chdir in_game{TORVANE_GAME_DIR};
    fatal_guard guard;
    init_memstack();
    image_reset_slots();
    font_free_all();
    f.space = font_add((std::string(stem) + ".bmp").c_str())->space_width;
    font_free_all();
    image_reset_slots();
    return f;
}

// The longest texts of the Control Center's labels against the room their page gives them.
TEST(TextGlyphs, LongestTextsFitTheirBoxes) {
    const font_widths courier = table_widths("courier"), eurogrey = table_widths("eurogrey");
    ASSERT_GT(courier.of("0"), 0);
    // The sound page's device label at x 48 with its 2-pixel offset, inside its well (46 to 196).
    for (const std::string& text : sound_card_texts())
        EXPECT_LE(48 + 2 + eurogrey.of(text), 196 - 2) << text;
    // The record page's enlistment date at x 398, clear of the portrait frame at x 489.
    for (int month = 1; month <= 12; ++month) {
        const std::string date = record_date_text({28, month, 2026});
        EXPECT_LT(398 + courier.of(date), 489) << date;
    }
}

// The debrief shot log's widest line: each column's text ends before the next column's tab stop,
// and the last inside the 512-pixel box.
TEST(TextGlyphs, ShotLogColumnsDoNotRunIntoEachOther) {
    const font_widths courier = table_widths("courier");
    shot_record s{};
    s.launch_time = 3599.0f;
    s.weapon_type = 201;                       // AIM120, the longest name
    s.launcher_type = 201;
    s.launcher_entity = 3;
    s.launcher_mach = 1.99f;
    s.launcher_altitude = 99999.0f;
    s.target_type = 1;                         // the ownship, starred
    s.target_entity = 0;
    s.range = 99.99f * 6076.1f;
    s.aspect = -3.14159f;                      // "-180.0"
    s.time_of_flight = 3599.0f;
    s.result = 13;                             // NOSIG
    s.miss_distance = 9999.0f;
    std::string line(DEBRIEF_SHOT_LOG_SIZE, '\0');
    debrief_build_shot_log(line.data(), line.size(), {s});
    line.resize(std::strlen(line.c_str()));
    struct column {
        int stop;
        std::string text;
    };
    std::vector<column> columns;
    for (size_t at = line.find("^t"); at != std::string::npos;) {
        const size_t next = line.find("^t", at + 2);
        std::string text = line.substr(at + 5, next == std::string::npos ? std::string::npos : next - at - 5);
        for (size_t f = text.find("^f"); f != std::string::npos; f = text.find("^f")) text.erase(f, 4);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        columns.push_back({std::stoi(line.substr(at + 2, 3)), text});
        at = next;
    }
    ASSERT_EQ(columns.size(), 11u) << line;
    for (size_t i = 0; i < columns.size(); ++i) {
        const int end = columns[i].stop + courier.of(columns[i].text);
        const int limit = i + 1 < columns.size() ? columns[i + 1].stop : 512;
        EXPECT_LT(end, limit) << "\"" << columns[i].text << "\" at " << columns[i].stop;
    }
}

TEST(TextGlyphs, EveryFixedTextAndFormatUsesGlyphsItsFontHas) {
    // The head-up display font, the panel and small display font, the large display font; the
    // Control Center's fonts by their place in the font table.
    const font_coverage hud = strip_coverage("cd:cockpit\\hudfnt8.bmp", 6);
    const font_coverage mfd8 = strip_coverage("cd:cockpit\\mfdfnt8.bmp", 6);
    const font_coverage mfd27 = strip_coverage("cd:cockpit\\mfdfnt27.bmp", 18);
    const font_coverage courier = table_coverage("courier"), eurogrey = table_coverage("eurogrey");

    std::vector<std::string> type_names, result_names;
    for (int code = -1; code < 600; ++code)
        if (debrief_type_name(code)[0] != '\0') type_names.emplace_back(debrief_type_name(code));
    for (int code = -1; code < 20; ++code) result_names.emplace_back(debrief_result_name(code));

    const std::vector<text_case> cases = {
        {"head-up display mode names", &hud, all_of(hud_mode_names.data(), hud_mode_names.size())},
        {"head-up display store names", &hud, all_of(hud_store_names.data(), hud_store_names.size())},
        {"head-up display labels", &hud, {"aL ", "R ", "C", "T", "DGFT", "MSL", "PAUSE"}},
        {"head-up display readouts", &hud,
         {"%#1.3f", "%#.1f", "%3d>", "%-2lld", "%02d:%02d", "%#3.1f", "%+4dk", "%d", "%02d"}, true},
        {"display store names, small", &mfd8, all_of(mfd_store_type_names, MFD_STORE_TYPES)},
        {"display store names, large", &mfd27, all_of(mfd_store_type_names, MFD_STORE_TYPES)},
        {"data-link title", &mfd8, {"jTIdS"}},
        {"message box", &mfd8,
         {"RIGHT WING TOO HEAVY!", "LEFT WING TOO HEAVY!", "AIRCRAFT OVERLOADED!", "NO PILOT IS SELECTED!",
          "NO MISSION IS SELECTED!", "NUCLEAR WEAPONS NOT APPROVED!", "ALL MISSIONS NOT COMPLETE!",
          "DESELECT FINAL MISSION FIRST!", "CURRENT PILOT IS DEAD!", "CURRENT PILOT IS RETIRED!",
          "ACE DIFFICULTY NOT CHOSEN!", "Failed to load Audio Cues", "Failed to load Audio Tones",
          "Failed to load Audio Voices", "Failed to load Audio Mirel"}},
        {"debrief object types", &courier, type_names},
        {"debrief shot results", &courier, result_names},
        {"debrief shot numbers", &courier, {"%4.2f", "%5.0f", "%3.1f", "%.0f", "LRG", "*", "00:00"}, true},
        {"sound device", &eurogrey, sound_card_texts()},
    };
    for (const text_case& c : cases) {
        ASSERT_GT(c.font->shown.size(), 30u) << c.font->name << ": the font's glyphs were read";
        for (const std::string& text : c.texts) {
            const std::string characters = c.formats ? format_characters(text) : text;
            for (char ch : characters)
                EXPECT_TRUE(c.font->shown.count(ch) == 1)
                    << c.where << ": \"" << text << "\" uses '" << ch << "', which " << c.font->name << " lacks";
        }
    }
}

// The formats' characters themselves, so the check above cannot pass by reading none.
TEST(TextGlyphs, FormatCharacters) {
    EXPECT_EQ(format_characters("%3d>"), "0123456789- >");
    EXPECT_EQ(format_characters("%+4dk"), "0123456789-+ k");
    EXPECT_EQ(format_characters("%#.1f"), "0123456789-.");
    EXPECT_EQ(format_characters("%02d:%02d%%"), "0123456789-:0123456789-%");
    EXPECT_EQ(format_characters("%-2lld"), "0123456789- ");
}

// ---- Texts against the lines, symbols and edges of their display ----

// A font whose character cells are all of one colour; the symbol cells keep their pixels.
// Drawn with the cells filled, every text shows as the cells it takes; drawn with them empty
// (the key colour), a page shows all it draws but its texts.
std::vector<uint8_t> character_cells_of(const glyph_strip_font& f, uint8_t colour) {
    std::vector<uint8_t> px(f.pixels, f.pixels + static_cast<size_t>(f.strip_width) * f.glyph_height);
    for (int ch = 1; ch < 128; ++ch) {
        const int g = glyph_index(ch);
        if (g < 0 || (g + 1) * f.glyph_width > f.strip_width) continue;
        for (int y = 0; y < f.glyph_height; ++y)
            for (int x = g * f.glyph_width; x < (g + 1) * f.glyph_width; ++x) px[static_cast<size_t>(y * f.strip_width + x)] = colour;
    }
    return px;
}

// One drawing of a display and where its texts may go.
struct text_drawing {
    std::string name;
    std::vector<glyph_strip_font*> fonts;   // the fonts its texts are drawn in
    screen_rect page;                       // the square its texts stay inside
    bool clipped_by_page;                   // drawn through the page's clip (the ladder runs past the glass)
    uint8_t background;
    std::function<void()> draw;
};

// Where a drawing's texts meet anything else it draws. The drawing is made on one background with
// the fonts as they are, with their character cells filled in a colour nothing else uses, and with
// those cells empty. A text cell must find the background in the drawing without texts (a line or
// symbol drawn before the text lies under it), a line drawn after a text must not cut through it
// (a run of at most three pixels between two of its cells), and a text must stay inside its page.
std::vector<std::string> text_faults(const text_drawing& d) {
    constexpr screen_rect WHOLE = {0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};
    auto drawn = [&] {
        screen_clip_rect = WHOLE;
        screen_fill(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, d.background);
        screen_clip_rect = d.clipped_by_page ? d.page : WHOLE;
        d.draw();
        screen_clip_rect = WHOLE;
        return std::vector<uint8_t>(screen_back_buffer, screen_back_buffer + SCREEN_WIDTH * SCREEN_HEIGHT);
    };
    const std::vector<uint8_t> as_is = drawn();
    std::set<int> taken(as_is.begin(), as_is.end());
    taken.insert(d.background);
    for (const glyph_strip_font* f : d.fonts) taken.insert(f->key);
    int mark = 254;
    while (mark > 0 && taken.count(mark) != 0) --mark;
    std::vector<const uint8_t*> originals;
    std::vector<std::vector<uint8_t>> filled, empty;
    for (glyph_strip_font* f : d.fonts) {
        originals.push_back(f->pixels);
        filled.push_back(character_cells_of(*f, static_cast<uint8_t>(mark)));
        empty.push_back(character_cells_of(*f, static_cast<uint8_t>(f->key)));
    }
    auto with = [&](std::vector<std::vector<uint8_t>>& cells) {
        for (size_t i = 0; i < d.fonts.size(); ++i) d.fonts[i]->pixels = cells[i].data();
        std::vector<uint8_t> out = drawn();
        for (size_t i = 0; i < d.fonts.size(); ++i) d.fonts[i]->pixels = originals[i];
        return out;
    };
    const std::vector<uint8_t> texts = with(filled), rest = with(empty);
    auto at = [](const std::vector<uint8_t>& v, int x, int y) { return v[static_cast<size_t>(y * SCREEN_WIDTH + x)]; };
    auto text = [&](int x, int y) { return at(texts, x, y) == mark; };
    auto ink = [&](int x, int y) { return at(rest, x, y) != d.background; };
    auto inside = [&](int x, int y) { return x >= d.page.x0 && x <= d.page.x1 && y >= d.page.y0 && y <= d.page.y1; };

    std::vector<std::string> faults;
    auto fault = [&](int x, int y, const char* what) {
        if (faults.size() < 6) faults.push_back(d.name + ": a text " + what + " at " + std::to_string(x) + ", " + std::to_string(y));
    };
    int text_pixels = 0;
    constexpr int CUT = 3;   // the thickest line that cuts through a text drawn before it
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            if (text(x, y)) {
                ++text_pixels;
                if (!inside(x, y)) fault(x, y, "runs past the display's edge");
                else if (ink(x, y)) fault(x, y, "lies on a line or symbol");
                continue;
            }
            if (!ink(x, y)) continue;
            // A line drawn over a text: text cells on both sides within a few pixels.
            auto cut = [&](int dx, int dy) {
                int before = 0, after = 0;
                for (int k = 1; k <= CUT && before == 0; ++k) {
                    const int bx = x - k * dx, by = y - k * dy;
                    if (bx < 0 || by < 0) break;
                    if (text(bx, by)) before = k;
                    else if (!ink(bx, by)) break;
                }
                for (int k = 1; k <= CUT && after == 0; ++k) {
                    const int ax = x + k * dx, ay = y + k * dy;
                    if (ax >= SCREEN_WIDTH || ay >= SCREEN_HEIGHT) break;
                    if (text(ax, ay)) after = k;
                    else if (!ink(ax, ay)) break;
                }
                return before != 0 && after != 0 && before + after - 1 <= CUT;
            };
            if (cut(1, 0) || cut(0, 1)) fault(x, y, "is cut by a line");
        }
    if (text_pixels == 0) faults.push_back(d.name + ": no text was drawn");
    return faults;
}

// Draws a radar, data-link, stores, navigation, damage and TV page as the displays do, on the
// generated fonts and symbol pictures, on the small and the large display.
struct TextsOnDisplays : ::testing::Test, display_page_records {
    static inline std::unique_ptr<scoped_chdir> in;
    fatal_guard guard;

    static void SetUpTestSuite() {
        in = std::make_unique<scoped_chdir>(TORVANE_GAME_DIR);
        fatal_guard g;
        fresh_screen_open();
        mfd_font_large = load_display_strips();
        for (int k : {HUD_PICTURE_FONT, HUD_PICTURE_VVI, HUD_PICTURE_TAPE}) {
            sprite_record& sp = hud_pictures[static_cast<size_t>(k)];
            sp = {};
            std::strncpy(sp.name, hud_picture_names[static_cast<size_t>(k)], SPRITE_NAME_SIZE - 1);
            sprite_load(&sp);
        }
        const sprite_record& hf = hud_pictures[HUD_PICTURE_FONT];
        hud_font = {6, hf.height, hf.width, 0, hf.pixels};
    }
    static void TearDownTestSuite() {
        mfd_workspaces_free();
        image_unload_all();
        image_reset_slots();
        hud_pictures = {};
        hud_font = {};
        mfd_font_small = mfd_font_medium = mfd_font_large = {};
        radar_symbol_strip = {};
        jtids_symbol_strip = {};
        cockpit_layout = 0;
        display_pointer_table.hud = nullptr;
        in.reset();
    }
    void SetUp() override { mfd_workspaces_alloc(); }

    // A page painter on the small (140-pixel, at the left display's place) or the large display.
    text_drawing display(const std::string& name, bool small, std::function<void(int, int)> paint) {
        cockpit_layout = small ? 1 : 2;
        const int x = small ? 42 : 80, y = small ? 340 : 0, size = small ? 140 : 480;
        return {name + (small ? ", small display" : ", large display"),
                {&mfd_font_small, &mfd_font_medium, &mfd_font_large},
                {x, x + size - 1, y, y + size - 1},
                false,
                static_cast<uint8_t>(MFD_FACE_COLOUR),
                [=] { paint(x, y); }};
    }
    static void radar_page(int x, int y) {
        const bool small = cockpit_layout == 1;
        draw_radar_mfd(x, y, small ? mfd_font_small : mfd_font_medium, small ? mfd_font_medium : mfd_font_large);
    }
    static void jtids_page(int x, int y) {
        const bool small = cockpit_layout == 1;
        draw_jtids(x, y, small ? mfd_font_small : mfd_font_medium, small ? mfd_font_medium : mfd_font_large);
    }
    static const glyph_strip_font& one_font() { return cockpit_layout == 1 ? mfd_font_small : mfd_font_large; }
};

// The target locked in track-while-scan at 20 nautical miles: the readouts across the top, the
// cursor with its coverage numbers where the target is, close under the top edge.
void locked_target_at_20_nm(radar_record& r) {
    r = {};
    r.radar_mode = 2;
    r.range_scale = 20;
    r.range_up_allowed = r.range_down_allowed = 1;
    r.az_limits_shown = 1;
    r.scan_half_width = 0.5f;
    r.scan_centre = 0.0f;
    r.scan_labels_shown = 1;
    r.width_label = 3;
    r.bar_label = 4;
    r.az_caret_shown = r.el_caret_shown = 1;
    r.az_caret = -0.1f;
    r.el_caret = 0.5f;
    r.aspect_shown = r.heading_shown = r.speed_shown = r.closing_shown = r.altitude_shown = 1;
    r.aspect_tens = 17;
    r.heading_deg = 175;
    r.speed_kt = 350;
    r.closing_kt = 450;
    r.altitude_kft = 25;
    r.contact_count = 1;
    r.contacts[0] = {2, -0.12f, 0.98f, 1, 0};
    r.cursor_mode = 1;
    r.cursor_x = -0.12f;
    r.cursor_y = 0.98f;
    r.cover_top_kft = 40;
    r.cover_bottom_kft = 10;
    r.cues_shown = 1;
    r.cue_max = 0.9f;
    r.cue_min = 0.2f;
    r.cue_opt = 0.6f;
    r.attitude_y = 0.5f;
}

// Searching: contacts spread over the scope, the full scan width.
void searching(radar_record& r) {
    r = {};
    r.radar_mode = 1;
    r.range_scale = 40;
    r.range_up_allowed = r.range_down_allowed = 1;
    r.az_limits_shown = 1;
    r.scan_half_width = 1.0f;
    r.scan_labels_shown = 1;
    r.width_label = 6;
    r.bar_label = 4;
    r.az_caret_shown = r.el_caret_shown = 1;
    r.az_caret = 0.4f;
    r.el_caret = 0.6f;
    r.contact_count = 3;
    r.contacts[0] = {0, 0.3f, 0.7f, 1, 0};
    r.contacts[1] = {0, -0.5f, 0.4f, 2, 0};
    r.contacts[2] = {1, 0.1f, 0.2f, 3, 2};
    r.cursor_mode = 1;
    r.cursor_x = 0.2f;
    r.cursor_y = 0.3f;
    r.cover_top_kft = 30;
    r.cover_bottom_kft = 5;
    r.attitude_y = 0.5f;
}

// Ground map: the scan's lines from the apex, the range arcs, a ground spot.
void ground_map(radar_record& r) {
    r = {};
    r.radar_mode = 7;
    r.range_scale = 10;
    r.range_up_allowed = r.range_down_allowed = 1;
    r.ground_class = 1;
    r.ground_width_shown = 1;
    r.ground_half_width_deg = 10;
    r.scan_labels_shown = 1;
    r.width_label = 1;
    r.bar_label = 1;
    r.steer_shown = 1;
    r.steer_x = 0.1f;
    r.steer_y = 0.6f;
    r.attitude_y = 0.5f;
}

TEST_F(TextsOnDisplays, NoTextOfTheRadarPageMeetsALineASymbolOrTheEdge) {
    const std::pair<const char*, void (*)(radar_record&)> states[] = {
        {"radar page, target locked at 20 nm", locked_target_at_20_nm},
        {"radar page, searching", searching},
        {"radar page, ground map", ground_map},
        {"radar page, standby", [](radar_record& r) { r = {}; r.attitude_y = 0.5f; }},
    };
    for (bool small : {true, false})
        for (const auto& [name, set] : states) {
            set(radar);
            for (const std::string& f : text_faults(display(name, small, radar_page))) ADD_FAILURE() << f;
        }
}

TEST_F(TextsOnDisplays, NoTextOfTheOtherPagesMeetsALineASymbolOrTheEdge) {
    // Data link: tracks of each kind, the steer point and the approach points.
    map = {};
    map.map_range = 40;
    map.map_range_up_cue = map.map_range_down_cue = 1;
    map.map_contact_count = 3;
    map.map_contacts[0] = {0, {}, 0.3f, 0.5f, 1};
    map.map_contacts[1] = {1, {}, -0.6f, 0.2f, 5};
    map.map_contacts[2] = {2, {}, 0.4f, -0.4f, 3};
    map.map_steer_on = 1;
    map.map_steer_x = -0.2f;
    map.map_steer_y = 0.7f;
    // Stores: a full loadout with the gun selected.
    stores = {};
    stores.gun_rounds = 510;
    stores.chaff_count = 30;
    stores.flare_count = 30;
    stores.selected_kind = MFD_STORE_KIND_GUN;
    stores.selected_station = -1;
    stores.jettison_station = 3;
    const uint8_t types[OS_STATIONS] = {1, 2, 6, 7, 13, 7, 6, 2, 1};   // wingtip AIM-9s, a centre tank
    const int32_t counts[OS_STATIONS] = {1, 1, 3, 1, 1, 1, 3, 1, 1};
    for (int i = 0; i < OS_STATIONS; ++i) stores.stations[i] = {types[i], {}, counts[i]};
    // Navigation: steering to waypoint 2 and, without TACAN, the empty fields.
    nav = {};
    nav.nav_fuel_range = 412;
    nav.nav_endurance = 3725;
    nav.nav_time_of_day = 34205;
    nav.nav_mission_time = 421;
    nav.nav_steering_valid = 1;
    nav.nav_active_waypoint = 1;
    nav.nav_steer_lat_deg = 53;
    nav.nav_steer_lat_min = 37;
    nav.nav_steer_lon_deg = 15;
    nav.nav_steer_lon_min = 47;
    nav.nav_steer_altitude = 6;
    nav.nav_steer_eta = 34620;
    nav.nav_steer_range = 12;
    nav.nav_relative_bearing = -140;
    nav.nav_commanded_speed = 1111;
    nav.nav_waypoint_count = 4;
    // Damage: every system failed, every line framed.
    for (uint8_t& sys : damage.system) sys = 1;
    // The seeker's picture frame: a Maverick locked on in range.
    seeker = {};
    seeker.seeker_kind = 1;
    seeker.seeker_on_station = 1;
    seeker.seeker_locked = 1;
    seeker.in_range = 1;
    seeker.gimbal_cross_on = 1;
    seeker.gimbal_cross_x = 0.2f;
    seeker.gimbal_cross_y = -0.3f;
    seeker.seeker_box_on = 1;
    seeker.seeker_box_x = 0.1f;
    seeker.seeker_box_y = 0.1f;
    seeker.seeker_box_half_width = seeker.seeker_box_half_height = 0.15f;
    const std::pair<const char*, void (*)(int, int)> pages[] = {
        {"data-link page", jtids_page},
        {"stores page", [](int x, int y) { draw_stores_mfd(x, y, one_font()); }},
        {"navigation page", [](int x, int y) { draw_nav_mfd(x, y, one_font()); }},
        {"damage page", [](int x, int y) { draw_damage_mfd(x, y, one_font()); }},
        {"TV page", [](int x, int y) { draw_tv_mfd(x, y, one_font()); }},
    };
    for (bool small : {true, false})
        for (const auto& [name, paint] : pages)
            for (const std::string& f : text_faults(display(name, small, paint))) ADD_FAILURE() << f;
    nav.nav_steering_valid = 0;
    for (bool small : {true, false})
        for (const std::string& f : text_faults(display("navigation page without steering", small, [](int x, int y) {
                 draw_nav_mfd(x, y, one_font());
             })))
            ADD_FAILURE() << f;
}

// The pitch ladder's labels against their own rungs and tips, over the pitches of a flight and a
// little bank, upright and upside down; the ladder runs on past the glass, which cuts it.
TEST_F(TextsOnDisplays, NoLabelOfThePitchLadderMeetsItsRung) {
    hud_record record{};
    display_pointer_table.hud = &record;
    hud_place_window(HUD_WINDOW_LEFT, HUD_COCKPIT_BOTTOM);
    const screen_rect glass = hud_window_clip();
    int drawings = 0;
    for (float roll : {0.0f, 5.0f, -5.0f, 180.0f})
        for (float pitch = -22.0f; pitch <= 22.0f; pitch += 1.7f) {
            record.ladder_pitch = pitch;
            record.ladder_roll = roll;
            const text_drawing d{"pitch ladder at pitch " + std::to_string(pitch) + ", roll " + std::to_string(roll),
                                 {&hud_font}, glass, true, 0, [] { hud_pitch_ladder(); }};
            for (const std::string& f : text_faults(d)) ADD_FAILURE() << f;
            ++drawings;
        }
    EXPECT_GT(drawings, 40);
    display_pointer_table.hud = nullptr;
}

}  // namespace
