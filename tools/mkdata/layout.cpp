// The folders of the "cd:" and "hd:" trees, which both are the game's working directory.
#include "mkdata.h"

void generate_layout(const mkdata_context& ctx) {
    for (const char* dir : {"fmv", "bmps", "theater", "pilots", "shots", "sfx", "cockpit", "textures", "scripts"})
        make_directory(ctx, dir);
}
