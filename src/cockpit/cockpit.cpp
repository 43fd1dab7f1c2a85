// The cockpit frame: the pictures loaded when the flight view opens, and the choice each frame of
// which cockpit displays the current view shows.
#include "cockpit/cockpit.h"

#include "cockpit/hud/hud.h"
#include "cockpit/instruments.h"
#include "cockpit/mfd.h"
#include "sim/te.h"
#include "view/view.h"
#include "view/vo.h"

cockpit_painters cockpit_frame_painters{do_hud, draw_mfds, draw_instruments, draw_mfd_view_lamps};

namespace {

// The moving map's picture and the route's terrain corridor, which the view needs before it reads
// its groups.
void open_flight_maps() {
    load_MMD_TILES();
    map_flag_route_cells();
}

}  // namespace

void init_cockpit() {
    load_cockpit_instruments();
    mfd_load_pictures();
    hud_init();
}

void draw_cockpit() {
    // -0 counts as looking ahead: the comparison ignores the sign.
    const bool ahead = vo_look_azimuth == 0.0f;
    if (display_pointer_table.hud != nullptr && ahead) cockpit_frame_painters.hud();
    else if (te_block.te_end_reason != 0) cockpit_frame_painters.hud();
    cockpit_frame_painters.mfds();
    if (ahead) cockpit_frame_painters.instruments();
    else if (vo_view_mode == VIEW_MFD) cockpit_frame_painters.mfd_view_lamps();
}

void cockpit_register_view_hooks() { view_set_cockpit_hooks({open_flight_maps, init_cockpit, draw_cockpit}); }
