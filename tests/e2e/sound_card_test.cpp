// The sound card the program names: a run in a window on a machine without a sound device says
// so on the sound page and in the exit report, where a headless run names the mixer.
#include "support.h"

#include "control_center/gui.h"
#include "control_center/pages.h"
#include "frame/screen.h"
#include "generated_pages.h"
#include "platform/platform.h"
#include "screen_dump.h"
#include "sound/snd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// An X server of the test's own that draws into memory: a run in a window with no screen.
class xvfb_server {
public:
    xvfb_server() {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(pipe_fds[0]);
            const int sink = open("/dev/null", O_WRONLY);
            dup2(sink, STDOUT_FILENO);
            dup2(sink, STDERR_FILENO);
            const std::string fd = std::to_string(pipe_fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipe_fds[1]);
        // The server writes its display's number once it takes connections, or ends without a word.
        std::string number;
        char c = 0;
        while (pid_ > 0 && read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipe_fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~xvfb_server() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    xvfb_server(const xvfb_server&) = delete;
    xvfb_server& operator=(const xvfb_server&) = delete;
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The program in a window on the test's X server, its sound driver one that finds no device.
// The message bus library SDL loads for a window keeps a buffer to the end, which the sanitizer
// build's leak check would count against the program.
program_run run_in_a_window_without_sound(const xvfb_server& x, program_options options) {
    temp_dir dir;
    const std::string suppressions = dir.file("leaks.supp");
    write_file(suppressions, "leak:libdbus-1.so\n");
    options.env["LSAN_OPTIONS"] = "suppressions=" + suppressions + ":print_suppressions=0";
    options.env["DISPLAY"] = x.display();
    options.env["SDL_VIDEODRIVER"] = "x11";
    options.env["SDL_AUDIODRIVER"] = "nosuchdriver";
    options.unset_env.push_back("TORVANE_HEADLESS");
    options.unset_env.push_back("WAYLAND_DISPLAY");
    return run_program_headless(options);
}

// From the main page to the preferences and on to the sound page, the pointer out of the way.
const std::string TO_THE_SOUND_PAGE = OPENING_KEYS + "900 click 305 453\n1000 click 178 458\n1100 mouse 639 479\n"
                                                     "1150 dump sound\n1200 close\n";

// The rows of the sound page that hold the device label, left of the sliders.
constexpr int LABEL_TOP = 426, LABEL_BOTTOM = 452, LABEL_RIGHT = 310;

std::vector<uint8_t> label_rows(const uint8_t* screen) {
    std::vector<uint8_t> rows;
    for (int y = LABEL_TOP; y < LABEL_BOTTOM; ++y) rows.insert(rows.end(), screen + y * 640, screen + y * 640 + LABEL_RIGHT);
    return rows;
}

// The sound page drawn here, from the generated data, for a driver.
std::vector<uint8_t> drawn_label_rows(int32_t driver) {
    const int32_t kept = sound_device;
    sound_device = driver;
    const generated_pages built;
    sound_device = kept;
    gui_set_current_page(CC_PAGE_SOUND);
    gui_draw_page();
    return label_rows(screen_back_buffer);
}

std::vector<uint8_t> dumped_label_rows(const std::string& dumps) {
    const screen_dump d = read_screen_dump(dumps + "/sound.bmp");
    EXPECT_TRUE(d.ok) << dumps;
    return d.ok ? label_rows(d.px.data()) : std::vector<uint8_t>{};
}

TEST(SoundCard, AWindowWithoutASoundDeviceShowsNoSoundCardFound) {
    xvfb_server x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    temp_dir dir;
    const std::string window = dir.file("window"), headless = dir.file("headless");
    std::filesystem::create_directories(window);
    std::filesystem::create_directories(headless);
    const program_run shown =
        run_in_a_window_without_sound(x, {.script = TO_THE_SOUND_PAGE, .env = {{"TORVANE_DUMP_DIR", window}}});
    EXPECT_EQ(shown.exit_code, 0) << shown.out << shown.err;
    EXPECT_EQ(shown.err, "torvane: no sound device: the game runs silent\n");
    const program_run unseen = run_program_headless({.script = TO_THE_SOUND_PAGE, .env = {{"TORVANE_DUMP_DIR", headless}}});
    EXPECT_EQ(unseen.exit_code, 0) << unseen.out << unseen.err;

    const std::vector<uint8_t> none = drawn_label_rows(0), mixer = drawn_label_rows(PLAT_AUDIO_DEVICE_MIX);
    ASSERT_TRUE(none != mixer);
    EXPECT_TRUE(dumped_label_rows(window) == none) << "the window's sound page reads \"No Sound Card Found\"";
    EXPECT_TRUE(dumped_label_rows(headless) == mixer) << "the headless sound page reads \"Sound card:- SB MIX\"";
}

// The verbose report (any argument) of a start that fails on a missing picture, after the sound
// layer has started: its music driver line.
TEST(SoundCard, TheExitReportOfAWindowWithoutASoundDeviceNamesNoDriver) {
    xvfb_server x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    std::filesystem::remove(game + "/bmps/pointer.bmp");
    const program_options failing{.working_dir = game, .args = {"v"}, .script = OPENING_KEYS + CLOSING_KEYS};
    const program_run shown = run_in_a_window_without_sound(x, failing);
    EXPECT_EQ(shown.exit_code, 1) << shown.out << shown.err;
    EXPECT_NE(shown.out.find("Music Driver :- None\n"), std::string::npos) << shown.out;
    const program_run unseen = run_program_headless(failing);
    EXPECT_EQ(unseen.exit_code, 1) << unseen.out << unseen.err;
    EXPECT_NE(unseen.out.find("Music Driver :- SB MIX\n"), std::string::npos) << unseen.out;
}

}  // namespace
