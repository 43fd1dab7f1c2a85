// The gun module: the module's entry points.
#include "ownship/gun.h"

gun_burst_list_record gun_burst_list{};
gun_round_position gun_round_table[GUN_BURSTS][GUN_ROUNDS] = {};

// Rounds in flight arrive with the ownship's weapons.
void gun_init() {}
void gun_restore() {}
void gun_save() {}
void gun_update() {}
void gun_handle_message(uint32_t, const void*) {}
