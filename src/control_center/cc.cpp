// The Control Center run.
#include "control_center/cc.h"

#include "platform/platform.h"

uint8_t final_mission_selected = 0;

int cc_run_session() {
    // A test run can go straight to the flight the settings name.
    if (plat_hook_fly()) return 0;
    // The pages arrive with the Control Center; until then the player can only leave.
    return 1;
}

// The theater and mission lists arrive with the Control Center.
void theater_init_list() {}
void theater_free_list() {}
void missions_add_saved_entry() {}
