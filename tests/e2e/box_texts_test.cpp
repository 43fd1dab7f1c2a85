// Every text the Control Center's message box and the pause menu's refusal lines can show, with
// the file names filled in as the program fills them, against the fonts that draw them: each
// character must read as itself, and the text must stand inside its box.
#include "cockpit/hud/hud_painters.h"
#include "cockpit_panels.h"
#include "control_center/list_file.h"
#include "control_center/missions.h"
#include "control_center/pilot_file.h"
#include "control_center/pilots.h"
#include "frame/glyph_text.h"
#include "frame/panel.h"
#include "frame/screen.h"
#include "frame/settings.h"
#include "game/menus.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- the program's call sites, read from its sources ------------------------------------------

// A source file without its comments; string and character literals are kept whole.
std::string without_comments(const std::string& code) {
    std::string out;
    for (size_t i = 0; i < code.size();) {
        const char c = code[i];
        if (c == '"' || c == '\'') {
            const size_t start = i++;
            while (i < code.size() && code[i] != c) i += code[i] == '\\' ? 2 : 1;
            ++i;
            out += code.substr(start, i - start);
        } else if (code.compare(i, 2, "//") == 0) {
            while (i < code.size() && code[i] != '\n') ++i;
        } else if (code.compare(i, 2, "/*") == 0) {
            const size_t end = code.find("*/", i + 2);
            i = end == std::string::npos ? code.size() : end + 2;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The text of string literals in an expression, escapes read.
std::vector<std::string> literals_of(const std::string& expression) {
    std::vector<std::string> found;
    for (size_t i = 0; i < expression.size(); ++i) {
        if (expression[i] == '\'') {
            i += expression[i + 1] == '\\' ? 3 : 2;
            continue;
        }
        if (expression[i] != '"') continue;
        std::string text;
        for (++i; i < expression.size() && expression[i] != '"'; ++i) {
            if (expression[i] == '\\' && i + 1 < expression.size()) {
                const char e = expression[++i];
                text += e == 'n' ? '\n' : e;
            } else {
                text += expression[i];
            }
        }
        found.push_back(text);
    }
    return found;
}

struct call_site {
    std::string file;        // from the repository's top, "src/..."
    std::string arguments;   // the call's arguments, each run of white space one blank
};

bool operator<(const call_site& a, const call_site& b) {
    return a.file != b.file ? a.file < b.file : a.arguments < b.arguments;
}

// The calls of a function in the program's sources (definitions and declarations left out).
std::vector<call_site> calls_of(const std::string& function) {
    std::vector<call_site> calls;
    const std::filesystem::path top = std::filesystem::path(TORVANE_SOURCE_DIR);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top / "src")) {
        if (entry.path().extension() != ".cpp") continue;
        const std::string code = without_comments(read_file(entry.path().string()));
        const std::string file = std::filesystem::relative(entry.path(), top).generic_string();
        for (size_t at = code.find(function + "("); at != std::string::npos; at = code.find(function + "(", at + 1)) {
            const auto identifier = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
            if (at > 0 && identifier(code[at - 1])) continue;
            // A definition: the word before the name is its type.
            size_t before = at;
            while (before > 0 && code[before - 1] == ' ') --before;
            if (before >= 4 && code.compare(before - 4, 4, "void") == 0) continue;
            size_t i = at + function.size() + 1;
            int depth = 1;
            std::string arguments;
            for (; i < code.size() && depth > 0; ++i) {
                const char c = code[i];
                if (c == '"' || c == '\'') {
                    const size_t start = i++;
                    while (i < code.size() && code[i] != c) i += code[i] == '\\' ? 2 : 1;
                    arguments += code.substr(start, i - start + 1);
                    continue;
                }
                if (c == '(') ++depth;
                if (c == ')' && --depth == 0) break;
                if (std::isspace(static_cast<unsigned char>(c))) {
                    if (!arguments.empty() && arguments.back() != ' ') arguments += ' ';
                } else {
                    arguments += c;
                }
            }
            calls.push_back({file, arguments});
        }
    }
    return calls;
}

// ---- the file names the program puts into its texts -------------------------------------------

// Pilot numbers whose four digits between them hold every digit.
const std::vector<int> PILOT_NUMBERS = {1, 2345, 6789, 9990};

std::string pilot_file(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "tvnp%04d.plt", number);
    return name;
}

// As the roster's pilot files, their saved-missions lists and backups, and the saves are named
// in the boxes: the name without its folder, in capitals.
std::vector<std::string> shown_names(const char* kind) {
    std::vector<std::string> names;
    for (int n : PILOT_NUMBERS) {
        const std::string path = PILOTS_DIRECTORY + pilot_file(n);
        const std::string k = kind;
        if (k == "plt") names.push_back(list_file_shown_name(path));
        if (k == "pts") names.push_back(list_file_shown_name(missions_saved_list_name(pilot_file(n).c_str())));
        if (k == "bak") names.push_back(list_file_shown_name(plt_backup_name(path)));
        if (k == "sav")
            for (int save : PILOT_NUMBERS) {
                char digits[16];
                std::snprintf(digits, sizeof digits, "%04d%04d", n, save);
                names.push_back(list_file_shown_name(std::string("theater\\tvx\\saved\\") + digits + ".sav"));
            }
    }
    return names;
}

std::vector<std::string> each(const char* kind, const std::string& after) {
    std::vector<std::string> texts;
    for (const std::string& name : shown_names(kind)) texts.push_back(name + after);
    return texts;
}

std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A glyph strip of the generated game, both its fonts 6 pixels a glyph.
struct strip {
    std::vector<uint8_t> px;
    glyph_strip_font font{};
};

const strip& strip_of(const char* name) {
    static std::map<std::string, strip> loaded;
    strip& s = loaded[name];
    if (s.px.empty()) {
        int w = 0, h = 0;
        s.px = generated_picture(name, &w, &h);
        s.font = {6, h, w, 0, s.px.data()};
    }
    return s;
}
const strip& box_font() { return strip_of("cd:cockpit\\mfdfnt8.bmp"); }
const strip& head_up_font() { return strip_of("cd:cockpit\\hudfnt8.bmp"); }

// ---- the message box --------------------------------------------------------------------------

// A call site with every text it can show. A call that passes on a text another call built (the
// GUI's own box) shows no text of its own.
struct box_call {
    const char* file;
    const char* arguments;
    std::vector<std::string> texts;
    std::vector<std::string> seconds = {};   // the lines it can show below them
};

// What the lists' boxes can say of a line at fault, as their code spells it: each kind of fault's
// words for the box, and the texts the readers give lines of their own (the counter's).
std::vector<std::string> list_fault_words() {
    std::vector<std::string> words = {"LEFT OUT", "THE LIST IS EMPTY", "COUNTER LINE MISSING"};
    for (const char* file : {"src/control_center/list_file.h", "src/control_center/missions.h", "src/control_center/pilots.cpp",
                             "src/control_center/missions_saved.cpp"}) {
        const std::string code = read_file(std::string(TORVANE_SOURCE_DIR) + "/" + file);
        const std::string kind = "list_fault ";
        for (size_t at = code.find(kind); at != std::string::npos; at = code.find(kind, at + 1)) {
            const size_t brace = code.find_first_of("{;(", at);
            if (brace == std::string::npos || code[brace] != '{' || code[brace + 1] != '"') continue;
            words.push_back(literals_of(code.substr(brace, code.find('}', brace) - brace))[0]);
        }
    }
    return words;
}

// A box's second line on a list's first line at fault, for every kind of fault: named by a
// pilot's or a save's name the box draws (the longest a row holds among them), or by its number
// where the name is none the box draws or leaves no room.
std::vector<std::string> list_fault_lines() {
    std::vector<std::string> lines;
    for (const std::string& words : list_fault_words()) {
        lines.push_back(words);
        for (const std::string& name : {std::string(), std::string("Mira Holt"), std::string("Mira_Holt"),
                                        std::string("Ann-Marie O'Hara Jr."), std::string("00010004.SAV")})
            for (int number : {1, 33, 1234}) lines.push_back(list_file_box_line(number, name, words.c_str()));
    }
    for (const std::string& list : shown_names("pts")) lines.push_back("NO " + list);
    lines.push_back("LINE 1: NOT A NUMBER");
    return lines;
}

// The errors an open or a read of a list can give. EOVERFLOW is left out: a 64-bit build opens a
// file of any size.
const std::vector<int> READ_ERRORS = {EACCES, EAGAIN, EBADF, EBUSY, EDQUOT, EFAULT, EFBIG, EINTR, EINVAL,
                                      EIO, EISDIR, ELOOP, EMFILE, ENAMETOOLONG, ENFILE, ENODEV, ENOLINK, ENOMEM,
                                      ENOSPC, ENOTDIR, ENXIO, EOPNOTSUPP, EPERM, EREMOTEIO, EROFS, ESTALE, ETXTBSY};

// A box's second line on a list the disc would not give: the system's words for each of them.
std::vector<std::string> read_error_lines() {
    std::vector<std::string> lines;
    for (int e : READ_ERRORS) lines.push_back(list_file_box_reason(std::strerror(e)));
    return lines;
}

std::vector<box_call> box_calls() {
    const std::string list_name = list_file_shown_name(PILOTS_FILE_NAME);
    // One name for each refusal the name entry's check gives.
    std::vector<std::string> name_refusals;
    for (const char* name : {"Mira@Holt", " Mira", "#Mira", "A name longer than any row", "Mira\tHolt"})
        if (const char* refusal = pilot_name_refusal(name)) name_refusals.emplace_back(refusal);
    return {
        {"src/sound/sfx_bank.cpp", "b.failure",
         {"Failed to load Audio Cues", "Failed to load Audio Tones", "Failed to load Audio Voices", "Failed to load Audio Mirel"}},
        {"src/control_center/gui.cpp", "message, second", {}},
        {"src/control_center/gui.cpp", "gui_waiting_message.c_str(), gui_waiting_second.c_str()", {}},
        {"src/control_center/gui.cpp", "\"SCREENSHOT NOT SAVED\"", {"SCREENSHOT NOT SAVED"}},
        {"src/control_center/cc_navigation.cpp", "text",
         {settings_file_box_text(settings_file_state::damaged), settings_file_box_text(settings_file_state::unreadable)}},
        {"src/control_center/cc_navigation.cpp", "\"DESELECT FINAL MISSION FIRST!\"", {"DESELECT FINAL MISSION FIRST!"}},
        {"src/control_center/cc_navigation.cpp", "\"NO MISSION IS SELECTED!\"", {"NO MISSION IS SELECTED!"}},
        {"src/control_center/cc_navigation.cpp", "\"ALL MISSIONS NOT COMPLETE!\"", {"ALL MISSIONS NOT COMPLETE!"}},
        {"src/control_center/cc_navigation.cpp", "refusal",
         {"NO PILOT IS SELECTED!", "NO MISSION IS SELECTED!", "NUCLEAR WEAPONS NOT APPROVED!", "AIRCRAFT OVERLOADED!",
          "RIGHT WING TOO HEAVY!", "LEFT WING TOO HEAVY!", "ALL MISSIONS NOT COMPLETE!"}},
        {"src/control_center/mission_page.cpp", "refusal",
         {"CURRENT PILOT IS DEAD!", "CURRENT PILOT IS RETIRED!", "NO PILOT IS SELECTED!", "ACE DIFFICULTY NOT CHOSEN!"}},
        {"src/control_center/pilots.cpp", "(list_file_shown_name(e.file) + \" IS DAMAGED!\").c_str()", each("plt", " IS DAMAGED!")},
        {"src/control_center/pilots.cpp", "g_roster_box.c_str(), g_roster_box_more.c_str()",
         joined({{list_name + " IS DAMAGED!", list_file_shown_name(CALLSIGN_FILE_NAME) + " IS DAMAGED!"},
                 each("pts", " NOT FOUND!"), each("plt", " IS ANOTHER PILOT!")}),
         list_fault_lines()},
        {"src/control_center/pilots.cpp",
         "(list_file_shown_name(settings_text(settings_block.pilot_file_path)) + \" GONE! RESTORE IT!\").c_str()",
         each("plt", " GONE! RESTORE IT!")},
        {"src/control_center/pilots.cpp", "(list_file_shown_name(PILOTS_FILE_NAME) + \" IS FULL!\").c_str()", {list_name + " IS FULL!"}},
        {"src/control_center/pilots.cpp", "refusal", name_refusals},
        {"src/control_center/pilots.cpp", "name_held.c_str()", {list_name + " HOLDS THAT NAME!"}},
        {"src/control_center/pilots.cpp", "\"TYPE THE NEW PILOT'S NAME!\"", {"TYPE THE NEW PILOT'S NAME!"}},
        {"src/control_center/pilots.cpp", "\"THE LAST PILOT STAYS!\"", {"THE LAST PILOT STAYS!"}},
        {"src/control_center/pilots.cpp", "\"NO PILOT NUMBER IS LEFT!\"", {"NO PILOT NUMBER IS LEFT!"}},
        {"src/control_center/pilots.cpp",
         "(list_file_shown_name(missions_saved_list_name(file.c_str())) + \" NOT WRITTEN!\").c_str()", each("pts", " NOT WRITTEN!")},
        {"src/control_center/pilots.cpp",
         "(missions_saved_list_unreadable_text(list_name) + \"!\").c_str(), list_file_box_reason(reason).c_str()",
         each("pts", " CANNOT BE READ!"), read_error_lines()},
        {"src/control_center/pilots.cpp", "ROSTER_NOT_WRITTEN", {list_name + " NOT WRITTEN!"}},
        {"src/control_center/pilots.cpp", "\"NO PILOT IS SELECTED!\"", {"NO PILOT IS SELECTED!"}},
        {"src/control_center/pilots.cpp",
         "(list_file_shown_name(backup) + (step == PLT_MISSING ? \" NOT FOUND!\" : \" IS DAMAGED!\")).c_str()",
         joined({each("bak", " NOT FOUND!"), each("bak", " IS DAMAGED!")})},
        {"src/control_center/pilots.cpp", "(list_file_shown_name(backup) + \" IS ANOTHER PILOT!\").c_str()",
         each("bak", " IS ANOTHER PILOT!")},
        {"src/control_center/pilots.cpp", "(list_file_shown_name(path) + \" IS ANOTHER PILOT!\").c_str()",
         each("plt", " IS ANOTHER PILOT!")},
        {"src/control_center/pilots.cpp", "(list_file_shown_name(path) + \" NOT WRITTEN!\").c_str()", each("plt", " NOT WRITTEN!")},
        {"src/control_center/missions_saved.cpp", "text.c_str(), second.c_str()",
         joined({each("pts", " CANNOT BE READ!"), each("pts", " IS DAMAGED!")}), joined({list_fault_lines(), read_error_lines()})},
        {"src/control_center/missions_saved.cpp", "\"NO SAVED MISSION IS SELECTED!\"", {"NO SAVED MISSION IS SELECTED!"}},
        {"src/control_center/missions_saved.cpp", "(shown_list_name() + \" NOT WRITTEN!\").c_str()", each("pts", " NOT WRITTEN!")},
    };
}

// Every text the program quotes must be in the program: a text typed here that the code no
// longer holds would test nothing.
bool quoted_in_sources(const std::string& text) {
    static const std::string all = [] {
        std::string s;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(TORVANE_SOURCE_DIR) / "src"))
            if (entry.is_regular_file()) s += read_file(entry.path().string());
        return s;
    }();
    return all.find("\"" + text + "\"") != std::string::npos;
}

TEST(BoxTexts, EveryCallOfTheMessageBoxIsInTheTable) {
    std::set<call_site> in_code;
    for (const char* function : {"gui_message_box", "show_message_box"})
        for (const call_site& c : calls_of(function)) in_code.insert(c);
    ASSERT_GT(in_code.size(), 25u) << "the sources were read";
    std::set<call_site> in_table;
    for (const box_call& row : box_calls()) {
        const call_site site{row.file, row.arguments};
        in_table.insert(site);
        EXPECT_EQ(in_code.count(site), 1u) << row.file << ": no call passes " << row.arguments;
        // What the call spells out is in its texts.
        for (const std::string& literal : literals_of(row.arguments)) {
            const bool found = std::any_of(row.texts.begin(), row.texts.end(),
                                           [&](const std::string& t) { return t.find(literal) != std::string::npos; });
            EXPECT_TRUE(found) << row.file << ": \"" << literal << "\" is in none of the texts of " << row.arguments;
        }
    }
    for (const call_site& c : in_code)
        EXPECT_EQ(in_table.count(c), 1u) << c.file << " shows a box of " << c.arguments
                                         << ": add its texts to the table, file names filled in";
}

// The box's picture and font as the program loads them, on a screen of one colour nothing else
// uses, and the box drawn for each text: the pixels the text changed from the box without one.
struct drawn_screen {
    std::vector<uint8_t> px;
    int box_width = 0, box_height = 0;
};

drawn_screen screen_with_box(const std::string& text, uint8_t ground, const std::string& second = "") {
    fatal_guard guard;
    fresh_screen_open();
    screen_fill(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, ground);
    message_box = {};
    show_message_box(text.c_str(), second.c_str());
    drawn_screen s{std::vector<uint8_t>(screen_back_buffer, screen_back_buffer + SCREEN_WIDTH * SCREEN_HEIGHT),
                   message_box.width, message_box.height};
    mfree(message_box.background);
    message_box = {};
    image_reset_slots();
    return s;
}

// Whether the text's own pixels lie inside the box's frame, on its face; the reason if not. A
// second line alone is drawn below an empty first one.
std::string where_the_text_falls(const std::string& text, const drawn_screen& empty, const std::string& second = "") {
    constexpr uint8_t GROUND = 251;
    const drawn_screen with = screen_with_box(text, GROUND, second);
    // The face: at the message's rows, the run of the box's own fill around its middle.
    const int mid_x = PANEL_X + empty.box_width / 2;
    int changed = 0, left = SCREEN_WIDTH, right = -1, top = SCREEN_HEIGHT;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const size_t i = static_cast<size_t>(y * SCREEN_WIDTH + x);
            if (with.px[i] == empty.px[i]) continue;
            ++changed;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
        }
    if (changed == 0) return "nothing of it is drawn";
    const uint8_t face = empty.px[static_cast<size_t>(top * SCREEN_WIDTH + mid_x)];
    int face_left = mid_x, face_right = mid_x;
    while (empty.px[static_cast<size_t>(top * SCREEN_WIDTH + face_left - 1)] == face) --face_left;
    while (empty.px[static_cast<size_t>(top * SCREEN_WIDTH + face_right + 1)] == face) ++face_right;
    if (left < face_left || right > face_right)
        return "its ink runs from x " + std::to_string(left) + " to " + std::to_string(right) + ", past the box's face (" +
               std::to_string(face_left) + " to " + std::to_string(face_right) + ")";
    return "";
}

TEST(BoxTexts, EveryTextTheBoxCanShowReadsAsWrittenInsideTheBox) {
    virtual_clock();
    scoped_chdir in{TORVANE_GAME_DIR};
    const drawn_screen empty = screen_with_box("", 251);
    ASSERT_GT(empty.box_width, 0);
    for (const box_call& row : box_calls()) {
        if (row.file == std::string("src/control_center/pilots.cpp") && row.arguments == std::string("refusal")) {
            ASSERT_EQ(row.texts.size(), 5u) << "a name for each of the name entry's refusals";
        }
    }
    std::set<std::string> seen;
    int texts = 0;
    for (const box_call& row : box_calls())
        for (const std::string& text : row.texts) {
            ++texts;
            EXPECT_TRUE(glyph_text_faithful(text))
                << row.file << ": \"" << text << "\" reads \"" << glyph_text_as_drawn(text) << "\" in the box";
            if (!seen.insert(text).second) continue;
            // A text typed out here stands in the code as it is, unless the code builds it.
            if (row.arguments == std::string("refusal") || row.arguments == std::string("b.failure")) {
                EXPECT_TRUE(quoted_in_sources(text)) << row.file << ": \"" << text << "\" is not the program's";
            }
            const std::string fault = where_the_text_falls(text, empty);
            EXPECT_EQ(fault, "") << row.file << ": \"" << text << "\": " << fault;
        }
    int seconds = 0;
    for (const box_call& row : box_calls())
        for (const std::string& second : row.seconds) {
            ++seconds;
            EXPECT_TRUE(glyph_text_faithful(second))
                << row.file << ": \"" << second << "\" reads \"" << glyph_text_as_drawn(second) << "\" in the box";
            if (!seen.insert("\n" + second).second) continue;
            const std::string fault = where_the_text_falls("", empty, second);
            EXPECT_EQ(fault, "") << row.file << ": \"" << second << "\" below the first line: " << fault;
        }
    EXPECT_GT(texts, 80);
    EXPECT_GT(seconds, 200);
}

// ---- the progress panel ------------------------------------------------------------------------

// The titles the program gives the progress panel, and those the generated group files give it
// (a section's "*" line names the models it loads).
std::vector<std::string> progress_titles() {
    std::vector<std::string> titles = {"Control Center", "Visuals", "Loading Map"};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TORVANE_GAME_DIR)) {
        if (entry.path().extension() != ".grp") continue;
        std::istringstream in(read_file(entry.path().string()));
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > 1 && line[0] == '*') titles.push_back(line.substr(1));
        }
    }
    return titles;
}

TEST(BoxTexts, EveryTitleOfTheProgressPanelReadsAsWrittenInsideIt) {
    virtual_clock();
    scoped_chdir in{TORVANE_GAME_DIR};
    constexpr uint8_t GROUND = 251;
    // The panel drawn at its first step for a title, on a screen of one colour.
    const auto panel_with = [&](const std::string& title) {
        fatal_guard guard;
        fresh_screen_open();
        screen_fill(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, GROUND);
        open_progress_panel(title.c_str(), 2);
        step_progress_panel();
        std::vector<uint8_t> px(screen_back_buffer, screen_back_buffer + SCREEN_WIDTH * SCREEN_HEIGHT);
        close_progress_panel();
        image_reset_slots();
        return px;
    };
    const std::vector<uint8_t> empty = panel_with("");
    const std::vector<std::string> titles = progress_titles();
    EXPECT_GT(titles.size(), 6u) << "the group files' sections were read";
    // The version line ends in a line end, which draws nothing after the last glyph.
    EXPECT_TRUE(glyph_text_faithful(std::string(PANEL_VERSION_LINE).substr(0, std::strlen(PANEL_VERSION_LINE) - 1)));
    for (const std::string& title : titles) {
        EXPECT_TRUE(glyph_text_faithful(title)) << "\"" << title << "\" reads \"" << glyph_text_as_drawn(title) << "\"";
        const std::vector<uint8_t> with = panel_with(title);
        int left = SCREEN_WIDTH, right = -1, top = SCREEN_HEIGHT;
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if (with[static_cast<size_t>(y * SCREEN_WIDTH + x)] != empty[static_cast<size_t>(y * SCREEN_WIDTH + x)]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                }
        ASSERT_GE(right, 0) << title << ": nothing drawn";
        // The face: the run of the panel's own fill around its middle, at the title's first row.
        const int mid_x = SCREEN_WIDTH / 2;
        const uint8_t face = empty[static_cast<size_t>(top * SCREEN_WIDTH + mid_x)];
        int face_left = mid_x, face_right = mid_x;
        while (empty[static_cast<size_t>(top * SCREEN_WIDTH + face_left - 1)] == face) --face_left;
        while (empty[static_cast<size_t>(top * SCREEN_WIDTH + face_right + 1)] == face) ++face_right;
        EXPECT_GE(left, face_left) << "\"" << title << "\" runs past the panel's face";
        EXPECT_LE(right, face_right) << "\"" << title << "\" runs past the panel's face";
    }
}

// ---- the pause menu's lines under "STATE NOT SAVED" -------------------------------------------

// The refusals of a save: the reason the saved-missions list gives, and for a list the disc would
// not give, the system's words for why under it (read errors an open or a read can give).
std::vector<std::string> save_refusals() {
    std::vector<std::string> words;
    for (int e : READ_ERRORS) words.push_back(list_file_upper_case(std::strerror(e)));
    std::vector<std::string> refusals = joined({each("plt", " IS ANOTHER PILOT"), each("pts", " IS FULL"),
                                                {"NO SAVE NUMBER LEFT", "NO NAME FOR THE SAVE"}, each("sav", " NOT WRITTEN"),
                                                each("pts", " NOT WRITTEN")});
    for (const std::string& list : each("pts", " CANNOT BE READ"))
        for (const std::string& w : words) refusals.push_back(list + "\n" + w);
    return refusals;
}

// The save's refusals as the code spells them: each literal must be within one of the texts above.
TEST(BoxTexts, EveryRefusalOfASaveIsInTheTable) {
    const std::vector<call_site> calls = calls_of("refuse");
    const std::vector<std::string> refusals = save_refusals();
    int in_the_list = 0;
    for (const call_site& c : calls) {
        if (c.file != "src/control_center/missions_saved.cpp") continue;
        ++in_the_list;
        const std::vector<std::string> literals = literals_of(c.arguments);
        EXPECT_FALSE(literals.empty()) << c.arguments;
        for (const std::string& literal : literals) {
            const bool found = std::any_of(refusals.begin(), refusals.end(),
                                           [&](const std::string& t) { return t.find(literal) != std::string::npos; });
            EXPECT_TRUE(found) << "the save's refusal " << c.arguments << " is not in the table";
        }
    }
    EXPECT_EQ(in_the_list, 8) << "a refusal came or went: add its texts to save_refusals()";
    // And the menu shows only what the save refused.
    const std::vector<call_site> shown = calls_of("menu_show_save_refused");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].file, "src/game/flight.cpp");
    EXPECT_EQ(shown[0].arguments, "why");
}

// The lines the pause menu shows for a refusal, as the head-up display draws them.
std::vector<std::string> pause_menu_lines(const std::string& refusal) {
    menu_show_save_refused(refusal);
    std::vector<std::string> lines;
    for (const menu_line* l = pause_menu_list; l != nullptr; l = l->next) lines.emplace_back(l->text);
    menu_hide_save_refused();
    return lines;
}

TEST(BoxTexts, EveryLineOfThePauseMenuReadsAsWrittenInsideTheHeadUpDisplay) {
    const strip& font = head_up_font();
    hud_place_window(HUD_WINDOW_LEFT, HUD_COCKPIT_BOTTOM);
    const screen_rect glass = hud_window_clip();
    std::set<std::string> lines;
    for (const std::string& refusal : save_refusals())
        for (const std::string& line : pause_menu_lines(refusal)) lines.insert(line);
    const menu_line* const lists[] = {dead_menu_list, eject_menu_list, restarting_menu_line, screenshot_refused_line};
    for (const menu_line* list : lists)
        for (const menu_line* l = list; l != nullptr; l = l->next) lines.insert(l->text);
    EXPECT_GT(lines.size(), 40u);
    for (const std::string& line : lines) {
        EXPECT_TRUE(glyph_text_faithful(line)) << "\"" << line << "\" reads \"" << glyph_text_as_drawn(line) << "\"";
        // Centred on the glass as the menu's lines are: both ends on it.
        const menu_line l{0.0f, 0.0f, line.c_str(), nullptr};
        const int length = static_cast<int>(line.size()) * font.font.glyph_width;
        const int x0 = static_cast<int>(static_cast<float>(HUD_WINDOW_LEFT) + (l.x + 1.0f) * 107.0f) - length / 2;
        EXPECT_GE(x0, glass.x0) << "\"" << line << "\" starts left of the glass";
        EXPECT_LE(x0 + length - 1, glass.x1) << "\"" << line << "\" ends right of the glass";
    }
}

// ---- the check against the fonts themselves ---------------------------------------------------

// The 5 by 7 drawings every strip font is drawn from, by character.
std::map<char, std::vector<std::string>> pixel_drawings() {
    std::map<char, std::vector<std::string>> drawings;
    std::ifstream in(std::string(TORVANE_SOURCE_DIR) + "/data/fonts/glyphs5x7.txt");
    std::string line;
    char current = 0;
    while (std::getline(in, line)) {
        if (line.rfind("glyph ", 0) == 0 && line.size() == 7) current = line[6];
        else if (current != 0 && line.size() == 5) drawings[current].push_back(line);
    }
    return drawings;
}

// Whether a strip's cell shows the drawing, set at the cell's left and `top`.
bool cell_shows(const strip& s, int g, int top, const std::vector<std::string>& drawing) {
    const glyph_strip_font& f = s.font;
    if (g < 0 || (g + 1) * f.glyph_width > f.strip_width) return false;
    for (int y = 0; y < f.glyph_height; ++y)
        for (int x = 0; x < f.glyph_width; ++x) {
            const bool lit = s.px[static_cast<size_t>(y * f.strip_width + g * f.glyph_width + x)] != 0;
            const int row = y - top;
            const bool drawn = row >= 0 && row < 7 && x < 5 && drawing[static_cast<size_t>(row)][static_cast<size_t>(x)] == '#';
            if (lit != drawn) return false;
        }
    return true;
}

// The check says a character reads as itself exactly where the box's font (and the head-up
// display's, which the pause menu uses) draws that character's own drawing in its cell.
TEST(BoxTexts, TheCheckAgreesWithTheFontsPictures) {
    const std::map<char, std::vector<std::string>> drawings = pixel_drawings();
    ASSERT_GT(drawings.size(), 50u);
    struct font_case {
        const char* name;
        const strip& font;
        int top;   // the drawing's first row in a cell
    };
    const font_case fonts[] = {{"the box's font", box_font(), (box_font().font.glyph_height - 7) / 2},
                               {"the head-up display's font", head_up_font(), 0}};
    for (const font_case& f : fonts)
        for (const auto& [character, drawing] : drawings) {
            if (!glyph_draws_itself(character)) continue;
            EXPECT_TRUE(cell_shows(f.font, glyph_index(character), f.top, drawing))
                << f.name << " does not draw '" << character << "' in its cell " << glyph_index(character);
        }
    // The characters the check refuses that have a drawing are not drawn as it in the box.
    for (const auto& [character, drawing] : drawings) {
        if (!glyph_draws_itself(character)) {
            EXPECT_FALSE(cell_shows(box_font(), glyph_index(character), fonts[0].top, drawing)) << character;
        }
    }
}

}  // namespace
