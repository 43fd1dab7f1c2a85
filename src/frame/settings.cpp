// The settings file "hd:qm_exp.dat": one 728-byte image of the settings block.
#include "frame/settings.h"

#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

settings_block_record settings_block{};

void settings_load(int memory_class) {
    int32_t length = 0;
    char* data = read_whole_file(SETTINGS_FILE_NAME, &length);
    std::memset(&settings_block, 0, sizeof settings_block);
    if (data != nullptr) {
        // A short file fills what it holds; the rest stays zero, and a detail level the file
        // does not reach counts as unset.
        std::memcpy(&settings_block, data, static_cast<size_t>(std::min<int32_t>(length, SETTINGS_BLOCK_SIZE)));
        if (length < static_cast<int32_t>(offsetof(settings_block_record, detail_level) + sizeof(int32_t)))
            settings_block.detail_level = -1;
        data = mfree(data);
    } else {
        settings_block.detail_level = -1;
    }
    settings_block.reserved_setting = 0;
    if (settings_block.detail_level == -1) settings_block.detail_level = memory_class;
    settings_bring_into_range(settings_block);
}

void settings_bring_into_range(settings_block_record& s) {
    // The Control Center's own repairs where it has one (a volume or a kind out of range goes
    // back to its default), the nearest value in range elsewhere.
    for (int32_t* volume : {&s.cue_volume, &s.tone_volume, &s.master_volume})
        if (*volume < 0 || *volume > SETTINGS_VOLUME_MAX) *volume = SETTINGS_VOLUME_DEFAULT;
    // The preferences page's own rule: a detail level out of range reads as 0, not as its nearest end.
    if (s.detail_level != -1 && (s.detail_level < 0 || s.detail_level > SETTINGS_DETAIL_MAX)) s.detail_level = 0;
    if (s.joystick_kind > SETTINGS_JOYSTICK_KIND_MAX) s.joystick_kind = 0;
    for (uint8_t* fitted : {&s.pedals_fitted, &s.analog_throttle_fitted})
        if (*fitted != 1) *fitted = 0;
    for (int i = 0; i < REALISM_OPTION_COUNT; ++i) {
        uint8_t& option = s.realism_options[i];
        if (i < REALISM_SWITCH_COUNT) {
            if (option != 1) option = 0;
        } else {
            option = std::min<uint8_t>(option, REALISM_LEVEL_MAX);
        }
    }
    for (store_station_entry& station : s.loadout_block)
        station.count = std::clamp(station.count, 0, STATION_STORES_MAX);
    for (axis_calibration_record& axis : s.joystick_calibration) {
        for (int32_t* raw : {&axis.minimum, &axis.maximum, &axis.centre}) *raw = std::clamp(*raw, 0, CALIBRATION_RAW_MAX);
        if (axis.dead_zone_percent < 0 || axis.dead_zone_percent > CALIBRATION_DEAD_ZONE_MAX) axis.dead_zone_percent = 0;
        if (axis.curve < 0 || axis.curve > CALIBRATION_CURVE_MAX) axis.curve = 0;
        // A gain of NaN shapes nothing, as the axis reader takes it.
        axis.gain = std::isnan(axis.gain) ? 0.0f : std::clamp(axis.gain, 0.0f, CALIBRATION_GAIN_MAX);
    }
    throttle_calibration_record& t = s.throttle_calibration;
    for (int32_t* raw : {&t.reference, &t.idle, &t.detent, &t.full}) *raw = std::clamp(*raw, 0, CALIBRATION_RAW_MAX);
}

void settings_save() {
    // The run goes on with the settings in memory; the exit report says they were not kept.
    if (write_whole_file(SETTINGS_FILE_NAME, &settings_block, SETTINGS_BLOCK_SIZE) != 1)
        error_note_file("Could not write settings file", SETTINGS_FILE_NAME);
}
