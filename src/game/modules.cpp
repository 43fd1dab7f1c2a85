// The modules the simulation executive runs: their entry points, by module id.
#include "game/modules.h"

#include "control_center/skp.h"
#include "forces/ac.h"
#include "forces/bmb.h"
#include "forces/msl.h"
#include "forces/se.h"
#include "ownship/gun.h"
#include "ownship/os.h"
#include "sim/bkp.h"
#include "sim/pio.h"
#include "sim/te.h"
#include "sound/ao.h"
#include "view/vo.h"

#include <array>

namespace {

// Rows are handed to the executive in this order, each as a name followed by its init, restore,
// save, update and message entries. Only the OS row fills a seventh entry, os_restore_references;
// in the other rows it is left value-initialised. The list must not exceed TE_MODULE_COUNT rows or
// the build fails, and any rows short of that count are value-initialised.
const std::array<te_module_entry, TE_MODULE_COUNT> MODULES = {{
    {"TE", te_init, te_restore, te_save, te_update, te_handle_message},
    {"AO", ao_init, ao_restore, ao_save, ao_update, ao_handle_message},
    {"BMB", bmb_init, bmb_restore, bmb_save, bmb_update, bmb_handle_message},
    {"BKP", bkp_init, bkp_restore, bkp_save, bkp_update, bkp_handle_message},
    {"AC", ac_init, ac_restore, ac_save, ac_update, ac_handle_message},
    {"GUN", gun_init, gun_restore, gun_save, gun_update, gun_handle_message},
    {"MSL", msl_init, msl_restore, msl_save, msl_update, msl_handle_message},
    {"OS", os_init, os_restore, os_save, os_update, os_handle_message, os_restore_references},
    {"PIO", pio_init, pio_restore, pio_save, pio_update, pio_handle_message},
    {"SKP", skp_init, skp_restore, skp_save, skp_update, skp_handle_message},
    {"SE", se_init, se_restore, se_save, se_update, se_handle_message},
    {"VO", vo_init, vo_restore, vo_save, vo_update, vo_handle_message},
}};

}  // namespace

void register_modules() {
    // Passes the whole table at once, so a module missing from MODULES is never run.
    te_set_module_entries(MODULES);
    // Three hooks the executive calls when it sets the world on the terrain: one asks whether the
    // ownship starts in the air, one makes it take a ground start, and one gives an aircraft's
    // record index.
    te_set_reground_hooks({os_starts_airborne, os_take_ground_start, ac_record_index_of});
}
