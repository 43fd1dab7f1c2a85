// The 3D device start-up: the device settings file, the kit, the device and its video mode.
#include "view/device3d.h"

#include "frame/misc.h"
#include "kit3d/kit3d.h"
#include "view/rwx.h"
#include "view/searchpath.h"
#include "view/terrain_texture.h"
#include "view/teximage.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The settings of the last device3d_start, kept after it returns.
device3d_settings g_settings;

// A case-insensitive prefix test against a lowercase key. Only the key's length is compared, so a
// longer word such as "widths" also matches "width". Blanks before the key make the test fail. A
// line shorter than the key fails at its terminating NUL.
bool key_matches(const char* line, const char* key) {
    for (size_t i = 0; key[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != key[i]) return false;
    return true;
}

// "yes" and "no" compared only as far as the words go, without skipping blanks.
void yes_no(const char* value, int32_t& out) {
    // Any value that begins "yes" counts as yes. A value that is neither yes nor no leaves out
    // unchanged.
    if (std::strncmp(value, "yes", 3) == 0) out = 1;
    else if (std::strncmp(value, "no", 2) == 0) out = 0;
}

// The kit's open hook. It opens the model reader and, when RWSHAPEPATH is set and not empty,
// passes it to searchpath_set. It always reports success.
bool kit_opened() {
    rwx_open();
    if (const char* shape = std::getenv("RWSHAPEPATH"); shape != nullptr && shape[0] != '\0')
        searchpath_set(shape, 1);
    return true;
}

void kit_closed() { rwx_close(); }

}  // namespace

void device3d_register_kit_hooks() {
    rw_kit_set_hooks({kit_opened, kit_closed, teximage_read_file, terrain_texture_read_now});
}

// A file that cannot be opened yields the defaults. Empty, ';', '[' and blank lines are skipped.
// The value is whatever follows the last '=' on the line. atoi turns text that is not a number
// into 0.
device3d_settings device3d_read_settings(const char* file_name) {
    device3d_settings s;
    FILE* f = file_open(file_name, "r");
    if (f == nullptr) return s;
    char line[258];
    while (read_line(f, line, sizeof line) == 1) {
        if (line[0] == '\0' || line[0] == ';' || line[0] == '[' || line[0] == '\n' || line[0] == '\r') continue;
        const char* eq = std::strrchr(line, '=');
        bool known = false;
        if (eq != nullptr) {
            const char* value = eq + 1;
            known = true;
            if (key_matches(line, "width")) s.width = std::atoi(value);
            else if (key_matches(line, "height")) s.height = std::atoi(value);
            else if (key_matches(line, "depth")) s.depth = std::atoi(value);
            else if (key_matches(line, "dacsize")) s.dac_size = std::atoi(value);
            else if (key_matches(line, "zbufferdepth")) s.zbuffer_depth = std::atoi(value);
            else if (key_matches(line, "texturesize")) s.texture_size = std::atoi(value);
            else if (key_matches(line, "doublebuffer") && (!std::strncmp(value, "yes", 3) || !std::strncmp(value, "no", 2)))
                yes_no(value, s.double_buffer);
            else if (key_matches(line, "gamma") && (!std::strncmp(value, "yes", 3) || !std::strncmp(value, "no", 2)))
                yes_no(value, s.gamma);
            else known = false;
        }
        // Lines with no '=' and unknown keys end up here. The line is cut at its first control or
        // non-ASCII character, so its newline is not printed.
        if (!known) {
            for (char* p = line; *p; ++p) {
                unsigned char c = static_cast<unsigned char>(*p);
                if (c < 32 || c >= 127) {   // control characters, DEL and anything above
                    *p = '\0';
                    break;
                }
            }
            std::printf("Parsing error \"%s\" ignored.\n", line);
        }
    }
    file_close(f);
    return s;
}

// Picks the first mode whose width, height and depth all match exactly. When double buffering is
// wanted, that mode must also have flag bit 1 set. Modes whose info cannot be read are skipped. On
// failure it returns 0 and leaves *mode untouched.
int device3d_choose_mode(int32_t width, int32_t height, int32_t depth, int32_t double_buffer, int32_t* mode) {
    int32_t count = rw_device_query(RW_QUERY_MODE_COUNT);
    for (int32_t i = 0; i < count; ++i) {
        rw_device_mode_info info{};
        if (!rw_device_control(RW_CONTROL_MODE_INFO, i, &info)) continue;
        if (info.width != width || info.height != height || info.depth != depth) continue;
        if (double_buffer && !(info.flags & 1)) continue;
        *mode = i;
        return 1;
    }
    return 0;
}

// The steps run in a fixed order: read the settings, register the hooks, open the kit, choose and
// open a device, find the mode, apply the four controls, start. Each failure returns its own code.
// *status is zeroed first and gets the start reason only when the start itself fails.
int device3d_start(const char* device_name, int32_t* status, const char* file_name) {
    g_settings = device3d_read_settings(file_name);
    const device3d_settings& s = g_settings;
    if (status != nullptr) *status = 0;
    device3d_register_kit_hooks();
    if (!rw_kit_open()) {
        std::printf("Cant start the library\n");
        return DEVICE3D_NO_KIT;
    }
    rw_device_list list = rw_device_names();
    rw_device_requirement req{};
    req.depth = static_cast<uint8_t>(s.depth);
    if (s.double_buffer) req.flags |= RW_REQUIRE_DOUBLE;
    if (s.zbuffer_depth != 0) {
        req.flags |= RW_REQUIRE_ZBUFFER;
        req.zbuffer_depth = static_cast<uint8_t>(s.zbuffer_depth);
    }
    if (s.texture_size != 0) {
        // The device takes the side as a power of two; any other size asks for one it cannot give.
        int shift = 0;
        while ((1 << shift) < s.texture_size && shift < 16) ++shift;
        req.texture_size = (1 << shift) == s.texture_size ? static_cast<uint8_t>(shift) : 0xff;
    }
    int32_t chosen = rw_device_choose(list, req, device_name);
    if (chosen < 0) {
        std::printf("Cant find a suitable device\n");
        rw_kit_close();
        return DEVICE3D_NO_DEVICE;
    }
    if (!rw_device_open(chosen)) {
        std::printf("Cant open the device\n");
        return DEVICE3D_OPEN_FAILED;
    }
    int32_t mode = 0;
    if (!device3d_choose_mode(s.width, s.height, s.depth, s.double_buffer, &mode)) {
        rw_device_release();
        rw_kit_close();
        return DEVICE3D_NO_MODE;
    }
    // The mode is set before the double buffering, gamma and DAC size controls that follow it.
    rw_device_control(RW_CONTROL_SET_MODE, mode, nullptr);
    rw_device_control(RW_CONTROL_DOUBLE, s.double_buffer, nullptr);
    rw_device_control(RW_CONTROL_GAMMA, s.gamma, nullptr);
    rw_device_control(RW_CONTROL_DAC_SIZE, s.dac_size, nullptr);
    int32_t reason = 0;
    if (!rw_device_start(&reason)) {
        std::printf("Cant start the device \n");
        if (status != nullptr) *status = reason;
        rw_device_release();
        rw_kit_close();
        return DEVICE3D_START_FAILED;
    }
    return DEVICE3D_OK;
}
