// The head-up display's values: the projection of body-axis vectors onto the HUD, the landing
// aid's needles, the break-away cue, the mode set-up and the gun, bomb and strafe symbols.
// os_hud_update, os_hud_set_mode and os_hud_reset_steering are declared in systems.h.
#pragma once

#include <cstdint>

// HUD units: x right, y up, the window's edges at +-1; symbols are held on this square.
constexpr float HUD_EDGE = 0.95f;
// The boresight's height on the HUD, as several symbols take it.
constexpr float HUD_BORESIGHT_Y = 0.52f;
constexpr int HUD_MODES = 9;

// A body-axis vector (feet forward, right, down) as a HUD position, held on the edge square;
// a point less than 16 ft ahead of the reference lands on the centre, not limited.
void os_hud_symbol_angles(float forward, float right, float down, float* x, float* y, uint8_t* limited);
// Moves a point outside the edge square onto it along the line from the centre.
void os_hud_clamp_symbol(float* x, float* y, uint8_t* limited);
// The needles from the vector to the runway point (feet), the height above that point and the
// horizontal range.
void os_hud_ils_deviation(float north, float east, float height, float range);
// 1 when a closing radar contact or the terrain ahead calls for the break-away cue.
uint8_t os_hud_breakaway_cue();
// The funnel rails for a target class 0-3, a target (-1 none) and its speed along the line of
// sight (ft/s, positive away); the roll of the far end comes back in funnel_roll.
void os_hud_gun_funnel(int target_class, int32_t target, float los_speed, float* funnel_roll);

// The state that lives beside the record: element flags cleared, the wander and the funnel
// filter at rest, the funnel widths of every range and class.
void os_hud_reset_state();
// A restored record and state the painters and the update can use: modes, places, store
// names and the launch-zone scale in their tables, every value finite.
bool os_hud_restored_in_range();

// The update's weapon steps: the gun's lead symbols and funnel (mode 4), the bomb and strafe
// impact points (modes 5 and 8); a designated target brings their time readouts.
void os_hud_gun_symbols();
// The two load ticks across the line from the lead pipper toward the boresight, as long as the
// target's load factor asks (straight across when the pipper sits on the boresight).
void os_hud_load_ticks(float target_load);
void os_hud_bomb_symbols(bool target_designated);
void os_hud_strafe_symbols(bool target_designated);
// The place in the aircraft list of a world slot, -1 when it holds no computer-flown aircraft.
int32_t os_hud_aircraft_index(int32_t entity);
// A world vector (north, east, down) from the ownship as a HUD position.
void os_hud_project_world(const float w[3], float* x, float* y, uint8_t* limited);
// A time readout from a value in seconds: held to 1200, a negative or non-finite value turns
// the readout off.
void os_hud_time_readout(float seconds);
