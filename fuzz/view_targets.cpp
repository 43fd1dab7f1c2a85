// Fuzz targets of the 3D view's readers: texture images, model scripts, the device file and the
// object list.
#include "harness.h"

#include "kit3d/kit3d.h"
#include "view/device3d.h"
#include "view/objects.h"
#include "view/rwx.h"
#include "view/searchpath.h"
#include "view/teximage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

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

// The readers take a stream: the input is read where it lies, nothing is written to disc.
struct memory_stream {
    FILE* file;
    memory_stream(const uint8_t* data, size_t size)
        : file(size == 0 ? std::fopen("/dev/null", "rb")
                         : fmemopen(const_cast<uint8_t*>(data), size, "rb")) {
        if (file == nullptr) fuzz_finding("the input cannot be opened as a stream");
    }
    ~memory_stream() { std::fclose(file); }
    memory_stream(const memory_stream&) = delete;
    memory_stream& operator=(const memory_stream&) = delete;
};

bool mentions(const uint8_t* data, size_t size, const std::string& word) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string lower(text.size(), '\0');
    std::transform(text.begin(), text.end(), lower.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lower.find(word) != std::string::npos;
}

}  // namespace

void fuzz_teximage(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    for (int32_t options : {0, TEXIMAGE_RESAMPLE})
        fuzz_run(
            [&] {
                open_kit();
                memory_stream in(data, size);
                image_record* image = teximage_read_stream(in.file, options);
                if (image != nullptr) rw_image_destroy(image);
                close_kit();
            },
            close_kit);
}

void fuzz_rwx(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    static bool fixtures_written = false;
    if (!fixtures_written) {
        fixtures_written = true;
        // What a script may name: a texture, a mask and a script to include.
        fuzz_write("tex.bmp", fuzz_bmp_bytes(16, 16));
        fuzz_write("msk.bmp", fuzz_bmp_bytes(16, 16));
        fuzz_write("inc.rwx", std::string("clumpbegin\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\ntriangle 1 2 3\nclumpend\n"));
    }
    // Only a script that includes files can reach itself by its name.
    if (mentions(data, size, "include")) fuzz_write("fuzz.rwx", data, size);
    fuzz_run(
        [&] {
            open_kit();
            memory_stream in(data, size);
            rw_clump* clump = rwx_parse(in.file);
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

void fuzz_object_list(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    fuzz_write("fuzz.obj", data, size);
    fuzz_run([] {
        object_read_list_file("fuzz.obj");
        // Every animation read is played once through, so a frame index it left behind is used.
        object_clear_all();
        for (int32_t a = 0; a < object_list_max; ++a) {
            const int slot = object_add({OBJECT_LOOP, a + 1, 0, a, 0, render_pose{}, nullptr, 0});
            if (slot >= 0) object_update(slot);
            const object_record& r = object_record_of(slot);
            if (slot >= 0 && r.id != 0 && (r.current_frame < 0 || r.current_frame >= frame_max))
                fuzz_finding("an object's frame lies outside the frame table");
        }
        object_clear_all();
    });
}
