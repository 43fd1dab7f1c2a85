// The briefing entity files: the selected mission's surface entity, ownship, aircraft and air base
// files read into the briefing tables, and the groups the mission's entities use flagged.
#include "control_center/missions_briefing.h"

#include "control_center/missions.h"
#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "view/group.h"

#include <cstring>
#include <vector>

briefing_table<BRIEFING_SURFACE_MAX, BRIEFING_STATIC_SIZE> missions_static_targets{};
briefing_table<BRIEFING_SURFACE_MAX, BRIEFING_SITE_SIZE> missions_threat_sites{};
briefing_table<BRIEFING_SURFACE_MAX, BRIEFING_MOVING_SIZE> missions_moving_targets{};
briefing_table<BRIEFING_AIRCRAFT_MAX, BRIEFING_AIRCRAFT_SIZE> missions_aircraft{};
briefing_table<BRIEFING_AIR_BASES_MAX, BRIEFING_AIR_BASE_SIZE> missions_air_bases{};
std::array<uint8_t, BRIEFING_OWNSHIP_SIZE> missions_ownship_block{};

namespace {

constexpr size_t NAME_FIELD = 10;
constexpr int RUNWAYS_MAX = 4, RUNWAY_SIZE = 64, STATIONS_MAX = 5, LINKED_MAX = 4;

// The whole file, read and released at once; one that cannot be read ends the program.
std::vector<uint8_t> whole_file(const char* file, const char* not_found) {
    int32_t length = 0;
    char* text = read_whole_file(file, &length);
    if (text == nullptr) raise_brosk_error(not_found, file, ERR_FILE_NOT_FOUND);
    std::vector<uint8_t> bytes(text, text + length);
    mfree(text);
    return bytes;
}

// Pieces of a file copied into records; a file that ends early, or whose count would overfill the
// record it lands in, is damaged and ends the program naming it.
struct briefing_reader {
    std::vector<uint8_t> bytes;
    const char* file;
    const char* damaged;
    size_t at = 0;

    [[noreturn]] void bad() const { raise_brosk_error(damaged, file, ERR_GENERAL); }
    void copy(uint8_t* out, size_t n) {
        if (bytes.size() - at < n) bad();
        std::memcpy(out, bytes.data() + at, n);
        at += n;
    }
    template <size_t N>
    void copy(std::array<uint8_t, N>& record, size_t offset, size_t n) {
        if (offset + n > N) bad();
        copy(record.data() + offset, n);
    }
    // The count a file starts with: more than its table holds is damage.
    int32_t file_count(int32_t most) {
        int32_t n = 0;
        copy(reinterpret_cast<uint8_t*>(&n), 4);
        if (n < 0 || n > most) bad();
        return n;
    }
    int32_t section_count(const char* too_many, int32_t limit) {
        int32_t n = 0;
        copy(reinterpret_cast<uint8_t*>(&n), 4);
        if (n >= limit) raise_error_code(too_many, file, ERR_NONE);   // the message keeps its words; the line names the file
        if (n < 0) bad();
        return n;
    }
    // A count the file put inside a record's piece, checked against the list that follows it.
    template <size_t N>
    int32_t inner_count(const std::array<uint8_t, N>& record, size_t offset, int32_t most) const {
        int32_t n = 0;
        std::memcpy(&n, record.data() + offset, 4);
        if (n < 0 || n > most) bad();
        return n;
    }
    template <size_t N>
    void copy_list(std::array<uint8_t, N>& record, size_t count_at, size_t list_at, size_t item, int32_t most) {
        copy(record, list_at, item * static_cast<size_t>(inner_count(record, count_at, most)));
    }
    // The pieces a site and a moving target share: the entity, the `head` bytes of its defence
    // that end with the count of its linked sites, that list, its target list, then the threshold
    // the file holds after the lists but the record keeps beside the entity.
    template <size_t N>
    void armed_entity(std::array<uint8_t, N>& record, size_t head) {
        const size_t linked_count = 44 + head - 4, linked = 44 + head, target_count = linked + 16;
        copy(record, 0, 40);
        copy(record, 44, head);
        copy_list(record, linked_count, linked, 4, LINKED_MAX);
        copy(record, target_count, 4);
        copy_list(record, target_count, target_count + 4, 4, BRIEFING_LIST_MAX);
        copy(record, 40, 4);
    }
    // A name field: its text up to the field's end, always followed by a NUL in the record.
    template <size_t N>
    void name(std::array<uint8_t, N>& record, size_t offset) {
        uint8_t field[NAME_FIELD];
        copy(field, NAME_FIELD);
        const size_t length = strnlen(reinterpret_cast<const char*>(field), NAME_FIELD);
        std::memcpy(record.data() + offset, field, length);
        record[offset + length] = 0;
    }
};

template <int CAPACITY, int SIZE>
void empty(briefing_table<CAPACITY, SIZE>& table) {
    table.count = 0;
    std::memset(table.records.data(), 0, sizeof table.records);
}

template <int CAPACITY, int SIZE>
void flag_groups(const briefing_table<CAPACITY, SIZE>& table) {
    for (int32_t i = 0; i < table.count; ++i) {
        int32_t kind = 0;
        std::memcpy(&kind, table.records[static_cast<size_t>(i)].data() + 8, 4);
        group_set_flags(kind, GROUP_BRIEFING);
    }
}

void copy_path(int buffer, const char* name) {
    if (path_buffers[buffer] == nullptr) return;
    std::snprintf(path_buffers[buffer], PATH_BUFFER_SIZE, "%s", name != nullptr ? name : "");
}

}  // namespace

void missions_read_surface_entities(const char* file) {
    briefing_reader r{whole_file(file, "surface entity file not found"), file, "surface entity file is damaged"};
    empty(missions_static_targets);
    empty(missions_threat_sites);
    empty(missions_moving_targets);

    missions_static_targets.count = r.section_count("Too many fixed surface targets", BRIEFING_SURFACE_MAX);
    for (int32_t i = 0; i < missions_static_targets.count; ++i)
        r.copy(missions_static_targets.records[static_cast<size_t>(i)], 0, BRIEFING_STATIC_SIZE);

    missions_threat_sites.count = r.section_count("Too many fixed threat sites", BRIEFING_SURFACE_MAX);
    for (int32_t i = 0; i < missions_threat_sites.count; ++i) {
        auto& s = missions_threat_sites.records[static_cast<size_t>(i)];
        r.armed_entity(s, 32);
        r.copy(s, 136, 96);
    }

    missions_moving_targets.count = r.section_count("Too many moving surface targets", BRIEFING_SURFACE_MAX);
    for (int32_t i = 0; i < missions_moving_targets.count; ++i) {
        auto& m = missions_moving_targets.records[static_cast<size_t>(i)];
        r.armed_entity(m, 44);
        r.copy(m, 148, 4);
        r.copy(m, 152, 4);
        r.copy(m, 156, 4);
        r.copy_list(m, 156, 160, 24, BRIEFING_LIST_MAX);
        r.copy(m, 400, 96);
    }
}

void missions_read_ownship_file(const char* file) {
    briefing_reader r{whole_file(file, "ownship file not found"), file, "ownship file is damaged"};
    auto& o = missions_ownship_block;
    o.fill(0);
    r.copy(o, 0, 132);
    r.copy(o, 132, 4);
    r.copy(o, BRIEFING_OWN_WAYPOINT_COUNT, 4);
    r.copy_list(o, BRIEFING_OWN_WAYPOINT_COUNT, BRIEFING_OWN_WAYPOINTS, BRIEFING_OWN_WAYPOINT_SIZE, BRIEFING_LIST_MAX);
    r.copy(o, BRIEFING_OWN_OBJECTIVE_COUNT, 4);
    r.copy_list(o, BRIEFING_OWN_OBJECTIVE_COUNT, BRIEFING_OWN_OBJECTIVES, 4, BRIEFING_LIST_MAX);
}

void missions_read_aircraft_file(const char* file) {
    briefing_reader r{whole_file(file, "vudor aircraft file not found"), file, "vudor aircraft file is damaged"};
    empty(missions_aircraft);
    const int32_t count = r.file_count(BRIEFING_AIRCRAFT_MAX);
    missions_aircraft.count = count;
    for (int32_t i = 0; i < count; ++i) {
        auto& a = missions_aircraft.records[static_cast<size_t>(i)];
        r.copy(a, 0, 72);
        r.copy_list(a, 68, 72, 8, STATIONS_MAX);
        r.copy(a, 112, 24);
        r.copy_list(a, 132, 136, 52, BRIEFING_LIST_MAX);
        r.copy(a, 656, 4);
        r.copy_list(a, 656, 660, 4, BRIEFING_LIST_MAX);
    }
}

void missions_read_airbase_file(const char* file) {
    briefing_reader r{whole_file(file, "airbase file not found"), file, "airbase file is damaged"};
    empty(missions_air_bases);
    const int32_t count = r.file_count(BRIEFING_AIR_BASES_MAX);
    missions_air_bases.count = count;
    for (int32_t i = 0; i < count; ++i) {
        auto& b = missions_air_bases.records[static_cast<size_t>(i)];
        r.name(b, 0);
        r.copy(b, 12, 32);
        const int32_t runways = r.inner_count(b, 40, RUNWAYS_MAX);
        for (int32_t k = 0; k < runways; ++k) {
            const size_t at = 44 + static_cast<size_t>(k) * RUNWAY_SIZE;
            r.copy(b, at, NAME_FIELD);
            r.copy(b, at + NAME_FIELD, NAME_FIELD);
            r.copy(b, at + 2 * NAME_FIELD, 44);
        }
    }
}

void missions_load_briefing_entities_of(const mission_record& m) {
    const char* names[8] = {m.grp8, m.rwb0, m.grp1, m.rwb1, m.grp2, m.rwb2, m.grp3, m.rwb3};
    for (int i = 0; i < 8; ++i) copy_path(1 + i, names[i]);
    missions_read_surface_entities(m.surface_file);
    missions_read_ownship_file(m.own_file);
    missions_read_airbase_file(m.airbase_file);
    missions_read_aircraft_file(m.aircraft_file);
    group_clear_flags(GROUP_BRIEFING);
    flag_groups(missions_static_targets);
    flag_groups(missions_threat_sites);
    flag_groups(missions_moving_targets);
    flag_groups(missions_aircraft);
    int32_t model = 0;
    std::memcpy(&model, missions_ownship_block.data(), 4);
    group_set_flags(model, GROUP_BRIEFING);
}

void missions_load_briefing_entities() {
    if (const mission_record* m = missions_selected_record()) missions_load_briefing_entities_of(*m);
}
