// The loadout: the nine store stations, the eighteen store choices and the weight-and-balance check.
#pragma once

#include "frame/settings.h"

#include <array>
#include <cstdint>

constexpr int STORE_TYPES = 14;
constexpr int STORE_CHOICES = 18;
constexpr int STORE_LISTS = 3;   // missiles, bombs, pods and tanks

struct loadout_store_row {
    float weight;      // lb a store; the gun's per shell
    float drag;        // drag index a store
    uint16_t stations; // bit s - 1 for each station s whose button shows the store accepted
};
extern const std::array<loadout_store_row, STORE_TYPES> loadout_stores;
extern const std::array<float, STORE_STATION_COUNT> loadout_station_arms;

struct store_choice {
    int list, row;
    int type, count;
    const char* picture;
    const char* name;   // the row's text
};
extern const std::array<store_choice, STORE_CHOICES> store_choices;

enum loadout_balance : int { BALANCE_OK = 0, BALANCE_OVERLOADED = 1, BALANCE_RIGHT_HEAVY = 2, BALANCE_LEFT_HEAVY = 3 };

extern int32_t chosen_store;            // the last choice, -1 before the first
extern int32_t nuclear_store_refused;   // 1 after B_61 was chosen for a mission that does not approve it

// Whether a loaded aircraft of this weight (lb) and lateral moment (lb ft, right wing positive) may fly.
int loadout_balance_result(float weight, float moment);
// Weight (lb) and combat radius (nm) of a loadout, and whether it may fly.
int check_loadout_balance(const store_station_entry (&loadout)[STORE_STATION_COUNT], float* weight, float* radius);
// The selected mission's default loadout, from its .own file.
void loadout_read_own_file();
// Places count stores of a type on station index (0 to 8); 1 when placed.
int loadout_apply_choice(int type, int station, int count);
void loadout_clear_station(int station);
void loadout_show_weight(float weight, float radius);
void loadout_show_weight();
void loadout_show_stations();
void loadout_station_picture(int station, int type, int count);
void loadout_enable_stations();
// The picture of a station carrying count stores of a type: the choice with that type and count, or none.
const char* loadout_picture_of(int type, int count);
// The store type of a station entry: its low byte, as a signed number.
int loadout_station_type(const store_station_entry& e);
