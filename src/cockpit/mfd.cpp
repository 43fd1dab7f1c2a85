// The multi-function displays.
#include "cockpit/mfd.h"

#include "frame/draw.h"

uint8_t* mfd_page_copies[MFD_PAGE_COPY_COUNT] = {};
int32_t mfd_force_redraw = 0;
int32_t cockpit_layout = 0;

void mfd_register_draw_hooks() {
    draw_set_hooks({[] { return cockpit_layout; }});
}

// The workspaces and pages arrive with the cockpit displays.
void InitQuo() {}
void mfd_free_workspaces() {}
void write_mfd_text(const char*, int) {}
