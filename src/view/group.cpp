// Groups of models: the group table, its flags, the theater's group file and member lookups.
#include "view/group.h"

#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/panel.h"
#include "platform/platform.h"
#include "sim/os_public.h"
#include "sim/terrain.h"
#include "sim/vmdb.h"
#include "view/devpal.h"
#include "view/group_draw.h"
#include "view/render.h"
#include "view/vo.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

std::array<group_record, GROUP_MAX> group_table{};
int16_t group_clump_count = 0;
char group_section_title[GROUP_SECTION_TITLE_SIZE] = "";

namespace {

constexpr int MAP_GROUPS = 300;

// The names recorded, each in its own entry, for a group below the on-demand range that is read
// whole at its first lookup (a terrain cell away from the route); 0 for every other group and
// once the group is read.
std::array<int16_t, GROUP_MAX> g_waiting_names{};

bool valid_group(int32_t n) { return n >= 0 && n < GROUP_MAX; }

[[noreturn]] void bad_file(const char* message, const char* file_name, int32_t value) {
    error_value = value;
    raise_dorun_error(message, file_name, ERR_GENERAL);
}

// One line of the file, without its line end.
struct line_view {
    const char* text;
    size_t length;
};

line_view line_at(const char* p) {
    size_t n = 0;
    while (p[n] != '\0' && p[n] != '\n' && p[n] != '\r') ++n;
    return {p, n};
}

const char* after_line(const char* p) {
    while (*p != '\0' && *p != '\n') ++p;
    return *p == '\n' ? p + 1 : p;
}

bool skipped(const line_view& l) { return l.length == 0 || l.text[0] == '#'; }

// The names of a section: the "=" and "," on its lines up to the next section line.
int section_count(const char* p) {
    int count = 0;
    for (; *p != '\0'; p = after_line(p)) {
        line_view l = line_at(p);
        if (l.length > 0 && l.text[0] == '*') break;
        if (skipped(l)) continue;
        for (size_t i = 0; i < l.length; ++i)
            if (l.text[i] == '=' || l.text[i] == ',') ++count;
    }
    return count;
}

void use_light_entries(bool lights) {
    if (lights && devpal_usable_class != 1) devpal_sync_entries();
    else if (!lights && devpal_usable_class != 0) devpal_sync_entries2();
}

void read_group_line(const line_view& l, const char* file_name) {
    const std::string line(l.text, l.length);
    const int32_t n = std::atoi(line.c_str());
    const size_t equals = line.find('=');
    if (!valid_group(n)) bad_file("group - group number out of range in .grp file", file_name, n);
    if (equals == std::string::npos) bad_file("group - group line without '=' in .grp file", file_name, n);
    group_record& g = group_table[static_cast<size_t>(n)];
    int16_t& waiting = g_waiting_names[static_cast<size_t>(n)];
    if (g.member_count != 0 || waiting != 0)
        bad_file("group - there is two items in a.grp file of the same name!", file_name, n);
    // Flagged for nothing but demand below the on-demand range (a terrain cell away from the
    // route): each name is recorded in its entry, and the group is read whole when first looked up.
    const bool recorded_only = n < GROUP_ON_DEMAND_FIRST && g.flags == GROUP_ON_DEMAND;
    g.first_member = group_clump_count;
    const int16_t first = group_clump_count;
    size_t i = equals + 1;
    for (int k = 0;; ++k) {
        while (i < line.size() && !identifier_char(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        size_t end = i;
        while (end < line.size() && identifier_char(static_cast<unsigned char>(line[end]))) ++end;
        const std::string name = line.substr(i, end - i);
        if (name.size() >= RENDER_CLUMP_NAME_SIZE) bad_file("group - model name too long in .grp file", file_name, n);
        error_note_name_origin((name + RENDER_SCRIPT_EXTENSION).c_str(), file_name);
        size_t next = end;
        while (next < line.size() && (line[next] == ' ' || line[next] == '\t')) ++next;
        i = end;
        if (n >= GROUP_ON_DEMAND_FIRST && next < line.size() && line[next] == ',') g.flags |= GROUP_SEVERAL_NAMES;
        step_progress_panel();
        if (g.flags == 0) continue;
        use_light_entries(group_name_uses_light_entries(n, k));
        clump_request r{name.c_str(), n, n * 128 + g.member_count, group_clump_count, g.flags, group_clump_count};
        const int result = render_load_clump(r);
        if (recorded_only) {
            ++group_clump_count;
            ++waiting;
        } else if (result == RENDER_LOADED || result == RENDER_SHARED || result == RENDER_EMPTY) {
            ++group_clump_count;
            ++g.member_count;
        } else if (result == RENDER_RECORDED) {
            ++group_clump_count;
        }
    }
    if (group_clump_count == first) g.first_member = -1;
}

// Reads every name recorded for a group in its entry, as the file's reading would have, with the
// palette entries its names match; the entries usable before are usable again after.
void read_recorded_names(int32_t n) {
    group_record& g = group_table[static_cast<size_t>(n)];
    int16_t& waiting = g_waiting_names[static_cast<size_t>(n)];
    const int names = waiting;
    waiting = 0;
    g.flags |= GROUP_LOADED_IN_FLIGHT;
    const int32_t usable = devpal_usable_class;
    // The few model scripts are looked for in folders nothing writes to meanwhile.
    plat_listings_held held;
    for (int k = 0; k < names; ++k) {
        const int32_t entry = g.first_member + k;
        char name[RENDER_CLUMP_NAME_SIZE];
        std::memcpy(name, clump_table[static_cast<size_t>(entry)].name, sizeof name);
        name[RENDER_CLUMP_NAME_SIZE - 1] = '\0';
        use_light_entries(group_name_uses_light_entries(n, k));
        clump_request r{name, n, n * 128 + g.member_count, entry, g.flags, group_clump_count};
        const int result = render_load_clump(r);
        if (result == RENDER_LOADED || result == RENDER_SHARED || result == RENDER_EMPTY) ++g.member_count;
    }
    if (usable == 0 || usable == 1) use_light_entries(usable == 1);
}

}  // namespace

bool group_name_uses_light_entries(int32_t n, int k) {
    if (n < MAP_GROUPS) return k == 2 || k == 3;
    return (n >= 500 && n <= 505) || n == 507 || n == 508 || (n >= 600 && n <= 603) || (n >= 700 && n <= 702) ||
           n == 1002;
}

void group_select_needed() {
    for (int n = GROUP_ON_DEMAND_FIRST; n < GROUP_MAX; ++n) group_table[static_cast<size_t>(n)].flags |= GROUP_ON_DEMAND;
    auto used = [](int id) { return id >= 0 && id < VM_USED_FLAG_COUNT && vm_used_flags[id] != 0; };
    auto used_any = [&](int first, int last) {
        for (int id = first; id <= last; ++id)
            if (used(id)) return true;
        return false;
    };
    for (int n = 0; n < 500; ++n)
        if (used(n)) group_table[static_cast<size_t>(n)].flags |= GROUP_ENTITY;
    // The stores hang on the aircraft in models of their own.
    if (used_any(200, 203) || used_any(300, 302)) group_table[500].flags |= GROUP_ENTITY;
    if (used(209)) group_table[501].flags |= GROUP_ENTITY;
    if (used_any(204, 208)) group_table[502].flags |= GROUP_ENTITY;
    if (used(210)) group_table[503].flags |= GROUP_ENTITY;
    if (used(211)) {
        group_table[506].flags |= GROUP_ENTITY;
        group_table[509].flags |= GROUP_ENTITY;
    }
    for (int n : {504, 505, 507, 508, 600, 601, 602, 603, 650, 700, 701, 702, 800, 801, 1000, 1001, 1002})
        group_table[static_cast<size_t>(n)].flags |= GROUP_ALWAYS;
}

void group_select_terrain_cells() {
    const terrain_grid_size grid = terrain_grid(0);
    for (int y = -1; y + 1 < grid.rows; ++y)
        for (int x = -1; x + 1 < grid.columns; ++x) group_set_flags(terrain_tile_group(x, y), GROUP_ON_DEMAND);
}

void group_reset_tables() {
    for (group_record& g : group_table) {
        g.first_member = -1;
        g.member_count = 0;
    }
    g_waiting_names.fill(0);
    group_clump_count = 0;
    group_reset_drawing();
}

void group_read_file(const char* file_name) {
    // The glowing textures must match the light entries, so they are read before any model.
    devpal_sync_entries();
    render_get_texture("lights.bmp");
    render_get_texture("afterbn.bmp");
    devpal_sync_entries2();

    for (group_record& g : group_table) {
        g.first_member = -1;
        g.member_count = 0;
    }
    g_waiting_names.fill(0);
    char* buffer = read_whole_file(file_name);
    if (buffer == nullptr) raise_dorun_error("group - Open group file failed to load", file_name, ERR_FILE_NOT_FOUND);

    bool panel_open = false;
    bool in_section = false;
    for (const char* p = buffer; *p != '\0'; p = after_line(p)) {
        line_view l = line_at(p);
        if (skipped(l)) continue;
        if (l.text[0] == '*') {
            if (panel_open) close_progress_panel();
            panel_open = false;
            const int count = section_count(after_line(p));
            if (count == 0) break;
            std::snprintf(group_section_title, sizeof group_section_title, "%.*s",
                          static_cast<int>(std::min<size_t>(l.length - 1, GROUP_SECTION_TITLE_SIZE - 1)), l.text + 1);
            open_progress_panel(group_section_title, count);
            panel_open = true;
            in_section = true;
            continue;
        }
        if (!in_section) break;
        read_group_line(l, file_name);
    }
    mfree(buffer);

    for (int n : {700, 701}) {
        if (group_table[static_cast<size_t>(n)].member_count < GROUP_TRAIL_MEMBERS_MIN) {
            char message[64];
            std::snprintf(message, sizeof message, "add smoke to .grp file (%d)", n);
            bad_file(message, file_name, GROUP_TRAIL_MEMBERS_MIN);
        }
    }
    group_resolve_fixed_items();
}

void group_check_waiting_names() {
    // The checks look for files in folders nothing writes to meanwhile.
    plat_listings_held held;
    for (int32_t n = 0; n < GROUP_MAX; ++n) {
        const group_record& g = group_table[static_cast<size_t>(n)];
        int names = g_waiting_names[static_cast<size_t>(n)];
        // A group of the on-demand range with one name reads it at its first lookup too.
        if (names == 0 && n >= GROUP_ON_DEMAND_FIRST && g.member_count == 0 && g.first_member >= 0) names = 1;
        for (int k = 0; k < names; ++k) {
            char name[RENDER_CLUMP_NAME_SIZE];
            std::memcpy(name, clump_table[static_cast<size_t>(g.first_member + k)].name, sizeof name);
            name[RENDER_CLUMP_NAME_SIZE - 1] = '\0';
            render_check_clump(name);
        }
    }
}

int32_t group_get_member(int32_t n, int32_t v) {
    if (!valid_group(n)) return -1;
    group_record& g = group_table[static_cast<size_t>(n)];
    // Read at once, not from the next lookup on: a terrain cell is first looked up in the frame
    // that draws it, and a cell missing for a frame shows the sky through the ground.
    if (g_waiting_names[static_cast<size_t>(n)] > 0) read_recorded_names(n);
    if (v < g.member_count) {
        if (g.member_count == 0) {
            char message[64];
            std::snprintf(message, sizeof message, "group - Group number <%d> not loaded", n);
            raise_dorun_error(message, "", ERR_GENERAL);
        }
        // A negative variant would reach another group's entries.
        if (v < 0) return -1;
        return g.first_member + v;
    }
    if (n >= GROUP_ON_DEMAND_FIRST && v == 0 && g.first_member >= 0) {
        g.flags |= GROUP_LOADED_IN_FLIGHT;
        char name[RENDER_CLUMP_NAME_SIZE];
        std::memcpy(name, clump_table[static_cast<size_t>(g.first_member)].name, sizeof name);
        name[RENDER_CLUMP_NAME_SIZE - 1] = '\0';
        clump_request r{name, n, n * 128 + g.member_count,
                        g.first_member, g.flags, group_clump_count};
        const int result = render_load_clump(r);
        if (result == RENDER_LOADED || result == RENDER_SHARED) g.member_count = 1;
    }
    return -1;
}

void group_set_flags(int32_t n, uint8_t bits) {
    if (valid_group(n)) group_table[static_cast<size_t>(n)].flags |= bits;
}

void group_clear_flags(uint8_t bits) {
    for (int n = 0; n < MAP_GROUPS; ++n) group_table[static_cast<size_t>(n)].flags &= static_cast<uint8_t>(~bits);
}

void group_flag_map_cell(int x, int y) { group_set_flags(terrain_tile_group(x, y), GROUP_MAP_CELL); }

int group_map_cell_flagged(int x, int y) {
    const int32_t n = terrain_tile_group(x, y);
    return valid_group(n) && (group_table[static_cast<size_t>(n)].flags & GROUP_MAP_CELL) != 0 ? 1 : 0;
}

void group_clear_map_flags() { group_clear_flags(GROUP_MAP_CELL); }

namespace {
char g_tile_name[96];
const char* tile_name(const char* prefix, int x, int y) {
    std::snprintf(g_tile_name, sizeof g_tile_name, "%s%03d%s", prefix, x + 30 * y, ".bmp");
    return g_tile_name;
}
}  // namespace

const char* group_map_tile_name(int x, int y) { return tile_name("cd:theater\\tvx\\maps\\tvx", x, y); }
const char* group_mmd_tile_name(int x, int y) { return tile_name("cd:theater\\tvx\\maps\\tvxmm", x, y); }

int32_t vo_get_elapsed_time() {
    const nav_record* nav = display_pointer_table.nav;
    return nav != nullptr ? nav->nav_mission_time : 0;
}
