// The screen layer.
#include "frame/screen.h"

#include "platform/platform.h"

void init_vesa() { plat_display_open(); }
void set_vesa_mode() { plat_display_open(); }
void wait_retrace() { plat_wait_retrace(); }
