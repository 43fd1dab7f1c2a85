// The surface entity module: the module's entry points.
#pragma once

#include <cstdint>

constexpr int SE_MAX_ENTITIES = 140;
// The surface entities in file order: static targets, then sites, then moving units.
struct se_list_record {
    int32_t count;
    int32_t entity[SE_MAX_ENTITIES];
};
extern se_list_record se_list;

void se_init();
void se_restore();
void se_save();
void se_update();
void se_handle_message(uint32_t code, const void* payload);
