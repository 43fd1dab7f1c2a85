// The pilot file's reader: the stored layout parsed, and the Control Center's copy of a pilot's career.
#include "control_center/pilot_file.h"

#include "control_center/list_file.h"
#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "sim/bkp.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

cc_pilot_file_record cc_pilot_file;

namespace {

struct plt_cursor {
    const char* data;
    size_t size;
    size_t at;

    const char* take(size_t n) {
        if (size - at < n) return nullptr;
        const char* p = data + at;
        at += n;
        return p;
    }
    template <typename T>
    bool copy(T& out) {
        const char* p = take(sizeof out);
        if (p != nullptr) std::memcpy(static_cast<void*>(&out), p, sizeof out);
        return p != nullptr;
    }
    // A name field: its characters up to a NUL inside it.
    bool field(std::string& out, size_t width) {
        const char* p = take(width);
        if (p != nullptr) out.assign(p, strnlen(p, width));
        return p != nullptr;
    }
};

// A file-name field with every blank removed.
std::string packed_name(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

bool not_blank(const std::string& field) { return field.find_first_not_of(' ') != std::string::npos; }

// A callsign or name field as the scorekeeper writes one: the whole field, blank-padded, of
// printable characters (a NUL or a control byte in it is damage, and a name read short of it
// would be another pilot's).
bool name_field_valid(const std::string& field) {
    return field.size() == PLT_SHORT_FIELD && not_blank(field) && list_file_printable(field);
}

bool date_valid(const plt_date& d) {
    return d.day >= 1 && d.day <= 31 && d.month >= 1 && d.month <= 12 && d.year >= 0 && d.year <= PLT_YEAR_MAX;
}

bool counts_valid(std::initializer_list<int32_t> counts) {
    return std::all_of(counts.begin(), counts.end(), [](int32_t n) { return n >= 0; });
}

// A flight time a flight's clock could have counted; a NaN fails the comparison too.
bool flight_time_valid(float seconds) { return seconds >= 0.0f && seconds <= FLIGHT_TIME_MAX; }

// A career the scorekeeper could have written.
bool header_valid(const plt_file_record& f) {
    const pilot_career_block& c = f.career;
    return name_field_valid(f.callsign) && name_field_valid(f.name) && c.rank < PILOT_RANKS && c.pilot_state < PILOT_STATES &&
           date_valid(c.rank_date) && flight_time_valid(c.flight_time) &&
           counts_valid({c.missions_completed, c.air_kills, c.surface_kills, c.friendly_kills, c.aircraft_lost,
                         c.missile_hits, c.missile_misses, c.gun_hits, c.gun_misses, c.bomb_hits, c.bomb_misses}) &&
           std::all_of(std::begin(c.medals), std::end(c.medals), [](int32_t n) { return n >= 0; });
}

bool result_valid(const mission_result_block& r) { return date_valid(r.flight_date) && plt_flight_result_valid(r); }

void take_settings_names() {
    cc_pilot_file.callsign = settings_text(settings_block.pilot_callsign);
    cc_pilot_file.name = settings_text(settings_block.pilot_name);
}

// The pilot files whose restore the Control Center has offered this run.
std::vector<std::string> g_backups_offered;

std::string shown_name(const std::string& path) { return file_display_name(path.c_str()); }

}  // namespace

std::string plt_field_text(const std::string& field) {
    return field.substr(std::min(field.find_first_not_of(' '), field.size()));
}

bool plt_flight_result_valid(const mission_result_block& r) {
    return flight_time_valid(r.flight_time) && r.aircraft < AIRCRAFT_STATES && r.success <= 1 &&
           counts_valid({r.air_kills, r.surface_kills, r.friendly_kills, r.missile_hits, r.missile_misses, r.gun_hits,
                         r.gun_misses, r.bomb_hits, r.bomb_misses}) &&
           std::all_of(std::begin(r.medals), std::end(r.medals), [](int32_t n) { return n >= 0; });
}

plt_read_step plt_parse(const char* data, size_t size, plt_file_record& out) {
    out = {};
    plt_cursor in{data, size, 0};
    if (!in.field(out.callsign, PLT_SHORT_FIELD) || !in.field(out.name, PLT_SHORT_FIELD) || !in.copy(out.career) ||
        !header_valid(out))
        return PLT_READ_CAREER;
    int32_t count = 0;
    if (!in.copy(count) || count < 0) return PLT_READ_COUNT;
    // Entries are made as they are read, so a count larger than the file ends at the first
    // entry it lacks, with nothing made for the rest.
    for (int32_t i = 0; i < count; ++i) {
        plt_mission_entry& e = out.entries.emplace_back();
        if (!in.field(e.theater, PLT_LONG_FIELD) || !in.field(e.mission, PLT_LONG_FIELD) || !in.copy(e.result) ||
            !result_valid(e.result))
            return PLT_READ_RESULT;
        int32_t shots = 0;
        if (!in.copy(shots) || shots < 0 || shots > SHOT_LOG_MAX) return PLT_READ_SHOT_COUNT;
        e.shots.resize(static_cast<size_t>(shots));
        for (shot_record& s : e.shots)
            if (!in.copy(s)) return PLT_READ_SHOTS;
    }
    // Bytes past the last counted entry mean a count that lost entries: read as a whole, shorter
    // career, the next flight would write it so and its backup would copy it.
    if (in.at != size) return PLT_READ_COUNT;
    return PLT_READ_WHOLE;
}

plt_read_step plt_read_file(const char* path, plt_file_record& out, std::string* bytes) {
    out = {};
    std::string text;
    switch (list_file_read(path, text)) {
    case list_file_status::missing: return PLT_MISSING;
    case list_file_status::unreadable: return PLT_UNREADABLE;
    case list_file_status::read: break;
    }
    const plt_read_step step = plt_parse(text.data(), text.size(), out);
    if (bytes != nullptr) *bytes = std::move(text);
    return step;
}

std::string plt_backup_name(const std::string& path) {
    char backup[BACKUP_NAME_SIZE];
    return backup_name(path.c_str(), backup, sizeof backup) ? std::string(backup) : std::string();
}

bool plt_backup_whole(const std::string& path) {
    const std::string backup = plt_backup_name(path);
    plt_file_record file;
    return !backup.empty() && plt_read_file(backup.c_str(), file) == PLT_READ_WHOLE;
}

std::optional<std::string> plt_stored_name(const std::string& path) {
    plt_file_record file;
    if (plt_read_file(path.c_str(), file) == PLT_READ_WHOLE) return plt_field_text(file.name);
    const std::string backup = plt_backup_name(path);
    if (!backup.empty() && plt_read_file(backup.c_str(), file) == PLT_READ_WHOLE) return plt_field_text(file.name);
    return std::nullopt;
}

bool plt_backup_offered(const std::string& path) {
    const std::string resolved = resolve_path(path.c_str());
    return !resolved.empty() &&
           std::find(g_backups_offered.begin(), g_backups_offered.end(), resolved) != g_backups_offered.end();
}

void plt_offer_backup(const std::string& path) {
    if (!plt_backup_offered(path)) g_backups_offered.emplace_back(resolve_path(path.c_str()));
}

void plt_raise_corrupt(plt_read_step step, const std::string& path) {
    const std::string name = shown_name(path);
    if (step == PLT_UNREADABLE) raise_fatal(("FILE IO ERROR [SKP]. Could not open pilot scoring file, " + name).c_str());
    // Deleting the file would start a new career in its place, which the next flight would copy
    // over a backup that a restore could still bring back.
    const std::string remedy = step == PLT_MISSING || plt_backup_whole(path)
                                   ? "Restore from backup " + shown_name(plt_backup_name(path)) + " over "
                                   : "Delete ";
    const std::string what = step == PLT_MISSING ? "FILE IO ERROR [SKP]. PLT file not found. "
                                                 : "FILE IO ERROR [SKP." + std::to_string(static_cast<int>(step)) +
                                                       "]. PLT file corrupted. ";
    raise_fatal((what + remedy + name).c_str());
}

void cc_read_pilot_file(const char* path) {
    cc_pilot_file = {};
    plt_file_record file;
    const plt_read_step step = plt_read_file(path, file);
    if (step == PLT_MISSING) {
        take_settings_names();
        return;
    }
    if (step != PLT_READ_WHOLE) plt_raise_corrupt(step, path);

    cc_pilot_file.present = 1;
    cc_pilot_file.callsign = plt_field_text(file.callsign);
    cc_pilot_file.name = plt_field_text(file.name);
    cc_pilot_file.career = file.career;
    cc_pilot_file.entries.reserve(file.entries.size());
    for (plt_mission_entry& e : file.entries)
        cc_pilot_file.entries.push_back({packed_name(e.theater), packed_name(e.mission), e.result, std::move(e.shots)});
    cc_build_theater_list();
}

void cc_build_theater_list() {
    cc_pilot_file.theaters.clear();
    for (const cc_pilot_entry& e : cc_pilot_file.entries)
        if (std::find(cc_pilot_file.theaters.begin(), cc_pilot_file.theaters.end(), e.theater) ==
            cc_pilot_file.theaters.end())
            cc_pilot_file.theaters.push_back(e.theater);
}
