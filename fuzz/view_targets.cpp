// Fuzz targets of the 3D view's readers: texture images, model scripts and the device file.
#include "harness.h"

#include "kit3d/kit3d.h"
#include "view/device3d.h"
#include "view/rwx.h"
#include "view/searchpath.h"
#include "view/teximage.h"

namespace {

// The kit open on the 8-bit device with 16-pixel textures, files looked up in the sandbox.
void open_kit() {
    rw_kit_close();
    device3d_register_kit_hooks();
    if (!rw_kit_open()) fuzz_finding("the 3D kit does not open");
    rw_device_requirement req{};
    req.depth = 8;
    req.texture_size = 4;
    if (rw_device_choose(rw_device_names(), req, "DOS") != 0) fuzz_finding("no 3D device");
    searchpath_set(".", 1);
    rw_error_get();
}

void close_kit() {
    rw_error_get();
    rw_kit_close();
}

}  // namespace

void fuzz_teximage(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    fuzz_write("fuzz.bmp", data, size);
    for (int32_t options : {0, TEXIMAGE_RESAMPLE})
        fuzz_run(
            [options] {
                open_kit();
                image_record* image = teximage_read_file("fuzz.bmp", options);
                if (image != nullptr) rw_image_destroy(image);
                close_kit();
            },
            close_kit);
}

void fuzz_rwx(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    fuzz_write("fuzz.rwx", data, size);
    fuzz_run(
        [] {
            open_kit();
            rw_clump* clump = rwx_read_file("fuzz.rwx");
            if (clump != nullptr) {
                rw_vec3 lo, hi;
                rw_clump_bounds(clump, &lo, &hi);
                rw_clump_destroy(clump);
            }
            if (rwx_parse_context_count() != 1) fuzz_finding("a model script left parse contexts behind");
            close_kit();
        },
        close_kit);
}

void fuzz_device(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    fuzz_write("dosrw.ini", data, size);
    fuzz_run(
        [] {
            rw_kit_close();
            int32_t status = 0;
            device3d_start("DOS", &status, "dosrw.ini");
            close_kit();
        },
        close_kit);
}
