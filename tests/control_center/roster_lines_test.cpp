// The lines the lists keep usable and the reason they give: every portrait an earlier build could
// write, a line cut before its portrait, the end mark and lines that name nothing in every list,
// and the box's second line on the first line at fault.
#include "career_fixture.h"

#include "control_center/list_file.h"
#include "control_center/missions.h"
#include "control_center/pilots.h"
#include "frame/error.h"
#include "list_damage.h"
#include "sanitized.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace cc_test;
namespace fs = std::filesystem;

constexpr const char* PILOTS_LIST = "pilots/pilots.lst";
const std::string TOMAS = "Tomas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp";

struct RosterLines : career_fixture {
    void SetUp() override {
        career_fixture::SetUp();
        build();
    }
    // A start over the roster given: the rows, what the next write makes, the box and its second line.
    struct start {
        std::vector<std::string> rows;
        std::string written, said, second;
    };
    start read(const std::string& roster) {
        write_file(dir.file(PILOTS_LIST), roster);
        std::strcpy(settings_block.pilot_name, "Mira Holt");
        error_clear_notes();
        pilot_read_roster();
        start s;
        for (int i = 0; i < pilot_roster.count; ++i) s.rows.emplace_back(pilot_roster.entries[static_cast<size_t>(i)].name);
        s.written = pilot_roster_text();
        std::tie(s.said, s.second) = take_box();
        return s;
    }
};

// The names of picture files the picture page of the build before offered: any file of the
// pilots folder matching "*.bmp" with no byte below a blank, within the portrait's field. Every
// byte a file's name can hold (all but NUL and '/') at the start, inside and at the end of a name,
// and names of every length up to the field's.
std::vector<std::string> picture_names_offered_before() {
    std::vector<std::string> names;
    for (int value = ' '; value < 256; ++value) {
        if (value == '/') continue;
        const std::string b(1, static_cast<char>(value));
        for (const std::string& name : {b + "p.bmp", "p" + b + "1.bmp", "p" + b + ".bmp"}) names.push_back(name);
    }
    const size_t longest = PILOT_PICTURE_SIZE - 1 - std::strlen(PILOTS_DIRECTORY);
    for (size_t length = 4; length <= longest; ++length) names.push_back(std::string(length - 4, 'q') + ".bmp");
    names.push_back("P@1.BMP");
    names.push_back("a picture @ home.bmp");
    return names;
}

// Whether the program can open a picture by the name: a name of a file in the pilots folder
// itself that a path takes (the characters a DOS name holds).
bool openable(const std::string& name) {
    if (name.find('\\') != std::string::npos) return false;
    return path_is_safe(name.c_str());
}

TEST_F(RosterLines, EveryPortraitAnEarlierBuildCouldWriteKeepsItsPilot) {
    for (const std::string& name : picture_names_offered_before()) {
        SCOPED_TRACE(list_file_shown(name));
        const std::string path = dir.file("pilots/" + name);
        write_bmp(path, 100, 120, 63);
        const std::string portrait = "hd:pilots\\" + name;
        const std::string mira = "Mira Holt@tvnp0001.plt@" + portrait;
        const std::string roster = "0011\r\n" + mira + "\r\n" + TOMAS + "\r\n#";
        const start s = read(roster);
        ASSERT_EQ(s.rows, (std::vector<std::string>{"Mira Holt", "Tomas Varga"})) << exit_report_notes();
        EXPECT_EQ(s.said, "") << s.second;
        EXPECT_EQ(s.written, roster) << "written back byte for byte";
        // Shown by her own picture where the program can open it, else as the first portrait,
        // her line keeping its own; the picture page offers it where it can be shown.
        bool offered = false;
        for (int i = 0; i < std::min(pilot_pictures.count, PILOT_PICTURES_MAX); ++i)
            offered = offered || portrait == pilot_pictures.paths[static_cast<size_t>(i)].data();
        EXPECT_EQ(offered, openable(name));
        EXPECT_STREQ(pilot_roster.entries[0].picture, openable(name) ? portrait.c_str() : "hd:pilots\\pilot1.bmp");
        EXPECT_STREQ(pilot_roster.entries[0].missing_picture, openable(name) ? "" : portrait.c_str());
        fs::remove(path);
    }
}

TEST_F(RosterLines, APortraitTheBuildBeforeCouldNotWriteIsTheLinesDamage) {
    const char* portraits[] = {"hd:pilots\\p\x01.bmp", "hd:pilots\\p\x7f\x1f.bmp", "hd:pilots\\a/b.bmp", "hd:pilots\\p.bm",
                               "hd:pilot\\p.bmp", "hd:pilots\\0123456789012345678901234567890.bmp"};
    for (const char* portrait : portraits) {
        SCOPED_TRACE(list_file_shown(portrait));
        const std::string mira = "Mira Holt@tvnp0001.plt@" + std::string(portrait);
        const start s = read("0011\r\n" + mira + "\r\n" + TOMAS + "\r\n#");
        EXPECT_EQ(s.rows, std::vector<std::string>{"Tomas Varga"});
        EXPECT_EQ(s.said, "PILOTS.LST IS DAMAGED!");
        EXPECT_EQ(s.second, "MIRA HOLT: BAD PORTRAIT NAME");
        EXPECT_NE(s.written.find(mira + "\r\n"), std::string::npos) << "kept byte for byte";
    }
}

// The roster's writes always give a line its portrait field, empty when there is no picture at
// all: a line without one was cut before it, wherever it stands, and is never a pilot given the
// first portrait; written back, it stays as it was and is said again.
TEST_F(RosterLines, ALineCutBeforeItsPortraitIsKeptAndSaid) {
    const std::string cut = "Tomas Varga@tvnp0002.plt";
    const std::string mira = "Mira Holt@tvnp0001.plt@hd:pilots\\pilot1.bmp";
    for (const std::string& roster : {"0011\r\n" + mira + "\r\n" + cut, "0011\r\n" + cut + "\r\n" + mira + "\r\n#"}) {
        SCOPED_TRACE(list_file_shown(roster));
        const start s = read(roster);
        EXPECT_EQ(s.rows, std::vector<std::string>{"Mira Holt"});
        EXPECT_EQ(s.said, "PILOTS.LST IS DAMAGED!");
        EXPECT_EQ(s.second, "TOMAS VARGA: LINE CUT SHORT");
        EXPECT_EQ(exit_report_notes(), "torvane: Pilot \"Tomas Varga\" left out of the roster, its line ends before its portrait: "
                                       "pilots/pilots.lst\n");
        ASSERT_TRUE(pilot_write_roster());
        const std::string written = read_file(dir.file(PILOTS_LIST));
        EXPECT_NE(written.find("\r\n" + cut + "\r\n"), std::string::npos) << written;
        const start again = read(written);
        EXPECT_EQ(again.rows, std::vector<std::string>{"Mira Holt"});
        EXPECT_EQ(again.second, "TOMAS VARGA: LINE CUT SHORT");
    }
    // An empty portrait is the roster's own: listed, and kept empty.
    const start empty = read("0011\r\n" + mira + "\r\nTomas Varga@tvnp0002.plt@\r\n#");
    EXPECT_EQ(empty.rows, (std::vector<std::string>{"Mira Holt", "Tomas Varga"}));
    EXPECT_EQ(empty.said, "");
    EXPECT_STREQ(pilot_roster.entries[1].picture, "");
}

// Every byte value in place of the roster's end mark, and a line of every byte value that names
// nothing, each before a line in turn: said at this start, gone at the next write, so the next
// start says nothing. (Under the sanitizers, where a start costs several times more, a line that
// names nothing is tried with every fourth byte value: the reading takes every such byte alike.)
TEST_F(RosterLines, ADamagedEndMarkOrALineNamingNothingGoesAtTheNextWrite) {
    const std::vector<std::string> lines = {"0011", "Mira Holt@tvnp0001.plt@hd:pilots\\pilot1.bmp", TOMAS};
    std::vector<std::pair<std::string, std::string>> copies;   // the roster, and the second line it gives
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        if (byte == '#') continue;
        copies.emplace_back(lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + byte, "END MARK MISSING");
        if ((std::isalnum(value) != 0 && value < 128) || byte == '\r' || byte == '\n' || (SANITIZED && value % 4 != 0)) continue;
        const size_t at = static_cast<size_t>(value) % (lines.size() + 1);
        std::string roster;
        for (size_t i = 0; i < lines.size(); ++i) roster += (i == at ? std::string(1, byte) + "\r\n" : "") + lines[i] + "\r\n";
        copies.emplace_back(roster + (at == lines.size() ? std::string(1, byte) + "\r\n" : "") + "#",
                            "LINE " + std::to_string(at + 1) + ": NAMES NOTHING");
    }
    for (const auto& [roster, second] : copies) {
        SCOPED_TRACE(list_file_shown(roster));
        const start s = read(roster);
        EXPECT_EQ(s.rows, (std::vector<std::string>{"Mira Holt", "Tomas Varga"}));
        EXPECT_EQ(s.said, "PILOTS.LST IS DAMAGED!");
        EXPECT_EQ(s.second, second);
        EXPECT_EQ(s.written, "0011\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n#");
        ASSERT_TRUE(pilot_write_roster());
        const start again = read(read_file(dir.file(PILOTS_LIST)));
        EXPECT_EQ(again.rows, s.rows);
        EXPECT_EQ(again.said, "") << again.second;
    }
}

// The callsign list is never written: a damaged end mark is said at every start, with what is
// wrong, and costs no callsign; a line that names nothing is no callsign.
TEST_F(RosterLines, TheCallsignListSaysADamagedEndMarkAndOffersEveryCallsign) {
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        if (byte == '#') continue;
        SCOPED_TRACE(value);
        write_file(dir.file("pilots/callsign.lst"), "Anvil\r\nBrimstone\r\nCinder\r\n" + std::string(1, byte));
        const start s = read(ROSTER);
        EXPECT_EQ(s.said, "CALLSIGN.LST IS DAMAGED!");
        EXPECT_EQ(s.second, "END MARK MISSING");
        ASSERT_EQ(cc_pages.callsign_list->row_count, 3);
        EXPECT_STREQ(cc_pages.callsign_list->rows[2].text, "Cinder");
    }
    write_file(dir.file("pilots/callsign.lst"), "Anvil\r\n@@\r\nBrimstone\r\nCinder\r\n#");
    const start nameless = read(ROSTER);
    EXPECT_EQ(nameless.second, "LINE 2: NAMES NOTHING");
    EXPECT_EQ(cc_pages.callsign_list->row_count, 3);
    write_file(dir.file("pilots/callsign.lst"), "Anvil\r\nBrim_stone\r\nCinder\r\nA callsign far too long\r\n#");
    const start damaged = read(ROSTER);
    EXPECT_EQ(damaged.said, "CALLSIGN.LST IS DAMAGED!");
    EXPECT_EQ(damaged.second, "LINE 4: NOT A CALLSIGN");
    EXPECT_EQ(exit_report_notes(), "torvane: Callsign \"A callsign far too long\" on line 4 not offered, it is no callsign a pilot file "
                                   "keeps whole: pilots/callsign.lst\n");
}

// The box names the first line at fault, in words the player can act on; the exit report holds
// every line left out.
TEST_F(RosterLines, TheBoxNamesTheFirstLineAtFaultAndWhatIsWrong) {
    const std::string mira = "Mira Holt@tvnp0001.plt@hd:pilots\\pilot1.bmp";
    const struct {
        const char* what;
        std::string roster;
        const char* said;
        const char* second;
    } cases[] = {
        // The player's own story: a stray byte hid Tomas, he was enlisted again, the byte mended.
        {"one name on two lines", "0011\r\n" + mira + "\r\n" + TOMAS + "\r\nTomas Varga@tvnp0012.plt@hd:pilots\\pilot2.bmp\r\n#",
         "PILOTS.LST IS DAMAGED!", "TOMAS VARGA: NAME ON TWO LINES"},
        {"a stray byte in a name", "0011\r\n" + mira + "\r\nTomas Varga\xc3\xa9@tvnp0002.plt@hd:pilots\\pilot2.bmp\r\n#",
         "PILOTS.LST IS DAMAGED!", "LINE 3: BAD CHARACTER"},
        {"one number on two lines", "0011\r\n" + mira + "\r\nTomas Varga@tvnp0001.plt@hd:pilots\\pilot2.bmp\r\n#",
         "PILOTS.LST IS DAMAGED!", "MIRA HOLT: NUMBER ON TWO LINES"},
        {"a pilot file name damaged", "0011\r\n" + mira + "\r\nTomas Varga@tvnp0x02.plt@hd:pilots\\pilot2.bmp\r\n#",
         "PILOTS.LST IS DAMAGED!", "TOMAS VARGA: BAD FILE NAME"},
        {"a name longer than a row", "0011\r\n" + mira + "\r\nTomas Varga Alexander@tvnp0002.plt@hd:pilots\\pilot2.bmp\r\n#",
         "PILOTS.LST IS DAMAGED!", "LINE 3: NAME TOO LONG"},
        {"no name", "0011\r\n" + mira + "\r\n@tvnp0002.plt@\r\n#", "PILOTS.LST IS DAMAGED!", "LINE 3: NO NAME"},
        {"a counter that is no number", "00x1\r\n" + mira + "\r\n" + TOMAS + "\r\n#", "PILOTS.LST IS DAMAGED!", "LINE 1: NOT A NUMBER"},
        {"the counter line lost", mira + "\r\n" + TOMAS + "\r\n#", "PILOTS.LST IS DAMAGED!", "COUNTER LINE MISSING"},
        {"the end mark lost", "0011\r\n" + mira + "\r\n" + TOMAS + "\r\n", "PILOTS.LST IS DAMAGED!", "END MARK MISSING"},
        // A damaged line before the end mark is lost: the line is named.
        {"a line before the lost end mark", "0011\r\n" + mira + "\r\nTomas Varga@tvnp0002.plt\r\n", "PILOTS.LST IS DAMAGED!",
         "TOMAS VARGA: LINE CUT SHORT"},
        {"a pilot's saved-missions list missing", "0011\r\n" + mira + "\r\nAda Quist@tvnp0003.plt@\r\n#", "PILOTS.LST IS DAMAGED!",
         "ADA QUIST: NO TVNP0003.PTS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const start s = read(c.roster);
        EXPECT_EQ(s.said, c.said);
        EXPECT_EQ(s.second, c.second);
        EXPECT_TRUE(box_line_drawn(s.second)) << s.second;
    }
    // His files there, his list gone: the list is named, and he is.
    write_file(dir.file("pilots/tvnp0002.plt"), plt_bytes("Rook", "Tomas Varga", new_career(), {}));
    fs::remove(dir.file("pilots/tvnp0002.pts"));
    const start list_missing = read(ROSTER);
    EXPECT_EQ(list_missing.said, "TVNP0002.PTS NOT FOUND!");
    EXPECT_EQ(list_missing.second, "TOMAS VARGA: LEFT OUT");
    // His pilot file another's: the file is named, and he is.
    write_file(dir.file("pilots/tvnp0002.pts"), "0000\r\n#");
    write_file(dir.file("pilots/tvnp0002.plt"), plt_bytes("Rook", "Ada Quist", new_career(), {}));
    const start another = read(ROSTER);
    EXPECT_EQ(another.said, "TVNP0002.PLT IS ANOTHER PILOT!");
    EXPECT_EQ(another.second, "TOMAS VARGA: LEFT OUT");
}

// The saved-missions list's sibling: every byte value in place of its end mark, and a line that
// names nothing before each line, said once as the saved missions are shown and gone at the next
// write, the entries offered all along.
TEST_F(RosterLines, ASavedMissionsListsDamagedEndMarkOrLineNamingNothingGoesAtTheNextWrite) {
    std::strcpy(settings_block.pilot_file_path, "hd:pilots\\tvnp0001.plt");
    pilot_roster.current = -1;
    const std::string entry = "theater\\t.thr@hd:saved\\00010001.sav@m.mis@JUN 15 1996@12:05@00:01:40@T1";
    write_file(dir.file("saved/00010001.sav"), "save");
    const std::vector<std::string> lines = {"0001", entry};
    std::vector<std::pair<std::string, std::string>> copies;
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        if (byte == '#') continue;
        copies.emplace_back("0001\r\n" + entry + "\r\n" + byte, "END MARK MISSING");
        if ((std::isalnum(value) != 0 && value < 128) || byte == '\r' || byte == '\n') continue;
        const size_t at = static_cast<size_t>(value) % (lines.size() + 1);
        std::string list;
        for (size_t i = 0; i < lines.size(); ++i) list += (i == at ? std::string(1, byte) + "\r\n" : "") + lines[i] + "\r\n";
        copies.emplace_back(list + (at == lines.size() ? std::string(1, byte) + "\r\n" : "") + "#",
                            "LINE " + std::to_string(at + 1) + ": NAMES NOTHING");
    }
    for (const auto& [list, second] : copies) {
        SCOPED_TRACE(list_file_shown(list));
        write_file(dir.file("pilots/tvnp0001.pts"), list);
        missions_clear_saved_list();
        ASSERT_TRUE(missions_read_saved_list("hd:pilots\\tvnp0001.pts"));
        EXPECT_EQ(saved_mission_list.count, 1);
        missions_say_saved_list_damaged();
        const std::pair<std::string, std::string> box = take_box();
        EXPECT_EQ(box.first, "TVNP0001.PTS IS DAMAGED!");
        EXPECT_EQ(box.second, second);
        ASSERT_TRUE(missions_write_saved_pilot_file());
        EXPECT_EQ(read_file(dir.file("pilots/tvnp0001.pts")), "0001\r\n" + entry + "\r\n#");
        missions_clear_saved_list();
        ASSERT_TRUE(missions_read_saved_list("hd:pilots\\tvnp0001.pts"));
        missions_say_saved_list_damaged();
        EXPECT_EQ(take_box().first, "");
        EXPECT_EQ(saved_mission_list.count, 1);
    }
}

}  // namespace
