// The plot of the selected mission onto the briefing map: its entities, air bases, ownship and
// route from the briefing tables into the map's object list.
#include "maps/map.h"

#include "sim/briefing_records.h"

#include <cstring>
#include <numbers>

namespace {

template <typename T, size_t N>
T field(const std::array<uint8_t, N>& record, size_t offset) {
    T value{};
    std::memcpy(&value, record.data() + offset, sizeof value);
    return value;
}

// Static targets, threat sites and moving targets share their first 40 bytes.
template <int CAPACITY, int SIZE>
void plot_surface(const briefing_table<CAPACITY, SIZE>& table) {
    // The surface entity file holds headings in radians; the map's symbols turn by degrees.
    constexpr float DEGREES = static_cast<float>(180.0 / std::numbers::pi);
    for (int32_t i = 0; i < table.count; ++i) {
        const auto& r = table.records[static_cast<size_t>(i)];
        if (field<int32_t>(r, 4) == 0) continue;
        map_add_object({field<double>(r, 16), field<double>(r, 24), field<float>(r, 36) * DEGREES,
                        field<int32_t>(r, 8), r[12], map_id_listed(field<int32_t>(r, 0))});
    }
}

}  // namespace

int32_t map_id_listed(int32_t id) {
    const int32_t count = field<int32_t>(missions_ownship_block, BRIEFING_OWN_OBJECTIVE_COUNT);
    for (int32_t i = 0; i < count && i < BRIEFING_LIST_MAX; ++i)
        if (field<int32_t>(missions_ownship_block, BRIEFING_OWN_OBJECTIVES + 4 * static_cast<size_t>(i)) == id) return 1;
    return 0;
}

void map_plot_entities() {
    map_free();
    plot_surface(missions_static_targets);
    plot_surface(missions_threat_sites);
    plot_surface(missions_moving_targets);
    for (int32_t i = 0; i < missions_aircraft.count; ++i) {
        const auto& r = missions_aircraft.records[static_cast<size_t>(i)];
        if (field<int32_t>(r, 4) == 0) continue;
        map_add_object({field<double>(r, 40), field<double>(r, 48), field<float>(r, 56), field<int32_t>(r, 8), r[16],
                        map_id_listed(field<int32_t>(r, 0))});
    }
    for (int32_t i = 0; i < missions_air_bases.count; ++i) {
        const auto& r = missions_air_bases.records[static_cast<size_t>(i)];
        if (field<int32_t>(r, 12) == 0) continue;
        // Between the thresholds of the first two runways; a base of one runway at its threshold,
        // not halfway to the theater's corner.
        const bool two = field<int32_t>(r, 40) >= 2;
        const double y = two ? (field<double>(r, 64) + field<double>(r, 128)) / 2 : field<double>(r, 64);
        const double x = two ? (field<double>(r, 72) + field<double>(r, 136)) / 2 : field<double>(r, 72);
        map_add_object({y, x, field<float>(r, 80), MAP_KIND_AIR_BASE, r[16], 0});
    }
    const auto& own = missions_ownship_block;
    map_add_object({field<double>(own, 20), field<double>(own, 28), field<float>(own, 36), MAP_KIND_OWNSHIP, own[4], 0});
    map_add_route(own.data());
    map_rebuild_flag = 1;
}
