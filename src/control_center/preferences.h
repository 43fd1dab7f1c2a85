// The preferences and sound pages, and the main page's status panel that sums up the choices.
#pragma once

#include <array>
#include <string>

constexpr int STATUS_LABELS = 12;
// The texts of the status panel's labels for the current settings, pilot and theater, in
// the order of the page's labels.
std::array<std::string, STATUS_LABELS> cc_status_texts();

// Page 10's boxes and value labels from the settings, repairing values out of range.
void prefs_sync_page();
// Page 11's two switch boxes from their settings bytes; a byte other than 1 becomes 0.
void prefs_sync_sound_switches();
