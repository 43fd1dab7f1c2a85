// Theaters: reading theater files, the list, the choice and what the current theater sets.
#include "control_center/theater.h"
#include "control_center/missions.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "mission_fixture.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Builds a theater file: nine header lines (list text, name, picture, height field, object list,
// then longitude, latitude, east and north), two description lines, a '#' line, two mission lines,
// and a second '#' followed directly by `after_second_hash`. The `eol` parameter lets the same
// text be built with line feeds alone.
std::string theater_text(const std::string& name, const std::string& after_second_hash = "hd:theater\\x\\saved\\\r\n",
                         const std::string& eol = "\r\n") {
    std::string lines[] = {"List text of " + name, name, "cd:theater\\" + name + ".bmp", "cd:theater\\" + name + ".grp",
                           "cd:theater\\" + name + ".obj", "0.25", "0.75", "1000.5", "-2000"};
    std::string out;
    for (const auto& l : lines) out += l + eol;
    out += "First line of the description," + eol + "second line." + eol;
    // The saved-missions directory sits on the same line as the second '#'; the table below shows
    // that a directory on the next line is not read.
    out += "#" + eol + "cd:theater\\a.mis" + eol + "cd:theater\\b.mis" + eol + "#" + after_second_hash;
    return out;
}

// Copies the text into an mmalloc block, terminating NUL included, for theater_read_file to take.
// The tests free it as t->text when the file is read, and expect no block left over when it is
// rejected.
char* owned(const std::string& text) {
    char* p = static_cast<char*>(mmalloc(text.size() + 1));
    std::memcpy(p, text.c_str(), text.size() + 1);
    return p;
}

struct theater_fixture : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        // Zeroing the settings and emptying the list keeps one test's theater name and records
        // from reaching the next.
        std::memset(&settings_block, 0, sizeof settings_block);
        theater_list.fill(nullptr);
        cc_test::copy_map_symbols(dir);
        // The missions every theater of these tests lists.
        cc_test::write_mission(dir, "theater/a.mis");
        cc_test::write_mission(dir, "theater/b.mis", {.kind = 'A'});
    }
    void TearDown() override {
        theater_free_list();
        free_path_buffers();
        sandbox_test::TearDown();
    }
};
using Theater = theater_fixture;

// The header numbers are read in order: longitude 0.25, latitude 0.75, east 1000.5, north -2000.
TEST_F(Theater, ReadsACrLfFile) {
    theater_record* t = theater_read_file(owned(theater_text("north")), "theater\\north.thr");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->path, "theater\\north.thr");
    EXPECT_STREQ(t->text, "List text of north");
    EXPECT_STREQ(t->name, "north");
    EXPECT_STREQ(t->picture, "cd:theater\\north.bmp");
    EXPECT_STREQ(t->height_field_file, "cd:theater\\north.grp");
    EXPECT_STREQ(t->object_list, "cd:theater\\north.obj");
    EXPECT_DOUBLE_EQ(t->origin_longitude, 0.25);
    EXPECT_DOUBLE_EQ(t->origin_latitude, 0.75);
    EXPECT_DOUBLE_EQ(t->origin_east, 1000.5);
    EXPECT_DOUBLE_EQ(t->origin_north, -2000.0);
    // Each CR LF pair in the description comes out as two blanks, the last pair included.
    EXPECT_STREQ(t->description, "First line of the description,  second line.  ");
    // The mission lines between the two '#' lines are kept whole, line ends included.
    EXPECT_STREQ(t->mission_section, "cd:theater\\a.mis\r\ncd:theater\\b.mis\r\n");
    EXPECT_STREQ(t->saved_dir, "hd:theater\\x\\saved\\");
    EXPECT_EQ(t->valid, 1);
    // t->text starts at the buffer passed in, so freeing it and then the record releases both
    // blocks.
    mfree(t->text);
    mfree(t);
}

TEST_F(Theater, SavedMissionsDirectory) {
    struct row {
        const char* name;
        std::string after;
        const char* expected;
    };
    const row table[] = {
        {"own directory", "hd:theater\\x\\saved\\\r\n", "hd:theater\\x\\saved\\"},
        // In the form the saved-missions lists name saves in: small letters, "\\" between names;
        // one the lists could not name a save in is none.
        {"prefix in upper case", "HD:THEATER\\Y\\\r\n", "hd:theater\\y\\"},
        {"'/' between names", "hd:theater/y/\r\n", "hd:theater\\y\\"},
        {"a doubled '\\'", "hd:theater\\\\y\\\r\n", THEATER_DEFAULT_SAVED_DIR},
        {"a '.' folder", "hd:theater\\.\\y\\\r\n", THEATER_DEFAULT_SAVED_DIR},
        {"no '\\' at its end", "hd:theater\\y\r\n", THEATER_DEFAULT_SAVED_DIR},
        {"on the next line: not seen", "\r\nhd:theater\\x\\saved\\\r\n", THEATER_DEFAULT_SAVED_DIR},
        {"blank before it: not seen", " hd:theater\\x\\\r\n", THEATER_DEFAULT_SAVED_DIR},
        {"at the end of the file", "", THEATER_DEFAULT_SAVED_DIR},
        {"without a line end", "hd:z\\", "hd:z\\"},
    };
    // Each row changes only what follows the second '#', so any difference in saved_dir comes from
    // that text alone.
    for (const auto& r : table) {
        theater_record* t = theater_read_file(owned(theater_text("n", r.after)), "theater\\n.thr");
        ASSERT_NE(t, nullptr) << r.name;
        EXPECT_STREQ(t->saved_dir, r.expected) << r.name;
        mfree(t->text);
        mfree(t);
    }
}

TEST_F(Theater, FilesWithoutTheirHashLinesAreRejected) {
    std::string text = theater_text("n");
    const std::pair<const char*, std::string> cases[] = {
        {"no '#' at all", text.substr(0, text.find('#'))},
        {"one '#'", text.substr(0, text.rfind('#'))},
        {"header cut short", "a\r\nb\r\nc\r\n"},
        {"empty", ""},
    };
    // The count of zero below holds only if the reader frees the buffer of every file it rejects.
    for (const auto& [name, bytes] : cases) EXPECT_EQ(theater_read_file(owned(bytes), "theater\\n.thr"), nullptr) << name;
    EXPECT_EQ(mem_block_count, 0);
}

TEST_F(Theater, LinesEndingInLineFeedsAlone) {
    theater_record* t = theater_read_file(owned(theater_text("lf", "hd:lf\\\n", "\n")), "theater\\lf.thr");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, "lf");
    EXPECT_STREQ(t->height_field_file, "cd:theater\\lf.grp");
    EXPECT_STREQ(t->saved_dir, "hd:lf\\");
    mfree(t->text);
    mfree(t);
}

TEST_F(Theater, TheListAndTheCurrentTheater) {
    // The files are written from t20 down to t10, so the list order checked below comes from the
    // names, not from the order of writing.
    for (int i = 10; i >= 0; --i) {
        char name[8];   // t10 .. t20: eleven files
        std::snprintf(name, sizeof name, "t%d", 10 + i);
        write_file(dir.file(std::string("theater/") + name + ".thr"), theater_text(name));
    }
    // bad.thr sorts before every "t" file, yet theater_list[0] must still be t10, so a file
    // without a header is left out of the list.
    write_file(dir.file("theater/bad.thr"), "no header");
    std::strcpy(settings_block.theater_file_name, "theater\\t13.thr");
    theater_init_list();
    int count = 0;
    for (auto* t : theater_list) count += t != nullptr;
    // Of the eleven good files, only ten are listed, t10 to t19.
    EXPECT_EQ(count, 10);
    EXPECT_STREQ(theater_list[0]->path, "theater\\t10.thr");
    EXPECT_STREQ(theater_list[9]->path, "theater\\t19.thr");
    // t13 is the fourth name in order, t10 to t13, so its index is 3.
    EXPECT_EQ(selected_theater, 3);
    EXPECT_EQ(shown_theater, 3);
    EXPECT_STREQ(path_buffers[0], "cd:theater\\t13.grp");
    EXPECT_STREQ(object_list_file_name, "cd:theater\\t13.obj");
    // Latitude comes from the second number (0.75) and longitude from the first (0.25).
    EXPECT_DOUBLE_EQ(settings_block.theater_latitude, 0.75);
    EXPECT_DOUBLE_EQ(settings_block.theater_longitude, 0.25);
    EXPECT_DOUBLE_EQ(settings_block.theater_east_offset, 1000.5);
    EXPECT_DOUBLE_EQ(settings_block.theater_north_offset, -2000.0);

    theater_choose(3);   // already selected: nothing changes
    EXPECT_STREQ(path_buffers[0], "cd:theater\\t13.grp");
    // Choosing a theater rewrites the settings' file name and the height-field path at once.
    // shown_theater stays 3 until the mission page is refreshed.
    theater_choose(5);
    EXPECT_EQ(selected_theater, 5);
    EXPECT_EQ(shown_theater, 3);
    EXPECT_STREQ(settings_block.theater_file_name, "theater\\t15.thr");
    EXPECT_STREQ(path_buffers[0], "cd:theater\\t15.grp");
    // Both flags are set first, so the refresh must clear them for the checks below to pass.
    settings_block.loadout_changed = 1;
    restore_saved_mission_flag = 1;
    cc_refresh_mission_page();
    EXPECT_EQ(restore_saved_mission_flag, 0) << "the old theater's save is no longer chosen";
    EXPECT_EQ(shown_theater, 5);
    // The new theater's missions, its first chosen, the rows forgotten.
    EXPECT_EQ(mission_list.count_total, 2);
    EXPECT_STREQ(settings_block.main_mission_file_name, "cd:theater\\a.mis");
    EXPECT_EQ(mission_list.selected_mission, 0);
    EXPECT_EQ(row_training, 0);
    EXPECT_EQ(row_active, -1);
    EXPECT_EQ(settings_block.loadout_changed, 0) << "the first mission's loadout";

    theater_free_list();
    // The saved directory outlives the freed records. Every theater here uses the default from
    // theater_text, so the value is the same whichever theater was current.
    EXPECT_STREQ(theater_saved_dir, "hd:theater\\x\\saved\\");
    for (auto* t : theater_list) EXPECT_EQ(t, nullptr);
}

TEST_F(Theater, AMissingTheaterSelectsTheFirst) {
    write_file(dir.file("theater/b.thr"), theater_text("b"));
    write_file(dir.file("theater/a.thr"), theater_text("a"));
    // When the named file is not in the list, index 0 is chosen. That is a.thr, the first by name
    // even though it was written second, and its name is written back into the settings.
    std::strcpy(settings_block.theater_file_name, "theater\\gone.thr");
    theater_init_list();
    EXPECT_EQ(selected_theater, 0);
    EXPECT_STREQ(settings_block.theater_file_name, "theater\\a.thr");
    EXPECT_STREQ(path_buffers[0], "cd:theater\\a.grp");
}

TEST_F(Theater, NoTheaterFilesIsFatal) {
    // The first pass has an empty theater folder and the second one holding only readme.txt; both
    // raise the same error.
    for (bool folder : {false, true}) {
        if (folder) write_file(dir.file("theater/readme.txt"), "x");
        try {
            theater_init_list();
            ADD_FAILURE();
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, "No .thr files!");
            EXPECT_EQ(e.number, 201);
        }
    }
    // Only damaged files: the report's text stays, the raise names the file at fault.
    write_file(dir.file("theater/only.thr"), "broken");
    // Two damaged files: the error names only.thr, the first of them by name.
    write_file(dir.file("theater/zz.thr"), "broken too");
    try {
        theater_init_list();
        ADD_FAILURE();
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.number, 201);
        EXPECT_EQ(e.message, "theater - damaged theater file (no header lines or no two '#')");
        EXPECT_EQ(e.file_name, "theater\\only.thr");
    }
}

}  // namespace
