// The pilot roster: the pilots and callsigns files, choosing, adding and deleting pilots, their pictures.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int PILOT_ROSTER_MAX = 32;
constexpr int PILOT_PICTURES_MAX = 64;
constexpr int PILOT_NAME_SIZE = 20;
constexpr int PILOT_FILE_SIZE = 20;
constexpr int PILOT_PICTURE_SIZE = 40;
constexpr int PILOT_COUNTER_MAX = 9999;
constexpr const char* PILOTS_DIRECTORY = "hd:pilots\\";
constexpr const char* CALLSIGN_FILE_NAME = "hd:pilots\\callsign.lst";
constexpr const char* PILOTS_FILE_NAME = "hd:pilots\\pilots.lst";

struct pilot_roster_entry {
    uint8_t deleted;                   // being deleted: left out of the roster written; once it is, he leaves the table
    char name[PILOT_NAME_SIZE];        // also the roster list's row text
    char file[PILOT_FILE_SIZE];        // the pilot file in "hd:pilots\", "tvnp" + four digits + ".plt"
    char picture[PILOT_PICTURE_SIZE];  // the portrait's path
    // The portrait his line names when that picture is gone (he is shown with the first one):
    // written back as it was read until another is chosen, so putting the picture back brings it
    // back. Empty otherwise.
    char missing_picture[PILOT_PICTURE_SIZE];
};

struct pilot_roster_record {
    std::array<pilot_roster_entry, PILOT_ROSTER_MAX> entries;
    int32_t count;
    char counter_text[8];              // the highest pilot number given so far, "%04d"
    int32_t current;                   // the chosen entry, -1 for none
};
extern pilot_roster_record pilot_roster;

struct pilot_picture_list {
    std::array<std::array<char, PILOT_PICTURE_SIZE>, PILOT_PICTURES_MAX> paths;
    int32_t count;                     // every picture found; only the first 64 are kept
    int32_t current;
};
extern pilot_picture_list pilot_pictures;

// Reads both lists into the roster page's lists and chooses the pilot and callsign the settings name.
void pilot_read_roster();
// For a flight started straight away: whether the roster, read as the Control Center's start
// reads it, lists the pilot the settings name, as the fly button asks of a chosen pilot. When it
// does not, the exit report says what the reading found (the lines it left out and why).
bool pilot_roster_lists_settings_pilot();
// Rewrites "hd:pilots\pilots.lst" from the roster, leaving deleted pilots out; false when it cannot be written.
bool pilot_write_roster();
// The text pilots.lst holds for the roster.
std::string pilot_roster_text();
void pilot_choose(int row);
void callsign_choose(int row);
void pilot_picture_show(int i);
void pilot_help_close();
// Why the roster or the pilot file could not carry a new pilot's name back as it was typed
// (an '@', a leading blank or '#', too long), as the message box says it; null for a name
// both keep whole.
const char* pilot_name_refusal(const char* name);
