// File helpers: locations and safe names, whole files, lines, copies and backups, scanners.
#include "frame/memstack.h"
#include "frame/misc.h"
#include "support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using Misc = sandbox_test;

// Each prefix is checked once, without regard to case, and in a fixed order: "hd:" first, then
// "cd:". So "hD:Cd:x" loses both, but "cd:hd:x" keeps its "hd:" because the "hd:" check has
// already passed. A bare "hd" with no colon is not a prefix.
TEST(Locations, PrefixesAreRemovedHdFirstThenCd) {
    struct prefix_case {
        const char* name;
        const char* rest;
    };
    const prefix_case cases[] = {
        {"hd:pilots\\a.plt", "pilots\\a.plt"},
        {"CD:bmps/x.bmp", "bmps/x.bmp"},
        {"hD:Cd:x", "x"},
        {"cd:hd:x", "hd:x"},
        {"plain.txt", "plain.txt"},
        {"hd", "hd"},
    };
    for (const auto& c : cases) EXPECT_STREQ(strip_location_prefix(c.name), c.rest) << c.name;
}

// Refused names include parent steps, a leading slash or backslash, a colon, a space, a wildcard
// and the empty name. "a..b" passes, so ".." is refused only as a whole step, not as two dots
// inside a step.
TEST(Locations, NamesThatWouldLeaveTheDataTreeAreRefused) {
    struct safe_case {
        const char* name;
        bool safe;
    };
    const safe_case cases[] = {
        {"pilots\\tvnp0001.plt", true},
        {"theater/tvx/saved/save0001.sav", true},
        {"a_b-c$d~1.dat", true},
        {"../secret", false},
        {"pilots\\..\\..\\etc", false},
        {"/etc/passwd", false},
        {"\\etc\\passwd", false},
        {"a b.plt", false},
        {"x*y", false},
        {"c:evil", false},
        {"", false},
        {"..", false},
        {"a..b", true},
    };
    for (const auto& c : cases) EXPECT_EQ(path_is_safe(c.name), c.safe) << c.name;
}

// Resolution lowercases the name and turns backslashes into slashes. A name with no file behind
// it, like "New.PLT", still resolves to a path. Unsafe names resolve to the empty string, and
// file_open refuses them with nullptr.
TEST_F(Misc, ResolveMatchesNamesWithoutRegardToCaseAndRefusesUnsafeOnes) {
    write_file(dir.file("pilots/tvnp0001.plt"), "x");
    EXPECT_STREQ(resolve_path("hd:PILOTS\\TvNp0001.PLT"), "pilots/tvnp0001.plt");
    EXPECT_STREQ(resolve_path("hd:pilots\\New.PLT"), "pilots/new.plt");
    EXPECT_STREQ(resolve_path("hd:..\\x"), "");
    EXPECT_EQ(file_open("cd:/etc/passwd", "rb"), nullptr);
    // A name of 200 characters is also refused, so resolution has a length bound below that.
    std::string longer(200, 'a');
    EXPECT_STREQ(resolve_path(longer.c_str()), "");
}

// A safe name is shown as it resolves. A refused name is shown exactly as written after its
// location prefix, with its backslashes and other bytes left as they are.
TEST_F(Misc, DisplayNamesNameRefusedFilesAsWritten) {
    write_file(dir.file("pilots/tvnp0001.plt"), "x");
    struct display_case {
        const char* name;
        const char* shown;
    };
    const display_case cases[] = {
        {"hd:PILOTS\\TvNp0001.PLT", "pilots/tvnp0001.plt"},
        {"cd:theater\\..\\..\\x.own", "theater\\..\\..\\x.own"},
        {"cd:/etc/passwd", "/etc/passwd"},
        {"cd:a\x1b[31m.own", "a\x1b[31m.own"},
    };
    for (const auto& c : cases) EXPECT_EQ(file_display_name(c.name), c.shown) << c.name;
}

// The temporary name is the target, a dot, this process's id and the suffix. A commit replaces the
// target and removes the temporary file; it must exist or nothing happens.
TEST_F(Misc, TemporaryFilesAreCommittedWhole) {
    write_file(dir.file("pilots/a.plt"), "old");
    const std::string temp = temp_file_name("pilots/a.plt");
    EXPECT_EQ(temp, "pilots/a.plt." + std::to_string(getpid()) + ".torvane-tmp");
    write_file(dir.file(temp), "new");
    EXPECT_TRUE(commit_temp_file(temp, "pilots/a.plt"));
    EXPECT_EQ(read_file(dir.file("pilots/a.plt")), "new");
    EXPECT_FALSE(file_exists(dir.file(temp)));
    // A temporary file that is not there commits nothing and leaves the old file.
    EXPECT_FALSE(commit_temp_file(temp, "pilots/a.plt"));
    EXPECT_EQ(read_file(dir.file("pilots/a.plt")), "new");
    // The writers leave nothing behind them.
    EXPECT_EQ(write_whole_file("hd:qm_exp.dat", "abc", 3), 1);
    EXPECT_EQ(remove_stale_temp_files(), 0);
}

// The child exits at once and is reaped, so its id belongs to no running process while the names
// below are scanned.
TEST_F(Misc, StaleTemporaryFilesOfDeadRunsAreRemoved) {
    // A process that has ended: its id names no running process now.
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    // The name shape is the same as temp_file_name's: a dot, an owner id, then TEMP_FILE_SUFFIX.
    auto suffix = [](pid_t owner) {
        std::string s = ".";
        s += std::to_string(owner);
        s += TEMP_FILE_SUFFIX;
        return s;
    };
    // There are three owners: the reaped child, this process, and the parent, which is still
    // running while this test runs.
    const std::string dead = suffix(gone), mine = suffix(getpid()), running = suffix(getppid());
    struct stale_case {
        std::string name;
        bool removed;
    };
    const stale_case cases[] = {
        {"qm_exp.dat" + dead, true},
        {"pilots/tvnp0001.plt" + dead, true},
        {"theater/tvx/saved/save0001.sav" + dead, true},
        {"shots/shot3.bmp" + mine, true},              // this run's own: nothing writes it yet
        {"pilots/tvnp0002.plt" + running, false},      // another run is writing it now
        {"qm_exp.dat.tmp", false},                     // not a name the program makes
        {"notes.torvane-tmp", false},
        {"a.x12.torvane-tmp", false},
        {"pilots/tvnp0001.plt", false},
        {"a/b/c/d/deepest.dat" + dead, true},          // as deep as the program could write
        {"a/b/c/d/e/deeper.dat" + dead, false},        // deeper: that folder is not opened
    };
    for (const auto& c : cases) write_file(dir.file(c.name), "x");
    // A link under one of our names is not ours, nor is the file it points at.
    std::filesystem::create_symlink(dir.file("qm_exp.dat.tmp"), dir.file("linked.dat" + dead));
    // The symlink is not among the cases, so the count expected back covers removed regular files
    // only.
    int expected = 0;
    for (const auto& c : cases) expected += c.removed;
    EXPECT_EQ(remove_stale_temp_files(), expected);
    for (const auto& c : cases) EXPECT_EQ(file_exists(dir.file(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("linked.dat" + dead)));
}

// A missing file gives nullptr. An empty file gives a real buffer of length 0 that still holds a
// terminator. The caller owns every buffer and gives it back with mfree.
TEST_F(Misc, WholeFilesReadAndWriteBack) {
    int32_t length = -1;
    EXPECT_EQ(read_whole_file("missing.dat", &length), nullptr);
    write_file(dir.file("empty.dat"), "");
    char* empty = read_whole_file("hd:empty.dat", &length);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(empty[0], '\0');
    empty = mfree(empty);
    // The embedded zero byte makes the read-back compare by the reported length, not by strlen.
    std::string bytes("ab\0cd", 5);
    EXPECT_EQ(write_whole_file("hd:out.dat", bytes.data(), 5), 1);
    EXPECT_FALSE(file_exists(dir.file("out.dat.tmp")));
    // The file is written through "hd:" and read through "cd:" in capitals, and both reach the
    // same file.
    char* back = read_whole_file("cd:OUT.DAT", &length);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back, 5), bytes);
    EXPECT_EQ(back[5], '\0');
    mfree(back);
    EXPECT_EQ(write_whole_file("hd:../out.dat", bytes.data(), 5), 0);
    // No opened file is left unclosed, even after the refused write.
    EXPECT_EQ(file_open_count(), 0);
}

// n is the limit passed to read_line, counting the room the line end and terminator need.
struct line_case {
    const char* name;
    std::string contents;
    int n;
    std::vector<std::string> lines;
};

// In the over-long case, n is 120: 118 'a's are kept, 'X' as the 119th is dropped, and "YZ" comes
// back as the next line. In the limit cases, a line end that falls on the limit is consumed, so no
// empty line follows.
TEST_F(Misc, ReadLineCases) {
    const line_case cases[] = {
        {"lf", "one\ntwo\n", 120, {"one", "two"}},
        {"crlf", "one\r\ntwo\r\n", 120, {"one", "two"}},
        {"last line without end", "one\ntwo", 120, {"one", "two"}},
        {"empty lines", "\n\r\nx\n", 120, {"", "", "x"}},
        {"empty file", "", 120, {}},
        {"over-long: 118 kept, 119th lost", std::string(118, 'a') + "XYZ\n", 120, {std::string(118, 'a'), "YZ"}},
        {"limit on the line end", std::string(6, 'b') + "\r\nnext\n", 8, {std::string(6, 'b'), "next"}},
        {"limit on a plain line end", std::string(6, 'b') + "\nnext\n", 8, {std::string(6, 'b'), "next"}},
    };
    for (const auto& c : cases) {
        write_file(dir.file("lines.txt"), c.contents);
        FILE* f = file_open("lines.txt", "rb");
        ASSERT_NE(f, nullptr);
        std::vector<std::string> got;
        char buffer[200];
        // The filler makes a missing terminator show up as extra characters in the line read.
        std::memset(buffer, 0x55, sizeof buffer);
        // read_line gives 1 for each line. Reading again after the end keeps giving -1.
        while (read_line(f, buffer, c.n) == 1) {
            got.emplace_back(buffer);
            ASSERT_LE(got.back().size(), static_cast<size_t>(c.n - 2)) << c.name;
        }
        EXPECT_EQ(read_line(f, buffer, c.n), -1) << c.name;
        file_close(f);
        EXPECT_EQ(got, c.lines) << c.name;
    }
}

// The cut falls at the first dot of the whole name, so "a.b.c" becomes "a.bak". A name with no dot
// gets ".bak" appended.
TEST(Backup, NameIsCutAtTheFirstDot) {
    struct backup_case {
        const char* name;
        const char* backup;
    };
    const backup_case cases[] = {
        {"hd:pilots\\tvnp0001.plt", "hd:pilots\\tvnp0001.bak"},
        {"noext", "noext.bak"},
        {"a.b.c", "a.bak"},
    };
    for (const auto& c : cases) {
        char out[BACKUP_NAME_SIZE];
        ASSERT_TRUE(backup_name(c.name, out, sizeof out));
        EXPECT_STREQ(out, c.backup);
    }
    // The 79-character name is refused with false, not cut short to fit the buffer.
    std::string longer(79, 'x');
    char out[BACKUP_NAME_SIZE];
    EXPECT_FALSE(backup_name(longer.c_str(), out, sizeof out));
}

// Blanks and commas before the identifier are skipped. The identifier takes backslashes, colons,
// dashes and underscores, stops at a space, and is copied out with a terminator of its own.
// Reaching a line end or the text's end first gives nullptr. A long identifier is cut at 80
// characters.
TEST(Scanners, NextIdentifier) {
    EXPECT_STREQ(next_identifier("  ,theater\\tvx:a-b_c rest"), "theater\\tvx:a-b_c");
    EXPECT_EQ(next_identifier("   \r\nnext"), nullptr);
    EXPECT_EQ(next_identifier(" , "), nullptr);
    std::string longer(100, 'k');
    EXPECT_EQ(std::strlen(next_identifier(longer.c_str())), 80u);
}

// A skip function that finds no separator returns the empty string at the text's end. next_line
// accepts both CRLF and LF. next_data_line passes '#' comment lines, blank lines and leading
// blanks, and gives nullptr when no data is left. scan_to_either stops at whichever of its two
// characters comes first in the text.
TEST(Scanners, LinesAndSeparators) {
    const char* text = "a,b:c=d\r\n# comment\r\n\r\n   data\r\nlast";
    EXPECT_STREQ(skip_past_comma(text), "b:c=d\r\n# comment\r\n\r\n   data\r\nlast");
    EXPECT_STREQ(skip_past_colon(text), "c=d\r\n# comment\r\n\r\n   data\r\nlast");
    EXPECT_STREQ(skip_past_equals(text), "d\r\n# comment\r\n\r\n   data\r\nlast");
    EXPECT_STREQ(skip_past_comma("none"), "");
    EXPECT_STREQ(next_line(text), "# comment\r\n\r\n   data\r\nlast");
    EXPECT_STREQ(next_line("lf only\nsecond"), "second");
    EXPECT_STREQ(next_data_line(next_line(text)), "data\r\nlast");
    EXPECT_EQ(next_data_line("# only a comment\r\n\r\n"), nullptr);
    EXPECT_STREQ(scan_to_either("abc@def#", '#', '@'), "@def#");
    EXPECT_STREQ(scan_to_either("abc", '#', '@'), "");
    EXPECT_STREQ(skip_blanks("   x "), "x ");
    EXPECT_TRUE(identifier_char('\\'));
    EXPECT_FALSE(identifier_char('.'));
}

// The buffers come from the recorded allocator, because freeing them brings mem_current_bytes back
// to zero.
TEST_F(Misc, PathBuffersAreNineZeroFilledStrings) {
    alloc_path_buffers();
    for (char* buffer : path_buffers) {
        ASSERT_NE(buffer, nullptr);
        for (int i = 0; i < PATH_BUFFER_SIZE; ++i) ASSERT_EQ(buffer[i], 0);
    }
    free_path_buffers();
    EXPECT_EQ(mem_current_bytes, 0);
}

}  // namespace
