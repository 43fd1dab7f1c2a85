// Theaters: the theater files, the theater list and the theater that is current.
#include "control_center/theater.h"

#include "control_center/cc.h"
#include "control_center/cc_navigation.h"
#include "control_center/list_file.h"
#include "control_center/loadout.h"
#include "control_center/missions.h"
#include "control_center/pages.h"
#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "maps/map.h"
#include "platform/platform.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

std::array<theater_record*, THEATER_MAX> theater_list = {};
int32_t selected_theater = -1;
int32_t shown_theater = -1;
uint8_t theater_list_filled = 0;
char theater_saved_dir[THEATER_FIELD_SIZE] = {};
char object_list_file_name[OBJECT_LIST_NAME_SIZE] = {};

namespace {

// Copies a text into a field, cut to the field (a NUL always ends it).
template <size_t N>
void copy_field(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

// Cuts the line that starts at p at its CR (or LF) and returns the start of the next line
// (a LF after the CR is consumed); null when the text ends first.
char* cut_line(char* p) {
    char* end = p + std::strcspn(p, "\r\n");
    if (*end == '\0') return nullptr;
    if (*end == '\r') *end++ = '\0';
    if (*end == '\n') *end++ = '\0';
    return end;
}

// The first theater file the scan had to pass over, so that a list left empty by damaged files
// says which file is at fault instead of that there are none.
std::string g_passed_over;
const char* g_passed_over_why = "";

// The theater list gadget leaves out a theater whose first line is empty, so its rows and the
// theater slots part company after such a file: each row remembers its slot.
std::array<int, THEATER_MAX> g_row_slot = {};
int g_row_count = 0;

int32_t theater_count() {
    return static_cast<int32_t>(std::count_if(theater_list.begin(), theater_list.end(), [](auto* t) { return t != nullptr; }));
}

}  // namespace

theater_record* theater_read_file(char* text, const char* path) {
    auto* t = static_cast<theater_record*>(cmalloc(sizeof(theater_record)));
    copy_field(t->path, path);
    t->text = text;
    char* lines[THEATER_HEADER_LINES];
    char* p = text;
    for (char*& line : lines) {
        line = p;
        p = p != nullptr ? cut_line(p) : nullptr;
        if (p == nullptr) break;
    }
    char* first_hash = p != nullptr ? std::strchr(p, '#') : nullptr;
    char* second_hash = first_hash != nullptr ? std::strchr(first_hash + 1, '#') : nullptr;
    if (second_hash == nullptr) {
        mfree(t->text);
        mfree(t);
        return nullptr;
    }
    copy_field(t->name, lines[1]);
    t->picture = lines[2];
    t->height_field_file = lines[3];
    t->object_list = lines[4];
    for (const char* name : {t->picture, t->height_field_file, t->object_list}) error_note_name_origin(name, path);
    t->origin_longitude = std::strtod(lines[5], nullptr);
    t->origin_latitude = std::strtod(lines[6], nullptr);
    t->origin_east = std::strtod(lines[7], nullptr);
    t->origin_north = std::strtod(lines[8], nullptr);

    // The description runs to the first '#', its line ends turned into blanks.
    t->description = p;
    *first_hash = '\0';
    for (char* c = p; *c != '\0'; ++c)
        if (*c == '\r' || *c == '\n') *c = ' ';
    // The mission section: after that '#' and one CR and one LF, to the second '#'.
    char* section = first_hash + 1;
    if (*section == '\r') ++section;
    if (*section == '\n') ++section;
    t->mission_section = section;
    *second_hash = '\0';
    // The saved-missions directory follows the second '#' on its own line, or the default.
    char* dir = second_hash + 1;
    // It is taken in the form the saved-missions lists name saves in (small letters, "\\" between
    // names), which the game finds files by all the same: a list line naming a save in any other
    // form is damaged, and a save the lists could not name is refused.
    dir[std::strcspn(dir, "\r\n")] = '\0';
    std::string saved = list_file_lower_case(dir);
    std::replace(saved.begin(), saved.end(), '/', '\\');
    if (strncasecmp(dir, "hd:", 3) == 0 && saved.size() < sizeof t->saved_dir && list_file_player_path_shaped(saved, true)) {
        copy_field(t->saved_dir, saved.c_str());
    } else {
        copy_field(t->saved_dir, THEATER_DEFAULT_SAVED_DIR);
    }
    t->valid = 1;
    return t;
}

void theater_scan() {
    plat_find_state find{};
    std::string pattern = std::string(THEATER_DIRECTORY) + THEATER_PATTERN;
    if (!plat_find_first(pattern.c_str(), &find)) raise_brosk_error("No .thr files!", "", ERR_NO_THEATERS);
    // The directory's own order is the file system's; sorted, every start lists them alike.
    std::vector<std::string> names;
    do names.emplace_back(find.name);
    while (plat_find_next(&find));
    plat_find_close(&find);
    std::sort(names.begin(), names.end());
    int filled = 0;
    g_passed_over.clear();
    auto pass_over = [](const std::string& path, const char* why) {
        if (!g_passed_over.empty()) return;
        g_passed_over = path;
        g_passed_over_why = why;
    };
    for (const auto& file : names) {
        if (filled >= THEATER_MAX) break;
        std::string path = THEATER_DIRECTORY + file;
        if (path.size() >= THEATER_FIELD_SIZE) {
            pass_over(path, "theater - theater file name too long");
            continue;
        }
        char* text = read_whole_file(path.c_str());
        if (text == nullptr) {
            pass_over(path, "theater - Could not read theater file");
            continue;
        }
        theater_record* t = theater_read_file(text, path.c_str());
        if (t != nullptr) theater_list[static_cast<size_t>(filled++)] = t;
        else pass_over(path, "theater - damaged theater file (no header lines or no two '#')");
    }
}

void theater_init_list() {
    selected_theater = -1;
    theater_list.fill(nullptr);
    theater_scan();
    if (theater_count() == 0 && !g_passed_over.empty())
        raise_brosk_error(g_passed_over_why, g_passed_over.c_str(), ERR_NO_THEATERS);
    if (theater_count() == 0) raise_brosk_error("No .thr files!", "", ERR_NO_THEATERS);
    std::string wanted = settings_text(settings_block.theater_file_name);
    int chosen = 0;
    for (int i = 0; i < THEATER_MAX; ++i) {
        if (theater_list[static_cast<size_t>(i)] != nullptr && wanted == theater_list[static_cast<size_t>(i)]->path) {
            chosen = i;
            break;
        }
    }
    if (chosen == 0) copy_field(settings_block.theater_file_name, theater_list[0]->path);
    selected_theater = chosen;
    shown_theater = chosen;
    theater_select(chosen);
    missions_load_theater_missions();
}

void theater_select(int index) {
    if (index < 0 || index >= THEATER_MAX || theater_list[static_cast<size_t>(index)] == nullptr) return;
    const theater_record& t = *theater_list[static_cast<size_t>(index)];
    alloc_path_buffers();
    std::snprintf(path_buffers[0], PATH_BUFFER_SIZE, "%s", t.height_field_file);
    copy_field(settings_block.theater_file_name, t.path);
    copy_field(object_list_file_name, t.object_list);
    settings_block.theater_latitude = t.origin_latitude;
    settings_block.theater_longitude = t.origin_longitude;
    settings_block.theater_east_offset = t.origin_east;
    settings_block.theater_north_offset = t.origin_north;
    map_free_icons();
    map_reset();
}

void theater_choose(int index) {
    if (index == selected_theater) return;
    if (index < 0 || index >= THEATER_MAX || theater_list[static_cast<size_t>(index)] == nullptr) return;
    selected_theater = index;
    theater_select(index);
    cc_show_theater_picture(theater_list[static_cast<size_t>(index)]->picture);
    cc_update_status_panel();
}

int theater_slot_of_row(int row) {
    if (row < 0 || row >= g_row_count) return -1;
    return g_row_slot[static_cast<size_t>(row)];
}

void theater_row_callback(int row) {
    theater_list_select_row(row);
    theater_choose(theater_slot_of_row(row));
    cc_draw_page();
}

void theater_fill_list_gadget() {
    if (theater_list_filled) return;
    theater_list_filled = 1;
    g_row_count = 0;
    std::string current = settings_text(settings_block.theater_file_name);
    for (int i = 0; i < THEATER_MAX; ++i) {
        const theater_record* t = theater_list[static_cast<size_t>(i)];
        if (t == nullptr || !theater_list_add_row(t->text)) continue;
        g_row_slot[static_cast<size_t>(g_row_count++)] = i;
        if (strcasecmp(t->path, current.c_str()) == 0) theater_list_select_row(g_row_count - 1);
    }
}

void cc_refresh_mission_page() {
    if (selected_theater == shown_theater) return;
    shown_theater = selected_theater;
    missions_free_list();
    missions_load_theater_missions();
    missions_reset_rows();
    // The saves listed were the old theater's: none of them stays chosen, also when the new
    // theater lists no mission whose row could clear the choice.
    restore_saved_mission_flag = 0;
    if (mission_list.slots[0] == nullptr) {
        cc_update_status_panel();
        return;
    }
    loadout_read_own_file();
    // The mission page comes back on the new theater's first mission, drawn when it is next shown.
    const size_t box = settings_block.mission_kind == MISSION_ACTIVE ? 2 : (settings_block.mission_kind == MISSION_INSTANT ? 0 : 1);
    gui_drawing_enabled = 0;
    if (gui_button_record* b = cc_pages.mission_kind_boxes[box]; b != nullptr) missions_choice_callback(b, GUI_RELEASED);
    gui_drawing_enabled = 1;
    cc_update_status_panel();
}

void theater_free_list() {
    if (selected_theater >= 0 && selected_theater < THEATER_MAX && theater_list[static_cast<size_t>(selected_theater)])
        copy_field(theater_saved_dir, theater_list[static_cast<size_t>(selected_theater)]->saved_dir);
    theater_list_filled = 0;
    for (auto& t : theater_list) {
        if (t == nullptr) continue;
        t->text = mfree(t->text);
        t = mfree(t);
    }
    missions_free_list();
}
