// The missions of the selected theater, the mission list, the current pilot's saved missions and what the pages ask of them.
#pragma once

#include "control_center/list_file.h"
#include "sim/te.h"

#include <array>
#include <cstdint>
#include <string>

// ---- missions and the mission list -------------------------------------------------------------

constexpr int MISSION_SLOTS = 12;          // at most 11 are filled, so a null always follows the last
constexpr int MISSION_FILE_NAME_SIZE = 80;
constexpr int MISSION_LABELS = 10;         // BMP1 to RWB3
constexpr int SAVED_MISSIONS_MAX = 32;
constexpr int MISSION_ROW_WIDTH = 20;      // characters of a row of the mission list

enum mission_kind_value : uint8_t { MISSION_TRAINING = 0, MISSION_ACTIVE = 1, MISSION_INSTANT = 2 };

// One main mission file. Every text field points into `text`, cut in place; a field the file
// does not hold points at its ending NUL, so no field is ever null but `bmp2`.
struct mission_record {
    char file_name[MISSION_FILE_NAME_SIZE];
    char* text;                 // owned; begins with the title
    uint8_t kind;               // mission_kind_value
    char* mission_rank;
    char* summary_text;
    char* briefing_text;
    char* own_file;
    char* aircraft_file;
    char* surface_file;
    char* airbase_file;
    char* bmp1;
    char* bmp2;                 // null when it names the same picture as bmp1
    char* grp8;
    char* rwb0;
    char* grp1;
    char* rwb1;
    char* grp2;
    char* rwb2;
    char* grp3;
    char* rwb3;
    int32_t nuclear_approval_flag;
    int32_t final_mission_flag;
    int32_t ordinal;            // among the missions of its kind, in list order
};

struct mission_list_record {
    std::array<mission_record*, MISSION_SLOTS> slots;
    mission_record* saved_mission_record;   // the chosen saved mission's file, parsed
    char* summary_buffer;                   // owned: the summary last built
    uint8_t saved_mode;                     // the list shows the saved missions
    int32_t reload_loadout_pending;         // the list was rebuilt and no summary shown since
    int32_t count_active, count_training, count_instant;
    int32_t count_total;
    // In saved mode, list row to saved-mission entry: as many rows as the saved list has entries.
    std::array<int32_t, SAVED_MISSIONS_MAX> list_row_map;
    int32_t selected_mission;               // slot, or in saved mode saved entry; -1 for none
};
extern mission_list_record mission_list;
// The last chosen row for each choice of the mission page; -1 for none.
extern int32_t row_training, row_active, row_instant, row_saved;

// Parses one main mission file; the counter of the record's kind gives its ordinal and grows.
// Null when no kind letter follows line 1 (the mission is left out); a file that cannot be read
// and an empty picture or group line are fatal.
mission_record* missions_read_mission_file(const char* file_name, int32_t& training, int32_t& active,
                                           int32_t& instant);
void missions_free_record(mission_record* record);
// The line at `p` without its line end (CR, LF or CR LF); `p` moves to the next line.
std::string missions_take_line(const char*& p);
void missions_build_list();
void missions_load_theater_missions();
void missions_free_list();
void missions_select(int row);
void missions_fill_list_gadget();
void missions_show_summary(int row);
int missions_selected_done();
bool missions_all_active_done();
void missions_reset_rows();
void missions_sync_rows();
// The selected record, or null.
mission_record* missions_selected_record();
// The row remembered for a kind of mission (or for the saved missions in saved mode).
int32_t& missions_row_of_kind(int kind);

// The navigation's mission check: a mission (or a saved mission) is chosen in the list.
bool missions_mission_chosen();
// The mission to be flown (the selected one, or the chosen saved one) is the final mission of the career.
bool missions_final_selected();
// The selected mission approves the nuclear store.
int32_t missions_selected_nuclear_approval();
// The mission line of the status panel: the chosen saved mission's title or the selected mission's.
std::string missions_status_title();

// ---- saved missions --------------------------------------------------------------------------

constexpr int SAVED_NAME_SIZE = 40;
constexpr int SAVED_SHORT_SIZE = 12;
constexpr int SAVED_TITLE_SIZE = 200;
constexpr int SAVE_COUNTER_SIZE = 8;

struct saved_mission_entry {
    char theater[SAVED_NAME_SIZE];
    char save_file[SAVED_NAME_SIZE];
    char mission_file[SAVED_NAME_SIZE];
    char date[SAVED_SHORT_SIZE];
    char start_time[SAVED_SHORT_SIZE];
    char time_flown[SAVED_SHORT_SIZE];
    char title[SAVED_TITLE_SIZE];
    int32_t deleted;
};

struct saved_mission_list_record {
    std::array<saved_mission_entry, SAVED_MISSIONS_MAX> entries;
    int32_t count;
    char save_counter_text[SAVE_COUNTER_SIZE];   // saves ever made by the pilot
};
extern saved_mission_list_record saved_mission_list;

// The saved-missions list of a pilot file: "hd:pilots\" + its first eight characters + ".pts".
std::string missions_saved_list_name(const char* pilot_file);
// What the boxes and the pause menu say of a list the disc would not give, over the system's
// reason: "TVNP0001.PTS CANNOT BE READ".
std::string missions_saved_list_unreadable_text(const std::string& list_name);
// Whether a pilot's list is there and can be read, with the system's reason when it is not: the
// roster tells a list that is missing from one that is there but cannot be read.
list_file_status missions_saved_list_status(const char* pilot_file, std::string* reason = nullptr);
// Writes a new pilot's empty saved-missions list; false when it cannot be written.
bool missions_create_saved_pilot_file(const char* pilot_file);
// Reads the current pilot's list; a missing list is fatal ("saved pilot file not found"). One
// that is there but cannot be read is said in a box and noted with its reason on the exit
// report; it offers nothing and is never written over.
void missions_read_saved_pilot_file();
// Reads a list by name into saved_mission_list; false (the list left empty) when it cannot be read.
// A row is only a line exactly as the program writes an entry (its seven fields, the names whole,
// the save one of the list's own pilot's of the program's pattern, the date and times as written),
// whose save no other line names in any way, while that save is there and the list has room;
// every other line is kept as it is, and the list is said damaged. The first line is the counter
// as "%04ld" writes it; a line of fields there is an entry whose counter line is lost.
bool missions_read_saved_list(const char* pts_name);
// What missions_read_saved_list makes of a list's bytes once it has read them (a save not on
// the disc is not offered).
void missions_take_saved_list(const char* pts_name, const std::string& bytes);
// Forgets the list in memory and which file it came from: the next save reads the pilot's list anew.
void missions_clear_saved_list();
// The text a list is written as: the counter, one line an entry not deleted, the lines it
// offered nothing for as they were read, and "#".
std::string missions_saved_list_text();
// Rewrites the current pilot's list; false when it cannot be written, or was there and could not be read.
bool missions_write_saved_pilot_file();
// The current pilot's list refilled into the mission list when it shows saved missions.
void missions_refill_saved_list();
// Removes the saves of the current list that are the pilot's own (a pilot being deleted): those
// of its entries, and of lines written as the program writes them that no other line shares,
// left out as missing or past the limit; never one that another pilot's list names.
void missions_remove_saved_files();
// An entry of the current list the mission list could not offer (its theater is none of the
// theater list, or its mission none its theater lists), and why: the list is damaged.
inline constexpr list_fault SAVED_THEATER_UNKNOWN{"UNKNOWN THEATER", "its theater is none the game lists"};
inline constexpr list_fault SAVED_MISSION_UNKNOWN{"UNKNOWN MISSION", "its mission is none its theater lists"};
void missions_note_saved_entry_refused(int entry, const list_fault& why);
// Says in a message box, once a run for each list, that the current list is damaged (lines its
// reading left out, or entries the mission list could not offer), with the first line at fault
// on its second line and every line left out on the exit report, or that it cannot be read.
void missions_say_saved_list_damaged();
// For a chosen saved mission: its mission file, theater and kind put into the settings.
void missions_take_saved_entry();
// Starts the simulation and ends it at once, for a chosen saved mission.
void missions_restore_and_end();
// The chosen saved entry, or null.
const saved_mission_entry* missions_chosen_saved_entry();

// ---- calls into the briefing entity readers (the briefing map's own files) --------------------

void missions_load_briefing_entities();
void missions_read_surface_entities(const char* file);
void missions_read_ownship_file(const char* file);
void missions_read_aircraft_file(const char* file);
void missions_read_airbase_file(const char* file);
