// A pilot's saved-missions list with every damage a list can take, then every action on it: a row acts only on its own save, every line that is no row is written back as read and said, and the program never writes a list it then calls damaged.
#include "career_fixture.h"
#include "list_damage.h"
#include "sanitized.h"
#include "recorder.h"

#include "control_center/cc.h"
#include "control_center/missions.h"
#include "control_center/pilots.h"
#include "frame/settings.h"
#include "sim/te.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace {

using namespace cc_test;
namespace fs = std::filesystem;

constexpr const char* PTS = "pilots/tvnp0001.pts";
constexpr const char* PTS_NAME = "hd:pilots\\tvnp0001.pts";
constexpr const char* OTHER_PTS = "pilots/tvnp0002.pts";
constexpr const char* DAMAGED_BOX = "TVNP0001.PTS IS DAMAGED!";
constexpr const char* THEATER_NAME = "theater\\t.thr";
constexpr const char* MISSION_NAME = "m.mis";
constexpr int PAIRS = 2000;
constexpr uint32_t PAIR_SEED = 66;

// One of Mira's flights: its save's number, whether the save is on the disc, the rest of its line.
struct flight_desc {
    int number;
    bool on_disc;
    const char* details;
};
// Numbered with gaps, so that a digit changed names a save another line names, a save no line
// names (6: written, then the list could not name it) and a number nothing has; two of the saves
// removed by hand.
const flight_desc MIRA[] = {
    {1, true, "JUN 15 1996@12:05@00:03:10@THIS MISSION IS STILL INCOMPLETE. "},
    {2, true, "JUN 15 1996@14:40@00:12:41@MISSION COMPLETE. "},
    {4, true, "JUN 16 1996@09:00@00:00:52@SAFE EJECT. "},
    {5, true, "JUN 16 1996@09:30@01:02:03@MISSION COMPLETE. "},
    {7, false, "JUL 2 1996@23:59@00:10:00@MISSION FAILED. YOU DESTROYED A FRIENDLY. "},
    {8, true, "JUL 2 1996@00:00@00:00:00@"},
    {10, true, "AUG 31 1996@07:15@00:45:09@LETHAL EJECT. "},
    {11, true, "SEP 1 1996@18:20@00:05:55@MISSION FAILED. "},
    {13, false, "DEC 24 1996@06:00@00:20:00@MISSION COMPLETE. "},
    {14, true, "JAN 1 1997@12:00@00:01:00@SAFE EJECT. "},
    {16, true, "MAR 3 1997@10:10@00:33:33@MISSION COMPLETE. "},
};
constexpr int ORPHAN = 6;
constexpr int NAMES_CHECKED = 20;   // Mira's save numbers whose names a damaged line may hold
const int TOMAS[] = {1, 3};

std::string save_file_name(int pilot, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d%04d.sav", pilot, number);
    return name;
}

std::string entry(int pilot, int number, const std::string& details) {
    return std::string(THEATER_NAME) + "@hd:saved\\" + save_file_name(pilot, number) + "@" + MISSION_NAME + "@" + details;
}

std::string mira_list() {
    std::string list = "0016\r\n";
    for (const flight_desc& f : MIRA) list += entry(1, f.number, f.details) + "\r\n";
    return list + "#";
}

std::string tomas_list() {
    std::string list = "0003\r\n";
    for (int n : TOMAS) list += entry(2, n, "JUN 15 1996@12:00@00:01:00@SAFE EJECT. ") + "\r\n";
    return list + "#";
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool holds(const std::string& text, const std::string& name) { return lower(text).find(lower(name)) != std::string::npos; }

// ---- what a list says, told by the test's own reading -------------------------------------------

// The lines of a list as the lists cut them: at CR, LF or CR LF, empty ones dropped.
std::vector<std::string> lines_of(const std::string& bytes) {
    std::vector<std::string> lines;
    lines.reserve(16);
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = at;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        if (end > at) lines.push_back(bytes.substr(at, end - at));
        at = end;
        if (at < bytes.size() && bytes[at] == '\r') ++at;
        if (at < bytes.size() && bytes[at] == '\n') ++at;
    }
    return lines;
}

// A line names nothing when it holds no letter and no digit: no save, theater or mission can be
// named without one.
bool names_nothing(const std::string& line) {
    return std::none_of(line.begin(), line.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// The lines of a list that name something, which every write keeps: the others go at the next
// write, and so does a last line of a single byte where the end mark should be (the mark damaged).
std::vector<std::string> naming_lines(std::vector<std::string> lines) {
    if (!lines.empty() && lines.back() != "#" && lines.back().size() == 1) lines.pop_back();
    std::erase_if(lines, names_nothing);
    return lines;
}


// A counter as the program writes one: "%04ld".
bool counter_line(const std::string& line) {
    if (line.size() < 4 || line.size() > 7 || !std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return line.size() == 4 || line[0] != '0';
}

bool digits(const std::string& s, size_t from, size_t n) {
    if (from + n > s.size()) return false;
    for (size_t i = from; i < from + n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

int number_at(const std::string& s, size_t from, size_t n) { return std::stoi(s.substr(from, n)); }

// "%d" of a number from `low` to `high`.
bool plain_number(const std::string& s, int low, int high) {
    if (s.empty() || s.size() > 4 || !digits(s, 0, s.size()) || (s.size() > 1 && s[0] == '0')) return false;
    const int v = std::stoi(s);
    return v >= low && v <= high;
}

std::vector<std::string> split_fields(const std::string& line) {
    std::vector<std::string> f(1);
    for (char c : line) {
        if (c == '@') f.emplace_back();
        else f.back() += c;
    }
    return f;
}

bool printable(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 32 && c <= 126; });
}

// A line exactly as the program writes an entry of Mira's: seven fields; the theater and
// mission names whole; a save of hers in a folder named "saved" with its number as "%04ld"
// writes it; the date, start time, time flown and title as the program writes them.
bool entry_shaped(const std::string& line) {
    const std::vector<std::string> f = split_fields(line);
    if (f.size() != 7) return false;
    for (size_t i : {0u, 2u})
        if (f[i].empty() || f[i].size() > 39 || !printable(f[i])) return false;
    // The theater as the Control Center names one: "theater\" and a file ending ".thr".
    const std::string theater = f[0];
    if (theater.rfind("theater\\", 0) != 0 || theater.size() < 13 || lower(theater.substr(theater.size() - 4)) != ".thr" ||
        theater.find_first_of("\\/:", 8) != std::string::npos)
        return false;
    // The save as the game names it: "hd:", folders of small letters each followed by one "\\"
    // (no "/", no "." or empty folder), the last one "saved".
    const std::string save = f[1];
    const size_t file_at = save.find_last_of('\\');
    if (save.size() > 39 || !printable(save) || save.rfind("hd:", 0) != 0 || save.find('/') != std::string::npos ||
        save.find("\\\\") != std::string::npos || save.find("\\.\\") != std::string::npos || save.find(":\\") != std::string::npos ||
        save.find(":.\\") != std::string::npos || lower(save) != save || file_at == std::string::npos || file_at < 8 ||
        save.substr(file_at - 5, 5) != "saved" || (file_at > 8 && save[file_at - 6] != '\\' && save[file_at - 6] != ':'))
        return false;
    const std::string file = f[1].substr(file_at + 1);
    if (file.size() < 12 || file.substr(0, 4) != "0001" || file.substr(file.size() - 4) != ".sav") return false;
    const std::string counter = file.substr(4, file.size() - 8);
    if (!counter_line(counter) || std::stol(counter) == 0) return false;
    const std::string& date = f[3];
    if (!date.empty()) {
        static const std::set<std::string> months = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
        const size_t blank = date.find(' ', 4);
        if (date.size() < 7 || !months.count(date.substr(0, 3)) || date[3] != ' ' || blank == std::string::npos ||
            !plain_number(date.substr(4, blank - 4), 1, 31) || !plain_number(date.substr(blank + 1), 0, 9999))
            return false;
    }
    const std::string& start = f[4];
    if (!start.empty() && (start.size() != 5 || start[2] != ':' || !digits(start, 0, 2) || !digits(start, 3, 2) ||
                           number_at(start, 0, 2) > 23 || number_at(start, 3, 2) > 59))
        return false;
    const std::string& flown = f[5];
    if (flown.size() != 8 || flown[2] != ':' || flown[5] != ':' || !digits(flown, 0, 2) || !digits(flown, 3, 2) || !digits(flown, 6, 2) ||
        number_at(flown, 0, 2) > 23 || number_at(flown, 3, 2) > 59 || number_at(flown, 6, 2) > 59)
        return false;
    return f[6].size() < 200 && printable(f[6]);
}

// The save's file of an entry's line, in small letters ("00010004.sav").
std::string save_of(const std::string& line) {
    const size_t from = line.find('@');
    if (from == std::string::npos) return "";
    const size_t to = std::min(line.find('@', from + 1), line.size());
    const std::string field = line.substr(from + 1, to - from - 1);
    const size_t at = field.find_last_of("\\/");
    return lower(at == std::string::npos ? field : field.substr(at + 1));
}

// The names of eight characters and ".sav" a line holds, in small letters: every save's name
// of the case is one such.
std::vector<std::string> save_names_in(const std::string& line) {
    std::vector<std::string> names;
    for (size_t at = line.find('.', 8); at != std::string::npos; at = line.find('.', at + 1))
        if (at + 4 <= line.size() && lower(line.substr(at, 4)) == ".sav") names.push_back(lower(line.substr(at - 8, 12)));
    return names;
}

// How many of the lines hold the name, letter case aside.
int lines_naming(const std::vector<std::string>& lines, const std::string& name) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return holds(l, name); }));
}

std::multiset<std::string> as_multiset(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

bool contains(const std::multiset<std::string>& big, const std::multiset<std::string>& small) {
    return std::includes(big.begin(), big.end(), small.begin(), small.end());
}

// The files of the pilots' folder and the saves' folder, each as the disc holds it: the program
// writes a kept file under a new name and renames it over the old one, so its inode changes; a
// file written in place changes its time.
struct file_state {
    ino_t inode;
    off_t size;
    long long modified_ns;
    bool operator!=(const file_state& o) const { return inode != o.inode || size != o.size || modified_ns != o.modified_ns; }
};
using disc = std::map<std::string, file_state>;

disc snapshot() {
    disc d;
    for (const char* folder : {"pilots", "saved"}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) {
            struct stat st {};
            if (e.is_regular_file() && stat(e.path().c_str(), &st) == 0)
                d[e.path().generic_string()] = {st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
        }
    }
    return d;
}

// What changed between two looks at the disc: the files that went, came or changed.
std::set<std::string> changes(const disc& before, const disc& after) {
    std::set<std::string> changed;
    for (const auto& [name, bytes] : before) {
        const auto it = after.find(name);
        if (it == after.end() || it->second != bytes) changed.insert(name);
    }
    for (const auto& [name, bytes] : after)
        if (!before.count(name)) changed.insert(name);
    return changed;
}

std::string saved_path(const std::string& file) { return "saved/" + lower(file); }

// What the program made of one list, read as the start reads it.
struct list_read {
    std::vector<std::string> rows;   // the lines of its entries
    std::string text;                // what the next write would make of it
    std::string said, second;        // the box, and its second line
};

std::string line_of(const saved_mission_entry& e) {
    return std::string(e.theater) + "@" + e.save_file + "@" + e.mission_file + "@" + e.date + "@" + e.start_time + "@" +
           e.time_flown + "@" + e.title;
}

// The saves Mira removed by hand (not on_disc) lie in this folder while a copy is read as she has
// it, and in the saves' folder while it is read with every save there.
constexpr const char* HIDDEN = "hidden";
bool g_removed_hidden = false;

bool removed_by_hand(const std::string& file) {
    return std::any_of(std::begin(MIRA), std::end(MIRA), [&](const flight_desc& f) { return !f.on_disc && file == save_file_name(1, f.number); });
}

// The saves removed by hand taken out of the saves' folder, or put back: a copy is read both ways.
void hide_removed_saves(bool hide) {
    if (hide == g_removed_hidden) return;
    for (const flight_desc& f : MIRA) {
        if (f.on_disc) continue;
        const std::string name = save_file_name(1, f.number), hidden = std::string(HIDDEN) + "/" + name;
        fs::rename(hide ? saved_path(name) : hidden, hide ? hidden : saved_path(name));
    }
    g_removed_hidden = hide;
}

// Whether each save a list names is there, as the program finds out, and whether the player
// removed it by hand: a copy is read without the saves removed by hand, as the player has it (the
// whole list then says it lacks them), and with them, when it says nothing and every damage must
// be said. Asked of the disc once a name, as it lies with every save there: the disc is laid out
// alike for every copy a case reads.
struct save_presence {
    bool there, left;
};
std::unordered_map<std::string, save_presence> g_saves_there;

const save_presence& presence_of(const std::string& save_file) {
    const auto it = g_saves_there.find(save_file);
    if (it != g_saves_there.end()) return it->second;
    const char* path = resolve_path(save_file.c_str());
    const std::string resolved = path;
    std::error_code ec;
    const size_t at = save_file.find_last_of("\\/");
    const std::string file = lower(at == std::string::npos ? save_file : save_file.substr(at + 1));
    const bool removed = removed_by_hand(file);
    const bool there = !resolved.empty() && (fs::is_regular_file(resolved, ec) ||
                                             (removed && lower(resolved) == saved_path(file) && fs::is_regular_file(std::string(HIDDEN) + "/" + file, ec)));
    return g_saves_there[save_file] = {there, there && !removed};
}

bool save_there(const std::string& save_file) { return presence_of(save_file).there; }
bool save_left(const std::string& save_file) { return presence_of(save_file).left; }

// A list read as the start reads it, from its bytes as they were read from its file; what it
// offers, what the next write makes of it and what it says.
list_read read_list(const std::string& bytes, bool all_there) {
    missions_clear_saved_list();
    gui_waiting_message.clear();
    message_box.open = 0;
    list_read r;
    hide_removed_saves(!all_there);
    missions_take_saved_list(PTS_NAME, bytes);
    for (int i = 0; i < saved_mission_list.count; ++i) r.rows.push_back(line_of(saved_mission_list.entries[static_cast<size_t>(i)]));
    r.text = missions_saved_list_text();
    missions_say_saved_list_damaged();
    std::tie(r.said, r.second) = career_fixture::take_box();
    return r;
}

// The list as the program reads its file over the disc as it now stands.
list_read read_list_on_disc() {
    missions_clear_saved_list();
    gui_waiting_message.clear();
    message_box.open = 0;
    list_read r;
    missions_read_saved_list(PTS_NAME);
    for (int i = 0; i < saved_mission_list.count; ++i) r.rows.push_back(line_of(saved_mission_list.entries[static_cast<size_t>(i)]));
    r.text = missions_saved_list_text();
    missions_say_saved_list_damaged();
    r.said = career_fixture::take_message();
    return r;
}

// Whether a list is other than exactly as the program writes one whose saves are all there:
// what the program must say of it.
bool damaged_as_read(std::vector<std::string> lines, const std::vector<std::string>& rows) {
    if (lines.empty() || lines.back() != "#") return true;
    lines.pop_back();
    if (lines.empty() || std::any_of(lines.begin(), lines.end(), names_nothing)) return true;
    if (!counter_line(lines[0])) return true;
    return lines.size() - 1 != rows.size();
}

// The failed checks of the running test so far.
int failures() { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); }

constexpr bool STOP_AT_FIRST_FAILURE = true;

// Under the sanitizers this test runs some thirty times slower than in the release build, which
// tries every copy: there the byte damages are tried at every 32nd offset (each with all its
// values, two or three offsets a line) and one pair in eight, enough for the sanitizers to watch
// every kind of line and damage.
constexpr size_t SANITIZED_STRIDE = SANITIZED ? 32 : 1, SANITIZED_PAIR_STRIDE = SANITIZED ? 8 : 1;

// ---- the fixture ------------------------------------------------------------------------------------

// The damage of one case: a run of the copies list_damage.h makes.
struct damage_shard {
    const char* what;
    int kind;               // 0 bytes, 1 lines, 2 pairs
    int part, parts;        // this case's share of the byte damages or pairs
};

void PrintTo(const damage_shard& s, std::ostream* out) { *out << s.what; }

struct SavedListDamage : career_fixture, ::testing::WithParamInterface<damage_shard> {
    // The program fsyncs every kept write: in memory it costs nothing.
    std::unique_ptr<temp_dir> shm;
    std::string whole;
    void SetUp() override {
        career_fixture::SetUp();
        shm = std::make_unique<temp_dir>(true);
        fs::copy(dir.path, shm->path, fs::copy_options::recursive);
        in.reset();
        in = std::make_unique<scoped_chdir>(shm->path);
        // The mission's pictures, shown at each choice of a saved mission, as small as they come:
        // what is drawn is no part of these checks.
        for (const char* p : {"b1.bmp", "b2.bmp"}) write_bmp(shm->file(p), 8, 8, 70);
        std::strcpy(theater_saved_dir, "hd:saved\\");
        build();
        // Nothing drawn: the pages act alike, and a box waits as it does before the first page.
        gui_drawing_enabled = 0;
        install_recorders();
        whole = mira_list();
        g_saves_there.clear();
        lay_out(whole, true);
        pilot_read_roster();
        take_message();
    }
    void TearDown() override {
        te_module_table_reset();
        career_fixture::TearDown();
        in.reset();
        shm.reset();
    }
    // The pilots' files and saves as each case finds them, whatever the case before left.
    void lay_out(const std::string& list, bool all_there) {
        for (const auto& e : fs::directory_iterator("pilots"))
            if (e.path().filename().string().rfind("tvnp", 0) == 0) fs::remove(e.path());
        fs::remove_all("saved");
        fs::create_directories("saved");
        fs::remove_all(HIDDEN);
        fs::create_directories(HIDDEN);
        write_file("pilots/pilots.lst", ROSTER);
        write_file(PTS, list);
        write_file(OTHER_PTS, tomas_list());
        const std::string mira = plt_bytes("Cinder", "Mira Holt", new_career(), {});
        write_file("pilots/tvnp0001.plt", mira);
        write_file("pilots/tvnp0001.bak", mira);
        write_file("pilots/tvnp0002.plt", plt_bytes("Rook", "Tomas Varga", new_career(), {}));
        for (const flight_desc& f : MIRA)
            write_file((f.on_disc || all_there ? saved_path(save_file_name(1, f.number)) : std::string(HIDDEN) + "/" + save_file_name(1, f.number)),
                       "Mira's flight " + std::to_string(f.number));
        g_removed_hidden = !all_there;
        write_file(saved_path(save_file_name(1, ORPHAN)), "a save no line names");
        for (int n : TOMAS) write_file(saved_path(save_file_name(2, n)), "Tomas's flight " + std::to_string(n));
        std::strcpy(settings_block.pilot_name, "Mira Holt");
        std::strcpy(settings_block.pilot_file_path, "hd:pilots\\tvnp0001.plt");
        std::strcpy(settings_block.theater_file_name, THEATER_NAME);
        std::strcpy(settings_block.main_mission_file_name, MISSION_NAME);
        message_box.open = 0;
        gui_waiting_message.clear();
        error_clear_notes();
        missions_clear_saved_list();
        restore_saved_mission_flag = 0;
        row_saved = -1;
        module_calls().clear();
    }

    // The checks every copy gets: the rows, the text the next write makes, and what is said.
    list_read check_reading(const std::string& copy, bool all_there) {
        const list_read r = read_list(copy, all_there);
        const std::vector<std::string> lines = lines_of(copy);
        std::vector<std::vector<std::string>> names;
        for (const std::string& l : lines) names.push_back(save_names_in(l));
        EXPECT_LE(r.rows.size(), static_cast<size_t>(SAVED_MISSIONS_MAX));
        for (const std::string& row : r.rows) {
            // A row is a line of the list exactly as the program writes an entry, whose save no
            // other line names in any way, and whose save is there.
            // Rows repeat from copy to copy: each is looked at once.
            static std::unordered_set<std::string> shaped;
            if (!shaped.count(row)) {
                EXPECT_TRUE(entry_shaped(row)) << row;
                shaped.insert(row);
            }
            EXPECT_EQ(std::count(lines.begin(), lines.end(), row), 1) << row;
            const std::string save = save_of(row);
            EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                    [&](const std::vector<std::string>& n) { return std::find(n.begin(), n.end(), save) != n.end(); }),
                      1)
                << row << " shares its save with another line";
            EXPECT_TRUE((all_there ? save_there : save_left)("hd:saved\\" + save)) << row;
        }
        // The damage is said, and only damage, with the first line at fault on the box's second
        // line in words the box draws.
        EXPECT_EQ(r.said, damaged_as_read(lines, r.rows) ? DAMAGED_BOX : "") << r.text;
        if (!r.said.empty()) {
            EXPECT_TRUE(!r.second.empty() && career_fixture::box_line_drawn(r.second)) << r.second;
        }
        if (all_there) {
            // Read with every save there, a list that says nothing is written back line for line.
            if (r.said.empty()) {
                EXPECT_EQ(lines_of(r.text), lines) << r.text;
            }
            return r;
        }
        // (c) Every line that names anything is written back byte for byte; nothing is added but
        // a counter in place of one that is lost.
        const std::vector<std::string> kept = naming_lines(lines);
        const std::vector<std::string> written = lines_of(r.text);
        std::vector<std::string> sorted_kept = kept, sorted_written = written, added;
        std::sort(sorted_kept.begin(), sorted_kept.end());
        std::sort(sorted_written.begin(), sorted_written.end());
        std::vector<std::string> lost;
        std::set_difference(sorted_kept.begin(), sorted_kept.end(), sorted_written.begin(), sorted_written.end(), std::back_inserter(lost));
        for (const std::string& line : lost) ADD_FAILURE() << "not written back: " << line;
        std::set_difference(sorted_written.begin(), sorted_written.end(), sorted_kept.begin(), sorted_kept.end(), std::back_inserter(added));
        EXPECT_LE(added.size(), 2u) << r.text;
        for (const std::string& line : added) EXPECT_TRUE(line == "#" || (line == written[0] && counter_line(line))) << line;
        // The counter as the program writes it, or a damaged one as it was read.
        if (!kept.empty() && kept[0].find('@') == std::string::npos) {
            EXPECT_EQ(written[0], kept[0]) << "the counter line is written back as it was read";
        } else {
            EXPECT_TRUE(counter_line(written[0])) << r.text;
        }
        EXPECT_EQ(written.back(), "#");
        // (d) What the program would write reads back as the same list, and it says nothing of a
        // list the program wrote that the list it read did not give it.
        if (r.text != copy) {
            missions_clear_saved_list();
            missions_take_saved_list(PTS_NAME, r.text);
            EXPECT_EQ(missions_saved_list_text(), r.text);
            EXPECT_EQ(static_cast<size_t>(saved_mission_list.count), r.rows.size());
            for (int i = 0; i < saved_mission_list.count && i < static_cast<int>(r.rows.size()); ++i)
                EXPECT_EQ(line_of(saved_mission_list.entries[static_cast<size_t>(i)]), r.rows[static_cast<size_t>(i)]);
            // Read without the saves removed by hand, every list says it lacks them: what the
            // program says of a list it wrote is checked with them (above, `all_there`).
        }
        return r;
    }

    // What the actions can depend on: the rows and their files, which of the pilots' saves each
    // other line names, and the counter as it will be written.
    std::string outcome(const std::string& copy, const list_read& r) {
        // The pilots' saves, and the numbers the next save may take, that a line may name.
        static const std::set<std::string> known = [] {
            std::set<std::string> names;
            for (int pilot : {1, 2})
                for (int n = 1; n <= NAMES_CHECKED; ++n) names.insert(save_file_name(pilot, n));
            return names;
        }();
        auto names_held = [](const std::string& line) {
            std::vector<std::string> held = save_names_in(line);
            std::erase_if(held, [](const std::string& n) { return !known.count(n); });
            std::sort(held.begin(), held.end());
            std::string key;
            for (const std::string& h : held) key += h + ",";
            return key + (lower(line).find(".sav") != std::string::npos ? "s" : "");
        };
        std::string key = r.said + "|";
        const std::vector<std::string> lines = naming_lines(lines_of(copy));
        const std::string counter = r.text.substr(0, r.text.find_first_of("\r\n"));
        if (!lines.empty() && counter_line(lines[0]) && lines[0] == counter) key += "counter " + counter;
        else if (!lines.empty() && lines[0].find('@') == std::string::npos) key += "damaged " + names_held(lines[0]);
        else key += "lost " + counter;
        // A row's file, and whether its theater and mission are those the mission list offers.
        const std::string listed = std::string(THEATER_NAME) + "@";
        std::vector<std::string> rows;
        for (const std::string& row : r.rows) {
            const size_t mission_at = row.find('@', row.find('@') + 1) + 1;
            const bool theater = lower(row.substr(0, listed.size())) == lower(listed);
            const bool mission = row.compare(mission_at, std::strlen(MISSION_NAME) + 1, std::string(MISSION_NAME) + "@") == 0;
            rows.push_back(save_of(row) + (theater ? "" : " theater") + (mission ? "" : " mission"));
        }
        std::sort(rows.begin(), rows.end());
        for (const std::string& row : rows) key += "|" + row;
        std::vector<std::string> others;
        for (size_t i = 1; i < lines.size(); ++i)
            if (std::find(r.rows.begin(), r.rows.end(), lines[i]) == r.rows.end()) others.push_back(names_held(lines[i]));
        std::sort(others.begin(), others.end());
        for (const std::string& o : others) key += "/" + o;
        return key;
    }

    // Mira's saved missions shown on the mission page; what it said.
    std::string show_saved() {
        gui_set_current_page(CC_PAGE_MAIN);
        click(50, 450);
        click(130, 435);
        return take_message();
    }

    // A row of the saved missions chosen, as a click on it does (with nothing drawn, the rows
    // have no place on the screen to click).
    void choose_row(int row) {
        gui_list_record* list = cc_pages.mission_list;
        list->selected = row;
        list->row_callback(list, row);
        take_message();
    }

    // Every action on the list as laid out, from the start to deleting the pilot, each checked
    // against what the disc held before it.
    void act_on(const std::string& copy, const list_read& as_read) {
        const int failed_before = failures();
        lay_out(copy, false);
        pilot_read_roster();
        take_message();
        const std::vector<std::string> copy_lines = lines_of(copy);
        disc before = snapshot();

        // The start: choosing the pilot reads his list, and writes nothing.
        pilot_choose(0);
        take_message();
        EXPECT_EQ(changes(before, snapshot()), std::set<std::string>{}) << "the start";
        const std::set<std::string> rows_read(as_read.rows.begin(), as_read.rows.end());
        std::set<std::string> rows_now;
        for (int i = 0; i < saved_mission_list.count; ++i) rows_now.insert(line_of(saved_mission_list.entries[static_cast<size_t>(i)]));
        EXPECT_EQ(rows_now, rows_read);

        // The saved missions shown: only rows, each its own save; then each chosen.
        bool offered_all = true;
        const std::string said = show_saved();
        const gui_list_record* list = cc_pages.mission_list;
        for (int row = 0; row < list->row_count; ++row) {
            const saved_mission_entry& e = saved_mission_list.entries[static_cast<size_t>(mission_list.list_row_map[static_cast<size_t>(row)])];
            EXPECT_TRUE(rows_read.count(line_of(e))) << line_of(e);
            choose_row(row);
            EXPECT_STREQ(settings_block.save_file_path, e.save_file);
            EXPECT_EQ(restore_saved_mission_flag, 1);
        }
        offered_all = static_cast<size_t>(list->row_count) == as_read.rows.size();
        EXPECT_EQ(said, as_read.said.empty() && offered_all ? "" : DAMAGED_BOX);
        EXPECT_EQ(changes(before, snapshot()), std::set<std::string>{}) << "choosing the saved missions";

        // A save from the pause menu: a new file no line of any list names, and the list with
        // every line it had and the new entry, which reads back as a row.
        const std::string list_before = read_file(PTS);
        const std::vector<std::string> lines_before = lines_of(list_before);
        std::string why;
        const bool saved = missions_add_saved_entry(12, 0, &why);
        const disc after_save = snapshot();
        std::set<std::string> changed = changes(before, after_save);
        if (!saved) {
            EXPECT_EQ(changed, std::set<std::string>{}) << why;
            EXPECT_TRUE(why == "TVNP0001.PTS IS FULL" || why == "NO SAVE NUMBER LEFT") << why;
        } else {
            const std::string new_save = save_of(std::string("x@") + settings_block.save_file_path);
            EXPECT_FALSE(before.count(saved_path(new_save))) << new_save << " was there";
            EXPECT_EQ(lines_naming(copy_lines, new_save), 0) << new_save;
            EXPECT_FALSE(holds(tomas_list(), new_save));
            EXPECT_EQ(changed, (std::set<std::string>{PTS, saved_path(new_save)}));
            const std::string list_after = read_file(PTS);
            const std::vector<std::string> lines_after = lines_of(list_after);
            // Every line stays but the counter's; a counter line that is no counter gives way to
            // the new one, unless it names a save.
            std::vector<std::string> kept;
            const std::vector<std::string> naming = naming_lines(lines_before);
            for (size_t i = 0; i < naming.size(); ++i) {
                const std::string& l = naming[i];
                const bool counter_place = i == 0 && l.find('@') == std::string::npos && !holds(l, ".sav");
                if (!counter_place) kept.push_back(l);
            }
            EXPECT_TRUE(contains(as_multiset(lines_after), as_multiset(kept))) << list_after;
            const list_read again = read_list_on_disc();
            EXPECT_TRUE(std::find_if(again.rows.begin(), again.rows.end(), [&](const std::string& r) {
                            return save_of(r) == new_save;
                        }) != again.rows.end())
                << list_after;
            for (const std::string& row : as_read.rows)
                EXPECT_TRUE(std::find(again.rows.begin(), again.rows.end(), row) != again.rows.end()) << row;
            if (as_read.said.empty()) {
                EXPECT_EQ(again.said, "");
            }
            // The reading above was the test's: the program's own list is read again.
            missions_clear_saved_list();
            pilot_choose(0);
            take_message();
        }
        if (failures() > failed_before) return lay_out(whole, true);

        // Deleting each save in turn: only its own file goes, and only its line.
        for (int guard = 0; guard <= SAVED_MISSIONS_MAX + 1; ++guard) {
            show_saved();
            if (list->row_count == 0) break;
            choose_row(0);
            const saved_mission_entry* e = missions_chosen_saved_entry();
            EXPECT_NE(e, nullptr);
            if (e == nullptr) return lay_out(whole, true);
            const std::string line = line_of(*e);
            const disc d0 = snapshot();
            const std::vector<std::string> lines0 = lines_of(read_file(PTS));
            ASSERT_EQ(lines_naming(lines0, save_of(line)), 1) << line;
            click(580, 390);
            take_message();
            const disc d1 = snapshot();
            std::set<std::string> expected = {PTS};
            if (d0.count(saved_path(save_of(line))) && !holds(tomas_list(), save_of(line))) expected.insert(saved_path(save_of(line)));
            EXPECT_EQ(changes(d0, d1), expected) << line;
            EXPECT_FALSE(d1.count(saved_path(save_of(line))) && expected.count(saved_path(save_of(line))));
            std::multiset<std::string> left = as_multiset(lines0);
            left.erase(left.find(line));
            EXPECT_EQ(as_multiset(lines_of(read_file(PTS))), left);
            if (failures() > failed_before) return lay_out(whole, true);
        }

        // Deleting the pilot: his saves go, those of his rows, and no file another line or list names.
        const disc d0 = snapshot();
        const std::vector<std::string> last_lines = lines_of(read_file(PTS));
        cc_show_page(CC_PAGE_ROSTER);
        click(180, 455);
        take_message();
        const disc d1 = snapshot();
        for (const std::string& f : changes(d0, d1)) {
            if (f == PTS || f == "pilots/tvnp0001.plt" || f == "pilots/tvnp0001.bak" || f == "pilots/pilots.lst") continue;
            EXPECT_FALSE(d1.count(f)) << f << " changed";
            const std::string file = f.substr(f.find('/') + 1);
            const auto own_line = std::find_if(last_lines.begin(), last_lines.end(), [&](const std::string& l) {
                return entry_shaped(l) && save_of(l) == file;
            });
            EXPECT_NE(own_line, last_lines.end()) << f << " removed, and no line of his is its own";
            EXPECT_EQ(lines_naming(last_lines, file), 1) << f << " removed while another line names it";
            EXPECT_FALSE(holds(tomas_list(), file)) << f;
        }
        // And every save of his own goes with him.
        for (const std::string& l : last_lines) {
            const std::string f = saved_path(save_of(l));
            if (entry_shaped(l) && lines_naming(last_lines, save_of(l)) == 1 && !holds(tomas_list(), save_of(l)) && d0.count(f)) {
                EXPECT_FALSE(d1.count(f)) << f << " of his own line stays";
            }
        }
        EXPECT_FALSE(d1.count(PTS));
        EXPECT_EQ(read_file(OTHER_PTS), tomas_list());
        EXPECT_FALSE(d0.at(OTHER_PTS) != d1.at(OTHER_PTS));
        // The next copies are read over the disc as the whole list found it.
        lay_out(whole, true);
    }

    // Every copy of this case checked as read; the actions run once for each outcome first seen.
    void run_case() {
        const damage_shard& s = GetParam();
        {
            SCOPED_TRACE("whole");
            check_reading(whole, true);
            act_on(whole, check_reading(whole, false));
            ASSERT_FALSE(::testing::Test::HasFailure());
        }
        std::unordered_set<std::string> seen;
        size_t copies = 0, failed = 0;
        const list_damage_visit visit = [&](const std::string& copy, const std::string& what) {
            // One failing copy is enough to see: the others would repeat it.
            if (STOP_AT_FIRST_FAILURE && failed > 0) return;
            SCOPED_TRACE(what);
            ++copies;
            const int failed_before = failures();
            // Both ways, the way the disc lies first: each copy moves the saves removed by hand once.
            list_read r;
            if (g_removed_hidden) {
                r = check_reading(copy, false);
                check_reading(copy, true);
            } else {
                check_reading(copy, true);
                r = check_reading(copy, false);
            }
            if (seen.insert(outcome(copy, r)).second) act_on(copy, r);
            if (failures() > failed_before) ++failed;
        };
        if (s.kind == 0) {
            // The offsets of this part: each copy of a byte's damage belongs to one.
            const size_t offsets = whole.size() + 1;
            const size_t from = offsets * static_cast<size_t>(s.part) / static_cast<size_t>(s.parts);
            const size_t to = offsets * static_cast<size_t>(s.part + 1) / static_cast<size_t>(s.parts);
            for_each_byte_damage(whole, [&](const std::string& copy, const std::string& what) {
                const size_t at = std::stoul(what.substr(what.find("byte ") + 5));
                if (at >= from && at < to && at % SANITIZED_STRIDE == 0) visit(copy, what);
            });
        } else if (s.kind == 1) {
            for_each_line_damage(whole, visit);
        } else {
            size_t n = 0;
            for_each_damage_pair(whole, PAIRS, PAIR_SEED, [&](const std::string& copy, const std::string& what) {
                const size_t pick = n++;
                if (pick % static_cast<size_t>(s.parts) == static_cast<size_t>(s.part) && pick / s.parts % SANITIZED_PAIR_STRIDE == 0)
                    visit(copy, what);
            });
        }
        std::printf("%s: %zu damaged copies, %zu failed; %zu outcomes acted on\n", s.what, copies, failed, seen.size());
    }
};

TEST_P(SavedListDamage, EveryRowActsOnlyOnItsOwnSaveAndEveryOtherLineIsKeptAndSaid) { run_case(); }

std::vector<damage_shard> shards() {
    std::vector<damage_shard> all;
    static const char* const byte_parts[] = {"bytes1", "bytes2", "bytes3", "bytes4", "bytes5", "bytes6", "bytes7", "bytes8"};
    for (int p = 0; p < 8; ++p) all.push_back({byte_parts[p], 0, p, 8});
    all.push_back({"lines", 1, 0, 1});
    all.push_back({"pairs1", 2, 0, 2});
    all.push_back({"pairs2", 2, 1, 2});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Damages, SavedListDamage, ::testing::ValuesIn(shards()),
                         [](const ::testing::TestParamInfo<damage_shard>& i) { return std::string(i.param.what); });

}  // namespace
