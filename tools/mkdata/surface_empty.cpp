// The surface entity files of the missions that put nothing on the ground: no static targets,
// no defence sites and no moving units, each group an empty count.
#include "mkdata.h"

void generate_empty_surface_files(const mkdata_context& ctx) {
    for (const char* mission : {"solo", "hammer", "lastlight"}) {
        byte_writer w;
        for (int group = 0; group < 3; ++group) w.i32(0);
        write_data_file(ctx, std::string("theater/tvx/") + mission + ".sem", w.bytes);
    }
}
