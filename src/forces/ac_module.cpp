// The computer-flown aircraft module: its entry points and the air base table it loads.
#include "forces/ac.h"

#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "sim/mission_file.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

air_base_table_record air_base_table{};
ac_list_record ac_list{};
uint8_t ac_engine_state_table[AC_MAX] = {};
uint8_t ac_gear_down_table[AC_MAX] = {};
float ac_body_axes_table[9][AC_MAX] = {};

namespace {

constexpr double RADIANS_PER_DEGREE = 0.0174533;

[[noreturn]] void ac_file_error(const char* what, const std::string& name) { mission_file_error("AC", what, name); }

struct air_base_reader {
    const uint8_t* data;
    size_t size;
    size_t at;
    std::string name;

    [[noreturn]] void bad() { ac_file_error("Bad air base file", name); }
    const uint8_t* take(size_t n) {
        if (at + n > size) bad();
        const uint8_t* p = data + at;
        at += n;
        return p;
    }
    int32_t i32() {
        int32_t v;
        std::memcpy(&v, take(4), 4);
        return v;
    }
    float f32() {
        float v;
        std::memcpy(&v, take(4), 4);
        if (!std::isfinite(v)) bad();
        return v;
    }
    double f64() {
        double v;
        std::memcpy(&v, take(8), 8);
        if (!std::isfinite(v)) bad();
        return v;
    }
    // A name field: at most nine characters and a NUL, whatever the file holds.
    void text(char (&out)[AIR_BASE_NAME_SIZE]) {
        const uint8_t* p = take(AIR_BASE_NAME_SIZE);
        std::memcpy(out, p, AIR_BASE_NAME_SIZE);
        out[AIR_BASE_NAME_SIZE - 1] = '\0';
    }
};

void clear_air_bases() {
    std::memset(&air_base_table, 0, sizeof air_base_table);
    for (auto& base : air_base_table.bases)
        for (auto& runway : base.runways) runway.cos_heading = 1.0f;
}

}  // namespace

ac_ground_point ac_runway_point(const runway_record& runway, double along, double across) {
    double c = runway.cos_heading, s = runway.sin_heading;
    return {runway.north + c * along - s * across, runway.east + c * across + s * along};
}

void ac_read_air_base_file(const char* name) {
    clear_air_bases();
    int32_t length = 0;
    char* bytes = read_whole_file(name, &length);
    if (bytes == nullptr) ac_file_error("Could not open air base file", file_display_name(name));
    std::vector<uint8_t> image(bytes, bytes + length);
    bytes = mfree(bytes);

    air_base_reader r{image.data(), image.size(), 0, file_display_name(name)};
    int32_t count = r.i32();
    if (count < 0 || count > AIR_BASES_MAX) r.bad();
    for (int i = 0; i < count; ++i) {
        air_base_record& base = air_base_table.bases[i];
        r.text(base.name);
        r.i32();
        base.air_base_side = static_cast<uint8_t>(r.i32());
        base.north = r.f64();
        base.east = r.f64();
        base.down = -r.f32();
        int32_t runways = r.i32();
        if (runways < 0 || runways > RUNWAYS_MAX) r.bad();
        base.runway_count = runways;
        for (int k = 0; k < runways; ++k) {
            runway_record& rw = base.runways[k];
            r.text(rw.name);
            r.text(rw.second_name);
            rw.north = r.f64();
            rw.east = r.f64();
            rw.heading = r.f32();
            rw.runway_length = r.f32();
            rw.runway_width = r.f32();
            rw.taxi_along = r.f32();
            rw.taxi_across = r.f32();
            rw.runway_ils = static_cast<uint8_t>(r.i32());
            r.i32();
            rw.down = base.down;
            rw.sin_heading = static_cast<float>(std::sin(rw.heading * RADIANS_PER_DEGREE));
            rw.cos_heading = static_cast<float>(std::cos(rw.heading * RADIANS_PER_DEGREE));
            ac_ground_point far = ac_runway_point(rw, APPROACH_FAR_ALONG, 0.0);
            rw.approach_far = {far.north, far.east, rw.down + APPROACH_HEIGHT};
            ac_ground_point near = ac_runway_point(rw, APPROACH_NEAR_ALONG, 0.0);
            rw.approach_near = {near.north, near.east, rw.down + APPROACH_HEIGHT};
        }
        air_base_table.count = i + 1;
    }
}

void ac_load_air_bases() {
    clear_air_bases();
    std::string name = mission_file_reader("AC").file_name(MISSION_AIR_BASE_FILE);
    ac_read_air_base_file(name.c_str());
}

// The aircraft themselves arrive with the other forces; the air bases serve the whole flight.
void ac_init() { ac_load_air_bases(); }
void ac_restore() {}
void ac_save() {}
void ac_update() {}
void ac_handle_message(uint32_t, const void*) {}
