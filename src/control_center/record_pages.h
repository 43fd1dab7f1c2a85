// The record pages' texts and browsing state: the current theater, entry and kind of the mission summary.
#pragma once

#include "control_center/pilot_file.h"

#include <cstdint>
#include <string>

extern int32_t cc_record_theater;   // index into cc_pilot_file.theaters
extern int32_t history_kind;        // 0 training, 1 active duty, 2 instant action

// "JUN 15 96": the month's name ("NA" outside 1 to 12), the day and the year.
std::string record_date_text(const plt_date& d);
// Hours and minutes of a flight time in seconds, the hours not wrapped at a day.
std::string record_time_text(float seconds);
// Hits as a whole percentage of hits and misses, "NA" when both are 0.
std::string record_share_text(int32_t hits, int32_t misses);
