// Names matched without regard to case: the right file found, each directory read once until it changes.
#include "platform/platform.h"
#include "support.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string matched(const std::string& path) {
    char out[260];
    plat_match_path_case(path.c_str(), out, sizeof out);
    return out;
}

// Gives the folder the time stamp every folder given it bears, to the nanosecond: the kernel gives
// directories changed close together the same stamp. It lies long past, so no listing is read
// again for having been read soon after it.
void stamp_alike(const std::string& folder) {
    const timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0) << folder;
}

struct PathCase : ::testing::Test {
    temp_dir dir;
    void SetUp() override {
        ASSERT_EQ(mkdir(dir.file("Maps").c_str(), 0755), 0);
        write_file(dir.file("Maps/Tile.BMP"), "x");
        write_file(dir.file("Maps/tile.bmp"), "y");
        write_file(dir.file("Maps/Other.Dat"), "z");
    }
};

TEST_F(PathCase, FindsTheFileWhateverTheCaseItIsWrittenIn) {
    const std::string root = dir.path;
    const struct {
        const char* asked;
        const char* found;
    } cases[] = {
        {"maps/other.dat", "Maps/Other.Dat"},
        {"MAPS\\OTHER.DAT", "Maps/Other.Dat"},
        {"maps/Tile.BMP", "Maps/Tile.BMP"},    // an exact match wins over one in another case
        {"maps/tile.bmp", "Maps/tile.bmp"},
        {"maps/New.Dat", "Maps/new.dat"},      // not there: the last name in lower case
        {"Gone/Sub/File.X", "Gone/Sub/file.x"},// a missing folder is kept as written
    };
    for (const auto& c : cases) {
        std::string found = matched(root + "/" + c.asked);
        EXPECT_EQ(found, root + "/" + c.found) << c.asked;
    }
}

TEST_F(PathCase, SaysWhenItsDirectoryShowsThePathIsNotThere) {
    scoped_chdir in(dir.path);
    const struct {
        const char* asked;
        bool there;
    } cases[] = {
        {"maps/other.dat", true}, {"MAPS\\OTHER.DAT", true}, {"Maps/Tile.BMP", true}, {"maps", true},
        {"maps/New.Dat", false},  {"Gone/Sub/File.X", false},
    };
    char out[260];
    for (const auto& c : cases) EXPECT_EQ(plat_match_path_case(c.asked, out, sizeof out), c.there) << c.asked;
    // A file made just now is there at once, though its directory was read a moment before.
    write_file(dir.file("Maps/New.Dat"), "n");
    EXPECT_TRUE(plat_match_path_case("maps/new.dat", out, sizeof out));
    EXPECT_STREQ(out, "Maps/New.Dat");
}

TEST_F(PathCase, AFolderRenamedOrAskedFromElsewhereIsMatchedAfresh) {
    temp_dir other;
    ASSERT_EQ(mkdir(other.file("maps").c_str(), 0755), 0);
    write_file(other.file("maps/OTHER.DAT"), "o");
    // Each working directory below bears the stamp of the one before it.
    stamp_alike(dir.file("Maps"));
    stamp_alike(other.path);
    char out[260];
    {
        scoped_chdir in(dir.path);
        EXPECT_EQ(matched("MAPS/other.dat"), "Maps/Other.Dat");
        EXPECT_EQ(matched("MAPS/tile.bmp"), "Maps/tile.bmp");
    }
    {
        scoped_chdir maps(dir.file("Maps"));
        EXPECT_EQ(matched("OTHER.DAT"), "Other.Dat");
        EXPECT_EQ(matched("tile.bmp"), "tile.bmp");
        EXPECT_FALSE(plat_match_path_case("New.Dat", out, sizeof out));
        EXPECT_STREQ(out, "new.dat");
    }
    {
        // The same relative name from another working directory is another folder.
        scoped_chdir in(other.path);
        EXPECT_EQ(matched("MAPS/other.dat"), "maps/OTHER.DAT");
        EXPECT_EQ(matched("Other.dat"), "other.dat");   // not there: in lower case
        EXPECT_EQ(matched("MAPS"), "maps");
        EXPECT_FALSE(plat_match_path_case("MAPS/tile.bmp", out, sizeof out));
        EXPECT_STREQ(out, "maps/tile.bmp");
    }
    scoped_chdir in(dir.path);
    ASSERT_EQ(std::rename(dir.file("Maps").c_str(), dir.file("MAPS.old").c_str()), 0);
    stamp_alike(dir.path);
    EXPECT_FALSE(plat_match_path_case("MAPS/other.dat", out, sizeof out));
    EXPECT_STREQ(out, "MAPS/other.dat");
    ASSERT_EQ(std::rename(dir.file("MAPS.old").c_str(), dir.file("mapS").c_str()), 0);
    EXPECT_EQ(matched("MAPS/other.dat"), "mapS/Other.Dat");
}

TEST_F(PathCase, HeldListingsGiveTheSameAnswersAndAChangeIsSeenOnceReleased) {
    scoped_chdir in(dir.path);
    const char* const asked[] = {"maps/other.dat", "MAPS\\OTHER.DAT", "maps/Tile.BMP", "maps/tile.bmp",
                                 "maps/New.Dat",   "Gone/Sub/File.X", "maps",           "MAPS/"};
    std::vector<std::string> free_answers;
    for (const char* a : asked) free_answers.push_back(matched(a));
    plat_hold_listings(true);
    plat_hold_listings(true);
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < std::size(asked); ++i) EXPECT_EQ(matched(asked[i]), free_answers[i]) << asked[i];
    plat_hold_listings(false);
    plat_hold_listings(false);
    write_file(dir.file("Maps/Added.Txt"), "w");
    EXPECT_EQ(matched("MAPS/ADDED.TXT"), "Maps/Added.Txt");
}

TEST_F(PathCase, ReadsEachDirectoryOnceUntilItChanges) {
    // Relative names, so only this test's folders are read: /tmp changes under other processes.
    scoped_chdir in(dir.path);
    // Each name once, so every directory it passes is read; a folder matched earlier may spare one.
    EXPECT_EQ(matched("MAPS/OTHER.DAT"), "Maps/Other.Dat");
    EXPECT_EQ(matched("maps/tile.bmp"), "Maps/tile.bmp");
    const int64_t reads = plat_directory_reads();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(matched("MAPS/OTHER.DAT"), "Maps/Other.Dat");
        EXPECT_EQ(matched("maps/tile.bmp"), "Maps/tile.bmp");
    }
    EXPECT_EQ(plat_directory_reads(), reads) << "a directory that did not change was read again";
    // A new file changes its directory: the listing is read again and the new name found.
    write_file(dir.file("Maps/Added.Txt"), "w");
    EXPECT_EQ(matched("maps/added.txt"), "Maps/Added.Txt");
    EXPECT_GT(plat_directory_reads(), reads);
}

}  // namespace
