// The pilot input module's entry points and its records.
#include "sim/pio.h"

pilot_control_record pilot_control{};
pio_state_block pio_state{};

// The module's frame work (keys, axes and commands) arrives with the flight controls.
void pio_init() {}
void pio_restore() {}
void pio_save() {}
void pio_update() {}
void pio_handle_message(uint32_t, const void*) {}
