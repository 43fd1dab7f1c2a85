// The difficulty: seventeen realism options, their five presets and the level number that sums them up.
#pragma once

#include "frame/settings.h"

#include <array>
#include <cstdint>

using realism_option_set = std::array<uint8_t, REALISM_OPTION_COUNT>;

constexpr int DIFFICULTY_PRESETS = 5;
constexpr int REALISM_SWITCHES = 8;   // options 0 to 7 are on or off; 8 to 16 have three levels
enum difficulty_preset : int { PRESET_TRAINING, PRESET_ROOKIE, PRESET_INTERMEDIATE, PRESET_EXPERIENCED, PRESET_ACE };
extern const std::array<realism_option_set, DIFFICULTY_PRESETS> realism_presets;
extern const std::array<const char*, DIFFICULTY_PRESETS> realism_preset_names;

// The level number 0 to 100.
int difficulty_level(realism_option_set options);
// The first preset equal to the options in all seventeen bytes, -1 for none.
int difficulty_find_preset(const uint8_t* options);
realism_option_set difficulty_options_of(const settings_block_record& s);

// The difficulty page: its preset boxes, option boxes and level label follow realism_options.
void difficulty_match_preset();
void difficulty_sync_page();
void difficulty_show_level();
