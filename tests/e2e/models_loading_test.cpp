// The real program starts the 3D device and loads the models of the group file before it flies.
#include "support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// The group files of every detail level, so the test holds whatever level the machine picks.
void write_group_files(const std::string& game, const std::string& text) {
    for (int level = 0; level < 4; ++level) write_file(game + "/theater/tvx/tiles" + std::to_string(level) + ".grp", text);
}

size_t trace_lines(const std::string& path) {
    const std::string text = file_exists(path) ? read_file(path) : "";
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST(ModelsLoading, SampleMissionFliesWithTheDeviceStartedAndModelsLoaded) {
    temp_dir dir;
    const std::string trace = dir.file("trace.txt");
    program_run r = run_program_headless({.script = OPENING_KEYS + close_in_flight(400),
                                          .env = {{"TORVANE_FLY", "1"}, {"TORVANE_TRACE", trace}}});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_GT(trace_lines(trace), 100u) << "the flight ran";
}

TEST(ModelsLoading, BadGroupFilesAndMissingPalettesEndInTheReport) {
    const struct {
        const char* label;
        std::function<void(const std::string&)> damage;
        std::string expected;
    } cases[] = {
        {"group files missing",
         [](const std::string& game) {
             for (int level = 0; level < 4; ++level) fs::remove(game + "/theater/tvx/tiles" + std::to_string(level) + ".grp");
         },
         ".grp"},
        {"trail groups too short", [](const std::string& game) { write_group_files(game, "*T\r\n700 = _trail\r\n"); },
         "error number 100"},
        {"model missing", [](const std::string& game) { write_group_files(game, "*T\r\n1001 = nosuch\r\n"); },
         "nosuch.rwx"},
        {"palette picture missing", [](const std::string& game) { fs::remove(game + "/pally.bmp"); }, "pally.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        c.damage(game);
        program_run r = run_program_headless(
            {.working_dir = game, .script = OPENING_KEYS + close_in_flight(400), .env = {{"TORVANE_FLY", "1"}}});
        EXPECT_NE(r.exit_code, 0);
        EXPECT_NE((r.out + r.err).find(c.expected), std::string::npos) << r.out << r.err;
    }
}

}  // namespace
