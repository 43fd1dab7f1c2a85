// Theaters: the theater files, the theater list and the theater that is current.
#pragma once

#include "sim/briefing_records.h"

#include <array>
#include <cstdint>

constexpr int THEATER_MAX = 10;
constexpr int THEATER_FIELD_SIZE = 80;
constexpr int THEATER_HEADER_LINES = 9;
constexpr const char* THEATER_DIRECTORY = "theater\\";
constexpr const char* THEATER_PATTERN = "*.thr";
constexpr const char* THEATER_DEFAULT_SAVED_DIR = "hd:theater\\tvx\\saved\\";

struct theater_record {
    char path[THEATER_FIELD_SIZE];        // "theater\" + the file name: the theater's identity
    char name[THEATER_FIELD_SIZE];
    char saved_dir[THEATER_FIELD_SIZE];
    char* text;                           // the file's whole text, cut in place; owned
    char* description;
    char* picture;
    char* mission_section;
    char* height_field_file;
    char* object_list;
    double origin_longitude;              // radians
    double origin_latitude;               // radians
    double origin_east;                   // ft
    double origin_north;                  // ft
    int32_t valid;
};

extern std::array<theater_record*, THEATER_MAX> theater_list;
extern int32_t selected_theater;
extern int32_t shown_theater;
extern uint8_t theater_list_filled;
extern char theater_saved_dir[THEATER_FIELD_SIZE];

void theater_init_list();
void theater_scan();
// Parses one theater file's text (an mmalloc block the record then owns); null, with the text
// freed, for a file without its header lines or its two '#'.
theater_record* theater_read_file(char* text, const char* path);
void theater_select(int index);
void theater_choose(int index);
void theater_row_callback(int row);
// The theater list's slot of a row; -1 where the list has no such row.
int theater_slot_of_row(int row);
void theater_fill_list_gadget();
void cc_refresh_mission_page();
void theater_free_list();
