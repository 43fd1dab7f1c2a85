// The list files' reading: lines, the end mark, lines that name nothing, files that cannot be read; and the damaged copies the list tests try.
#include "control_center/list_file.h"
#include "frame/panel.h"
#include "list_damage.h"
#include "support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace {

// One row of the line reading: the file's bytes, the lines kept, whether a lone last mark ended
// the file, and how many lines inside named nothing. A row whose numbers list is empty does not
// check the numbers, and first_emptied stays 0 when nothing was emptied.
struct lines_case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
    bool ended;
    int emptied;
    std::vector<int> numbers = {};   // each line's number in the file, when the row pins them
    int first_emptied = 0;
};

TEST(ListFileLines, CutAtEveryLineEndAndEndOnlyAtALoneLastMark) {
    const lines_case cases[] = {
        {"as the program writes it", "0002\r\nA@a\r\nB@b\r\n#", {"0002", "A@a", "B@b"}, true, 0},
        {"LF and CR ends", "0002\nA@a\rB@b\n#", {"0002", "A@a", "B@b"}, true, 0},
        {"line ends after the mark", "0002\r\nA@a\r\n#\r\n\r\n", {"0002", "A@a"}, true, 0},
        {"blank lines name nothing and are no damage", "0002\r\n\r\nA@a\r\n\r\n#", {"0002", "A@a"}, true, 0},
        {"a last line that holds more than the mark", "0002\r\nA@a\r\n#omas@b", {"0002", "A@a", "#omas@b"}, false, 0},
        {"a mark inside names nothing, and is said", "0002\r\n#\r\nA@a\r\n#", {"0002", "A@a"}, true, 1, {1, 3}, 2},
        {"a line of blanks inside", "0002\r\n   \r\nA@a\r\n#", {"0002", "A@a"}, true, 1, {1, 3}, 2},
        {"a '#' line that names something stays", "0002\r\n#ira@a\r\nB@b\r\n#", {"0002", "#ira@a", "B@b"}, true, 0},
        {"a damaged end mark: the end is lost, the line goes", "0002\r\nA@a\r\n##", {"0002", "A@a"}, false, 0},
        {"no end mark", "0002\r\nA@a\r\n", {"0002", "A@a"}, false, 0},
        {"NUL bytes are a line's own", std::string("0002\r\nA\0@a\r\n#", 13), {"0002", std::string("A\0@a", 4)}, true, 0},
        {"empty", "", {}, false, 0},
        // A line without a letter or a digit names nothing, wherever it stands.
        {"marks and a NUL name nothing", std::string("0002\r\n@@\r\nA@a\r\n\0\r\nB@b\r\n#", 24), {"0002", "A@a", "B@b"}, true, 2,
         {1, 3, 5}, 2},
        {"a byte past ASCII names nothing", "0002\r\nA@a\r\n\xe9\r\n#", {"0002", "A@a"}, true, 1, {1, 2}, 3},
        {"one letter names something", "0002\r\nX\r\nA@a\r\n#", {"0002", "X", "A@a"}, true, 0, {1, 2, 3}},
        // Where the end mark should be, one byte of any value is the mark damaged.
        {"'$' for the end mark", "0002\r\nA@a\r\n$", {"0002", "A@a"}, false, 0},
        {"a letter for the end mark", "0002\r\nA@a\r\nZ", {"0002", "A@a"}, false, 0},
        {"a line of two letters at the end is a line", "0002\r\nA@a\r\nZZ", {"0002", "A@a", "ZZ"}, false, 0},
        {"numbers count empty lines and every kind of line end", "0002\n\n\rA@a\r\n\r\nB@b\n#", {"0002", "A@a", "B@b"}, true, 0,
         {1, 4, 6}},
    };
    for (const lines_case& c : cases) {
        const list_file_text t = list_file_lines(c.bytes);
        EXPECT_EQ(t.lines, c.lines) << c.what;
        EXPECT_EQ(t.ended, c.ended) << c.what;
        EXPECT_EQ(t.emptied, c.emptied) << c.what;
        EXPECT_EQ(t.first_emptied, c.first_emptied) << c.what;
        // Every kept line has its number, even in rows that do not pin the numbers.
        EXPECT_EQ(t.numbers.size(), t.lines.size()) << c.what;
        if (!c.numbers.empty()) {
            EXPECT_EQ(t.numbers, c.numbers) << c.what;
        }
    }
}

// Every byte value in place of the end mark, and a line of every byte value that names nothing
// before each line: the lines that name something are the same, and only the mark or the line
// that names nothing goes.
TEST(ListFileLines, ADamagedEndMarkOrALineNamingNothingCostsNoOtherLine) {
    // The three lines that name something, which every damaged copy below must still give back
    // unchanged.
    const std::vector<std::string> named = {"0002", "A@a", "B@b"};
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        // '#' would be the intact end mark, not a damaged one.
        if (byte == '#') continue;
        // The last line's one byte stands where the mark should be. It is read as a damaged mark,
        // so the end is lost but nothing is counted as emptied.
        const list_file_text end = list_file_lines("0002\r\nA@a\r\nB@b\r\n" + std::string(1, byte));
        EXPECT_EQ(end.lines, named) << "in place of the end mark: " << value;
        EXPECT_FALSE(end.ended) << value;
        EXPECT_EQ(end.emptied, 0) << value;
        // The value below 128 is required so that bytes past ASCII count as naming nothing
        // whatever the locale's isalnum says. This matches the row "a byte past ASCII names
        // nothing".
        const bool names = std::isalnum(value) != 0 && value < 128;
        // A letter or digit would be kept as a line of its own, and CR or LF would be a line end
        // rather than a line, so neither can play a line that names nothing.
        if (names || byte == '\r' || byte == '\n') continue;
        // at runs from 0 to 3. At 3 the extra line goes just before the end mark.
        for (size_t at = 0; at <= named.size(); ++at) {
            std::string bytes;
            // For example, at = 1 and byte '@' build "0002\r\n@\r\nA@a\r\nB@b\r\n#".
            for (size_t i = 0; i < named.size(); ++i) bytes += (i == at ? std::string(1, byte) + "\r\n" : "") + named[i] + "\r\n";
            bytes += (at == named.size() ? std::string(1, byte) + "\r\n" : "") + "#";
            const list_file_text t = list_file_lines(bytes);
            EXPECT_EQ(t.lines, named) << value << " before line " << at + 1;
            EXPECT_TRUE(t.ended) << value << " before line " << at + 1;
            EXPECT_EQ(t.emptied, 1) << value << " before line " << at + 1;
            EXPECT_EQ(t.first_emptied, static_cast<int>(at) + 1) << value << " before line " << at + 1;
        }
    }
}

TEST(ListFilePaths, APathOfThePlayersTreeAsTheGameWritesOne) {
    // Each path is paired with whether it has the shape the game writes. The drive must be a
    // lower-case "hd:" with no leading backslash. Names must be lower case, and a path may hold no
    // empty, "." or ".." part, no '/', no space, and no trailing backslash when it names a file.
    const std::pair<const char*, bool> saves[] = {
        {"hd:theater\\tvx\\saved\\00010001.sav", true},
        {"hd:saved\\00010001.sav", true},
        {"HD:theater\\tvx\\saved\\00010001.sav", false},
        {"hd:theater\\tvx\\SAVED\\00010001.sav", false},
        {"hd:theater\\tvx\\saved\\00010001.SAV", false},
        {"hd:theater\\tvx\\\\saved\\00010001.sav", false},
        {"hd:theater\\.\\tvx\\saved\\00010001.sav", false},
        {"hd:theater\\..\\tvx\\saved\\00010001.sav", false},
        {"hd:theater/tvx\\saved\\00010001.sav", false},
        {"hd:\\theater\\tvx\\saved\\00010001.sav", false},
        {"hd:theater\\tvx\\saved\\", false},
        {"hd:the ater\\saved\\00010001.sav", false},
        {"cd:theater\\tvx\\saved\\00010001.sav", false},
        {"hd:", false},
    };
    // With false the path must name a file, so one ending in a backslash fails.
    for (const auto& [path, shaped] : saves) EXPECT_EQ(list_file_player_path_shaped(path, false), shaped) << path;
    // With true the path names a folder and must end in exactly one backslash. A doubled backslash
    // at the end is an empty part and fails.
    EXPECT_TRUE(list_file_player_path_shaped("hd:theater\\tvx\\saved\\", true));
    EXPECT_FALSE(list_file_player_path_shaped("hd:theater\\tvx\\saved", true));
    EXPECT_FALSE(list_file_player_path_shaped("hd:theater\\\\", true));
}

TEST(ListFileBoxLines, ANameTheBoxDrawsAndWhatIsWrongOrTheLineNumber) {
    // Each case is a line number, a name as the list holds it, the reason, and the box line
    // expected.
    const struct {
        int number;
        const char* name;
        const char* reason;
        const char* line;
    } cases[] = {
        {3, "Mira Holt", "NAME ON TWO LINES", "MIRA HOLT: NAME ON TWO LINES"},
        {4, "Ann-Lee O'Neil", "NAME TOO LONG", "ANN-LEE O'NEIL: NAME TOO LONG"},
        // A character the box's font draws as another's, or not at all: the line's number.
        {5, "Ann_Lee", "BAD CHARACTER", "LINE 5: BAD CHARACTER"},
        {6, "Jos\xc3\xa9", "BAD CHARACTER", "LINE 6: BAD CHARACTER"},
        {7, "Ann, Lee", "NAME ON TWO LINES", "LINE 7: NAME ON TWO LINES"},
        {8, "", "NAMES NOTHING", "LINE 8: NAMES NOTHING"},
        // Too long for the box with the name: the line's number.
        {9, "Maximilian Oberhaus", "NUMBER ON TWO LINES", "LINE 9: NUMBER ON TWO LINES"},
        {10, "00010004.sav", "SAVE NOT FOUND", "00010004.SAV: SAVE NOT FOUND"},
    };
    for (const auto& c : cases) {
        const std::string line = list_file_box_line(c.number, c.name, c.reason);
        EXPECT_EQ(line, c.line) << c.name;
        // Every line, whichever form it takes, must fit in one message line.
        EXPECT_LE(line.size(), static_cast<size_t>(MESSAGE_LINE_GLYPHS)) << c.name;
    }
    EXPECT_EQ(list_file_box_name("Mira Holt"), "MIRA HOLT");
    // A character the box cannot draw gives an empty name rather than a changed one.
    EXPECT_EQ(list_file_box_name("Mira_Holt"), "");
    EXPECT_EQ(list_file_upper_case("Is a directory"), "IS A DIRECTORY");
    EXPECT_EQ(list_file_lower_case("TvNp0001.PTS"), "tvnp0001.pts");
    EXPECT_TRUE(list_file_printable(" ~Az09"));
    // Exactly the bytes ' ' through '~' are printable, checked one byte value at a time.
    for (int value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        EXPECT_EQ(list_file_printable(std::string(1, c)), value >= ' ' && value <= '~') << value;
    }
}

TEST(ListFileRead, TellsAFileThatCannotBeReadFromOneThatIsMissing) {
    temp_dir dir;
    // The "hd:" paths below resolve under the current directory, so the test works inside the
    // temporary folder.
    scoped_chdir in(dir.path);
    // The length 8 keeps the NUL inside the string. Reading must give back all 8 bytes.
    write_file(dir.file("pilots/whole.lst"), std::string("0001\r\n\0#", 8));
    write_file(dir.file("pilots/locked.lst"), "0001\r\n#");
    // Mode 0 takes away every permission, so only a root process could still open the file.
    chmod(dir.file("pilots/locked.lst").c_str(), 0);
    // A folder with a list's name, which opening must tell apart from a missing file.
    mkdir(dir.file("pilots/folder.lst").c_str(), 0755);
    std::string bytes, reason;
    EXPECT_EQ(list_file_read("hd:pilots\\whole.lst", bytes, &reason), list_file_status::read);
    EXPECT_EQ(bytes, std::string("0001\r\n\0#", 8));
    EXPECT_EQ(list_file_read("hd:pilots\\gone.lst", bytes, &reason), list_file_status::missing);
    EXPECT_EQ(reason, "No such file or directory");
    // A folder counts as unreadable, not missing, and the reason carries the system's text.
    EXPECT_EQ(list_file_read("hd:pilots\\folder.lst", bytes, &reason), list_file_status::unreadable);
    EXPECT_EQ(reason, "Is a directory");
    // A failed read leaves the bytes empty rather than holding the previous read.
    EXPECT_EQ(bytes, "");
    // Root reads whatever its permissions say.
    if (geteuid() != 0) {
        EXPECT_EQ(list_file_read("hd:pilots\\locked.lst", bytes, &reason), list_file_status::unreadable);
        EXPECT_EQ(reason, "Permission denied");
    }
    // outside.lst is never written, and the path climbs out of the folder with "..". It is
    // reported as missing.
    EXPECT_EQ(list_file_read("hd:..\\outside.lst", bytes, &reason), list_file_status::missing);
}

TEST(ListDamage, EveryByteValueAtEveryOffsetDeletedInsertedAndCut) {
    // Five bytes keep the full sweep to a few thousand copies.
    const std::string bytes = "01\r\n#";
    std::set<std::string> copies;
    size_t visits = 0;
    for_each_byte_damage(bytes, [&](const std::string& damaged, const std::string&) {
        ++visits;
        copies.insert(damaged);
        // bytes.substr(0, 0) is empty, so this compares against the unchanged file. No visit may
        // hand it back.
        EXPECT_NE(damaged, bytes.substr(0, 0) + bytes) << "the whole file is no damage";
    });
    // The count must match the visits made, not the distinct copies, because the set merges
    // repeats.
    EXPECT_EQ(visits, byte_damage_count(bytes));
    for (size_t at = 0; at < bytes.size(); ++at) {
        for (int value = 0; value < 256; ++value) {
            std::string changed = bytes;
            changed[at] = static_cast<char>(value);
            // Writing a byte's own value back gives the unchanged file, which is no damage and is
            // skipped.
            if (changed != bytes) {
                EXPECT_EQ(copies.count(changed), 1u) << at << " " << value;
            }
        }
        EXPECT_EQ(copies.count(bytes.substr(0, at) + bytes.substr(at + 1)), 1u) << "deleted at " << at;
        // A cut at 0 leaves the empty file.
        EXPECT_EQ(copies.count(bytes.substr(0, at)), 1u) << "cut at " << at;
    }
    // Inserts go at every offset from 0 to the length, so one byte may also be added after the
    // last one.
    for (size_t at = 0; at <= bytes.size(); ++at)
        for (int value = 0; value < 256; ++value)
            EXPECT_EQ(copies.count(bytes.substr(0, at) + static_cast<char>(value) + bytes.substr(at)), 1u) << "inserted at " << at;
}

TEST(ListDamage, LinesJoinedDoubledAndSwapped) {
    std::vector<std::pair<std::string, std::string>> seen;
    for_each_line_damage("0002\r\nA@a\nB@b\r\n#", [&](const std::string& damaged, const std::string& what) { seen.emplace_back(what, damaged); });
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"lines 1 and 2 joined", "0002A@a\nB@b\r\n#"},
        {"lines 2 and 3 joined", "0002\r\nA@aB@b\r\n#"},
        {"lines 3 and 4 joined", "0002\r\nA@a\nB@b#"},
        {"line 1 doubled", "0002\r\n0002\r\nA@a\nB@b\r\n#"},
        {"line 2 doubled", "0002\r\nA@a\nA@a\nB@b\r\n#"},
        {"line 3 doubled", "0002\r\nA@a\nB@b\r\nB@b\r\n#"},
        {"line 4 doubled", "0002\r\nA@a\nB@b\r\n#\r\n#"},
        {"lines 1 and 2 swapped", "A@a\r\n0002\nB@b\r\n#"},
        {"lines 1 and 3 swapped", "B@b\r\nA@a\n0002\r\n#"},
        {"lines 1 and 4 swapped", "#\r\nA@a\nB@b\r\n0002"},
        {"lines 2 and 3 swapped", "0002\r\nB@b\nA@a\r\n#"},
        {"lines 2 and 4 swapped", "0002\r\n#\nB@b\r\nA@a"},
        {"lines 3 and 4 swapped", "0002\r\nA@a\n#\r\nB@b"},
    };
    EXPECT_EQ(seen, expected);
}

// Two runs with the same arguments must give the same 200 copies in the same order. Each
// description joins two damages with ", then ".
TEST(ListDamage, PairsAreTheSameOnEveryRunAndEachIsTwoDamages) {
    const std::string bytes = "0002\r\nA@a\r\nB@b\r\n#";
    std::vector<std::string> first, second;
    for_each_damage_pair(bytes, 200, 66, [&](const std::string& damaged, const std::string& what) {
        first.push_back(damaged);
        EXPECT_NE(what.find(", then "), std::string::npos);
    });
    for_each_damage_pair(bytes, 200, 66, [&](const std::string& damaged, const std::string&) { second.push_back(damaged); });
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.size(), 200u);
    // More than 190 distinct copies out of 200 shows the pairs are not drawn from a few damages.
    EXPECT_GT(std::set<std::string>(first.begin(), first.end()).size(), 190u) << "the pairs spread over the damages";
}

}  // namespace
