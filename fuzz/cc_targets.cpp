// Fuzz target of the Control Center's theater file reader.
#include "harness.h"

#include "control_center/theater.h"
#include "frame/misc.h"

#include <cstring>

void fuzz_theater(const uint8_t* data, size_t size) {
    fuzz_world_fixture();
    fuzz_write("theater/fuzz.thr", data, size);
    fuzz_run(
        [] {
            theater_list.fill(nullptr);
            selected_theater = -1;
            theater_scan();
            for (int i = 0; i < THEATER_MAX; ++i) {
                const theater_record* t = theater_list[static_cast<size_t>(i)];
                if (t == nullptr) continue;
                // Fields the pages show and copy as strings.
                for (const char* field : {t->name, t->saved_dir, t->path})
                    if (strnlen(field, THEATER_FIELD_SIZE) == THEATER_FIELD_SIZE) fuzz_finding("a theater field without its end");
                for (const char* text : {t->description, t->picture, t->mission_section, t->height_field_file, t->object_list})
                    if (text != nullptr) (void)std::strlen(text);
                selected_theater = i;
                theater_select(i);
            }
            theater_free_list();
            free_path_buffers();
        },
        [] {
            theater_free_list();
            theater_list.fill(nullptr);
            selected_theater = -1;
            free_path_buffers();
        });
}
