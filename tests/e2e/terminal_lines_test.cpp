// What a player reads on the terminal without a display: the help switch answered, and the
// program's own line alone, from the program and from run.sh before it installs or builds anything.
#include "support.h"

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::vector<std::string> NO_DISPLAY = {"TORVANE_HEADLESS", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

TEST(TerminalLines, TheHelpSwitchNeedsNoDisplay) {
    for (const char* help : {"-?", "/?"}) {
        program_run r = run_program_headless({.args = {help}, .unset_env = NO_DISPLAY});
        EXPECT_EQ(r.exit_code, 0) << help;
        EXPECT_EQ(r.out, "Torvane v1.02d\n\n") << help;
        EXPECT_EQ(r.err, "") << help;
    }
}

// Without XDG_RUNTIME_DIR (ssh, a container) the libraries complain as they look for a display;
// the player reads only the program's line.
TEST(TerminalLines, WithoutASessionFolderOnlyTheProgramSpeaks) {
    std::vector<std::string> unset = NO_DISPLAY;
    unset.push_back("XDG_RUNTIME_DIR");
    program_run r = run_program_headless({.unset_env = unset});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, std::string(PLAT_NO_DISPLAY_TEXT) + "\n");
    EXPECT_EQ(r.out, "");
}

// run.sh started in an empty folder, on a PATH of stand-ins that only note their names: whatever
// it would install or build shows in the notes instead of happening.
struct script_run {
    int exit_code;
    std::string out, err, ran;
};

script_run run_sh(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    temp_dir dir;
    const std::string bin = dir.file("bin"), notes = dir.file("ran");
    mkdir(bin.c_str(), 0755);
    for (const char* tool : {"dirname", "bash", "sh", "cmake", "ninja", "apt-get", "sudo", "dpkg-query", "id"}) {
        const std::string path = bin + "/" + tool;
        write_file(path, "#!/bin/sh\necho " + std::string(tool) + " >> " + notes + "\n");
        chmod(path.c_str(), 0755);
    }
    const std::string script = std::string(TORVANE_SOURCE_DIR) + "/run.sh";
    child_result r = run_in_child([&] {
        if (chdir(dir.path.c_str()) != 0) _exit(98);
        std::vector<std::string> env_strings = {"PATH=" + bin, "HOME=" + dir.path};
        env_strings.insert(env_strings.end(), env.begin(), env.end());
        std::vector<char*> envp, argv = {const_cast<char*>("bash"), const_cast<char*>(script.c_str())};
        for (std::string& e : env_strings) envp.push_back(e.data());
        envp.push_back(nullptr);
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execve("/bin/bash", argv.data(), envp.data());
        _exit(97);
    });
    return {r.exit_code, r.out, r.err, file_exists(notes) ? read_file(notes) : ""};
}

TEST(TerminalLines, RunShSaysThereIsNoDisplayBeforeAnyPackageOrBuild) {
    const struct {
        const char* name;
        std::vector<std::string> args, env;
        bool stops;
    } cases[] = {
        {"nothing to show a window on", {}, {}, true},
        {"a driver that draws nowhere", {}, {"SDL_VIDEODRIVER=dummy"}, true},
        {"TORVANE_HEADLESS other than 1", {}, {"TORVANE_HEADLESS=0"}, true},
        {"arguments for the game", {"-v"}, {}, true},
        {"an X display", {}, {"DISPLAY=:0"}, false},
        {"a Wayland display", {}, {"WAYLAND_DISPLAY=wayland-0"}, false},
        {"headless", {}, {"TORVANE_HEADLESS=1"}, false},
        {"a video driver that shows, on the console", {}, {"SDL_VIDEODRIVER=kmsdrm"}, false},
        {"the help switch", {"-?"}, {}, false},
        {"the help switch, DOS style", {"/?"}, {}, false},
    };
    for (const auto& c : cases) {
        const script_run r = run_sh(c.args, c.env);
        if (c.stops) {
            EXPECT_EQ(r.exit_code, 1) << c.name;
            EXPECT_EQ(r.err, std::string(PLAT_NO_DISPLAY_TEXT) + "\n") << c.name;
            EXPECT_EQ(r.out, "") << c.name;
            EXPECT_EQ(r.ran, "") << c.name;
        } else {
            EXPECT_NE(r.ran.find("cmake"), std::string::npos) << c.name << ": " << r.ran << r.err;
        }
    }
}

}  // namespace
