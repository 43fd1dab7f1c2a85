// The pilot file as the scorekeeper writes it: the stored layout, the entry of a mission, the
// safe rewrite through the file's "TMP" name, and the backup copy taken as a flight begins.
#include "control_center/skp_internal.h"

#include "control_center/pilots.h"
#include "frame/error.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "sim/te.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

template <typename T>
void put(std::string& out, const T& record) {
    out.append(reinterpret_cast<const char*>(&record), sizeof record);
}

std::string pilot_file_name() { return settings_text(settings_block.pilot_file_path); }

// The temporary name: the last three characters of the pilot file's name become "TMP".
std::string temp_pilot_name(const std::string& name) {
    constexpr size_t TEMP_NAME_MIN = 5;
    if (name.size() < TEMP_NAME_MIN) {
        // No pilot file named at all: the settings file that should name it is at fault.
        if (name.empty()) raise_error_code("FILE IO ERROR [SKP]. Bad temp pilot file name, ", SETTINGS_FILE_NAME, ERR_NONE);
        skp_file_error("Bad temp pilot file name, ", name);
    }
    return name.substr(0, name.size() - 3) + "TMP";
}

}  // namespace

std::string skp_name_field(const std::string& name, int width) {
    const std::string text = name.substr(0, static_cast<size_t>(width));
    return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

std::string skp_strip_drive(const std::string& name) {
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

std::string skp_shown_name(const std::string& name) { return file_display_name(name.c_str()); }

void skp_file_error(const char* what, const std::string& name) {
    const std::string message = std::string("FILE IO ERROR [SKP]. ") + what + skp_shown_name(name);
    raise_fatal(message.c_str());
}

void plt_format_entry(std::string& out, const plt_mission_entry& e) {
    out += skp_name_field(e.theater, PLT_LONG_FIELD);
    out += skp_name_field(e.mission, PLT_LONG_FIELD);
    put(out, e.result);
    put(out, static_cast<int32_t>(e.shots.size()));
    for (const shot_record& s : e.shots) put(out, s);
}

std::string plt_format(const plt_file_record& file) {
    std::string out = skp_name_field(file.callsign, PLT_SHORT_FIELD) + skp_name_field(file.name, PLT_SHORT_FIELD);
    put(out, file.career);
    put(out, static_cast<int32_t>(file.entries.size()));
    for (const plt_mission_entry& e : file.entries) plt_format_entry(out, e);
    return out;
}

bool skp_read_pilot_file(plt_file_record& out) {
    const std::string name = pilot_file_name();
    const plt_read_step step = plt_read_file(name.c_str(), out);
    if (step == PLT_READ_WHOLE) return true;
    // Only a pilot file that is not there makes a new pilot. One that is there but cannot be read
    // or is damaged would be written over with a new career, and the old one lost. Without a
    // flight nothing is written: the file stays for the Control Center, which names it and offers
    // the backup, instead of ending a start that only looked.
    if (step != PLT_MISSING && flight_flown) {
        if (step == PLT_UNREADABLE) skp_file_error("Could not open pilot scoring file, ", name);
        plt_raise_corrupt(step, name);
    }
    out = {};
    return false;
}

bool skp_pilot_file_ours(bool say) {
    const std::string pilot = settings_text(settings_block.pilot_name);
    const std::string name = pilot_file_name();
    // A career with no name is one the pilot file's reader refuses. (Settings that name no pilot
    // file either are told where the file's temporary name is made.)
    if (pilot.empty() && !name.empty()) {
        if (say) error_note_file("Flight not recorded, no pilot is named", SETTINGS_FILE_NAME);
        return false;
    }
    const std::optional<std::string> stored = plt_stored_name(name);
    if (!stored || *stored == pilot) return true;
    if (say) error_note_file(("Flight of \"" + pilot + "\" not recorded, the pilot file is \"" + *stored + "\"'s").c_str(), name.c_str());
    return false;
}

void skp_backup_pilot_file(bool new_career_allowed) {
    // Another pilot's backup is his own; the flight's end says why nothing of this one is kept.
    if (!skp_pilot_file_ours(false)) return;
    const std::string name = pilot_file_name();
    const std::string backup = plt_backup_name(name);
    if (backup.empty()) return;
    plt_file_record file;
    std::string bytes;
    const plt_read_step step = plt_read_file(name.c_str(), file, &bytes);
    // A pilot file gone while its backup holds a career: a new one started here would be copied
    // over that backup by the next flight. The Control Center says so and offers the restore; a
    // flight it did not offer it to is refused before anything is flown or written.
    if (step == PLT_MISSING && !new_career_allowed && !plt_backup_offered(name) && plt_backup_whole(name))
        plt_raise_corrupt(PLT_MISSING, name);
    // Only a whole career replaces the one kept: a damaged file would take the good copy with it.
    if (step != PLT_READ_WHOLE) return;
    // A copy that cannot be made costs the flight nothing; the old copy stays whole.
    if (write_whole_file(backup.c_str(), bytes.data(), static_cast<int32_t>(bytes.size())) != 1)
        error_note_file("Could not write pilot file backup", backup.c_str());
}

pilot_career_block skp_new_career() {
    pilot_career_block c{};
    c.rank_date = {settings_block.flight_day, settings_block.flight_month, settings_block.flight_year};
    return c;
}

std::string skp_theater_field() { return skp_name_field(settings_text(settings_block.theater_file_name), PLT_LONG_FIELD); }
std::string skp_mission_field() {
    return skp_name_field(settings_text(settings_block.main_mission_file_name), PLT_LONG_FIELD);
}

bool skp_same_mission(const plt_mission_entry& a, const std::string& theater, const std::string& mission) {
    // The stored fields compare as they stand, padding and all.
    return skp_name_field(a.theater, PLT_LONG_FIELD) == theater &&
           skp_strip_drive(skp_name_field(a.mission, PLT_LONG_FIELD)) == skp_strip_drive(mission);
}

int skp_remove_stale_temp_files() {
    // The pilot file's temporary name carries no process id: a run killed between its write
    // and its rename leaves it, and the pilot file beside it is still the whole old one.
    namespace fs = std::filesystem;
    const std::string folder = resolve_path(PILOTS_DIRECTORY);
    if (folder.empty()) return 0;
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        constexpr size_t STEM = 4, DIGITS = 4;
        if (name.size() != STEM + DIGITS + 4 || strncasecmp(name.c_str(), "tvnp", STEM) != 0 ||
            strcasecmp(name.c_str() + STEM + DIGITS, ".tmp") != 0)
            continue;
        bool digits = true;
        for (size_t i = STEM; i < STEM + DIGITS; ++i) digits = digits && name[i] >= '0' && name[i] <= '9';
        std::error_code type_ec;
        if (digits && it->is_regular_file(type_ec) && fs::remove(it->path(), type_ec)) ++removed;
    }
    return removed;
}

void skp_commit_pilot_file(const std::string& bytes, bool restoring) {
    const std::string name = pilot_file_name();
    const std::string temp = temp_pilot_name(name);
    const std::string resolved_temp = resolve_path(temp.c_str());
    const std::string resolved = resolve_path(name.c_str());
    // A name that leaves the data tree came from the settings file: the line names it.
    if (resolved_temp.empty() || resolved.empty())
        for (const std::string& refused : {temp, name}) error_note_name_origin(refused.c_str(), SETTINGS_FILE_NAME);
    FILE* f = resolved_temp.empty() || resolved.empty() ? nullptr : std::fopen(resolved_temp.c_str(), "wb");
    if (f == nullptr) {
        if (restoring) skp_file_error("Could not open pilot scoring file, ", name);
        skp_file_error("Could not open temp pilot scoring file, ", temp);
    }
    file_write_point();
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // On the disc before the rename, so a crash leaves the old career or the new one, whole.
    ok = std::fflush(f) == 0 && fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::remove(resolved_temp.c_str());
        skp_file_error("Could not write temp pilot scoring file, ", temp);
    }
    // Renamed over the old file, never after deleting it: a failed rename keeps the old career
    // and leaves the new one in the temporary file.
    file_write_point();
    if (std::rename(resolved_temp.c_str(), resolved.c_str()) != 0)
        skp_file_error("Could not rename temp pilot scoring file, ", temp);
}
