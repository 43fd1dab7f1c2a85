// The debrief's shot log: one line per weapon release, with the short names of object types and of shot results.
#include "control_center/debrief.h"

#include "cockpit/bitmap_text.h"
#include "control_center/pages.h"
#include "control_center/pilot_file.h"
#include "control_center/skp_internal.h"
#include "frame/memstack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// A visual-model id and its short name. Several ids share a name (300 and 406 are both "SA6"), but
// each id appears once.
struct type_name {
    int32_t code;
    const char* name;
};

// By visual-model id, in ascending order.
constexpr type_name TYPE_NAMES[] = {
    {0, "NOTGT"},   {1, "F16"},     {2, "F5"},      {3, "F15"},     {4, "F18"},     {5, "F111"},    {6, "F117"},
    {7, "TNDO"},    {8, "A4"},      {9, "A10"},     {10, "B1"},     {11, "B52"},    {12, "E2C"},    {13, "E3"},
    {14, "KC10"},   {15, "C130"},   {100, "MIG21"}, {101, "MIG23"}, {102, "MIG25"}, {103, "MIG29"}, {104, "SU22"},
    {105, "SU25"},  {106, "SU24"},  {107, "SU27"},  {108, "TU16"},  {109, "MIRAG"}, {200, "AIM9"},  {201, "AIM120"},
    {202, "AA8"},   {203, "AA10"},  {204, "AGM65"}, {205, "AGM88"}, {206, "GBU10"}, {207, "MK82"},  {208, "MK84"},
    {209, "MK20"},  {210, "CBU72"}, {211, "B61"},   {300, "SA6"},   {301, "SA8"},   {302, "SA9"},   {303, "ZU23"},
    {401, "BARAC"}, {402, "HQ"},    {403, "COMMB"}, {404, "COMMT"}, {405, "EW"},    {406, "SA6"},   {407, "AAA"},
    {408, "TTGT"},  {409, "CTOWR"}, {410, "HNGR"},  {411, "ACSHL"}, {412, "ACSHL"}, {413, "AMMOB"}, {414, "SBLDG"},
    {415, "SBLDG"}, {418, "STANK"}, {419, "STANK"}, {420, "CRCKT"}, {421, "CHIMN"}, {422, "COOLT"}, {423, "PIPEW"},
    {424, "FCTRY"}, {425, "FCTRY"}, {426, "OILD"},  {427, "OILP"},  {428, "JBRDG"}, {429, "CBRDG"}, {430, "MBRDG"},
    {431, "CBLDG"}, {432, "CBLDG"}, {433, "VILAG"}, {434, "MBLDG"}, {435, "MBLDG"}, {436, "SPAL"},  {437, "T62"},
    {438, "T69"},   {439, "T72"},   {440, "APC"},   {441, "IFV"},   {442, "ADV"},   {443, "TTRK"},  {444, "SCUD"},
    {445, "STRK"},  {446, "ARTL"},  {447, "ARTL"},  {448, "FRGHT"}, {449, "PBOAT"}, {450, "M1"},    {451, "M2"},
    {452, "HUMV"},  {453, "LROVR"}, {454, "SA8"},   {455, "SA9"},
};
// The count is fixed so that adding or dropping a row is caught at build time. Any new row must
// also keep the table sorted by code, because debrief_type_name finds codes by binary search.
static_assert(std::size(TYPE_NAMES) == 95);

// Indexed by shot result codes 0 to 16; debrief_result_name turns any other code into "UNREC".
constexpr std::array<const char*, 17> RESULT_NAMES = {"INFLT", "GIMBL", "MINSP", "RNGR", "MAXT",  "MINT",
                                                      "FLARE", "HIT",   "NOTGT", "GRND", "RDRS",  "TONE",
                                                      "JAM",   "NOSIG", "ENDM",  "CHAFF", "KILL"};

// The text box codes put before the launcher and target names, chosen by side 0 to 3.
constexpr std::array<const char*, 4> SIDE_COLOURS = {" ^f02", " ^f05", " ^f03", " ^f04"};

constexpr double FEET_PER_NAUTICAL_MILE = 6076.1;
constexpr double DEGREES_PER_RADIAN = 57.3;
// A miss larger than this prints as "LRG"; a miss of exactly 9999 still prints as digits.
constexpr float LARGEST_MISS_SHOWN = 9999.0f;
// The visual-model id that gets a star when it belongs to entity 0.
constexpr int32_t OWNSHIP_TYPE = 1;

// Whole seconds of a time, saturating, so no stored value can overflow the conversion.
int32_t whole_seconds(float seconds) {
    // Negative, zero and NaN times all fail this test and give 0; 3599.9 gives 3599.
    if (!(seconds > 0.0f)) return 0;
    // Times at or past 2^31 would overflow the cast, so they clamp to the int32 maximum.
    if (seconds >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(seconds);
}

// Minutes and seconds: the time text without its hours.
void append_time(char* text, size_t capacity, float seconds) {
    char clock[TIME_TEXT_SIZE];
    format_time_text(clock, whole_seconds(seconds));
    // Skipping the first three characters drops the hours and their separator.
    skp_append(text, capacity, "%s", clock + 3);
}

// A side past the table, for example 7, falls back to the first code instead of reading beyond the
// array.
const char* side_colour(uint8_t side) { return side < SIDE_COLOURS.size() ? SIDE_COLOURS[side] : SIDE_COLOURS[0]; }

}  // namespace

const char* debrief_type_name(int32_t code) {
    const auto* end = std::end(TYPE_NAMES);
    // Finds the first entry not below the code. For 416, which has no entry, it lands on 418, and
    // the equality test below then gives "".
    const auto* it = std::lower_bound(std::begin(TYPE_NAMES), end, code,
                                      [](const type_name& t, int32_t c) { return t.code < c; });
    return it != end && it->code == code ? it->name : "";
}

const char* debrief_result_name(int32_t code) {
    return code >= 0 && code < static_cast<int32_t>(RESULT_NAMES.size()) ? RESULT_NAMES[static_cast<size_t>(code)]
                                                                         : "UNREC";
}

void debrief_object_type_name(char* text, size_t capacity, int32_t code, int32_t entity) {
    // Only OWNSHIP_TYPE with entity 0 is starred. A weapon (passed with entity -1) or another
    // aircraft of the same type gets no star.
    skp_append(text, capacity, "%s%s", debrief_type_name(code), code == OWNSHIP_TYPE && entity == 0 ? "*" : "");
}

// Each column stop leaves the value before it room for its widest text in the courier font, so
// neighbouring values never run together.
void debrief_shot_line(char* text, size_t capacity, const shot_record& s) {
    // Each value follows its own ^t column stop, so the columns line up however long the previous
    // value ran.
    skp_append(text, capacity, " ^t000");
    append_time(text, capacity, s.launch_time);
    skp_append(text, capacity, " ^t044");
    debrief_object_type_name(text, capacity, s.weapon_type, -1);
    skp_append(text, capacity, "%s ^t096", side_colour(s.launcher_side));
    debrief_object_type_name(text, capacity, s.launcher_type, s.launcher_entity);
    // Mach with two decimals in four characters, altitude whole in five.
    skp_append(text, capacity, " ^t148%4.2f ^t184%5.0f", s.launcher_mach, s.launcher_altitude);
    skp_append(text, capacity, "%s ^t228", side_colour(s.target_side));
    debrief_object_type_name(text, capacity, s.target_type, s.target_entity);
    // Range is stored in feet and aspect in radians: 12152.2 feet shows as 2.00, and an aspect of
    // 1 radian as 57.3.
    skp_append(text, capacity, " ^t280%4.2f ^t324%3.1f", s.range / FEET_PER_NAUTICAL_MILE, s.aspect * DEGREES_PER_RADIAN);
    // Goes back to the code side 0 uses, so flight time, result and miss are not shown in the
    // target's side code.
    skp_append(text, capacity, " ^f02 ^t376");
    append_time(text, capacity, s.time_of_flight);
    skp_append(text, capacity, " ^t420%s ^t464", debrief_result_name(s.result));
    if (s.miss_distance > LARGEST_MISS_SHOWN)
        skp_append(text, capacity, "LRG");
    else
        skp_append(text, capacity, "%.0f", s.miss_distance);
}

void debrief_build_shot_log(char* text, size_t capacity, const std::vector<shot_record>& shots) {
    // With no room at all, not even the terminator is written.
    if (capacity == 0) return;
    // Cleared first because every writer below appends to what is already there.
    text[0] = '\0';
    for (size_t i = 0; i < shots.size(); ++i) {
        // Lines are separated, not terminated, so the last line has no trailing newline.
        if (i > 0) skp_append(text, capacity, "\n");
        debrief_shot_line(text, capacity, shots[i]);
    }
}

void debrief_format_shot() {
    if (cc_pages.shot_log_text == nullptr) return;
    // Only an index inside the pilot file's entries is shown; any other index, -1 included, leaves
    // the box empty.
    const bool shown = cc_record_entry >= 0 && cc_record_entry < static_cast<int32_t>(cc_pilot_file.entries.size());
    // The text is built in a heap buffer of DEBRIEF_SHOT_LOG_SIZE bytes, which is freed right
    // after the box is given it.
    char* text = static_cast<char*>(mmalloc(DEBRIEF_SHOT_LOG_SIZE));
    text[0] = '\0';
    if (shown) debrief_build_shot_log(text, DEBRIEF_SHOT_LOG_SIZE, cc_pilot_file.entries[static_cast<size_t>(cc_record_entry)].shots);
    gui_set_box_text(cc_pages.shot_log_text, text);
    mfree(text);
}
