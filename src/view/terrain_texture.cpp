// Terrain texture detail: the frame of each four-frame ground texture by the camera's height,
// and the animated glow textures stepped once a frame per unit of time compression.
#include "view/terrain_texture.h"

#include "frame/error.h"
#include "kit3d/kit3d.h"
#include "platform/platform.h"
#include "sim/bkp.h"
#include "view/rwx.h"
#include "view/searchpath.h"
#include "view/teximage.h"

#include <cstring>
#include <string>

const char* const terrain_texture_names[TERRAIN_TEXTURE_COUNT] = {
    terrain_texture_variants[0][0], terrain_texture_variants[1][0], terrain_texture_variants[2][0],
    terrain_texture_variants[3][0], terrain_texture_variants[4][0], terrain_texture_variants[5][0],
    terrain_texture_variants[6][0], terrain_texture_variants[7][0]};
const int32_t terrain_texture_thresholds[3] = {8000, 16000, 24000};
const int32_t terrain_lights_thresholds[3] = {2000, 3000, 4000};
int32_t terrain_texture_last_height = -1;

namespace {
constexpr int LOD_FRAMES = 4;
}

void terrain_texture_set_lod(int32_t height, const char* name, const int32_t (&thresholds)[3]) {
    rw_texture* t = rw_texture_find(name);
    if (t == nullptr || rw_texture_frame_count(t) != LOD_FRAMES) return;
    int frame = 3;
    if (height < thresholds[0]) frame = 0;
    else if (height < thresholds[1]) frame = 1;
    else if (height < thresholds[2]) frame = 2;
    if (rw_texture_get_frame(t) != frame) rw_texture_set_frame(t, frame);
}

void terrain_texture_animate(const char* name) {
    rw_texture* t = rw_texture_find(name);
    if (t == nullptr) return;
    const int steps = world_tables.time_compression < 1 ? 1 : world_tables.time_compression;
    for (int i = 0; i < steps; ++i) rw_texture_next_frame(t);
}

void terrain_texture_select_lod(int32_t height) {
    height = height / TERRAIN_LOD_STEP * TERRAIN_LOD_STEP;
    if (height != terrain_texture_last_height) {
        for (const auto& variants : terrain_texture_variants)
            for (const char* name : variants) terrain_texture_set_lod(height, name, terrain_texture_thresholds);
        terrain_texture_set_lod(height, "lights", terrain_lights_thresholds);
        terrain_texture_last_height = height;
    }
    terrain_texture_animate("anuc001");
    terrain_texture_animate("anuc002");
}

int terrain_texture_family(const char* name) {
    for (int f = 0; f < TERRAIN_TEXTURE_COUNT; ++f)
        for (const char* ground : terrain_texture_variants[f])
            if (rw_names_equal(name, ground)) return f;
    return -1;
}

bool terrain_texture_read_when_drawn(const char* name) { return terrain_texture_family(name) >= 0; }

void terrain_texture_read_now(rw_texture* t) {
    char name[RW_TEXTURE_NAME_SIZE];
    std::memcpy(name, t->name, sizeof name);
    bool read = false;
    {
        // The texture's name is tried with each extension in each folder of the path.
        plat_listings_held held;
        read = rw_texture_read_now(t);
    }
    if (!read) {
        // Read as the ground first shows it, the texture is no model's to blame: the report names
        // the texture and the file it was read from (the name alone when no file was found).
        const std::string message = "Failed to load the ground: " + rwx_texture_failure_text(name);
        const char* file = teximage_find_file(name);
        raise_dorun_error(message.c_str(), file != nullptr ? searchpath_host_name(file) : name, ERR_MESSAGE);
    }
    terrain_texture_set_lod(terrain_texture_last_height, name, terrain_texture_thresholds);
}
