// The fuzz targets' shared frame: the sandbox folder, the raise handler, cleanup and fixtures.
#include "harness.h"

#include "formats/acm_writer.h"
#include "formats/sem_writer.h"
#include "formats/mission_files.h"
#include "formats/pictures.h"
#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "game/modules.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What the handler throws: the raise ended the reader as it ends the program.
struct fuzz_raise {};

[[noreturn]] void throwing_handler(const error_state_record&) { throw fuzz_raise{}; }

// The entries run the executive as a flight does: with the modules the program hands it at start.
struct modules_at_start {
    modules_at_start() { register_modules(); }
} g_modules_at_start;

std::string g_sandbox;
bool g_verbose = false;

void remove_sandbox() {
    std::error_code ec;
    if (!g_sandbox.empty()) fs::remove_all(g_sandbox, ec);
}

// The blocks recorded now: long-lived ones a target set up once (the screen's buffer) stay.
std::vector<const void*> recorded_blocks() {
    std::vector<const void*> out;
    for (const auto& entry : mem_table)
        if (entry.block != nullptr) out.push_back(entry.block);
    for (const auto& entry : vmem_table)
        if (entry.block != nullptr) out.push_back(entry.block);
    return out;
}

bool contains(const std::vector<const void*>& blocks, const void* block) {
    return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
}

// Frees what the run added; the result is how many blocks that was.
int free_new_blocks(const std::vector<const void*>& before) {
    int freed = 0;
    for (auto& entry : mem_table)
        if (entry.block != nullptr && !contains(before, entry.block)) {
            mfree_block(entry.block);
            ++freed;
        }
    for (auto& entry : vmem_table)
        if (entry.block != nullptr && !contains(before, entry.block)) {
            vfree(entry.block);
            ++freed;
        }
    return freed;
}

}  // namespace

void fuzz_finding(const char* what) {
    std::fprintf(stderr, "FUZZ FINDING: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

void fuzz_enter_sandbox() {
    error_set_fatal_handler(throwing_handler);
    if (!g_sandbox.empty()) return;
    // No window and no audio device, whatever the environment asks for.
    setenv("TORVANE_HEADLESS", "1", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("TORVANE_INPUT_SCRIPT");
    char pattern[] = "/tmp/torvane-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr || chdir(made) != 0) fuzz_finding("no sandbox folder");
    g_sandbox = made;
    const char* verbose = std::getenv("TORVANE_FUZZ_VERBOSE");
    g_verbose = verbose != nullptr && verbose[0] == '1';
    std::atexit(remove_sandbox);
    init_memstack();
    error_reset_state();
}

void fuzz_write(const std::string& name, const uint8_t* data, size_t size) {
    fs::path path(name);
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) fuzz_finding("the sandbox cannot be written");
}

void fuzz_write(const std::string& name, const std::string& bytes) {
    fuzz_write(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void fuzz_setup(const std::function<void()>& body) {
    fuzz_enter_sandbox();
    try {
        body();
    } catch (const fuzz_raise&) {
        std::fprintf(stderr, "set-up raised: %s [%s]\n", error_state.message, error_state.file_name);
        fuzz_finding("a target's set-up raised");
    }
    error_reset_state();
}

void fuzz_run(const std::function<void()>& body, const std::function<void()>& cleanup, bool leak_check) {
    fuzz_enter_sandbox();
    const std::vector<const void*> before = recorded_blocks();
    bool raised = false;
    try {
        body();
    } catch (const fuzz_raise&) {
        raised = true;
        // TORVANE_FUZZ_VERBOSE=1 shows how each input ended, for a look at what a corpus reaches.
        if (g_verbose) std::fprintf(stderr, "raised: %s [%s]\n", error_state.message, error_state.file_name);
    }
    if (!raised && g_verbose) std::fprintf(stderr, "read\n");
    try {
        if (cleanup) cleanup();
    } catch (const fuzz_raise&) {
        fuzz_finding("cleanup raised");
    }
    file_close_all();
    error_reset_state();
    const int left = free_new_blocks(before);
    if (!raised && leak_check && left != 0) fuzz_finding("the reader left memory blocks behind");
    error_reset_state();
}

// ---- Fixtures ------------------------------------------------------------------------------

std::string fuzz_vm_database_bytes() {
    // The fighter: id 1 with its nine stations; an air base without any.
    vm_model_desc fighter{1, "F16", 49.3f, 32.7f, 16.7f, 0.0f, -1.8f, 3.9f, 5.6f, 13.2f, 5.0f, 0, {}, {}};
    const float lateral[9] = {16.35f, 11.8f, 8.2f, 4.4f, 0.0f, -4.4f, -8.2f, -11.8f, -16.35f};
    for (int i = 0; i < 9; ++i) fighter.stations.push_back({1.0f, lateral[i], i == 4 ? 2.2f : 1.2f});
    fighter.vulnerability.fill(1.0f);
    vm_model_desc base{416, "BASE", 100, 100, 100, 100, 100, 100, 100, 100, 100, 0, {}, {}};
    base.vulnerability.fill(0.5f);
    return vm_database_bytes({fighter, base});
}

std::string fuzz_own_bytes() {
    own_file_desc own;
    own.north = 300000.0;
    own.east = 40000.0;
    own.gun = 510;
    own.chaff = own.flares = 30;
    own.fuel = 5000.0f;
    own.route = {{0.0f, 300000.0, 40000.0, -8000.0f}, {100.0f, 320000.0, 40000.0, -8000.0f}};
    own.priority = {3};
    return own_file_bytes(own);
}

std::string fuzz_acm_bytes() {
    // A hostile fighter airborne against the ownship, and a friendly on the ground in formation
    // on it: the save's aircraft section holds records that fly.
    acm_aircraft hostile{.id = 1, .model = 1, .cls = 0, .side = 2, .altitude = 12000.0f, .north = 330000.0,
                         .east = 40000.0, .heading = 180.0f, .stations = {{3, 2}, {14, 200}}, .chaff = 10,
                         .flares = 10, .route = {{.north = 300000.0, .east = 40000.0}}, .targets = {0}};
    acm_aircraft wingman{.id = 2, .model = 1, .cls = 2, .side = 1, .free_engage = 0, .airborne = 0, .speed = 0.0f,
                         .north = 0.0, .east = 200000.0, .stations = {{1, 2}, {16, 1}, {15, 1}},
                         .route = {{.north = 0.0, .east = 200000.0, .action = 2, .entity = 0, .param1 = -300.0f,
                                    .param2 = 400.0f}},
                         .targets = {1}};
    return acm_file_bytes({hostile, wingman});
}

std::string fuzz_sem_bytes() {
    // A building, a missile site cued by a radar, both searching for the ownship and the hostile
    // fighter's enemies, and a looping armed unit: the save's surface section holds all three groups.
    sem_file f;
    f.statics = {{{.id = 11, .model = 416, .north = 310000.0, .east = 45000.0}}};
    f.sites = {{{.id = 12, .model = 416, .north = 320000.0, .east = 42000.0}, 10,
                {.state = 2, .site_type = 5, .weapon_kind = 0, .rounds = 0, .targets = {0}}},
               {{.id = 13, .model = 416, .north = 321000.0, .east = 42000.0}, 9,
                {.state = 1, .site_type = 1, .weapon_kind = 1, .rounds = 4, .linked = {12}, .targets = {0}}}};
    sem_unit unit{.e = {.id = 14, .model = 416, .north = 300000.0, .east = 41000.0}};
    unit.d = {.state = 2, .site_type = 4, .weapon_kind = 4, .rounds = 100, .targets = {0}};
    unit.route = {{60.0f, 301500.0, 41000.0}, {120.0f, 301500.0, 42500.0}, {180.0f, 300000.0, 41000.0}};
    f.units = {unit};
    return sem_file_bytes(f);
}

std::string fuzz_air_base_bytes() {
    return air_base_file_bytes(
        {{"HOMEBASE", 1, 4500.0, 200000.0, 0.0f, {{"36", "18", 0.0, 200000.0, 0.0f, 9000.0f, 150.0f, 6000.0f, 300.0f, 1}}}});
}

std::string fuzz_mission_text(const std::string& own, const std::string& air_base, const std::string& database) {
    return mission_text({.header = {"FUZZ", "T", "captain Test Officer", "free", "10 0 0", "0", "0"},
                         .files = {own, "cd:m.acm", "cd:m.sem", air_base, database, "b1.bmp", "b2.bmp", "g8", "r0", "g1",
                                   "r1", "g2", "r2", "g3", "r3"}});
}

std::string fuzz_bmp_bytes(int32_t width, int32_t height) {
    // Indices by the row as the file stores it, bottom up.
    return bmp8_bytes(width, height,
                      pixels_of<uint8_t>(width, height, [&](int x, int y) { return (x * 7 + (height - 1 - y) * 3) & 0xFF; }),
                      grey_palette());
}

void fuzz_world_fixture() {
    fuzz_enter_sandbox();
    static bool written = false;
    if (!written) {
        written = true;
        const std::string database = fuzz_vm_database_bytes(), own = fuzz_own_bytes(), bases = fuzz_air_base_bytes();
        fuzz_write("m.vmd", database);
        fuzz_write("m.own", own);
        fuzz_write("m.abf", bases);
        fuzz_write("m.acm", fuzz_acm_bytes());
        fuzz_write("m.sem", fuzz_sem_bytes());
        // The generated missions name their files in the theater's folder.
        fuzz_write("theater/tvx/tvx.vmd", database);
        fuzz_write("theater/tvx/tvx.abf", bases);
        for (const char* name : {"train1", "train2", "approach", "active1", "active2", "instant1"})
            fuzz_write(std::string("theater/tvx/") + name + ".own", own);
        fuzz_write("world.mis", fuzz_mission_text("cd:m.own", "cd:m.abf", "cd:m.vmd"));
    }
    std::memset(&settings_block, 0, sizeof settings_block);
    std::strcpy(settings_block.main_mission_file_name, "cd:world.mis");
    std::strcpy(settings_block.save_file_path, "fuzz.sav");
    settings_block.frame_dt = 0.05f;
    settings_block.typematic_rate = 15.0f;
    settings_block.typematic_delay = 0.5f;
}
