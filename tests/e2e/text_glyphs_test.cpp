// The program's fixed texts and number formats against the glyphs of the generated font that draws
// each of them: a character the font cannot show would be drawn as a gap or a wrong sign.
#include "cockpit/hud/hud_painters.h"
#include "cockpit/mfd_pages.h"
#include "cockpit_panels.h"
#include "control_center/debrief.h"
#include "control_center/pages.h"
#include "control_center/pilot_file.h"
#include "control_center/record_pages.h"
#include "frame/font.h"
#include "frame/glyph_text.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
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
         {"%#1.3f", "%#.1f", "%3d?", "%-2lld", "%02d:%02d", "%#3.1f", "%+4dk", "%d", "%02d"}, true},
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

}  // namespace
