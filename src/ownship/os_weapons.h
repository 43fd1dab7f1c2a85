// Stores management: the selected store and station, the weapon cycles of the two master-mode
// classes, the store codes, the release envelopes and the bomb release window.
#pragma once

#include "ownship/os_sensors.h"
#include "sim/os_public.h"

#include <cstdint>

// HUD modes.
constexpr uint8_t HUD_MODE_NAV = 0;
constexpr uint8_t HUD_MODE_EEGS = 4;
constexpr uint8_t HUD_MODE_STRF = 8;

constexpr int AA_CYCLE_SLOTS = 4;
constexpr int AG_CYCLE_SLOTS = 10;

// Sets the HUD's store readout and mode for a store type, and hands the type to the seeker.
void os_set_master_mode(int type);
// Selects a store type and its first loaded station: 1 when selected, 0 when nothing is loaded.
uint8_t os_select_store_type(int type);
// Steps the class's weapon cycle (1 air-to-air, 2 air-to-ground) from `slot` to the next
// carried type and selects it; with `skip_none` the empty slot 0 is passed over. The type
// selected, 0 for none; `slot` follows the walk.
uint8_t os_next_station(int cls, int32_t& slot, int skip_none);
uint8_t os_prev_station(int cls, int32_t& slot, int skip_none);
// Refreshes the stores record's `selected_kind`.
void os_selected_store_kind();
// The visual-model id of the store on a station; 0 for the gun, an empty station and any
// type outside 1-13.
int32_t os_store_code(int station);
// 1 when the flight state lies inside the type's release envelope (bounds inclusive); types
// outside 1-10 always pass.
uint8_t os_release_envelope_ok(int type);
// The fall time of a bomb released now at the seeker's designated point, -1 outside the window.
float os_bomb_release_window();

// The release window for a target at the difference (north, east, down) from the ownship.
float os_release_window(double dn, double de, float dd);

// The weapons' starting values of a mission: the master-mode and override bookkeeping, the
// blank radar record and the release bookkeeping.
void os_weapons_reset();

// The blank radar record: standby, range scale 40, the cursor at rest, all else 0.
void os_blank_radar_record(radar_record& out);

// The launch-cue reset of the master-mode and release requests.
void os_reset_cues();
// The first power-on's and the requests' default air-to-air mode: TWS at avionics realism 0.
uint8_t os_default_aa_mode();
// Copies the blank radar record over the radar record, keeping the range scale when asked.
void os_switch_radar_record(bool keep_scale);
