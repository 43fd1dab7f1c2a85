// Fuzz targets of the flight's scenery: the group file, and the whole chain of files a theater
// drags in (the theater, its first mission, the files that mission names, the height field, the
// group file, a model script and its texture).
#include "harness.h"

#include "cockpit/cockpit.h"
#include "control_center/theater.h"
#include "formats/mission_files.h"
#include "formats/pictures.h"
#include "frame/image.h"
#include "frame/misc.h"
#include "frame/panel.h"
#include "frame/settings.h"
#include "kit3d/kit3d.h"
#include "sim/bkp.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "sim/vmdb.h"
#include "view/devpal.h"
#include "view/group.h"
#include "view/render.h"
#include "view/view.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A model of one textured square: small enough that a group file can name many.
const std::string SMALL_MODEL = "clumpbegin\r\ntexture lights\r\nvertex 0 0 0 uv 0 0\r\nvertex 1 0 0 uv 1 0\r\n"
                                "vertex 1 1 0 uv 1 1\r\nvertex 0 1 0 uv 0 1\r\nquad 1 2 3 4\r\nclumpend\r\n";

// Model names a group file may use: a few of our own and, where the sources are at hand, every
// model the data set ships, so the generated group files read through as seeds.
std::vector<std::string> model_names() {
    std::vector<std::string> names = {"a", "b", "c", "_trail"};
    std::ifstream listing(std::string(FUZZ_SOURCE_DIR) + "/data/models/models.lst");
    for (std::string line; std::getline(listing, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty() && line[0] != '#') names.push_back(line);
    }
    return names;
}

palette_table colour_palette() {
    palette_table p{};
    for (int i = 0; i < 256; ++i)
        p[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>((i * 5) & 0xFF), static_cast<uint8_t>(255 - i)};
    return p;
}

std::string small_picture(int width, int height) {
    return bmp8_bytes(width, height, pixels_of<uint8_t>(width, height, [](int x, int y) { return 1 + (x + y) % 200; }),
                      colour_palette());
}

std::string small_texture() {
    return bmp24_bytes(16, 16, pixels_of<rgb8>(16, 16, [](int x, int y) {
        return rgb8{static_cast<uint8_t>(16 * x), static_cast<uint8_t>(16 * y), 200};
    }));
}

// The files the render layer and the progress panel open, and the models: once a process.
void scenery_files() {
    static bool written = false;
    if (written) return;
    written = true;
    fuzz_setup([] {
        fuzz_write("dosrw.ini", std::string("[device]\r\nwidth=640\r\nheight=480\r\ndepth=8\r\ntexturesize=16\r\n"));
        fuzz_write("pally.bmp", small_picture(16, 16));
        fuzz_write("lightest.bmp", small_picture(16, 16));
        fuzz_write("bmps/loadbox.bmp", small_picture(192, 66));
        fuzz_write("bmps/errorbox.bmp", small_picture(192, 96));
        fuzz_write("cockpit/mfdfnt8.bmp", small_picture(300, 8));
        fuzz_write("textures/lights.bmp", small_texture());
        fuzz_write("textures/afterbn.bmp", small_texture());
        for (const std::string& name : model_names()) fuzz_write("scripts/" + name + ".rwx", SMALL_MODEL);
        // The chain's theater names this object list; the input never carries one.
        fuzz_write("theater/fz/fz.obj", std::string("0, 2, 10 = 2000:0.5, 1.0\r\n"));
    });
}

// The render layer, kept open across inputs (the group target's models and textures never
// change); opened again whenever another target has closed the kit under it.
void scenery_ready() {
    scenery_files();
    if (!rw_kit_is_open()) fuzz_setup([] { render_init(); });
}

// What the group file's reader leaves for the flight: the last section's panel and the clumps.
void release_scenery() {
    close_progress_panel();
    render_release_clumps();
}

// Every group and variant, as the drawers ask for them; the on-demand groups load on the way.
void look_up_members() {
    for (int32_t n = -1; n <= GROUP_MAX; ++n) {
        const bool has_members = n >= 0 && n < GROUP_MAX && group_table[static_cast<size_t>(n)].member_count > 0;
        for (int32_t v : {0, 1, 2, 9, 0}) group_get_member(n, v);
        if (has_members) group_get_member(n, -1);
    }
}

// The groups a flight flags before it reads the file: the fixed ones, the entities' models and a
// briefing's few.
void flag_groups(std::initializer_list<int> models) {
    for (group_record& g : group_table) g.flags = 0;
    for (int id : models)
        if (id >= 0 && id < VM_USED_FLAG_COUNT) vm_used_flags[id] = 1;
    group_select_needed();
    for (int n : {1, 10, 20, 30}) group_set_flags(n, GROUP_BRIEFING);
    group_reset_tables();
}

}  // namespace

void fuzz_group(const uint8_t* data, size_t size) {
    scenery_ready();
    fuzz_write("fuzz.grp", data, size);
    fuzz_run(
        [] {
            std::memset(vm_used_flags, 0, sizeof vm_used_flags);
            flag_groups({1, 2, 100, 200, 204, 209, 210, 211, 401, 416});
            group_read_file("fuzz.grp");
            look_up_members();
            release_scenery();
        },
        release_scenery);
}

// ---- The chain ----------------------------------------------------------------------------------

namespace {

// The input is the chain's files in this order, each ended by the separator line; a file the
// input does not reach is absent.
const char* const CHAIN_SEPARATOR = "\n=====\n";
const char* const CHAIN_FILES[] = {
    "theater/fuzz.thr", "theater/fz/fz.mis", "theater/fz/fz.own", "theater/fz/fz.abf", "theater/fz/fz.vmd",
    "theater/fz/fz.grp", "theater/fz/models.grp", "scripts/fz.rwx", "textures/fz.bmp",
};

void write_chain(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string separator(CHAIN_SEPARATOR);
    size_t at = 0;
    for (const char* name : CHAIN_FILES) {
        if (at > input.size()) {
            std::remove(name);
            continue;
        }
        size_t end = input.find(separator, at);
        if (end == std::string::npos) end = input.size();
        fuzz_write(name, input.substr(at, end - at));
        at = end + separator.size();
    }
}

// The first name of the theater's mission list, as the mission page would offer it.
std::string first_mission(const theater_record& t) {
    const char* p = t.mission_section;
    if (p == nullptr) return {};
    while (*p == '\r' || *p == '\n' || *p == ' ') ++p;
    return std::string(p, std::strcspn(p, "\r\n"));
}

// A chain's textures change with every input while the kit keeps what it read by name: each
// input has a render layer of its own, opened for it and closed after.
void end_chain() {
    release_scenery();
    if (rw_kit_is_open()) rw_kit_close();
    for (int32_t slot : {flight_palette_slot, flight_light_palette_slot})
        if (slot >= 0 && slot < IMAGE_SLOTS) image_unload_image(slot, IMAGE_UNLOAD_ALL);
    flight_palette_slot = flight_light_palette_slot = -1;
    shade_free_tables();
    terrain_free_height_field();
    theater_free_list();
    theater_list.fill(nullptr);
    selected_theater = -1;
    free_path_buffers();
    restore_saved_mission_flag = 0;
}

}  // namespace

void fuzz_chain(const uint8_t* data, size_t size) {
    scenery_files();
    write_chain(data, size);
    fuzz_run(
        [] {
            if (rw_kit_is_open()) rw_kit_close();
            render_init();
            fuzz_world_fixture();
            theater_list.fill(nullptr);
            selected_theater = -1;
            theater_scan();
            const theater_record* t = theater_list[0];
            if (t == nullptr) return;
            theater_select(0);
            std::snprintf(settings_block.main_mission_file_name, sizeof settings_block.main_mission_file_name, "%s",
                          first_mission(*t).c_str());
            settings_block.detail_level = 0;
            // A new mission, as a flight's start builds it, on the theater's ground.
            fuzz_fresh_flight();
            restore_saved_mission_flag = 0;
            te_init_all();
            terrain_load_height_field();
            std::memset(vm_used_flags, 0, sizeof vm_used_flags);
            for (int slot = 0; slot < ENTITY_SLOTS; ++slot) {
                const int32_t id = world_tables.entity_vm_id[slot];
                if (world_tables.entity_state[slot] != 0 && id >= 0 && id < VM_USED_FLAG_COUNT) vm_used_flags[id] = 1;
            }
            flag_groups({});
            // The view opens the moving map and the cockpit as a flight does.
            cockpit_register_view_hooks();
            view_open();
            sim_place_on_terrain();
            te_frame();
            look_up_members();
            end_chain();
        },
        end_chain);
}

std::string fuzz_chain_seed() {
    const std::string theater = "Fuzz Coast\r\nFuzz Coast\r\ncd:theater\\fz\\fz.bmp\r\ncd:theater\\fz\\fz.grp\r\n"
                                "cd:theater\\fz\\fz.obj\r\n0.2094395\r\n0.9075712\r\n0.0\r\n0.0\r\nA coast to fly over.\r\n#\r\n"
                                "cd:theater\\fz\\fz.mis\r\n#hd:theater\\fz\\saved\\\r\n";
    std::vector<std::string> files = {"cd:theater\\fz\\fz.own", "cd:theater\\fz\\fz.acm", "cd:theater\\fz\\fz.sem",
                                      "cd:theater\\fz\\fz.abf", "cd:theater\\fz\\fz.vmd", "cd:theater\\fz\\brief1.bmp",
                                      "cd:theater\\fz\\brief2.bmp"};
    for (int i = 0; i < 8; ++i) files.push_back("cd:theater\\fz\\models.grp");
    const std::string mission = mission_text({.header = {"FUZZ", "T", "captain Test Officer", "free", "10 0 0", "0", "0"},
                                              .files = files});
    own_file_desc own;
    own.north = 200000.0;
    own.east = 200000.0;
    own.route = {{100.0f, 250000.0, 200000.0, -8000.0f}};
    const std::string air_bases = air_base_file_bytes(
        {{"HOMEBASE", 1, 150000.0, 200000.0, 100.0f, {{"36", "18", 145500.0, 200000.0, 0.0f, 9000.0f, 150.0f, 6000.0f, 300.0f, 1}}}});
    vm_model_desc fighter{1, "F16", 49.3f, 32.7f, 16.7f, 5.2f, -1.8f, 3.9f, 5.6f, 13.2f, 0.9f, 1, {}, {}};
    for (int i = 0; i < 9; ++i) fighter.stations.push_back({1.0f, 4.0f * static_cast<float>(i - 4), 1.2f});
    fighter.vulnerability.fill(1.0f);
    vm_model_desc base{416, "AIRBASE", 9000, 9000, 2, 0, 0, 0, 0, 0, 1, 0, {}, {}};
    const std::string models = vm_database_bytes({fighter, base});
    height_field_desc field;
    field.columns = field.rows = 4;
    field.tile_groups.assign(16, 1);
    field.tile_params.assign(16, 0);
    field.cell_samples.assign(16, 0);
    height_samples_desc ground{3, 3, {100, 200, 300, 150, 250, 350, 100, 100, 100}, {}};
    field.samples = {ground};
    std::string groups = "# Models of the fuzz theater.\r\n*Aircraft\r\n1 = fz, NULL, fz\r\n416 = fz\r\n*Effects\r\n";
    for (int g : {700, 701}) {
        groups += std::to_string(g) + " = fz";
        for (int i = 1; i < 10; ++i) groups += ", fz";
        groups += "\r\n";
    }
    groups += "2000 = fz\r\n2001 = fz, fz\r\n*\r\n";
    const std::string model = "clumpbegin\r\ntexture fz\r\nvertex 0 0 0 uv 0 0\r\nvertex 10 0 0 uv 1 0\r\n"
                              "vertex 10 10 0 uv 1 1\r\nquad 1 2 3 1\r\nclumpend\r\n";
    const std::string parts[] = {theater,   mission,         own_file_bytes(own), air_bases, models,
                                 height_field_bytes(field), groups, model, small_texture()};
    std::string out;
    for (const std::string& part : parts) out += part + CHAIN_SEPARATOR;
    return out;
}
