// Starting the 3D kit's display device from the device settings file.
#pragma once

#include <cstdint>

// The settings read from the device file, with their defaults.
struct device3d_settings {
    int32_t width = 320;
    int32_t height = 200;
    int32_t depth = 8;
    int32_t double_buffer = 0;
    int32_t gamma = 0;
    int32_t dac_size = 6;
    int32_t zbuffer_depth = 0;
    int32_t texture_size = 0;
};

// Results of device3d_start.
constexpr int DEVICE3D_OK = 0, DEVICE3D_NO_MODE = 1, DEVICE3D_START_FAILED = 2, DEVICE3D_OPEN_FAILED = 3,
              DEVICE3D_NO_DEVICE = 4, DEVICE3D_NO_KIT = 5;

int device3d_start(const char* device_name, int32_t* status, const char* file_name);
int device3d_choose_mode(int32_t width, int32_t height, int32_t depth, int32_t double_buffer, int32_t* mode);
// The settings a 3D device file holds (the file read alone, for checks).
device3d_settings device3d_read_settings(const char* file_name);
// Registers the model reader, the search path and the image reader with the kit.
void device3d_register_kit_hooks();
