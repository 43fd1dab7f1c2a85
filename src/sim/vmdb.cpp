// The visual-model database: the physical facts behind every visual-model id.
#include "sim/vmdb.h"

#include "frame/memstack.h"
#include "frame/misc.h"
#include "sim/mission_file.h"

#include <cstring>

// Loads the visual-model database file into world_tables' records and id index, and answers id and
// slot lookups from them. vm_load_database reads a count and then each record through
// field_reader, checking counts and ids as it goes. If any read or check fails, it clears both
// tables again, so lookups never see a partly loaded file. vm_index_of and vm_record_of_slot turn
// an id or entity slot into a record index, falling back to -1 or to record 0.
uint8_t vm_used_flags[VM_USED_FLAG_COUNT] = {};

namespace {

// Reads little-endian fields from the file image, failing once it runs out.
struct field_reader {
    const char* data;
    int32_t length;
    int32_t at = 0;
    bool ok = true;
    // A read longer than what remains is refused. Comparing against length - at keeps the sum from
    // overflowing. Once one read fails, every later one fails too and leaves its output untouched,
    // so i32 and f32 then return 0.
    bool take(void* out, int32_t size) {
        if (!ok || size > length - at) return ok = false;
        std::memcpy(out, data + at, static_cast<size_t>(size));
        at += size;
        return true;
    }
    int32_t i32() {
        int32_t v = 0;
        take(&v, 4);
        return v;
    }
    float f32() {
        float v = 0.0f;
        take(&v, 4);
        return v;
    }
};

}  // namespace

void vm_load_database(const std::string& name) {
    auto& w = world_tables;
    std::memset(w.vm_index, 0, sizeof w.vm_index);
    std::memset(w.vm_records, 0, sizeof w.vm_records);
    int32_t length = 0;
    char* image = read_whole_file(name.c_str(), &length);
    if (image == nullptr) mission_file_error("BKP", "Could not open VM database file", file_display_name(name.c_str()));
    field_reader in{image, length};
    int32_t count = in.i32();
    bool ok = in.ok && count >= 0 && count <= VM_RECORDS;
    // A record is its id, its name, nine floats, an emitter byte taken from the low byte of a
    // 32-bit field, the station count, its stations and the vulnerability bytes.
    for (int32_t i = 0; ok && i < count; ++i) {
        vm_record& r = w.vm_records[i];
        r.id = in.i32();
        in.take(r.name, sizeof r.name);
        float* dimensions[] = {&r.length,      &r.width,           &r.height,
                               &r.base_offset, &r.main_gear_position, &r.main_gear_half_track,
                               &r.gear_height, &r.nose_gear_position, &r.radar_cross_section};
        for (float* d : dimensions) *d = in.f32();
        r.emitter_kind = static_cast<uint8_t>(in.i32() & 0xFF);
        r.station_count = in.i32();
        // The id and station count are checked before use, so stations stay within VM_STATIONS and
        // the index write stays within VM_IDS. A later record with the same id replaces the
        // earlier one in the index.
        ok = in.ok && r.id >= 0 && r.id < VM_IDS && r.station_count >= 0 && r.station_count <= VM_STATIONS;
        for (int32_t s = 0; ok && s < r.station_count; ++s) {
            r.stations[s].longitudinal = in.f32();
            r.stations[s].lateral = in.f32();
            r.stations[s].vertical = in.f32();
        }
        in.take(r.vulnerability, sizeof r.vulnerability);
        ok = ok && in.ok;
        if (ok) w.vm_index[r.id] = i;
    }
    image = mfree(image);
    if (!ok) {
        // Clearing again drops any records read before the failure.
        std::memset(w.vm_index, 0, sizeof w.vm_index);
        std::memset(w.vm_records, 0, sizeof w.vm_records);
        mission_file_error("BKP", "Damaged VM database file", file_display_name(name.c_str()));
    }
}

bool vm_record_exists(int32_t id) {
    // Scans every record slot, used or not.
    for (const auto& r : world_tables.vm_records)
        if (r.id == id) return true;
    return false;
}

int vm_index_of(int32_t id) {
    if (id < 0 || id >= VM_IDS) return -1;
    int32_t index = world_tables.vm_index[id];
    // Ids the file never listed keep the zeroed index entry and so resolve to record 0.
    return index >= 0 && index < VM_RECORDS ? index : -1;
}

const vm_record& vm_record_of_slot(int slot) {
    int index = slot >= 0 && slot < ENTITY_SLOTS ? vm_index_of(world_tables.entity_vm_id[slot]) : -1;
    return world_tables.vm_records[index < 0 ? 0 : index];
}
