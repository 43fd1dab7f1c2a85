// The roster and the callsign list damaged every way a byte or a line can be, then every action
// on their rows: each row acts on its own pilot's files only, every line it could not list is
// written back as it was and said, and what the program writes it never calls damaged.
#include "career_fixture.h"

#include "control_center/cc.h"
#include "control_center/list_file.h"
#include "control_center/missions.h"
#include "control_center/pilots.h"
#include "control_center/skp.h"
#include "control_center/skp_internal.h"
#include "frame/error.h"
#include "list_damage.h"
#include "sanitized.h"
#include "sim/bkp.h"
#include "sim/os_public.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace cc_test;
namespace fs = std::filesystem;

constexpr const char* ROSTER_FILE = "pilots/pilots.lst";
constexpr const char* CALLSIGN_FILE = "pilots/callsign.lst";
constexpr const char* FIRST_PORTRAIT = "hd:pilots\\pilot1.bmp";

// One pilot of the realistic roster: his line, and the files his number has on the disc.
struct pilot_desc {
    const char* line;
    int number;
    const char* name;
    const char* callsign;
    int flights;                  // entries in his pilot file; -1 for no pilot file (never flown)
    bool backup;                  // a backup of an earlier career
    std::vector<int> saves;       // the saves his saved-missions list names
};

// Six pilots numbered closely, so that one digit makes a line name another pilot's number, with
// gaps at 4, 7 and 8; some have flown, some have backups and saves; one line's portrait is
// empty, as the roster's writes leave it when there is no picture; Tomas and Lena have never
// flown.
const std::vector<pilot_desc> PILOTS = {
    {"Mira Holt@tvnp0001.plt@hd:pilots\\pilot1.bmp", 1, "Mira Holt", "Cinder", 2, true, {1, 2}},
    {"Tomas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp", 2, "Tomas Varga", "Anvil", -1, false, {}},
    {"Ada Quist@tvnp0003.plt@", 3, "Ada Quist", "Brimstone", 1, true, {}},
    {"Ivo Brandt@tvnp0005.plt@hd:pilots\\pilot3.bmp", 5, "Ivo Brandt", "Anvil", 1, false, {1}},
    {"Lena Sorel@tvnp0006.plt@hd:pilots\\pilot1.bmp", 6, "Lena Sorel", "", -1, false, {}},
    {"Kai Rowe@tvnp0009.plt@hd:pilots\\pilot2.bmp", 9, "Kai Rowe", "Cinder", 1, true, {}},
};

std::string realistic_roster() {
    std::string r = "0009\r\n";
    for (const pilot_desc& p : PILOTS) r += std::string(p.line) + "\r\n";
    return r + "#";
}

std::string stem(int number) {
    char s[16];
    std::snprintf(s, sizeof s, "tvnp%04d", number);
    return s;
}

std::string save_name(int pilot, int save) {
    char s[32];
    std::snprintf(s, sizeof s, "%04d%04d.sav", pilot, save);
    return s;
}

// The pilot of a number, null for a gap.
const pilot_desc* pilot_of(int number) {
    for (const pilot_desc& p : PILOTS)
        if (p.number == number) return &p;
    return nullptr;
}

// The name a number's career is stored under on the disc as laid out, none when it has none.
std::optional<std::string> stored_name(int number) {
    const pilot_desc* p = pilot_of(number);
    if (p == nullptr || p->flights < 0) return std::nullopt;
    return p->name;
}

std::string pilot_file_bytes(const pilot_desc& p, bool backup) {
    std::vector<plt_entry_desc> entries;
    const int flights = backup ? p.flights - 1 : p.flights;
    for (int i = 0; i < flights; ++i) entries.push_back(flight_of("theater\\t.thr", "m" + std::to_string(i) + ".mis"));
    return plt_bytes(p.callsign, p.name, new_career(), entries);
}

std::string saved_list_bytes(const pilot_desc& p) {
    std::string list = list_file_counter_text(p.saves.empty() ? 0 : p.saves.back()) + "\r\n";
    for (int s : p.saves)
        list += "theater\\t.thr@hd:saved\\" + save_name(p.number, s) + "@m.mis@JUN 15 1996@12:05@00:01:40@T" + std::to_string(s) + "\r\n";
    return list + "#";
}

std::string lower_case(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whether the text holds the name, letter case aside, as the program finds files.
bool holds(const std::string& text, const std::string& name) { return lower_case(text).find(lower_case(name)) != std::string::npos; }

// The lines of a written list, as the lists read them.
std::vector<std::string> written_lines(const std::string& text) { return list_file_lines(text).lines; }

// Every file of the folders where the pilots' files and saves lie, with its bytes.
using disc = std::map<std::string, std::string>;
disc snapshot(const temp_dir& dir) {
    disc d;
    for (const char* folder : {"pilots", "saved"})
        for (const auto& e : fs::recursive_directory_iterator(dir.file(folder)))
            if (e.is_regular_file()) d[e.path().string().substr(dir.path.size() + 1)] = read_file(e.path().string());
    return d;
}

// What the start made of one damaged roster: the rows with their files, the lines kept, and
// what was said.
struct roster_read {
    std::vector<pilot_roster_entry> rows;
    std::string written;    // the text the next write makes
    std::string said, second;   // the box, and its second line
};



bool same_rows(const std::vector<pilot_roster_entry>& a, const std::vector<pilot_roster_entry>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const pilot_roster_entry& x, const pilot_roster_entry& y) {
               return std::strcmp(x.name, y.name) == 0 && std::strcmp(x.file, y.file) == 0 && std::strcmp(x.picture, y.picture) == 0 &&
                      std::strcmp(x.missing_picture, y.missing_picture) == 0;
           });
}

// Whether the i-th line is the roster's counter: the first line, when it holds a counter, or
// names no pilot's file nor holds a field mark (a damaged counter, written back until a new
// pilot's number takes its place).
bool counter_line(const std::vector<std::string>& lines, size_t i) {
    if (i != 0 || lines.empty()) return false;
    const std::string& l = lines[0];
    return list_file_counter_whole(l, 8) || (l.find('@') == std::string::npos && !holds(l, "tvnp"));
}

// The number of a row's file ("tvnp" + four digits + ".plt", exactly), -1 for anything else.
int row_number(const pilot_roster_entry& e) {
    const std::string f = e.file;
    if (f.size() != 12 || f.compare(0, 4, "tvnp") != 0 || f.compare(8, 4, ".plt") != 0) return -1;
    if (!std::all_of(f.begin() + 4, f.begin() + 8, [](char c) { return c >= '0' && c <= '9'; })) return -1;
    return std::stoi(f.substr(4, 4));
}

// The line of the damaged roster that a row was listed from, or null: the row's own fields,
// joined as the roster's writes join them.
const std::string* line_of_row(const std::vector<std::string>& lines, const pilot_roster_entry& e) {
    const std::string head = std::string(e.name) + "@" + e.file;
    for (const std::string& l : lines) {
        if (l == head) return &l;
        if (l.rfind(head + "@", 0) == 0) {
            const std::string portrait = l.substr(head.size() + 1);
            if (portrait == e.picture || portrait == e.missing_picture) return &l;
        }
    }
    return nullptr;
}

// The text a name field of the pilot file gives back for a name, written and read as a pilot
// file's callsign and name fields are. The same few names come back in most damaged copies:
// each is tried once.
std::string through_pilot_file(const std::string& callsign, const std::string& name) {
    static std::map<std::pair<std::string, std::string>, std::string> tried;
    const auto known = tried.find({callsign, name});
    if (known != tried.end()) return known->second;
    plt_file_record f;
    f.callsign = callsign;
    f.name = name;
    f.career = new_career();
    plt_file_record back;
    const std::string bytes = plt_format(f);
    const std::string text = plt_parse(bytes.data(), bytes.size(), back) != PLT_READ_WHOLE
                                 ? "\x01 refused"
                                 : plt_field_text(back.callsign) + "@" + plt_field_text(back.name);
    return tried[{callsign, name}] = text;
}

// What the actions on the rows can depend on in a read: the rows (each by its number, whether
// its name is the one the roster had for it, and whether its own portrait is gone), which
// numbers the lines left out name, and whether the counter was whole; damaged copies of one key
// behave alike. Adding a pilot (`with_counter`) depends on the numbers the rows name and on the
// counter's value instead of the rows' names and portraits.
std::string outcome_key(const roster_read& r, const std::vector<std::string>& kept, bool with_counter) {
    std::ostringstream key;
    if (with_counter)
        for (const pilot_roster_entry& e : r.rows) key << e.file << ";";
    for (const pilot_roster_entry& e : r.rows) {
        if (with_counter) break;
        const pilot_desc* p = pilot_of(row_number(e));
        key << e.file << (p != nullptr && p->name == std::string(e.name) ? "=" : "~") << (e.missing_picture[0] != '\0' ? " gone" : "")
            << ";";
    }
    key << " kept:";
    std::string kept_text;
    for (const std::string& l : kept) kept_text += lower_case(l) + "\n";
    for (int n = 1; n <= 12; ++n)
        if (kept_text.find(stem(n)) != std::string::npos) key << n << ",";
    // The counter as adding a pilot meets it: damaged, below the highest number the roster had
    // (each), above it with numbers left after it, or at the last number.
    const std::string counter = r.written.substr(0, r.written.find('\r'));
    key << " counter:";
    if (!list_file_counter_whole(counter, 8)) key << "damaged";
    else if (!with_counter) key << "whole";
    else if (const long v = std::stol(counter); v < 10) key << v;
    else key << (v < 9999 ? "after" : "last");
    return key.str();
}

struct damage_part {
    const char* kind;   // "bytes", "lines", "pairs"
    int part, parts;
};

std::string part_name(const ::testing::TestParamInfo<damage_part>& info) {
    return std::string(info.param.kind) + std::to_string(info.param.part + 1) + "of" + std::to_string(info.param.parts);
}

// Runs one case's checks with their failures caught: counted, and the first few kept with what
// the case was, so that a run over thousands of damaged copies says how many failed and shows
// a few, instead of stopping at the first or flooding the log. A fatal error is a failure too.
struct failure_count {
    int cases = 0, failed = 0;
    std::vector<std::string> examples;
    std::map<std::string, int> kinds;   // the first failure's own words -> the cases that failed so
    void run(const std::string& what, const std::function<void()>& checks) {
        ++cases;
        ::testing::TestPartResultArray results;
        std::string thrown;
        {
            ::testing::ScopedFakeTestPartResultReporter catching(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                                                                 &results);
            try {
                checks();
            } catch (const std::exception& e) {
                thrown = e.what();
            }
        }
        if (results.size() == 0 && thrown.empty()) return;
        ++failed;
        // A failure's own words are its message's last line: what the check says went wrong.
        std::string kind = thrown.empty() ? results.GetTestPartResult(0).message() : "fatal: " + thrown;
        kind = kind.substr(0, kind.find("\nGoogle Test trace:"));
        kind = kind.substr(kind.find_last_of('\n') == std::string::npos ? 0 : kind.find_last_of('\n') + 1);
        ++kinds[kind.substr(0, 72)];
        constexpr size_t EXAMPLES = 4;
        if (examples.size() >= EXAMPLES) return;
        std::string text = what + ":\n";
        if (!thrown.empty()) text += "  fatal: " + thrown + "\n";
        for (int i = 0; i < results.size() && i < 3; ++i) text += std::string("  ") + results.GetTestPartResult(i).message() + "\n";
        examples.push_back(text);
    }
    std::string report() const {
        std::string text = "by their first failure:\n";
        for (const auto& [kind, n] : kinds) text += "  " + std::to_string(n) + " x " + kind + "\n";
        for (const std::string& e : examples) text += e;
        return text;
    }
};

// The byte values a sanitizer build tries at each offset, where a read costs seven times what it
// costs in the release build, which tries all 256: every control byte and the blank, the marks the
// lists and file names are made of, the digits, the letters of "tvnp", ".plt" and ".bmp" in both
// cases and one other of each, and the bytes past ASCII at its edge and the last. Every branch the
// readers take for a byte is among them; the release build holds the property for the rest.
bool tried_in_this_build(int value) {
    if (!SANITIZED || value <= ' ' || (value >= '0' && value <= '9')) return true;
    return std::strchr("#./:@\\~AaBbLlMmNnPpTtVvXx", value) != nullptr || value == 0x7f || value == 0x80 || value == 0xff;
}

// The byte value a byte damage put at its offset, from its description; -1 for a byte deleted or
// the file cut.
int damage_value(const std::string& what) {
    size_t at = 0;
    int value = -1;
    if (std::sscanf(what.c_str(), "at byte %zu made %d", &at, &value) == 2) return value;
    if (std::sscanf(what.c_str(), "at byte %zu %d inserted", &at, &value) == 2) return value;
    return -1;
}

// Calls visit with the part's share of the damaged copies of `bytes`.
void for_each_damage_in(const std::string& bytes, const damage_part& part, const list_damage_visit& visit) {
    const std::string kind = part.kind;
    if (kind == "lines") {
        for_each_line_damage(bytes, visit);
        return;
    }
    if (kind == "pairs") {
        constexpr int PAIRS = 2000;
        size_t k = 0;
        for_each_damage_pair(bytes, PAIRS, 66u, [&](const std::string& d, const std::string& what) {
            if (static_cast<int>(k++ % static_cast<size_t>(part.parts)) == part.part) visit(d, what);
        });
        return;
    }
    const size_t n = byte_damage_count(bytes);
    const size_t from = n * static_cast<size_t>(part.part) / static_cast<size_t>(part.parts);
    const size_t to = n * static_cast<size_t>(part.part + 1) / static_cast<size_t>(part.parts);
    size_t k = 0;
    for_each_byte_damage(bytes, [&](const std::string& d, const std::string& what) {
        if (k >= from && k < to && (damage_value(what) < 0 || tried_in_this_build(damage_value(what)))) visit(d, what);
        ++k;
    });
}

// ---- the roster -------------------------------------------------------------------------------

struct RosterDamage : career_fixture, ::testing::WithParamInterface<damage_part> {
    temp_dir memory{true};
    std::string roster;
    void SetUp() override {
        // The program syncs every kept write: in memory that costs nothing.
        std::swap(dir.path, memory.path);
        career_fixture::SetUp();
        roster = realistic_roster();
        std::strcpy(theater_saved_dir, "hd:saved\\");
        write_bmp(dir.file("pilots/pilot3.bmp"), 100, 120, 61);
    }
    void TearDown() override {
        flight_flown = 0;
        te_module_table_reset();
        career_fixture::TearDown();
    }
    // The pages, drawn nowhere: what the actions do to the files does not hang on a picture, and
    // drawing each page thousands of times would cost the most of the test. A box the actions
    // open waits in gui_waiting_message, where take_message finds it.
    void build_undrawn() {
        build();
        gui_drawing_enabled = 0;
    }
    // The pilots' files as each case finds them, whatever the case before left.
    void lay_out(const std::string& roster_bytes) {
        for (const auto& e : fs::directory_iterator(dir.file("pilots")))
            if (e.path().filename().string().rfind("tvnp", 0) == 0) fs::remove(e.path());
        fs::remove_all(dir.file("saved"));
        fs::create_directories(dir.file("saved"));
        write_file(dir.file(ROSTER_FILE), roster_bytes);
        for (const pilot_desc& p : PILOTS) {
            const std::string base = dir.file("pilots/" + stem(p.number));
            if (p.flights >= 0) write_file(base + ".plt", pilot_file_bytes(p, false));
            if (p.backup) write_file(base + ".bak", pilot_file_bytes(p, true));
            write_file(base + ".pts", saved_list_bytes(p));
            for (int s : p.saves) write_file(dir.file("saved/" + save_name(p.number, s)), "save " + save_name(p.number, s));
        }
    }
    // As the Control Center starts: Mira chosen by the settings, nothing said yet.
    void start_state() {
        std::strcpy(settings_block.pilot_name, "Mira Holt");
        std::strcpy(settings_block.pilot_file_path, "hd:pilots\\tvnp0001.plt");
        std::strcpy(settings_block.pilot_callsign, "Cinder");
        message_box.open = 0;
        gui_waiting_message.clear();
        error_clear_notes();
        missions_clear_saved_list();
        restore_saved_mission_flag = 0;
        row_saved = -1;
    }
    roster_read read(const std::string& bytes) {
        write_file(dir.file(ROSTER_FILE), bytes);
        start_state();
        pilot_read_roster();
        roster_read r;
        std::tie(r.said, r.second) = take_box();
        for (int i = 0; i < pilot_roster.count; ++i) r.rows.push_back(pilot_roster.entries[static_cast<size_t>(i)]);
        r.written = pilot_roster_text();
        return r;
    }
};

// What the start makes of one damaged roster, checked without any action: the lines the rows
// stand for, the lines kept, what is said, and what the next write reads back as.
void expect_read_sound(RosterDamage& t, const std::string& damaged, const roster_read& r, std::vector<std::string>& kept) {
    const list_file_text lines = list_file_lines(damaged);
    std::vector<std::string> lowered;
    for (const std::string& l : lines.lines) lowered.push_back(lower_case(l));
    std::set<int> numbers;
    std::set<std::string> names;
    std::set<const std::string*> row_lines;
    for (const pilot_roster_entry& e : r.rows) {
        SCOPED_TRACE(std::string("row ") + e.name);
        const int n = row_number(e);
        ASSERT_GE(n, 1) << "a pilot file of the program's own shape: " << e.file;
        EXPECT_TRUE(numbers.insert(n).second) << "two rows of one number";
        EXPECT_TRUE(names.insert(e.name).second) << "two rows of one name";
        const std::string* line = line_of_row(lines.lines, e);
        ASSERT_NE(line, nullptr) << "a row stands for a line of the roster as it was read";
        // The roster's writes never leave out a portrait field: a line without one was cut before it.
        EXPECT_NE(*line, std::string(e.name) + "@" + e.file) << "a line without its portrait field is listed";
        row_lines.insert(line);
        // His name is what a pilot file keeps, and his career is stored under it.
        EXPECT_EQ(through_pilot_file("Anvil", e.name), std::string("Anvil@") + e.name);
        if (const std::optional<std::string> stored = stored_name(n)) {
            EXPECT_EQ(*stored, e.name) << "a row acts on a career stored under its own name only";
        }
        // No other line of the roster names his number.
        for (size_t i = 0; i < lines.lines.size(); ++i)
            if (&lines.lines[i] != line) {
                EXPECT_EQ(lowered[i].find(stem(n)), std::string::npos) << "another line names his files: " << list_file_shown(lines.lines[i]);
            }
        // His saved-missions list is his number's.
        EXPECT_EQ(missions_saved_list_name(e.file), "hd:pilots\\" + stem(n) + ".pts");
        // The portrait: the one his line names, or the first one in place of one gone or none.
        if (e.missing_picture[0] != '\0') {
            EXPECT_FALSE(file_exists(t.dir.file("pilots/" + std::string(e.missing_picture).substr(10))));
            EXPECT_STREQ(e.picture, FIRST_PORTRAIT);
        }
    }
    // A pilot's line the damage left as it was is listed, unless another line names his number
    // or holds his name: the damage costs no pilot more than that.
    for (const pilot_desc& p : PILOTS) {
        const auto own = std::find(lines.lines.begin(), lines.lines.end(), std::string(p.line));
        if (own == lines.lines.end()) continue;
        bool shared = false;
        for (size_t i = 0; i < lines.lines.size(); ++i) {
            if (&lines.lines[i] == &*own) continue;
            shared = shared || lowered[i].find(stem(p.number)) != std::string::npos ||
                     lines.lines[i].substr(0, lines.lines[i].find('@')) == p.name;
        }
        if (shared) continue;
        EXPECT_TRUE(std::any_of(r.rows.begin(), r.rows.end(), [&](const pilot_roster_entry& e) { return std::strcmp(e.name, p.name) == 0; }))
            << p.name << " is whole and not listed";
    }
    // Every line not listed is kept for the next write, byte for byte, and said.
    const std::vector<std::string> written = written_lines(r.written);
    kept.clear();
    for (size_t i = 0; i < lines.lines.size(); ++i) {
        const std::string& l = lines.lines[i];
        if (row_lines.count(&l) != 0) continue;
        // The counter goes first, as read unless it is lost.
        if (counter_line(lines.lines, i)) {
            EXPECT_EQ(written.front(), l);
            continue;
        }
        kept.push_back(l);
        EXPECT_NE(std::find(written.begin(), written.end(), l), written.end()) << "kept as read: " << list_file_shown(l);
    }
    const bool counter_whole = !lines.lines.empty() && list_file_counter_whole(lines.lines[0], 8);
    if (!kept.empty() || !lines.ended || lines.emptied > 0 || !counter_whole) {
        EXPECT_TRUE(r.said == "PILOTS.LST IS DAMAGED!" || (r.said.size() == 23 && r.said.find(".PTS NOT FOUND!") == 8) ||
                    (r.said.size() == 30 && r.said.find(".PLT IS ANOTHER PILOT!") == 8))
            << "the damage is said: " << r.said;
    }
    // What is said names the line at fault, in words the box draws within its frame.
    if (!r.said.empty()) {
        EXPECT_TRUE(!r.second.empty() && RosterDamage::box_line_drawn(r.second)) << r.said << " / " << r.second;
    }
    // The next write, when it keeps no line, reads back as the same roster and says nothing: the
    // program never calls a roster damaged that it made whole. (One that keeps lines is damaged
    // still: it is read back after the actions' writes, once for each outcome.)
    if (kept.empty() && list_file_counter_whole(written.front(), 8)) {
        const roster_read again = t.read(r.written);
        EXPECT_TRUE(same_rows(again.rows, r.rows)) << "the written roster lists what it listed";
        EXPECT_EQ(again.written, r.written) << "the written roster writes itself again";
        EXPECT_EQ(again.said, "") << "a roster the program wrote whole is never called damaged";
    }
}

// The files an action on one row may change: his own, his saves, and the roster.
std::set<std::string> files_of(int number) {
    std::set<std::string> files;
    for (const char* ext : {".plt", ".bak", ".pts", ".TMP"}) files.insert("pilots/" + stem(number) + ext);
    if (const pilot_desc* p = pilot_of(number))
        for (int s : p->saves) files.insert("saved/" + save_name(number, s));
    return files;
}

// Only the files allowed changed; everything else is on the disc as it was.
void expect_only_changed(const disc& before, const disc& after, const std::set<std::string>& allowed) {
    for (const auto& [name, bytes] : before) {
        if (allowed.count(name) != 0) continue;
        const auto now = after.find(name);
        EXPECT_TRUE(now != after.end() && now->second == bytes) << name << (now == after.end() ? " is gone" : " changed");
    }
    for (const auto& [name, bytes] : after)
        if (before.count(name) == 0) {
            EXPECT_EQ(allowed.count(name), 1u) << name << " made";
        }
}

// The roster as an action left it: every line the start kept is there as it was read, the next
// start lists each row of this start that `still_listed` keeps, and, when this start said
// nothing, says nothing either.
void expect_roster_after(RosterDamage& t, const roster_read& start, const std::vector<std::string>& kept,
                         const std::function<bool(const pilot_roster_entry&)>& still_listed) {
    const std::string now = read_file(t.dir.file(ROSTER_FILE));
    const std::vector<std::string> lines = written_lines(now);
    for (const std::string& l : kept) EXPECT_NE(std::find(lines.begin(), lines.end(), l), lines.end()) << "kept: " << list_file_shown(l);
    const roster_read again = t.read(now);
    for (const pilot_roster_entry& e : start.rows) {
        const bool listed = std::any_of(again.rows.begin(), again.rows.end(), [&](const pilot_roster_entry& a) {
            return std::strcmp(a.name, e.name) == 0 && std::strcmp(a.file, e.file) == 0;
        });
        EXPECT_EQ(listed, still_listed(e)) << e.name;
    }
    if (start.said.empty()) {
        EXPECT_EQ(again.said, "") << "the roster the action wrote is called damaged";
    }
}

// A flight's end for the chosen pilot, as the scorekeeper ends a mission in process.
void end_flight() {
    world_tables = {};
    world_tables.entity_state[0] = 1;
    world_tables.entity_side[0] = 1;
    os_public = {};
    te_block = {};
    std::strcpy(settings_block.theater_file_name, "theater\\t.thr");
    std::strcpy(settings_block.main_mission_file_name, "m.mis");
    settings_block.flight_day = 15;
    settings_block.flight_month = 6;
    settings_block.flight_year = 96;
    skp_init();
    flight_flown = 1;
    skp_flight_begins();
    skp_handle_message(SKP_CODE_END_MISSION, nullptr);
    flight_flown = 0;
}

// Every action on the rows of one outcome of the start, each from the files as laid out. A
// flight's end and the restore act on the row's own files alone: each is tried once for each
// row as it stands (its number, whether its name is the roster's, whether its portrait is gone),
// which `done` keeps across outcomes; the deletion also rewrites the roster, and is tried for
// every outcome.
void expect_actions_sound(RosterDamage& t, const std::string& damaged, bool every_action, std::set<std::string>& done) {
    // The disc as laid out for this outcome, and as the last action left it: each action starts
    // from the first, only what the last one changed put back.
    disc laid, last;
    auto begin = [&](roster_read& r, std::vector<std::string>& kept) {
        if (laid.empty()) t.lay_out(damaged);
        for (const auto& [name, bytes] : last)
            if (laid.count(name) == 0) fs::remove(t.dir.file(name));
        for (const auto& [name, bytes] : laid)
            if (const auto now = last.find(name); now == last.end() || now->second != bytes) write_file(t.dir.file(name), bytes);
        t.start_state();
        pilot_read_roster();
        r.said = RosterDamage::take_message();
        for (int i = 0; i < pilot_roster.count; ++i) r.rows.push_back(pilot_roster.entries[static_cast<size_t>(i)]);
        const list_file_text lines = list_file_lines(damaged);
        kept.clear();
        for (size_t i = 0; i < lines.lines.size(); ++i) {
            const std::string& l = lines.lines[i];
            const bool counter = counter_line(lines.lines, i);
            const bool row = std::any_of(r.rows.begin(), r.rows.end(), [&](const pilot_roster_entry& e) { return line_of_row({l}, e) != nullptr; });
            if (!counter && !row) kept.push_back(l);
        }
        cc_show_page(CC_PAGE_ROSTER);
    };
    roster_read start;
    std::vector<std::string> kept;
    begin(start, kept);
    laid = last = snapshot(t.dir);
    EXPECT_EQ(laid.at(ROSTER_FILE), damaged) << "the start writes nothing";
    const size_t rows = start.rows.size();
    // The roster as the next write makes it lists the same pilots and keeps the same lines.
    {
        const std::string written = pilot_roster_text();
        const roster_read again = t.read(written);
        EXPECT_TRUE(same_rows(again.rows, start.rows));
        EXPECT_EQ(again.written, written);
        if (!kept.empty()) {
            EXPECT_NE(again.said, "") << "lines still kept are still said";
        }
        last[ROSTER_FILE] = written;
    }
    for (size_t i = 0; i < rows && every_action; ++i) {
        // Each row chosen, then a flight's end, the restore or the delete.
        for (const char* action : {"flight", "restore", "delete"}) {
            const pilot_desc* p = pilot_of(row_number(start.rows[i]));
            const std::string row_key = std::string(action) + " " + start.rows[i].file +
                                        (p != nullptr && p->name == std::string(start.rows[i].name) ? "=" : "~") +
                                        (start.rows[i].missing_picture[0] != '\0' ? " gone" : "");
            if (std::string(action) != "delete" && !done.insert(row_key).second) continue;
            SCOPED_TRACE(std::string(action) + " " + start.rows[i].name);
            roster_read r;
            begin(r, kept);
            const pilot_roster_entry row = r.rows[i];
            const int n = row_number(row);
            const disc& before = laid;
            cc_pages.roster_list->selected = static_cast<int>(i);
            pilot_choose(static_cast<int>(i));
            RosterDamage::take_message();
            // The record shown is his own career, read from his own file.
            if (cc_pilot_file.present) {
                EXPECT_EQ(cc_pilot_file.name, row.name);
            }
            EXPECT_EQ(settings_text(settings_block.pilot_file_path), "hd:pilots\\" + std::string(row.file));
            EXPECT_STREQ(settings_block.pilot_name, row.name);
            const std::string action_name = action;
            std::set<std::string> allowed;
            if (action_name == "flight") {
                end_flight();
                allowed = files_of(n);
            } else if (action_name == "restore") {
                RosterDamage::click(362, 170);
                allowed = files_of(n);
            } else if (action_name == "delete") {
                RosterDamage::click(180, 455);
                // The last pilot is never deleted.
                if (rows > 1) allowed = files_of(n);
                if (rows > 1) allowed.insert(ROSTER_FILE);
            }
            RosterDamage::take_message();
            const disc after = last = snapshot(t.dir);
            expect_only_changed(before, after, allowed);
            const std::string plt = "pilots/" + stem(n) + ".plt", bak = "pilots/" + stem(n) + ".bak";
            if (action_name == "flight") {
                plt_file_record f;
                ASSERT_EQ(after.count(plt), 1u) << "the flight is recorded in his own file";
                ASSERT_EQ(plt_parse(after.at(plt).data(), after.at(plt).size(), f), PLT_READ_WHOLE);
                EXPECT_EQ(plt_field_text(f.name), row.name);
            }
            if (action_name == "restore") {
                const bool restorable = before.count(bak) != 0;
                EXPECT_EQ(after.count(plt) != 0 ? after.at(plt) : "", restorable ? before.at(bak) : before.count(plt) ? before.at(plt) : "");
            }
            if (action_name == "delete" && rows > 1) {
                for (const std::string& f : files_of(n)) EXPECT_EQ(after.count(f), 0u) << f << " stays";
                expect_roster_after(t, start, kept, [&](const pilot_roster_entry& e) { return std::strcmp(e.name, row.name) != 0; });
            }
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    {
        SCOPED_TRACE("adding a pilot, the portrait page left");
        roster_read r;
        begin(r, kept);
        const disc& before = laid;
        std::snprintf(cc_pages.roster_name_entry->label.text, sizeof cc_pages.roster_name_entry->label.text, "%s", "Ann Lowe");
        RosterDamage::click(125, 455);
        RosterDamage::click(560, 420);
        const std::string said = RosterDamage::take_message();
        const disc after = last = snapshot(t.dir);
        // The new pilot's saved-missions list is a new file; no file already there is touched.
        std::set<std::string> allowed = {ROSTER_FILE};
        for (const auto& [name, bytes] : after)
            if (before.count(name) == 0) allowed.insert(name);
        EXPECT_LE(allowed.size(), 2u);
        expect_only_changed(before, after, allowed);
        for (const std::string& name : allowed)
            if (name != ROSTER_FILE) {
                EXPECT_EQ(after.at(name), "0000\r\n#");
                EXPECT_EQ(name.size(), std::string("pilots/tvnp0000.pts").size());
                for (const std::string& l : kept) EXPECT_FALSE(holds(l, name.substr(7, 8))) << "a number a kept line names";
            }
        if (rows < PILOT_ROSTER_MAX) {
            EXPECT_EQ(said, "");
            expect_roster_after(t, start, kept, [](const pilot_roster_entry&) { return true; });
            EXPECT_TRUE(std::any_of(pilot_roster.entries.begin(), pilot_roster.entries.begin() + pilot_roster.count,
                                    [](const pilot_roster_entry& e) { return std::strcmp(e.name, "Ann Lowe") == 0; }))
                << "the new pilot is listed at the next start";
        }
    }
    if (every_action) {
        SCOPED_TRACE("the portrait page: the next portrait chosen for the chosen pilot");
        roster_read r;
        begin(r, kept);
        const disc& before = laid;
        const int chosen = pilot_roster.current;
        const std::string next = pilot_pictures.paths[static_cast<size_t>((pilot_pictures.current + 1) % pilot_pictures.count)].data();
        cc_show_page(CC_PAGE_PILOT_PICTURE);
        RosterDamage::click(500, 410);
        RosterDamage::click(560, 420);
        RosterDamage::take_message();
        const disc after = last = snapshot(t.dir);
        expect_only_changed(before, after, {ROSTER_FILE});
        expect_roster_after(t, start, kept, [](const pilot_roster_entry&) { return true; });
        if (chosen >= 0) {
            // His line now names the portrait chosen, whatever it named before.
            const std::string line = std::string(r.rows[static_cast<size_t>(chosen)].name) + "@" + r.rows[static_cast<size_t>(chosen)].file + "@" + next;
            const std::vector<std::string> lines = written_lines(after.at(ROSTER_FILE));
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << after.at(ROSTER_FILE);
        }
    }
}

TEST_P(RosterDamage, EveryRowActsOnItsOwnPilotsFilesOnlyAndEveryLineNotListedIsKeptAndSaid) {
    // The roster whole: every pilot listed, nothing said.
    lay_out(roster);
    const roster_read whole = read(roster);
    ASSERT_EQ(whole.rows.size(), PILOTS.size());
    ASSERT_EQ(whole.said, "");
    // Key -> the first damaged copy that gave it: every action for each outcome of the rows, and
    // the addition again for each counter.
    std::map<std::string, std::string> outcomes, additions;
    failure_count reads, actions;
    const auto started = std::chrono::steady_clock::now();
    for_each_damage_in(roster, GetParam(), [&](const std::string& damaged, const std::string& what) {
        reads.run(what, [&] {
            const roster_read r = read(damaged);
            std::vector<std::string> kept;
            expect_read_sound(*this, damaged, r, kept);
            if (outcomes.emplace(outcome_key(r, kept, false), damaged).second) return;
            additions.emplace(outcome_key(r, kept, true), damaged);
        });
    });
    const auto read_all = std::chrono::steady_clock::now();
    build_undrawn();
    std::set<std::string> done;
    for (const auto& outcome : outcomes) {
        const std::string& damaged = outcome.second;
        actions.run("the actions over " + list_file_shown(damaged), [&] { expect_actions_sound(*this, damaged, true, done); });
    }
    for (const auto& addition : additions) {
        const std::string& damaged = addition.second;
        actions.run("adding a pilot over " + list_file_shown(damaged), [&] { expect_actions_sound(*this, damaged, false, done); });
    }
    const auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
    std::printf("[ roster    ] %s: %d damaged copies read in %.1f s, %d failed; %zu outcomes and %zu more counters acted on in %.1f s, "
                "%d failed\n",
                part_name({GetParam(), 0}).c_str(), reads.cases, seconds(started, read_all), reads.failed, outcomes.size(),
                additions.size(), seconds(read_all, std::chrono::steady_clock::now()), actions.failed);
    EXPECT_EQ(reads.failed, 0) << reads.report();
    EXPECT_EQ(actions.failed, 0) << actions.report();
}

INSTANTIATE_TEST_SUITE_P(EveryDamage, RosterDamage,
                         ::testing::Values(damage_part{"bytes", 0, 6}, damage_part{"bytes", 1, 6}, damage_part{"bytes", 2, 6},
                                           damage_part{"bytes", 3, 6}, damage_part{"bytes", 4, 6}, damage_part{"bytes", 5, 6},
                                           damage_part{"lines", 0, 1}, damage_part{"pairs", 0, 2}, damage_part{"pairs", 1, 2}),
                         part_name);

// ---- the callsign list -----------------------------------------------------------------------

const std::vector<std::string> CALLSIGN_NAMES = {"Anvil", "Brimstone", "Cinder", "Drifter", "Ember", "Falchion", "Gannet", "Hexer"};

std::string realistic_callsigns() {
    std::string list;
    for (const std::string& c : CALLSIGN_NAMES) list += c + "\r\n";
    return list + "#";
}

struct CallsignDamage : RosterDamage {
    std::string callsigns = realistic_callsigns();
    std::vector<std::string> rows() const {
        std::vector<std::string> r;
        for (int i = 0; i < cc_pages.callsign_list->row_count; ++i) r.emplace_back(cc_pages.callsign_list->rows[static_cast<size_t>(i)].text);
        return r;
    }
};

// The start over one damaged callsign list: every callsign offered is a line of it that the pilot
// file carries back as it is, every whole callsign line is offered, and a line not offered is
// said. With `pilots`, the start chooses Mira, who keeps her callsign when its line is whole.
void expect_callsigns_sound(CallsignDamage& t, const std::string& damaged, std::vector<std::string>& offered, bool pilots) {
    write_file(t.dir.file(CALLSIGN_FILE), damaged);
    write_file(t.dir.file(ROSTER_FILE), pilots ? t.roster : "0009\r\n#");
    t.start_state();
    pilot_read_roster();
    std::string said, second;
    std::tie(said, second) = RosterDamage::take_box();
    offered = t.rows();
    const list_file_text lines = list_file_lines(damaged);
    for (const std::string& row : offered) {
        EXPECT_NE(std::find(lines.lines.begin(), lines.lines.end(), row), lines.lines.end()) << "offered from a line as read: " << row;
        EXPECT_EQ(through_pilot_file(row, "Mira Holt"), row + "@Mira Holt") << "a callsign the pilot file carries";
    }
    for (const std::string& c : CALLSIGN_NAMES)
        if (std::find(lines.lines.begin(), lines.lines.end(), c) != lines.lines.end()) {
            EXPECT_NE(std::find(offered.begin(), offered.end(), c), offered.end()) << c << " whole and not offered";
        }
    bool left_out = !lines.ended || lines.emptied > 0;
    for (const std::string& l : lines.lines) left_out = left_out || std::find(offered.begin(), offered.end(), l) == offered.end();
    if (left_out) {
        EXPECT_EQ(said, "CALLSIGN.LST IS DAMAGED!");
        EXPECT_TRUE(!second.empty() && RosterDamage::box_line_drawn(second)) << second;
    } else {
        EXPECT_EQ(said, "");
    }
    const bool cinder = std::find(offered.begin(), offered.end(), "Cinder") != offered.end();
    if (pilots && !offered.empty()) {
        EXPECT_STREQ(settings_block.pilot_callsign, cinder ? "Cinder" : offered[0].c_str()) << "Mira's own, else the first";
    }
}

// What choosing the callsigns and the pilot can depend on: how many callsigns are offered, and
// where Mira's own stands among them.
std::pair<size_t, long> callsign_outcome(const std::vector<std::string>& offered) {
    const auto cinder = std::find(offered.begin(), offered.end(), "Cinder");
    return {offered.size(), cinder == offered.end() ? -1L : static_cast<long>(cinder - offered.begin())};
}

TEST_P(CallsignDamage, EveryCallsignLineWholeIsOfferedAndEveryOtherIsSaid) {
    lay_out(roster);
    build_undrawn();
    std::map<std::pair<size_t, long>, std::string> outcomes;
    failure_count reads, actions;
    const disc laid = snapshot(dir);
    // Every copy read as a start over a roster of no pilot reads it: the list alone.
    const auto started = std::chrono::steady_clock::now();
    for_each_damage_in(callsigns, GetParam(), [&](const std::string& damaged, const std::string& what) {
        reads.run(what, [&] {
            std::vector<std::string> offered;
            expect_callsigns_sound(*this, damaged, offered, false);
            outcomes.emplace(callsign_outcome(offered), damaged);
        });
    });
    const auto read_all = std::chrono::steady_clock::now();
    // For each outcome, a start with the pilots, choosing each callsign, then the pilot again: the
    // choice goes into the settings and the pilot's record, and no file is written.
    for (const auto& outcome : outcomes) {
        const std::string& damaged = outcome.second;
        actions.run("the choices over " + list_file_shown(damaged), [&] {
            std::vector<std::string> offered;
            expect_callsigns_sound(*this, damaged, offered, true);
            disc before = laid;
            before[CALLSIGN_FILE] = damaged;
            for (int k = 0; k < static_cast<int>(offered.size()); ++k) {
                callsign_choose(k);
                EXPECT_EQ(settings_text(settings_block.pilot_callsign), offered[static_cast<size_t>(k)]);
                EXPECT_EQ(cc_pilot_file.callsign, offered[static_cast<size_t>(k)]);
            }
            pilot_choose(0);
            const bool cinder = std::find(offered.begin(), offered.end(), "Cinder") != offered.end();
            if (!offered.empty()) {
                EXPECT_EQ(settings_text(settings_block.pilot_callsign), cinder ? "Cinder" : offered[0]);
            }
            expect_only_changed(before, snapshot(dir), {});
        });
    }
    const auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
    std::printf("[ callsigns ] %s: %d damaged copies read in %.1f s, %d failed; %d outcomes chosen from in %.1f s, %d failed\n",
                part_name({GetParam(), 0}).c_str(), reads.cases, seconds(started, read_all), reads.failed, actions.cases,
                seconds(read_all, std::chrono::steady_clock::now()), actions.failed);
    EXPECT_EQ(reads.failed, 0) << reads.report();
    EXPECT_EQ(actions.failed, 0) << actions.report();
}

INSTANTIATE_TEST_SUITE_P(EveryDamage, CallsignDamage,
                         ::testing::Values(damage_part{"bytes", 0, 2}, damage_part{"bytes", 1, 2}, damage_part{"lines", 0, 1},
                                           damage_part{"pairs", 0, 1}),
                         part_name);

}  // namespace
