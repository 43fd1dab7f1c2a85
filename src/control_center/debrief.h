// The debrief's shot log lines and the short names of object types and shot results.
#pragma once

#include "control_center/pilot_file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The shot log's text: room for 100 lines of the longest values.
constexpr size_t DEBRIEF_SHOT_LOG_SIZE = 14336;

// The short name of a visual-model id ("F16", "MIG29", "NOTGT" for 0), empty for an id
// without one; of a shot result ("KILL"), "UNREC" for a code without one.
const char* debrief_type_name(int32_t code);
const char* debrief_result_name(int32_t code);
// Appends the type's name to a text of `capacity` bytes, with "*" after the ownship's own
// type when `entity` is the ownship (0); callers without an entity pass -1.
void debrief_object_type_name(char* text, size_t capacity, int32_t code, int32_t entity);
// One shot's line, appended: its columns and colours in the text box's codes.
void debrief_shot_line(char* text, size_t capacity, const shot_record& shot);
// The lines of every shot, joined by "\n", cut at the capacity.
void debrief_build_shot_log(char* text, size_t capacity, const std::vector<shot_record>& shots);
