// The Control Center's reader of a pilot file: the career, every mission flown and its shots.
#include "control_center/pilot_file.h"

#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"

#include <algorithm>
#include <cstring>
#include <string>

cc_pilot_file_record cc_pilot_file;

namespace {

// The step of the reading that found the file short, as the scorekeeper numbers its messages.
enum plt_step { PLT_CAREER = 1, PLT_COUNT = 2, PLT_RESULT = 3, PLT_SHOT_COUNT = 4, PLT_SHOTS = 5 };

struct plt_cursor {
    const char* data;
    size_t size;
    size_t at;
    std::string name;   // resolved, for the message

    [[noreturn]] void corrupt(plt_step step) const {
        const std::string message =
            "FILE IO ERROR [SKP." + std::to_string(step) + "]. PLT file corrupted. Delete " + name;
        raise_fatal(message.c_str());
    }
    const char* take(size_t n, plt_step step) {
        if (size - at < n) corrupt(step);
        const char* p = data + at;
        at += n;
        return p;
    }
    template <typename T>
    void copy(T& out, plt_step step) {
        std::memcpy(static_cast<void*>(&out), take(sizeof out, step), sizeof out);
    }
    int32_t i32(plt_step step) {
        int32_t v = 0;
        copy(v, step);
        return v;
    }
};

// A right-aligned name field: up to its NUL, the left padding dropped.
std::string padded_name(const char* field, size_t width) {
    std::string s(field, strnlen(field, width));
    return s.substr(std::min(s.find_first_not_of(' '), s.size()));
}

// A file-name field with every blank removed.
std::string packed_name(const char* field, size_t width) {
    std::string s(field, strnlen(field, width));
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

void take_settings_names() {
    cc_pilot_file.callsign = settings_text(settings_block.pilot_callsign);
    cc_pilot_file.name = settings_text(settings_block.pilot_name);
}

}  // namespace

void cc_read_pilot_file(const char* path) {
    cc_pilot_file = {};
    int32_t length = 0;
    char* text = read_whole_file(path, &length);
    if (text == nullptr) {
        take_settings_names();
        return;
    }
    plt_cursor in{text, static_cast<size_t>(length), 0, resolve_path(path)};
    // The buffer goes back to the memory manager however the reading ends.
    struct release {
        char* p;
        ~release() { mfree(p); }
    } owner{text};

    cc_pilot_file.present = 1;
    cc_pilot_file.callsign = padded_name(in.take(PLT_SHORT_FIELD, PLT_CAREER), PLT_SHORT_FIELD);
    cc_pilot_file.name = padded_name(in.take(PLT_SHORT_FIELD, PLT_CAREER), PLT_SHORT_FIELD);
    in.copy(cc_pilot_file.career, PLT_CAREER);
    const int32_t count = in.i32(PLT_COUNT);
    if (count < 0) in.corrupt(PLT_COUNT);
    // Entries are made as they are read, so a count larger than the file ends at the first
    // entry it lacks, with nothing made for the rest.
    for (int32_t i = 0; i < count; ++i) {
        cc_pilot_entry& e = cc_pilot_file.entries.emplace_back();
        e.theater = packed_name(in.take(PLT_LONG_FIELD, PLT_RESULT), PLT_LONG_FIELD);
        e.mission = packed_name(in.take(PLT_LONG_FIELD, PLT_RESULT), PLT_LONG_FIELD);
        in.copy(e.result, PLT_RESULT);
        const int32_t shots = in.i32(PLT_SHOT_COUNT);
        if (shots < 0 || shots > SHOT_LOG_MAX) in.corrupt(PLT_SHOT_COUNT);
        e.shots.resize(static_cast<size_t>(shots));
        for (shot_record& s : e.shots) in.copy(s, PLT_SHOTS);
    }
    cc_build_theater_list();
}

void cc_build_theater_list() {
    cc_pilot_file.theaters.clear();
    for (const cc_pilot_entry& e : cc_pilot_file.entries)
        if (std::find(cc_pilot_file.theaters.begin(), cc_pilot_file.theaters.end(), e.theater) ==
            cc_pilot_file.theaters.end())
            cc_pilot_file.theaters.push_back(e.theater);
}
