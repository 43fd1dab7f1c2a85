// The settings file "hd:qm_exp.dat": one 728-byte image of the settings block.
#include "frame/settings.h"

#include "frame/error.h"
#include "frame/misc.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

settings_block_record settings_block{};
settings_file_state settings_load_state = settings_file_state::missing;

namespace {

// Kept copies of damaged files are never written over: a player who finds one has a reason to
// look at it, and the next damage must not take it away.
constexpr int SETTINGS_KEPT_MAX = 100;

// Set when the file on disc is one the start could not read or keep: the run's settings are
// then not written over it.
bool g_file_left_alone = false;

struct settings_file_bytes {
    settings_file_state state;
    std::array<char, SETTINGS_BLOCK_SIZE> block;
    long length;        // the file's whole length, for a damaged one
    int read_error;     // errno, for an unreadable one
};

// One byte more than the block is read: enough to tell a file of the block's length from any
// other without taking the whole of a file that may be anything.
settings_file_bytes settings_read_file() {
    settings_file_bytes file{};
    errno = 0;
    FILE* f = file_open(SETTINGS_FILE_NAME, "rb");
    if (f == nullptr) {
        file.read_error = errno;
        file.state = errno == 0 || errno == ENOENT || errno == ENOTDIR ? settings_file_state::missing
                                                                         : settings_file_state::unreadable;
        return file;
    }
    std::array<char, SETTINGS_BLOCK_SIZE + 1> bytes{};
    errno = 0;
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    if (std::ferror(f) != 0) {
        file.read_error = errno != 0 ? errno : EIO;
        file.state = settings_file_state::unreadable;
        file_close(f);
        return file;
    }
    file.length = static_cast<long>(got);
    if (got > SETTINGS_BLOCK_SIZE && std::fseek(f, 0, SEEK_END) == 0) file.length = std::max(std::ftell(f), file.length);
    file_close(f);
    if (got != SETTINGS_BLOCK_SIZE) {
        file.state = settings_file_state::damaged;
        return file;
    }
    file.state = settings_file_state::read;
    std::memcpy(file.block.data(), bytes.data(), SETTINGS_BLOCK_SIZE);
    return file;
}

// The name a damaged file is kept under: its own stem with ".bad", then numbered ones beside it,
// as a DOS name could hold them ("hd:qm_exp.bad", "hd:qm_exp1.bad", ...).
std::string settings_kept_candidate(int number) {
    const std::string name = SETTINGS_FILE_NAME;
    const std::string stem = name.substr(0, name.rfind('.'));
    return stem + (number == 0 ? "" : std::to_string(number)) + ".bad";
}

// Renames the damaged file to the first kept name not yet taken; false, with the reason, when
// none is free or the rename fails.
bool settings_keep_damaged(std::string& kept, std::string& reason) {
    const std::string from = resolve_path(SETTINGS_FILE_NAME);
    for (int number = 0; number < SETTINGS_KEPT_MAX; ++number) {
        const std::string candidate = settings_kept_candidate(number);
        const std::string to = resolve_path(candidate.c_str());
        std::error_code ec;
        if (to.empty() || std::filesystem::exists(std::filesystem::symlink_status(to, ec))) continue;
        if (std::rename(from.c_str(), to.c_str()) != 0) {
            reason = std::strerror(errno);
            return false;
        }
        kept = candidate;
        return true;
    }
    reason = "every name to keep it under is taken";
    return false;
}

}  // namespace

const char* settings_file_box_text(settings_file_state state) {
    switch (state) {
    case settings_file_state::damaged: return "SETTINGS FILE IS DAMAGED!";
    case settings_file_state::unreadable: return "SETTINGS FILE IS UNREADABLE!";
    default: return "";
    }
}

void settings_load(int memory_class) {
    const settings_file_bytes file = settings_read_file();
    settings_load_state = file.state;
    g_file_left_alone = false;
    std::memset(&settings_block, 0, sizeof settings_block);
    switch (file.state) {
    case settings_file_state::read:
        std::memcpy(&settings_block, file.block.data(), sizeof settings_block);
        break;
    case settings_file_state::missing:
        settings_block.detail_level = -1;
        break;
    case settings_file_state::damaged: {
        // A byte lost or added moves every field after it: read as it lies, the file would give
        // values the player never chose, and the next save would make them his. The run takes
        // the settings of a first start instead, and the file stays for him to look at.
        settings_block.detail_level = -1;
        const std::string damage = "Settings file of " + std::to_string(file.length) + " bytes, not " +
                                   std::to_string(SETTINGS_BLOCK_SIZE) + ", ";
        std::string kept, reason;
        if (settings_keep_damaged(kept, reason)) {
            error_note_file((damage + "kept as " + file_display_name(kept.c_str()) +
                             " and the defaults used")
                                .c_str(),
                            SETTINGS_FILE_NAME);
        } else {
            g_file_left_alone = true;
            error_note_file((damage + "could not be kept (" + reason + "): left as it is, the defaults used and not saved")
                                .c_str(),
                            SETTINGS_FILE_NAME);
        }
        break;
    }
    case settings_file_state::unreadable:
        // What cannot be read may still be the player's: nothing is written over it.
        settings_block.detail_level = -1;
        g_file_left_alone = true;
        error_note_file(("Could not read settings file (" + std::string(std::strerror(file.read_error)) +
                         "): left as it is, the defaults used and not saved")
                            .c_str(),
                        SETTINGS_FILE_NAME);
        break;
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
    if (g_file_left_alone) return;
    // The run goes on with the settings in memory; the exit report says they were not kept.
    if (write_whole_file(SETTINGS_FILE_NAME, &settings_block, SETTINGS_BLOCK_SIZE) != 1)
        error_note_file("Could not write settings file", SETTINGS_FILE_NAME);
}
