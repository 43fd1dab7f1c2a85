// The ownship module: the module's entry points.
#include "ownship/os.h"

// The flight model, avionics and request handling arrive with the ownship.
void os_init() {}
void os_restore() {}
void os_save() {}
void os_update() {}
void os_handle_message(uint32_t, const void*) {}
