// Saved missions: the per-pilot list file (.pts) that names each saved flight.
#include "control_center/missions.h"

#include "control_center/pilots.h"
#include "frame/misc.h"

#include <cstring>

namespace {
constexpr size_t SAVED_LIST_STEM = 8;
// A new pilot's list: the save counter and the end mark, nothing between.
constexpr char EMPTY_SAVED_LIST[] = "0000\r\n#";
}  // namespace

std::string missions_saved_list_name(const char* pilot_file) {
    return PILOTS_DIRECTORY + std::string(pilot_file, strnlen(pilot_file, SAVED_LIST_STEM)) + ".pts";
}

bool missions_create_saved_pilot_file(const char* pilot_file) {
    return write_whole_file(missions_saved_list_name(pilot_file).c_str(), EMPTY_SAVED_LIST,
                            static_cast<int32_t>(sizeof EMPTY_SAVED_LIST - 1)) == 1;
}
