// The settings block: the player's choices, carried from the Control Center into the flight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

constexpr int SETTINGS_BLOCK_SIZE = 728;
constexpr int REALISM_OPTION_COUNT = 17;
constexpr int STORE_STATION_COUNT = 9;
constexpr const char* SETTINGS_FILE_NAME = "hd:qm_exp.dat";

struct store_station_entry {
    int32_t store_type;   // read as its low byte
    int32_t count;
};

struct axis_calibration_record {
    int32_t minimum;
    int32_t maximum;
    int32_t centre;
    int32_t dead_zone_percent;
    int32_t curve;
    float gain;
};

struct throttle_calibration_record {
    int32_t reference;
    int32_t idle;
    int32_t detent;
    int32_t full;
};

struct settings_block_record {
    float frame_dt;
    char theater_file_name[80];
    char main_mission_file_name[80];
    char save_file_path[80];
    uint8_t mission_kind;
    char pilot_file_path[80];
    char pilot_callsign[20];
    char pilot_name[20];
    char replay_file_path[80];
    uint8_t realism_options[REALISM_OPTION_COUNT];
    uint8_t pad_462[2];
    uint8_t joystick_kind;
    uint8_t pedals_fitted;
    uint8_t analog_throttle_fitted;
    uint8_t prefs_switch;
    int32_t enemy_count_limit;
    uint8_t engine_sound;
    uint8_t pad_473[3];
    int32_t cue_volume;
    int32_t tone_volume;
    uint8_t voice_warnings;
    uint8_t pad_485[3];
    int32_t master_volume;
    uint8_t panel_setting;
    uint8_t overlay_switch;
    uint8_t pad_494[2];
    int32_t detail_level;
    uint8_t weather;
    uint8_t pad_501[3];
    float typematic_rate;
    float typematic_delay;
    int32_t reserved_setting;
    int32_t draw_range_setting;
    uint8_t loadout_changed;
    uint8_t pad_521[3];
    store_station_entry loadout_block[STORE_STATION_COUNT];
    int32_t flight_day;
    int32_t flight_month;
    int32_t flight_year;
    axis_calibration_record joystick_calibration[3];
    throttle_calibration_record throttle_calibration;
    double theater_latitude;
    double theater_longitude;
    double theater_east_offset;
    double theater_north_offset;
};

static_assert(sizeof(axis_calibration_record) == 24);
static_assert(sizeof(throttle_calibration_record) == 16);
static_assert(sizeof(settings_block_record) == SETTINGS_BLOCK_SIZE);
static_assert(offsetof(settings_block_record, theater_file_name) == 4);
static_assert(offsetof(settings_block_record, main_mission_file_name) == 84);
static_assert(offsetof(settings_block_record, save_file_path) == 164);
static_assert(offsetof(settings_block_record, mission_kind) == 244);
static_assert(offsetof(settings_block_record, pilot_file_path) == 245);
static_assert(offsetof(settings_block_record, pilot_callsign) == 325);
static_assert(offsetof(settings_block_record, pilot_name) == 345);
static_assert(offsetof(settings_block_record, replay_file_path) == 365);
static_assert(offsetof(settings_block_record, realism_options) == 445);
static_assert(offsetof(settings_block_record, joystick_kind) == 464);
static_assert(offsetof(settings_block_record, pedals_fitted) == 465);
static_assert(offsetof(settings_block_record, analog_throttle_fitted) == 466);
static_assert(offsetof(settings_block_record, prefs_switch) == 467);
static_assert(offsetof(settings_block_record, enemy_count_limit) == 468);
static_assert(offsetof(settings_block_record, engine_sound) == 472);
static_assert(offsetof(settings_block_record, cue_volume) == 476);
static_assert(offsetof(settings_block_record, tone_volume) == 480);
static_assert(offsetof(settings_block_record, voice_warnings) == 484);
static_assert(offsetof(settings_block_record, master_volume) == 488);
static_assert(offsetof(settings_block_record, panel_setting) == 492);
static_assert(offsetof(settings_block_record, overlay_switch) == 493);
static_assert(offsetof(settings_block_record, detail_level) == 496);
static_assert(offsetof(settings_block_record, weather) == 500);
static_assert(offsetof(settings_block_record, typematic_rate) == 504);
static_assert(offsetof(settings_block_record, typematic_delay) == 508);
static_assert(offsetof(settings_block_record, reserved_setting) == 512);
static_assert(offsetof(settings_block_record, draw_range_setting) == 516);
static_assert(offsetof(settings_block_record, loadout_changed) == 520);
static_assert(offsetof(settings_block_record, loadout_block) == 524);
static_assert(offsetof(settings_block_record, flight_day) == 596);
static_assert(offsetof(settings_block_record, flight_month) == 600);
static_assert(offsetof(settings_block_record, flight_year) == 604);
static_assert(offsetof(settings_block_record, joystick_calibration) == 608);
static_assert(offsetof(settings_block_record, throttle_calibration) == 680);
static_assert(offsetof(settings_block_record, theater_latitude) == 696);
static_assert(offsetof(settings_block_record, theater_longitude) == 704);
static_assert(offsetof(settings_block_record, theater_east_offset) == 712);
static_assert(offsetof(settings_block_record, theater_north_offset) == 720);

extern settings_block_record settings_block;

// The ranges the values of the settings file are read into.
constexpr int32_t SETTINGS_VOLUME_MAX = 10;
constexpr int32_t SETTINGS_VOLUME_DEFAULT = 5;
constexpr int32_t SETTINGS_DETAIL_MAX = 3;
constexpr uint8_t SETTINGS_JOYSTICK_KIND_MAX = 4;   // keyboard, mouse, joystick, FLCS, FCS with WCS
constexpr int REALISM_SWITCH_COUNT = 8;            // options 0 to 7 are on or off
constexpr uint8_t REALISM_LEVEL_MAX = 2;           // options 8 to 16 have three levels
constexpr int32_t STATION_STORES_MAX = 3;          // the most stores a station's rack holds
constexpr int32_t CALIBRATION_RAW_MAX = 1023;
constexpr int32_t CALIBRATION_DEAD_ZONE_MAX = 100;
constexpr int32_t CALIBRATION_CURVE_MAX = 2;
constexpr float CALIBRATION_GAIN_MAX = 2.0f;

// What the start found at "hd:qm_exp.dat".
enum class settings_file_state {
    read,         // its 728 bytes are the block
    missing,      // a first start
    damaged,      // not the block's length: a byte lost or added shifts every field after it
    unreadable,   // there, but the system would not give its bytes
};
extern settings_file_state settings_load_state;
// What the Control Center's box says of the file the start found, empty when there is nothing to
// say. The file is named by what it holds: the box's font has no "_", and would draw its name
// "QM<EXP.DAT".
const char* settings_file_box_text(settings_file_state state);

// Reads "hd:qm_exp.dat" into the block: zeros when it is missing, `detail_level` from the
// memory class when it holds -1, `reserved_setting` always 0. A file that is not exactly the
// block's length, or that cannot be read, gives the block of a missing one: a damaged file is
// first renamed beside the old name, and an unreadable one is never written over. Each is noted
// for the exit report. Every value is then brought into its range (settings_bring_into_range).
void settings_load(int memory_class);
// Keeps each value of the block inside the range its readers can take: a damaged or hand-edited
// file must not drive their arithmetic out of bounds.
void settings_bring_into_range(settings_block_record& s);
// Writes the block back whole; a file that cannot be written is ignored, and one the start could
// neither read nor keep is left as it is.
void settings_save();
// A settings byte used as an index: out of its table's range it reads as 0.
inline int settings_index(int value, int count) { return value >= 0 && value < count ? value : 0; }

// A text field of the block, bounded by the field whether or not it ends in a NUL.
template <size_t N>
std::string settings_text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}
