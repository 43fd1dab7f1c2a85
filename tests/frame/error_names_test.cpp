// The player's line names the file that held a name, and the file being worked on.
#include "frame/error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

struct origin_case {
    const char* what;
    // Each pair is noted in the order listed, so a later pair about the same name takes its place.
    std::vector<std::pair<const char*, const char*>> notes;   // name, the file that held it, in order
    // Only while a scope names this file; null runs the case with no scope open.
    const char* scope;                                        // the file being worked on, or null
    int32_t number;
    const char* message;
    const char* file;
    // Names from notes and the scope come out with drive prefix gone and forward slashes
    // ("hd:cockpit\\m.bmp" becomes "cockpit/m.bmp"); the raise's own file keeps its backslashes.
    const char* expected;
};

const origin_case ORIGINS[] = {
    {"a raise about a noted name names the file that held it", {{"cd:theater\\tvx\\|rain1.mis", "hd:qm_exp.dat"}}, nullptr,
     3, "Mission file not found", "cd:theater\\tvx\\|rain1.mis",
     "torvane: Mission file not found: theater\\tvx\\|rain1.mis, named by qm_exp.dat"},
    {"a name in the message, in other letter case and separators",
     {{"cd:theater\\tvx\\tvx.vmd", "cd:theater\\tvx\\train1.mis"}}, nullptr, 0,
     "FILE IO ERROR [BKP]. Could not open VM database file, theater/TVX/tvx.vmd", "",
     "torvane: FILE IO ERROR [BKP]. Could not open VM database file, theater/TVX/tvx.vmd, named by theater/tvx/train1.mis"},
    {"the latest note holds", {{"cd:a.mis", "theater\\t.thr"}, {"cd:a.mis", "hd:qm_exp.dat"}}, nullptr, 3,
     "Mission file not found", "cd:a.mis", "torvane: Mission file not found: a.mis, named by qm_exp.dat"},
    {"a longer name that ends alike is another file", {{"cd:a.bmp", "v.vew"}}, nullptr, 3, "image file not found",
     "cd:xa.bmp", "torvane: image file not found: xa.bmp"},
    {"the raise's own file comes before a name in its message", {{"cd:a.acm", "m1.mis"}, {"cd:b.abf", "m2.mis"}}, nullptr,
     0, "FILE IO ERROR [AC]. Bad aircraft mission file, a.acm", "cd:b.abf",
     "torvane: FILE IO ERROR [AC]. Bad aircraft mission file, a.acm: b.abf, named by m2.mis"},
    {"a line that tells where its name came from keeps its chain", {{"fighter.rwx", "g.grp"}}, nullptr, 101,
     "Failed to load clump: texture t (t.bmp) named by fighter.rwx line 3: damaged image", "fighter.rwx",
     "torvane: Failed to load clump: texture t (t.bmp) named by fighter.rwx line 3: damaged image"},
    {"a line that names the holder already", {{"cd:x.own", "cd:m.mis"}}, nullptr, 0, "m.mis names x.own", "",
     "torvane: m.mis names x.own"},
    {"a raise naming no file while a mask is compiled", {{"hd:cockpit\\m.bmp", "hd:cockpit\\v.vew"}}, "hd:cockpit\\m.bmp",
     207, "Val not found in table, so invalid colour in mask!", "",
     "torvane: Val not found in table, so invalid colour in mask!: cockpit/m.bmp, named by cockpit/v.vew"},
    {"a raise whose file text is no file, while a mask is compiled", {}, "hd:cockpit\\m.bmp", 299, "Quo debug error",
     "Linecount=641, i=0", "torvane: Quo debug error: Linecount=641, i=0: cockpit/m.bmp"},
    {"a raise that names the file being worked on", {}, "hd:cockpit\\m.bmp", 15, "Load corrupt", "hd:cockpit\\m.bmp",
     "torvane: Load corrupt: cockpit\\m.bmp"},
};

TEST(ErrorNames, ThePlayerLineNamesTheFileThatHeldTheName) {
    for (const auto& c : ORIGINS) {
        // Clears both the error record and the noted names, so no case sees the notes of the one
        // before.
        error_reset_state();
        for (const auto& [name, holder] : c.notes) error_note_name_origin(name, holder);
        error_state.error_number = c.number;
        std::snprintf(error_state.message, sizeof error_state.message, "%s", c.message);
        std::snprintf(error_state.file_name, sizeof error_state.file_name, "%s", c.file);
        // The line appends a file only when this flag is set; an empty file text leaves it clear.
        error_state.has_file_name = c.file[0] != '\0';
        if (c.scope != nullptr) {
            // The scope lasts only for this block, so it ends once the line is built and never
            // reaches the next case.
            const error_file_scope working(c.scope);
            EXPECT_EQ(exit_report_line(), c.expected) << c.what;
        } else {
            EXPECT_EQ(exit_report_line(), c.expected) << c.what;
        }
    }
    // Leaves no notes for the tests after this one.
    error_reset_state();
}

TEST(ErrorNames, ScopesNestAndEnd) {
    EXPECT_EQ(error_scope_file(), nullptr);
    {
        const error_file_scope outer("a.bmp");
        {
            const error_file_scope inner("b.bmp");
            // The inner scope hides the outer one while it lives.
            EXPECT_STREQ(error_scope_file(), "b.bmp");
        }
        // When the inner scope ends the outer one is current again, and when all have ended there
        // is none.
        EXPECT_STREQ(error_scope_file(), "a.bmp");
    }
    EXPECT_EQ(error_scope_file(), nullptr);
}

// The line about a name, after the notes so far.
std::string line_about(const std::string& name) {
    // Assigning an empty record clears the error but keeps the noted names; error_reset_state
    // clears the notes too, as the end of the next test shows.
    error_state = {};
    error_state.error_number = ERR_FILE_NOT_FOUND;
    std::snprintf(error_state.message, sizeof error_state.message, "image file not found");
    std::snprintf(error_state.file_name, sizeof error_state.file_name, "%s", name.c_str());
    error_state.has_file_name = true;
    return exit_report_line();
}

TEST(ErrorNames, TheNotedLongestAgoGiveWayWhenTheTableIsFull) {
    error_reset_state();
    // With "first.bmp" and n1 to n(NAME_ORIGIN_MAX − 1) the table is exactly full.
    error_note_name_origin("first.bmp", "old.vew");
    for (int i = 1; i < NAME_ORIGIN_MAX; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "n%d.bmp", i);
        error_note_name_origin(name, "h.vew");
    }
    // Noted again, the first is the latest; the one noted after it is now the oldest.
    error_note_name_origin("first.bmp", "new.vew");
    // This note needs a free record, so the oldest, now n1, is dropped.
    error_note_name_origin("more.bmp", "h.vew");
    EXPECT_EQ(line_about("first.bmp"), "torvane: image file not found: first.bmp, named by new.vew");
    EXPECT_EQ(line_about("n1.bmp"), "torvane: image file not found: n1.bmp");
    EXPECT_EQ(line_about("n2.bmp"), "torvane: image file not found: n2.bmp, named by h.vew");
    EXPECT_EQ(line_about("more.bmp"), "torvane: image file not found: more.bmp, named by h.vew");
    // A name or holder longer than a record holds is not noted, rather than noted cut.
    const std::string long_name(NAME_ORIGIN_NAME_SIZE, 'x');
    // A name of NAME_ORIGIN_NAME_SIZE characters leaves no room for the terminator; the same holds
    // for the holder in the next line.
    error_note_name_origin(long_name.c_str(), "h.vew");
    error_note_name_origin("short.bmp", long_name.c_str());
    EXPECT_EQ(line_about("short.bmp"), "torvane: image file not found: short.bmp");
    error_reset_state();
    // After the reset n2's note is gone too.
    EXPECT_EQ(line_about("n2.bmp"), "torvane: image file not found: n2.bmp");
    error_reset_state();
}

}  // namespace
