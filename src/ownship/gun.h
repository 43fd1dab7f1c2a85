// The gun module: the cannon rounds of every shooter, in bursts, with the lists visual output
// draws as tracers and the point where the ownship's last round passed its target.
#pragma once

#include "sim/bkp.h"
#include "sim/gun_records.h"

#include <array>
#include <cstddef>
#include <cstdint>

void gun_init();
void gun_restore();
void gun_save();
void gun_update();
void gun_handle_message(uint32_t code, const void* payload);

// Moves every live round of the burst record by dt and tests it against the burst's target.
void gun_update_burst(int burst, float dt);
// Fires one round from a GUN 1 message.
void gun_fire(const gun_fire_payload& p);
// Takes a round out of its burst; the burst ends with its last round.
void gun_round_end(int burst, int slot);
