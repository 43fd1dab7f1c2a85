// The list files' reading: lines, the end mark, lines that name nothing, files that cannot be read; and the damaged copies the list tests try.
#include "control_center/list_file.h"
#include "list_damage.h"
#include "support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct lines_case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
    bool ended;
    int emptied;
};

TEST(ListFileLines, CutAtEveryLineEndAndEndOnlyAtALoneLastMark) {
    const lines_case cases[] = {
        {"as the program writes it", "0002\r\nA@a\r\nB@b\r\n#", {"0002", "A@a", "B@b"}, true, 0},
        {"LF and CR ends", "0002\nA@a\rB@b\n#", {"0002", "A@a", "B@b"}, true, 0},
        {"line ends after the mark", "0002\r\nA@a\r\n#\r\n\r\n", {"0002", "A@a"}, true, 0},
        {"blank lines name nothing and are no damage", "0002\r\n\r\nA@a\r\n\r\n#", {"0002", "A@a"}, true, 0},
        {"a last line that holds more than the mark", "0002\r\nA@a\r\n#omas@b", {"0002", "A@a", "#omas@b"}, false, 0},
        {"a mark inside names nothing, and is said", "0002\r\n#\r\nA@a\r\n#", {"0002", "A@a"}, true, 1},
        {"a line of blanks inside", "0002\r\n   \r\nA@a\r\n#", {"0002", "A@a"}, true, 1},
        {"a '#' line that names something stays", "0002\r\n#ira@a\r\nB@b\r\n#", {"0002", "#ira@a", "B@b"}, true, 0},
        {"a damaged end mark: the end is lost, the line goes", "0002\r\nA@a\r\n##", {"0002", "A@a"}, false, 0},
        {"no end mark", "0002\r\nA@a\r\n", {"0002", "A@a"}, false, 0},
        {"NUL bytes are a line's own", std::string("0002\r\nA\0@a\r\n#", 13), {"0002", std::string("A\0@a", 4)}, true, 0},
        {"empty", "", {}, false, 0},
    };
    for (const lines_case& c : cases) {
        const list_file_text t = list_file_lines(c.bytes);
        EXPECT_EQ(t.lines, c.lines) << c.what;
        EXPECT_EQ(t.ended, c.ended) << c.what;
        EXPECT_EQ(t.emptied, c.emptied) << c.what;
    }
}

TEST(ListFileRead, TellsAFileThatCannotBeReadFromOneThatIsMissing) {
    temp_dir dir;
    scoped_chdir in(dir.path);
    write_file(dir.file("pilots/whole.lst"), std::string("0001\r\n\0#", 8));
    write_file(dir.file("pilots/locked.lst"), "0001\r\n#");
    chmod(dir.file("pilots/locked.lst").c_str(), 0);
    mkdir(dir.file("pilots/folder.lst").c_str(), 0755);
    std::string bytes, reason;
    EXPECT_EQ(list_file_read("hd:pilots\\whole.lst", bytes, &reason), list_file_status::read);
    EXPECT_EQ(bytes, std::string("0001\r\n\0#", 8));
    EXPECT_EQ(list_file_read("hd:pilots\\gone.lst", bytes, &reason), list_file_status::missing);
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_EQ(list_file_read("hd:pilots\\folder.lst", bytes, &reason), list_file_status::unreadable);
    EXPECT_EQ(reason, "Is a directory");
    EXPECT_EQ(bytes, "");
    // Root reads whatever its permissions say.
    if (geteuid() != 0) {
        EXPECT_EQ(list_file_read("hd:pilots\\locked.lst", bytes, &reason), list_file_status::unreadable);
        EXPECT_EQ(reason, "Permission denied");
    }
    EXPECT_EQ(list_file_read("hd:..\\outside.lst", bytes, &reason), list_file_status::missing);
}

TEST(ListDamage, EveryByteValueAtEveryOffsetDeletedInsertedAndCut) {
    const std::string bytes = "01\r\n#";
    std::set<std::string> copies;
    size_t visits = 0;
    for_each_byte_damage(bytes, [&](const std::string& damaged, const std::string&) {
        ++visits;
        copies.insert(damaged);
        EXPECT_NE(damaged, bytes.substr(0, 0) + bytes) << "the whole file is no damage";
    });
    EXPECT_EQ(visits, byte_damage_count(bytes));
    for (size_t at = 0; at < bytes.size(); ++at) {
        for (int value = 0; value < 256; ++value) {
            std::string changed = bytes;
            changed[at] = static_cast<char>(value);
            if (changed != bytes) {
                EXPECT_EQ(copies.count(changed), 1u) << at << " " << value;
            }
        }
        EXPECT_EQ(copies.count(bytes.substr(0, at) + bytes.substr(at + 1)), 1u) << "deleted at " << at;
        EXPECT_EQ(copies.count(bytes.substr(0, at)), 1u) << "cut at " << at;
    }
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
    EXPECT_GT(std::set<std::string>(first.begin(), first.end()).size(), 190u) << "the pairs spread over the damages";
}

}  // namespace
