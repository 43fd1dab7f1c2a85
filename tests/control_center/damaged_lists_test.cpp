// A saved-missions list with one byte damaged, at every offset and every way, then every action that writes it: no save it names is lost, and the damage is said.
#include "career_fixture.h"

#include "control_center/cc.h"
#include "control_center/missions.h"
#include "control_center/pilots.h"
#include "frame/error.h"
#include "recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace cc_test;
namespace fs = std::filesystem;

// What a damaged byte may become: the line and field marks, the end mark, and a byte of each kind.
const char DAMAGE[] = {'\0', '#', '@', '\r', '\n', '7', 'q'};
constexpr const char* ROSTER_FILE = "pilots/pilots.lst";
constexpr const char* LIST_FILE = "pilots/tvnp0001.pts";
const std::vector<std::string> SAVES = {"00010001.sav", "00010002.sav"};

// Whether the bytes hold the name anywhere, letter case aside, as the program finds files.
bool names(const std::string& bytes, const std::string& name) {
    auto same = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); };
    return std::search(bytes.begin(), bytes.end(), name.begin(), name.end(), same) != bytes.end();
}

// Calls `check` with every copy of the bytes that has one byte changed into one of DAMAGE, and
// last with the bytes whole; it stops at the first case that fails.
void for_each_damage(const std::string& bytes, const std::function<void(const std::string& damaged)>& check) {
    for (size_t at = 0; at < bytes.size(); ++at)
        for (const char value : DAMAGE) {
            if (bytes[at] == value) continue;
            std::string damaged = bytes;
            damaged[at] = value;
            SCOPED_TRACE("byte " + std::to_string(at) + " made " + std::to_string(static_cast<unsigned char>(value)));
            check(damaged);
            if (::testing::Test::HasFailure()) return;
        }
    SCOPED_TRACE("whole");
    check(bytes);
}

// Every file of `files` in `folder` that the damaged list named and that is still on the disc is
// named by the list as it stands, or the list is as it was.
void expect_still_named(const temp_dir& dir, const std::string& list, const std::string& damaged, const std::string& folder,
                        const std::vector<std::string>& files) {
    const std::string now = file_exists(dir.file(list)) ? read_file(dir.file(list)) : damaged;
    if (now == damaged) return;
    for (const std::string& f : files)
        if (names(damaged, f) && file_exists(dir.file(folder + f))) {
            EXPECT_TRUE(names(now, f)) << f << " is on the disc and no longer named";
        }
}

struct DamagedLists : career_fixture {
    std::string roster, list;
    void SetUp() override {
        career_fixture::SetUp();
        roster = ROSTER;
        list = "0002\r\n";
        for (size_t i = 0; i < SAVES.size(); ++i)
            list += "theater\\t.thr@hd:saved\\" + SAVES[i] + "@m.mis@JUN 15 1996@12:05@00:01:40@T" + std::to_string(i + 1) + "\r\n";
        list += "#";
        std::strcpy(theater_saved_dir, "hd:saved\\");
        build();
        install_recorders();
    }
    void TearDown() override {
        te_module_table_reset();
        career_fixture::TearDown();
    }
    // The pilots' files and saves as each case finds them, whatever the case before left.
    void lay_out(const std::string& roster_bytes, const std::string& list_bytes) {
        for (const auto& e : fs::directory_iterator(dir.file("pilots")))
            if (e.path().filename().string().rfind("tvnp", 0) == 0) fs::remove(e.path());
        fs::remove_all(dir.file("saved"));
        fs::create_directories(dir.file("saved"));
        write_file(dir.file(ROSTER_FILE), roster_bytes);
        write_file(dir.file(LIST_FILE), list_bytes);
        write_file(dir.file("pilots/tvnp0002.pts"), "0000\r\n#");
        const std::string mira = plt_bytes("Cinder", "Mira Holt", new_career(), {});
        write_file(dir.file("pilots/tvnp0001.plt"), mira);
        write_file(dir.file("pilots/tvnp0001.bak"), mira);
        write_file(dir.file("pilots/tvnp0002.plt"), plt_bytes("Rook", "Tomas Varga", new_career(), {}));
        for (const std::string& s : SAVES) write_file(dir.file("saved/" + s), "a save");
        // As the Control Center starts: Mira chosen by the settings, nothing said yet.
        std::strcpy(settings_block.pilot_name, "Mira Holt");
        std::strcpy(settings_block.pilot_file_path, "hd:pilots\\tvnp0001.plt");
        message_box.open = 0;
        gui_waiting_message.clear();
        error_clear_notes();
        missions_clear_saved_list();
        restore_saved_mission_flag = 0;
        row_saved = -1;
        module_calls().clear();
    }
    // The roster read as at the start; the pilot files it lists, and what it said.
    std::set<std::string> read_roster(std::string& said) {
        pilot_read_roster();
        said = take_message();
        std::set<std::string> listed;
        for (int i = 0; i < pilot_roster.count; ++i) listed.insert(pilot_roster.entries[static_cast<size_t>(i)].file);
        return listed;
    }
    // Mira's saved missions shown on the mission page; the saves it offers, and what it said.
    std::set<std::string> show_saved(std::string& said) {
        gui_set_current_page(CC_PAGE_MAIN);
        click(50, 450);
        click(130, 435);
        said = take_message();
        std::set<std::string> offered;
        const gui_list_record* rows = cc_pages.mission_list;
        for (int r = 0; r < rows->row_count; ++r) {
            const std::string save = saved_mission_list.entries[static_cast<size_t>(mission_list.list_row_map[static_cast<size_t>(r)])].save_file;
            offered.insert(save.substr(save.find_last_of('\\') + 1));
        }
        return offered;
    }
};

// An action that writes a list, by the page's own buttons.
struct list_action {
    const char* what;
    std::function<void()> act;
};

// A list of the fixture's pilots, and what the program makes of it.
struct list_under_test {
    std::string bytes;                  // the list whole
    const char* file;                   // where it lies
    const char* folder;                 // where the files it names lie
    const std::vector<std::string>& named;
    const char* damaged;                // the box that says it damaged
    // Lays out the pilots' files with the list as given, reads it as the Control Center does,
    // and gives what it offers and what it said.
    std::function<std::set<std::string>(const std::string& list, std::string& said)> read;
    // Reads the list as it stands again: what it says.
    std::function<std::string()> said_again;
};

// Every damaged copy of the list, then each action: a file it offers no more is said, no file on
// the disc that it named is named no more, and what the program writes it never calls damaged
// unless the list was so when read.
void expect_nothing_lost(const temp_dir& dir, const list_under_test& l, const std::vector<list_action>& actions) {
    std::string said;
    const std::set<std::string> whole = l.read(l.bytes, said);
    ASSERT_EQ(whole, std::set<std::string>(l.named.begin(), l.named.end()));
    ASSERT_EQ(said, "");
    for (const list_action& a : actions) {
        SCOPED_TRACE(a.what);
        for_each_damage(l.bytes, [&](const std::string& damaged) {
            if (l.read(damaged, said) != whole) {
                EXPECT_EQ(said, l.damaged) << "a file left out is said";
            }
            a.act();
            career_fixture::take_message();
            expect_still_named(dir, l.file, damaged, l.folder, l.named);
            if (read_file(dir.file(l.file)) != damaged && said.empty()) {
                EXPECT_EQ(l.said_again(), "") << read_file(dir.file(l.file));
            }
        });
        if (::testing::Test::HasFailure()) return;
    }
}

// The actions that write Mira's saved-missions list: a save from the pause menu, and the mission
// page's delete button with her first saved mission chosen.
const std::vector<list_action> LIST_ACTIONS = {
    {"a save from the pause menu", [] { missions_add_saved_entry(12, 0); }},
    {"deleting the first saved mission",
     [] {
         const gui_list_record* rows = cc_pages.mission_list;
         if (rows->row_count == 0) return;
         career_fixture::click(rows->x + 5, rows->rows[0].y + 2);
         career_fixture::click(580, 390);
     }},
};

TEST_F(DamagedLists, ASavedMissionsListDamagedAtAnyByteLosesNoSaveAndSaysSo) {
    // The roster read once, as the Control Center's start does.
    std::string said;
    lay_out(roster, list);
    read_roster(said);
    expect_nothing_lost(dir,
                        {list, LIST_FILE, "saved/", SAVES, "TVNP0001.PTS IS DAMAGED!",
                         [this](const std::string& damaged, std::string& said) {
                             lay_out(roster, damaged);
                             // Mira chosen on the roster, as a start or a click on her row does.
                             pilot_choose(0);
                             take_message();
                             return show_saved(said);
                         },
                         [] {
                             missions_clear_saved_list();
                             missions_read_saved_pilot_file();
                             missions_say_saved_list_damaged();
                             return take_message();
                         }},
                        LIST_ACTIONS);
}

}  // namespace
