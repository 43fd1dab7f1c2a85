// The pilot roster page and the pilot picture page: the roster and callsign files, pilots chosen, added and deleted.
#include "control_center/pilots.h"

#include "control_center/cc_navigation.h"
#include "control_center/missions.h"
#include "control_center/pages.h"
#include "control_center/pilot_file.h"
#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

pilot_roster_record pilot_roster = {};
pilot_picture_list pilot_pictures = {};

namespace {

constexpr const char* PICTURE_PATTERN = "pilots\\*.bmp";
constexpr const char* HELP_PICTURE = "cd:bmps\\plthelp.bmp";
// The characters a pilot file's name fields are read back with.
constexpr const char* PLT_NAME_CHARACTERS =
    "qwertyuioplkjhgfdsazxcvbnmQWERTYUIOPLKJHGFDSAZXCVBNM 1234567890.:_/\\";
constexpr int ROW_WIDTH = PILOT_NAME_SIZE - 1;

// A text into a fixed field, cut to it; the rest of the field is cleared, so a settings file
// keeps no trace of a longer name that was there before.
template <size_t N>
void copy_field(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The lines of a whole text, each without its line end; a line that starts with '#' ends them.
std::vector<std::string> list_lines(const char* text, bool first_may_end) {
    std::vector<std::string> lines;
    for (const char* p = text; *p != '\0';) {
        const size_t n = std::strcspn(p, "\r\n");
        std::string line(p, n);
        if (line[0] == '#' && (first_may_end || !lines.empty())) break;
        lines.push_back(line);
        p += n;
        if (*p == '\r') ++p;
        if (*p == '\n') ++p;
    }
    return lines;
}

std::vector<std::string> read_list_file(const char* name, const char* missing) {
    char* text = read_whole_file(name);
    if (text == nullptr) raise_brosk_error(missing, name, ERR_FILE_NOT_FOUND);
    // The roster's own '#' line ends it even as its first pilot line.
    std::vector<std::string> lines = list_lines(text, name == std::string(PILOTS_FILE_NAME));
    mfree(text);
    return lines;
}

gui_text_label_record list_row(const std::string& text) {
    gui_text_label_record row{};
    row.font = 0;
    row.left_flag = 1;
    row.x_offset = 2;
    row.field_width = ROW_WIDTH;
    std::snprintf(row.text, sizeof row.text, "%s", text.substr(0, ROW_WIDTH).c_str());
    return row;
}


void set_entry_text(const std::string& text) {
    gui_text_entry_record* e = cc_pages.roster_name_entry;
    if (e == nullptr) return;
    std::snprintf(e->label.text, sizeof e->label.text, "%s",
                  text.substr(0, static_cast<size_t>(e->label.field_width)).c_str());
    gui_place_cursor(e);
}

int first_entry_named(const char* name) {
    for (int i = 0; i < pilot_roster.count; ++i) {
        const pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(i)];
        if (!e.deleted && std::strncmp(e.name, name, PILOT_NAME_SIZE) == 0) return i;
    }
    return -1;
}

int row_of(const gui_list_record* list, const std::string& text) {
    for (int i = 0; list != nullptr && i < list->row_count; ++i)
        if (text == list->rows[static_cast<size_t>(i)].text) return i;
    return -1;
}

void list_pictures() {
    pilot_pictures.count = 0;
    pilot_pictures.current = 0;
    plat_find_state find{};
    std::vector<std::string> names;
    if (plat_find_first(PICTURE_PATTERN, &find)) {
        do names.emplace_back(find.name);
        while (plat_find_next(&find));
        plat_find_close(&find);
    }
    // The directory's own order is the file system's; sorted, the pictures come alike every start.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = PILOTS_DIRECTORY + name;
        if (path.size() >= PILOT_PICTURE_SIZE) continue;
        if (pilot_pictures.count < PILOT_PICTURES_MAX)
            std::snprintf(pilot_pictures.paths[static_cast<size_t>(pilot_pictures.count)].data(), PILOT_PICTURE_SIZE, "%s",
                          path.c_str());
        ++pilot_pictures.count;
    }
}

int kept_pictures() { return std::min(pilot_pictures.count, PILOT_PICTURES_MAX); }

void read_callsigns() {
    gui_list_record* list = cc_pages.callsign_list;
    const std::vector<std::string> lines = read_list_file(CALLSIGN_FILE_NAME, "callsign file not found");
    if (list == nullptr) return;
    gui_list_clear(list);
    list->scroll = 0;
    for (const std::string& line : lines) {
        const gui_text_label_record row = list_row(line);
        gui_list_add(list, &row);
    }
}

void read_pilots() {
    const std::vector<std::string> lines = read_list_file(PILOTS_FILE_NAME, "pilots file not found");
    pilot_roster.count = 0;
    pilot_roster.current = -1;
    copy_field(pilot_roster.counter_text, lines.empty() ? std::string("0000") : lines[0]);
    gui_list_record* list = cc_pages.roster_list;
    if (list != nullptr) gui_list_clear(list);
    for (size_t i = 1; i < lines.size() && pilot_roster.count < PILOT_ROSTER_MAX; ++i) {
        const std::string& line = lines[i];
        const size_t at = line.find('@');
        const std::string name = line.substr(0, std::min<size_t>(at, ROW_WIDTH));
        // A row without a name could not be told from the others, nor chosen.
        if (name.empty()) continue;
        pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(pilot_roster.count++)];
        e = {};
        copy_field(e.name, name);
        if (at != std::string::npos) {
            const size_t second = line.find('@', at + 1);
            copy_field(e.file, line.substr(at + 1, second == std::string::npos ? std::string::npos : second - at - 1));
            if (second != std::string::npos)
                copy_field(e.picture, line.substr(second + 1));
            else if (kept_pictures() > 0)
                copy_field(e.picture, pilot_pictures.paths[0].data());
        }
        const gui_text_label_record row = list_row(e.name);
        if (list != nullptr) gui_list_add(list, &row);
    }
}

void choose_callsign_named(const std::string& callsign) {
    const int row = row_of(cc_pages.callsign_list, callsign);
    if (cc_pages.callsign_list != nullptr && cc_pages.callsign_list->row_count > 0) callsign_choose(row < 0 ? 0 : row);
}

}  // namespace

// A name the pilot file could not read back (a blank first, a character outside its set) would
// lose the pilot's career at the next start, so it is refused when the pilot is added.
bool pilot_name_acceptable(const char* name) {
    const size_t n = std::strlen(name);
    if (n == 0 || n >= PILOT_NAME_SIZE || name[0] == ' ') return false;
    return std::strspn(name, PLT_NAME_CHARACTERS) == n;
}

void pilot_read_roster() {
    read_callsigns();
    list_pictures();
    read_pilots();
    gui_list_record* list = cc_pages.roster_list;
    if (list != nullptr && list->row_count > 0) {
        const int row = row_of(list, settings_text(settings_block.pilot_name));
        list->selected = row < 0 ? 0 : row;
        pilot_choose(list->selected);
    } else {
        // A roster that is empty or holds no readable pilot is a roster without pilots: none is
        // chosen, and the record shows a new career instead of what the pages were built with.
        copy_field(settings_block.pilot_name, "");
        pilot_roster.current = -1;
        cc_set_label(cc_pages.roster_name_label, "");
        set_entry_text("");
        cc_show_pilot_record();
        cc_update_status_panel();
    }
    choose_callsign_named(settings_text(settings_block.pilot_callsign));
}

std::string pilot_roster_text() {
    std::string text = std::string(pilot_roster.counter_text) + "\r\n";
    for (int i = 0; i < pilot_roster.count; ++i) {
        const pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(i)];
        if (e.deleted) continue;
        text += std::string(e.name) + "@" + e.file + "@" + e.picture + "\r\n";
    }
    return text + "#";
}

bool pilot_write_roster() {
    const std::string text = pilot_roster_text();
    // The text's own length: a count that takes every file name as 12 characters ran past the text
    // for a shorter name and cut the roster short for a longer one.
    return write_whole_file(PILOTS_FILE_NAME, text.data(), static_cast<int32_t>(text.size())) == 1;
}

void pilot_choose(int row) {
    gui_list_record* list = cc_pages.roster_list;
    if (list == nullptr || row < 0 || row >= list->row_count) return;
    const std::string name = list->rows[static_cast<size_t>(row)].text;
    cc_set_label(cc_pages.roster_name_label, name);
    set_entry_text(name);
    copy_field(settings_block.pilot_name, name);
    pilot_roster.current = first_entry_named(name.c_str());
    cc_show_pilot_record();
    copy_field(settings_block.pilot_callsign, cc_pilot_file.callsign);
    choose_callsign_named(settings_text(settings_block.pilot_callsign));
    if (pilot_roster.current >= 0) {
        const pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(pilot_roster.current)];
        copy_field(settings_block.pilot_file_path, PILOTS_DIRECTORY + std::string(e.file));
        // The picture page opens on the pilot's own portrait.
        for (int i = 0; i < kept_pictures(); ++i)
            if (std::strcmp(pilot_pictures.paths[static_cast<size_t>(i)].data(), e.picture) == 0) pilot_pictures.current = i;
    }
    row_saved = -1;
    missions_read_saved_pilot_file();
    missions_refill_saved_list();
    cc_update_status_panel();
    cc_redraw_page();
}

void callsign_choose(int row) {
    gui_list_record* list = cc_pages.callsign_list;
    if (list == nullptr || row < 0 || row >= list->row_count) return;
    list->selected = row;
    const std::string callsign = list->rows[static_cast<size_t>(row)].text;
    cc_set_label(cc_pages.roster_callsign_label, callsign);
    copy_field(settings_block.pilot_callsign, callsign);
    cc_pilot_file.callsign = settings_text(settings_block.pilot_callsign);
    cc_set_label(cc_pages.record_values[7], callsign);
    cc_update_status_panel();
    cc_redraw_page();
}

void pilot_picture_show(int i) {
    const int n = kept_pictures();
    if (n == 0) return;
    if (i < 0) i = n - 1;
    if (i >= n) i = 0;
    pilot_pictures.current = i;
    cc_show_pilot_picture(pilot_pictures.paths[static_cast<size_t>(i)].data());
}

void pilot_help_close() {
    if (cc_pages.roster_help_button != nullptr) cc_pages.roster_help_button->toggle = 0;
    if (cc_pages.roster_help_holder != nullptr) gui_button_free_pictures(cc_pages.roster_help_holder);
}

// ---- the roster page's gadgets --------------------------------------------------------------

void pilot_roster_row_callback(gui_list_record*, int row) { pilot_choose(row); }
void pilot_callsign_row_callback(gui_list_record*, int row) { callsign_choose(row); }

void pilot_add_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    gui_list_record* list = cc_pages.roster_list;
    gui_text_entry_record* entry = cc_pages.roster_name_entry;
    if (list == nullptr || entry == nullptr) return;
    const std::string name = entry->label.text;
    if (!pilot_name_acceptable(name.c_str()) || row_of(list, name) >= 0 || pilot_roster.count >= PILOT_ROSTER_MAX) return;
    char* end = nullptr;
    const long counter = std::strtol(pilot_roster.counter_text, &end, 10);
    if (end == pilot_roster.counter_text || counter < 0 || counter >= PILOT_COUNTER_MAX) return;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04ld", counter + 1);
    const std::string file = std::string("tvnp") + digits + ".plt";
    // Without its saved-missions list the pilot could not be chosen.
    if (!missions_create_saved_pilot_file(file.c_str())) return;
    copy_field(pilot_roster.counter_text, digits);
    const gui_text_label_record row = list_row(name);
    gui_list_add(list, &row);
    pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(pilot_roster.count++)];
    e = {};
    copy_field(e.name, name);
    copy_field(e.file, file);
    set_entry_text("");
    list->selected = list->row_count - 1;
    pilot_choose(list->selected);
    pilot_picture_show(pilot_pictures.current);
    cc_show_page(CC_PAGE_PILOT_PICTURE);
}

void pilot_delete_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    gui_list_record* list = cc_pages.roster_list;
    if (list == nullptr || list->selected < 0 || list->selected >= list->row_count || list->row_count <= 1) return;
    // The selected row names the pilot, not the name entry: the entry may hold a name typed since, or another pilot's.
    const int i = first_entry_named(list->rows[static_cast<size_t>(list->selected)].text);
    if (i < 0) return;
    pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(i)];
    missions_remove_saved_files();
    // Names from the roster file stay inside the pilots folder: resolving refuses anything else.
    for (const std::string& name : {missions_saved_list_name(e.file), PILOTS_DIRECTORY + std::string(e.file)}) {
        const char* path = resolve_path(name.c_str());
        if (path[0] != '\0') std::remove(path);
    }
    e.deleted = 1;
    gui_list_remove(list, list->selected);
    cc_set_label(cc_pages.roster_name_label, "");
    set_entry_text("");
    settings_block.pilot_name[0] = '\0';
    pilot_roster.current = -1;
    cc_pilot_file = {};
    cc_update_status_panel();
    pilot_write_roster();
    cc_redraw_page();
}

void pilot_restore_backup_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    restore_backup_file(settings_text(settings_block.pilot_file_path).c_str());
    // The pages show the career as the backup holds it.
    cc_show_pilot_record();
    cc_update_status_panel();
}

void pilot_help_callback(gui_button_record* b, int event) {
    if (!cc_toggle_released(b, event)) return;
    b->toggle = b->toggle ? 0 : 1;
    if (cc_pages.roster_help_holder != nullptr) {
        gui_button_free_pictures(cc_pages.roster_help_holder);
        if (b->toggle) gui_button_first_picture(cc_pages.roster_help_holder, HELP_PICTURE);
    }
    cc_redraw_page();
}

void pilot_picture_previous_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    pilot_picture_show(pilot_pictures.current - 1);
    cc_redraw_page();
}

void pilot_picture_next_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    pilot_picture_show(pilot_pictures.current + 1);
    cc_redraw_page();
}

void cc_picture_done_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    pilot_help_close();
    if (pilot_roster.current >= 0 && kept_pictures() > 0) {
        pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(pilot_roster.current)];
        copy_field(e.picture, pilot_pictures.paths[static_cast<size_t>(pilot_pictures.current)].data());
    }
    pilot_write_roster();
    cc_show_page(CC_PAGE_ROSTER);
}
