// Fuzz targets of the Control Center's readers: theater files, the pilot roster and pilot files.
#include "harness.h"

#include "control_center/pilot_file.h"
#include "control_center/pilots.h"
#include "control_center/theater.h"
#include "frame/misc.h"
#include "frame/settings.h"

#include <algorithm>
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

void fuzz_roster(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    fuzz_write("pilots/callsign.lst", std::string("Anvil\r\nBrimstone\r\n#"));
    fuzz_write("pilots/pilots.lst", data, size);
    fuzz_run([] {
        settings_block = {};
        pilot_read_roster();
        if (pilot_roster.count < 0 || pilot_roster.count > PILOT_ROSTER_MAX) fuzz_finding("a roster count out of range");
        for (int i = 0; i < pilot_roster.count; ++i) {
            const pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(i)];
            if (strnlen(e.name, PILOT_NAME_SIZE) == PILOT_NAME_SIZE || strnlen(e.file, PILOT_FILE_SIZE) == PILOT_FILE_SIZE ||
                strnlen(e.picture, PILOT_PICTURE_SIZE) == PILOT_PICTURE_SIZE)
                fuzz_finding("a roster field without its end");
        }
        // What is written reads back as the same roster.
        const std::string written = pilot_roster_text();
        if (!pilot_write_roster()) return;
        pilot_read_roster();
        if (pilot_roster_text() != written) fuzz_finding("the written roster reads back differently");
    });
}

void fuzz_pilot_file(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    fuzz_write("pilots/fuzz.plt", data, size);
    fuzz_run(
        [] {
            settings_block = {};
            cc_read_pilot_file("hd:pilots\\fuzz.plt");
            if (cc_pilot_file.callsign.size() > PLT_SHORT_FIELD || cc_pilot_file.name.size() > PLT_SHORT_FIELD)
                fuzz_finding("a name longer than its field");
            for (const cc_pilot_entry& e : cc_pilot_file.entries) {
                if (e.shots.size() > SHOT_LOG_MAX) fuzz_finding("more shots than a log holds");
                if (e.theater.size() > PLT_LONG_FIELD || e.mission.size() > PLT_LONG_FIELD) fuzz_finding("a long name");
                if (std::find(cc_pilot_file.theaters.begin(), cc_pilot_file.theaters.end(), e.theater) ==
                    cc_pilot_file.theaters.end())
                    fuzz_finding("an entry's theater missing from the theater list");
            }
            cc_pilot_file = {};
        },
        [] { cc_pilot_file = {}; });
}
