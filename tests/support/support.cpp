// Shared test helpers.
#include "support.h"

#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/panel.h"
#include "maps/map.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "sanitized.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void throwing_handler(const error_state_record& s) { throw fatal_error(s); }

std::string read_fd(int fd) {
    std::string out;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

}  // namespace

fatal_guard::fatal_guard() {
    error_reset_state();
    verbose_report_flag = 0;
    error_set_fatal_handler(throwing_handler);
}

fatal_guard::~fatal_guard() {
    error_set_fatal_handler(nullptr);
    error_reset_state();
    verbose_report_flag = 0;
}

child_result run_in_child(const std::function<void()>& fn) {
    std::fflush(stdout);
    std::fflush(stderr);
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {-1, ""};
    // Standard error goes to a file: the child writes little there, and the pipe is read first.
    FILE* err_file = std::tmpfile();
    pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fds[0]);
        dup2(pipe_fds[1], STDOUT_FILENO);
        close(pipe_fds[1]);
        if (err_file != nullptr) dup2(fileno(err_file), STDERR_FILENO);
        error_set_fatal_handler(nullptr);
        fn();
        std::fflush(stdout);
        _exit(99);
    }
    close(pipe_fds[1]);
    std::string out = read_fd(pipe_fds[0]);
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::string err;
    if (err_file != nullptr) {
        std::rewind(err_file);
        err = read_fd(fileno(err_file));
        std::fclose(err_file);
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, err};
}

temp_dir::temp_dir(bool in_memory) {
    char memory_pattern[] = "/dev/shm/torvane-test-XXXXXX";
    char pattern[] = "/tmp/torvane-test-XXXXXX";
    char* made = in_memory ? mkdtemp(memory_pattern) : nullptr;
    if (made == nullptr) made = mkdtemp(pattern);
    path = made != nullptr ? made : "/tmp";
}

temp_dir::~temp_dir() {
    std::error_code ec;
    if (path != "/tmp") fs::remove_all(path, ec);
}

scoped_chdir::scoped_chdir(const std::string& dir) : previous(fs::current_path().string()) { fs::current_path(dir); }
scoped_chdir::~scoped_chdir() { fs::current_path(previous); }

void write_file(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool file_exists(const std::string& path) { return fs::exists(path); }

std::string copy_game_dir(const temp_dir& dir) {
    std::string target = dir.path + "/game";
    fs::copy(TORVANE_GAME_DIR, target, fs::copy_options::recursive);
    return target;
}

namespace {
// A flight draws every frame through the software renderer; the sanitizer build's checks make
// each frame several times slower, so its whole-program runs get the longer deadline.
constexpr int SANITIZED_SLOWDOWN = SANITIZED ? 3 : 1;
// The deadline only stops a run that hangs; a loaded machine may be slow, and a test that must
// be fast belongs in bench/.
constexpr int LEAST_HANG_GUARD_SECONDS = 60;
}  // namespace

program_run run_program_headless(const program_options& options) {
    temp_dir scratch;
    std::string working = options.working_dir.empty() ? copy_game_dir(scratch) : options.working_dir;
    std::string script_path;
    if (!options.script.empty()) {
        script_path = scratch.path + "/input.script";
        write_file(script_path, options.script);
    }
    std::string out_path = scratch.path + "/stdout", err_path = scratch.path + "/stderr";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(working.c_str()) != 0) _exit(127);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        setenv("TORVANE_HEADLESS", "1", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("TORVANE_INPUT_SCRIPT");
        unsetenv("TORVANE_FLY");
        unsetenv("TORVANE_TRACE");
        unsetenv("TORVANE_TRACE_SLOTS");
        if (!script_path.empty()) setenv("TORVANE_INPUT_SCRIPT", script_path.c_str(), 1);
        for (const auto& [k, v] : options.env) setenv(k.c_str(), v.c_str(), 1);
        if (options.file_size_limit > 0) {
            // A write past the limit then fails as on a full disc, instead of stopping the program.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        for (const auto& k : options.unset_env) unsetenv(k.c_str());
        std::vector<char*> argv;
        std::string bin = TORVANE_BIN;
        argv.push_back(bin.data());
        std::vector<std::string> args = options.args;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    if (options.on_start) options.on_start(pid);
    program_run result;
    int status = 0;
    const int guard_seconds = std::max(options.timeout_seconds, LEAST_HANG_GUARD_SECONDS) * SANITIZED_SLOWDOWN;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(guard_seconds);
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.err = "timed out\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_file(out_path);
    result.err += read_file(err_path);
    return result;
}

void sandbox_test::SetUp() {
    if (!in) in = std::make_unique<scoped_chdir>(dir.path);
    init_memstack();
}

void sandbox_test::TearDown() {
    // The maps keep their pictures from one mission to the next; the next test's memory table
    // would not know them.
    map_free_icons();
    map_free();
    map_free_clean_copy();
    mmd_free();
    // So does a load that ended in a fatal error with the progress panel up.
    panel_background = static_cast<uint8_t*>(mfree(panel_background));
    file_close_all();
    in.reset();
}

std::string in_flight(const std::string& script) {
    std::istringstream lines(script);
    std::string out, line;
    while (std::getline(lines, line)) {
        size_t end = line.find(' ');
        out += std::to_string(FLIGHT_START_TICK + std::stol(line.substr(0, end))) + line.substr(end) + "\n";
    }
    return out;
}

void virtual_clock() {
    static temp_dir dir;
    plat_init();
    // A test of the real clock may have put the script away: start it again then.
    if (plat_virtual_clock() && plat_internal::script_loaded()) return;
    write_file(dir.file("start"), "100000000 close\n");
    plat_load_input_script(dir.file("start").c_str());
}

void real_clock() {
    plat_init();
    // A key whose release was still to come when the test before ended stays held, and a held
    // key types nothing when it is pressed again.
    constexpr int KEY_IDS = 0x200;  // set-1 scan codes, the 0xE0 ones from 0x100
    for (int id = 0; id < KEY_IDS; ++id) plat_key_release(id);
    plat_internal::script_unload();
    plat_internal::clock_restart();
    plat_mouse_reset();
}

fatal_error fatal_of(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const fatal_error& e) {
        return e;
    }
    ADD_FAILURE() << "no fatal error";
    error_state_record none{};
    return fatal_error(none);
}

std::string read_the_mission_save(const std::string& game) {
    const std::filesystem::path saved = game + "/theater/tvx/saved";
    if (!std::filesystem::is_directory(saved)) return {};
    std::vector<std::string> saves;
    for (const auto& entry : std::filesystem::directory_iterator(saved))
        if (entry.path().extension() == ".sav") saves.push_back(entry.path().string());
    return saves.size() == 1 ? read_file(saves[0]) : std::string();
}
