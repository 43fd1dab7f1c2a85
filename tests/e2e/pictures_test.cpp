// Whole-program runs over the opening pictures: what a missing or damaged picture does, and repeatable frames.
#include "support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

// Deleting one opening picture must end the run with exit code 1 and a report naming it, in both
// the plain and the -v run.
TEST(Pictures, MissingOpeningPictureEndsInTheReport) {
    temp_dir dir;
    std::string game = copy_game_dir(dir);
    std::filesystem::remove(game + "/fmv/mig29.bmp");
    program_run plain = run_program_headless({.working_dir = game, .script = "150 key ENTER\n"});
    EXPECT_EQ(plain.exit_code, 1);
    EXPECT_EQ(plain.out, "File Not Found\nFile Name - fmv\\mig29.bmp\n");
    program_run verbose = run_program_headless({.working_dir = game, .args = {"-v"}, .script = "150 key ENTER\n"});
    EXPECT_EQ(verbose.exit_code, 1);
    // rfind at position 0 matches only at the start, so the verbose report must begin with these
    // lines, and more text may follow them.
    EXPECT_EQ(verbose.out.rfind("image file not found\nFile Name - fmv\\mig29.bmp\n", 0), 0u) << verbose.out;
    EXPECT_NE(verbose.out.find("Dorun Error - 3."), std::string::npos);
}

TEST(Pictures, DamagedPictureEndsInTheReport) {
    temp_dir dir;
    std::string game = copy_game_dir(dir);
    std::string scene = read_file(game + "/fmv/scene.bmp");
    // Keeping only the first third of the bytes leaves a file that exists but is cut short, and
    // the run must end with the BMP error naming it.
    write_file(game + "/fmv/scene.bmp", scene.substr(0, scene.size() / 3));
    program_run r = run_program_headless({.working_dir = game, .script = OPENING_KEYS});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Error in BMP file (fmv\\scene.bmp)\n");
}

TEST(Pictures, SameScriptGivesTheSameFrames) {
    temp_dir dir;
    const std::string script =
        "100 dump fading\n150 key ENTER\n230 dump leaving\n400 dump second\n420 key ENTER\n700 dump title\n" + CLOSING_KEYS;
    // The same script runs twice, each time dumping into its own folder, so the frames can be
    // compared byte for byte below.
    for (const char* run : {"a", "b"}) {
        std::string dumps = dir.file(run);
        std::filesystem::create_directories(dumps);
        program_run r = run_program_headless({.script = script, .env = {{"TORVANE_DUMP_DIR", dumps}}});
        ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    }
    for (const char* name : {"fading", "leaving", "second", "title"}) {
        std::string a = read_file(dir.file(std::string("a/") + name + ".bmp"));
        // An empty read means the dump was never written, and two empty files would otherwise pass
        // the equality check.
        ASSERT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, read_file(dir.file(std::string("b/") + name + ".bmp"))) << name;
    }
    // The title is shown whole; the first picture was caught half way through its fade.
    std::string title = read_file(dir.file("a/title.bmp"));
    std::string fading = read_file(dir.file("a/fading.bmp"));
    auto brightest = [](const std::string& bmp) {
        int best = 0;
        // Bytes 54 to 1077 follow the 54-byte BMP headers, where an 8-bit BMP keeps its 256
        // four-byte colour entries; the result is their largest channel value.
        for (int i = 54; i < 54 + 1024; ++i) best = std::max(best, static_cast<int>(static_cast<uint8_t>(bmp[static_cast<size_t>(i)])));
        return best;
    };
    EXPECT_GT(brightest(title), 200);
    // Between 20 and 200 means the fade has dimmed the colours but not yet made them black.
    EXPECT_LT(brightest(fading), 200);
    EXPECT_GT(brightest(fading), 20);
}

}  // namespace
