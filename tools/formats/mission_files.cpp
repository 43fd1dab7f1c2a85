// The writers of the mission's files.
#include "formats/mission_files.h"

#include "formats/byte_writer.h"

// Header and briefing lines come first, then a "^" line, then the summary, then a "#" line, then
// the file list. Every line, the markers included, ends with desc.line_end. Empty lists leave just
// the two marker lines.
std::string mission_text(const mission_text_desc& desc) {
    std::string out;
    auto lines = [&](const std::vector<std::string>& list) {
        for (const std::string& l : list) out += l + desc.line_end;
    };
    lines(desc.header);
    lines(desc.briefing);
    out += "^" + desc.line_end;
    lines(desc.summary);
    out += "#" + desc.line_end;
    lines(desc.files);
    return out;
}

// Fields are written little-endian in a fixed order. Unlike route, priority and protect, each of
// which starts with its count, the stations have no count before them.
std::string own_file_bytes(const own_file_desc& s) {
    byte_writer w;
    w.i32(s.vm_id);
    w.i32(s.side);
    w.i32(s.airborne);
    w.f32(s.speed);
    w.f32(s.altitude);
    w.f64(s.north);
    w.f64(s.east);
    w.f32(s.heading);
    w.f32(s.pitch);
    w.f32(s.roll);
    w.i32(s.gun);
    w.i32(s.chaff);
    w.i32(s.flares);
    for (const auto& [type, count] : s.stations) {
        w.i32(type);
        w.i32(count);
    }
    w.f32(s.fuel);
    w.i32(static_cast<int32_t>(s.route.size()));
    for (const own_waypoint& p : s.route) {
        w.f32(p.time);
        w.f64(p.north);
        w.f64(p.east);
        w.f32(p.down);
    }
    w.i32(static_cast<int32_t>(s.priority.size()));
    for (int32_t e : s.priority) w.i32(e);
    w.i32(static_cast<int32_t>(s.protect.size()));
    for (int32_t e : s.protect) w.i32(e);
    w.i32(s.must_land);
    w.f32(s.hull_threshold);
    w.f32(s.min_time);
    return w.bytes;
}

std::string air_base_file_bytes(const std::vector<air_base_desc>& bases) {
    constexpr size_t NAME_FIELD = 10;
    byte_writer w;
    w.i32(static_cast<int32_t>(bases.size()));
    for (const air_base_desc& b : bases) {
        // Names fill fixed 10-byte fields, cut to fit or padded with NUL.
        w.text(b.name, NAME_FIELD);
        w.i32(b.briefed);
        w.i32(b.side);
        w.f64(b.north);
        w.f64(b.east);
        w.f32(b.elevation);
        w.i32(static_cast<int32_t>(b.runways.size()));
        for (const runway_desc& r : b.runways) {
            w.text(r.name, NAME_FIELD);
            w.text(r.reverse_name, NAME_FIELD);
            w.f64(r.north);
            w.f64(r.east);
            w.f32(r.heading);
            w.f32(r.length);
            w.f32(r.width);
            w.f32(r.taxi_along);
            w.f32(r.taxi_across);
            w.i32(r.ils);
            // Every runway record ends with a zero int32.
            w.i32(0);
        }
    }
    return w.bytes;
}

std::string vm_database_bytes(const std::vector<vm_model_desc>& models, std::optional<int32_t> count) {
    constexpr size_t NAME_FIELD = 20;
    byte_writer w;
    // When count is given it is written in place of models.size(), so the header can differ from
    // the number of records that follow.
    w.i32(count.value_or(static_cast<int32_t>(models.size())));
    for (const vm_model_desc& m : models) {
        w.i32(m.id);
        w.text(m.name, NAME_FIELD);
        for (float v : {m.length, m.width, m.height, m.base_offset, m.main_gear_position, m.main_gear_half_track,
                        m.gear_height, m.nose_gear_position, m.radar_cross_section})
            w.f32(v);
        w.i32(m.emitter_kind);
        w.i32(static_cast<int32_t>(m.stations.size()));
        for (const vm_station_desc& s : m.stations) {
            w.f32(s.longitudinal);
            w.f32(s.lateral);
            w.f32(s.vertical);
        }
        // Vulnerability values follow with no count before them.
        for (float v : m.vulnerability) w.f32(v);
    }
    return w.bytes;
}

// A 24-byte header holds three 8-byte entries: offset, columns, rows. Three 2-byte grids follow.
// Descriptors start at the grids' end rounded up to 8. For 3x2 cells, the grids sit at 24, 36 and
// 48, end at 60, and descriptors start at 64, making first_index 8.
std::string height_field_bytes(const height_field_desc& s) {
    constexpr int32_t HEADER = 24;
    constexpr int32_t DESCRIPTOR = 8;   // descriptors lie at their index times 8
    const int32_t cells = s.columns * s.rows;
    const int32_t grid_bytes = cells * 2;
    const int32_t grid_a = HEADER, grid_b = grid_a + grid_bytes, grid_c = grid_b + grid_bytes;
    const int32_t descriptors = (grid_c + grid_bytes + DESCRIPTOR - 1) / DESCRIPTOR * DESCRIPTOR;
    const int32_t first_index = descriptors / DESCRIPTOR;
    byte_writer w;
    for (int32_t offset : {grid_a, grid_b, grid_c}) {
        w.i32(offset);
        w.u16(s.columns);
        w.u16(s.rows);
    }
    auto grid = [&](const std::vector<uint16_t>& values) {
        // Short lists are padded with 0, and values past the cell count are dropped.
        for (int32_t i = 0; i < cells; ++i) w.u16(i < static_cast<int32_t>(values.size()) ? values[static_cast<size_t>(i)] : 0);
    };
    grid(s.tile_groups);
    grid(s.tile_params);
    for (int32_t i = 0; i < cells; ++i) {
        const int32_t entry = i < static_cast<int32_t>(s.cell_samples.size()) ? s.cell_samples[static_cast<size_t>(i)] : 0;
        // A sample index is stored as a descriptor number, byte offset divided by 8. In the 3x2
        // example, entry 0 is written as 8, which points to byte 64.
        w.u16(static_cast<uint16_t>(first_index + entry));
    }
    w.pad_to(static_cast<size_t>(descriptors));
    // Sample data starts after all descriptors, and each offset advances by 4 bytes per point. Two
    // descriptors at 64 put data at 80; a 2x2 sample there puts the next one at 96.
    int32_t at = descriptors + static_cast<int32_t>(s.samples.size()) * DESCRIPTOR;
    for (const height_samples_desc& h : s.samples) {
        w.i32(at);
        w.u16(h.columns);
        w.u16(h.rows);
        at += h.columns * h.rows * 4;
    }
    for (const height_samples_desc& h : s.samples)
        for (size_t i = 0; i < static_cast<size_t>(h.columns) * h.rows; ++i) {
            // Each point is an i16 height, a flag byte and a zero byte. Missing heights and flags
            // are written as 0.
            w.i16(i < h.heights.size() ? h.heights[i] : 0);
            w.u8(i < h.flags.size() ? h.flags[i] : 0);
            w.u8(0);
        }
    return w.bytes;
}
