// Animated objects: the pool, its advancing and drawing, and the reader of the object list file.
#include "view/objects.h"

#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "sim/briefing_records.h"
#include "sound/snd.h"
#include "view/group_draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

// Pool of objects; a slot whose id is 0 is free.
std::array<object_record, OBJECT_MAX> object_table{};
// Animations from the list file, indexed by their number; a frame_count of 0 means not yet
// defined.
std::array<object_animation, object_list_max> object_animation_table{};
// Frames of all animations packed end to end; each animation owns frame_count entries from its
// first_frame, and object_frame_total is the next free entry.
std::array<object_frame_entry, frame_max> object_frame_table{};
int32_t object_frame_total = 0;
rw_texture* object_livery_texture = nullptr;

namespace {

constexpr int ERR_OBJECT_LIST = 106, ERR_OBJECT_FRAMES = 107;
constexpr int RATE_MAX = 100;

// Effect tick counter read with relaxed ordering; object ages are differences of these values.
int32_t now() { return effect_ticks.load(std::memory_order_relaxed); }

bool valid_slot(int slot) { return slot >= 0 && slot < OBJECT_MAX; }
bool valid_animation(int32_t animation) { return animation >= 0 && animation < object_list_max; }

// A frame rate outside 1 to 100 (or none) would give no ticks per frame and a division by zero.
int32_t ticks_per_frame(int32_t rate) { return rate >= 1 && rate <= RATE_MAX ? RATE_MAX / rate : 1; }

// With an end handler the handler decides what becomes of the slot; without one the slot is freed.
void end_object(int slot) {
    object_record& r = object_table[static_cast<size_t>(slot)];
    if (r.end_handler != nullptr) r.end_handler(slot, r);
    else r.id = 0;
}

// One data line of the list file, scanned with atoi and atof as its numbers come.
class list_line {
public:
    list_line(std::string_view text, const char* file_name) : text_(text), file_name_(file_name) {}

    // Reads the animation index before the first delimiter, rejects one out of range or already
    // defined, takes the frame type after the first comma and the frame rate after the second, and
    // appends frames after '='; first_frame is the current total, so its frames follow the
    // previous animation's.
    void read() {
        const int32_t index = number(0);
        if (index < 0 || index >= object_list_max)
            raise_dorun_error("object - Increase object_list_max", file_name_, ERR_OBJECT_LIST);
        object_animation& a = object_animation_table[static_cast<size_t>(index)];
        if (a.frame_count != 0) {
            error_value = index;
            raise_dorun_error("Anim already defined", file_name_, ERR_OBJECT_LIST);
        }
        const size_t first_comma = text_.find(',');
        const size_t second_comma = first_comma == npos ? npos : text_.find(',', first_comma + 1);
        a.frame_type = first_comma == npos ? 0 : number(first_comma + 1);
        a.ticks_per_frame = ticks_per_frame(second_comma == npos ? 0 : number(second_comma + 1));
        a.first_frame = object_frame_total;
        const size_t equals = text_.find('=');
        if (equals != npos) read_frames(a, equals + 1);
    }

private:
    static constexpr size_t npos = std::string_view::npos;

    // The digits at `at` as atoi and atof read them, from a copy that ends where the line ends.
    int32_t number(size_t at) const { return static_cast<int32_t>(std::atoi(field(at).c_str())); }
    float decimal(size_t at) const { return static_cast<float>(std::atof(field(at).c_str())); }
    // Copies from `at` to the next comma or colon, or to the line's end; past the end the copy is
    // empty, which atoi and atof read as 0. E.g. at the start of "10:2,11" it yields "10".
    std::string field(size_t at) const {
        if (at >= text_.size()) return {};
        const size_t end = text_.find_first_of(",:", at);
        return std::string(text_.substr(at, end == npos ? npos : end - at));
    }

    // Raises the frame error before writing when the shared table is full.
    void add_frame(object_animation& a, object_frame_entry entry) {
        if (object_frame_total >= frame_max)
            raise_dorun_error("to many frames in object", file_name_, ERR_OBJECT_FRAMES);
        object_frame_table[static_cast<size_t>(object_frame_total++)] = entry;
        ++a.frame_count;
    }

    // Past the number at `at` and the blanks after it.
    size_t after_value(size_t at) const {
        const auto blank = [this](size_t i) { return i < text_.size() && (text_[i] == ' ' || text_[i] == '\t'); };
        while (blank(at)) ++at;
        while (at < text_.size() && std::strchr("+-.0123456789eE", text_[at]) != nullptr) ++at;
        while (blank(at)) ++at;
        return at;
    }
    bool comma_at(size_t at) const { return at < text_.size() && text_[at] == ','; }

    // The frames end at the first value that no comma follows.
    void read_frames(object_animation& a, size_t at) {
        if (a.frame_type == FRAME_VARIANT) {
            for (;;) {
                const int32_t group = number(at);
                at = after_value(at);
                int32_t variant = 0;
                if (at < text_.size() && text_[at] == ':') {
                    variant = number(at + 1);
                    at = after_value(at + 1);
                }
                add_frame(a, {group, variant, 1.0f});
                if (!comma_at(at)) return;
                ++at;
            }
        }
        if (a.frame_type != FRAME_TEXTURE && a.frame_type != FRAME_SCALE) return;
        const int32_t group = number(at);
        at = after_value(at);
        if (at >= text_.size() || text_[at] != ':') return;
        ++at;
        for (;;) {
            if (a.frame_type == FRAME_TEXTURE) add_frame(a, {group, number(at), 1.0f});
            else add_frame(a, {group, 0, decimal(at)});
            at = after_value(at);
            if (!comma_at(at)) return;
            ++at;
        }
    }

    std::string_view text_;
    const char* file_name_;
};

}  // namespace

// Resets every slot to a default record, freeing it.
void object_clear_all() {
    for (object_record& r : object_table) r = object_record{};
}

// The pool is emptied before the list is read.
void object_init(rw_texture* livery_texture) {
    object_livery_texture = livery_texture;
    object_clear_all();
    object_read_list_file(object_list_file_name);
}

// Forgets all animations and frames, then reads the file line by line; CR and LF both end a line
// and runs of them are skipped, so blank lines and CRLF endings need no special case.
void object_read_list_file(const char* file_name) {
    for (object_animation& a : object_animation_table) a.frame_count = 0;
    object_frame_total = 0;
    char* buffer = read_whole_file(file_name);
    if (buffer == nullptr) raise_dorun_error("object - open object list failed", file_name, ERR_FILE_NOT_FOUND);
    for (const char* p = buffer; *p != '\0';) {
        const size_t length = std::strcspn(p, "\r\n");
        const std::string_view line(p, length);
        p += length;
        while (*p == '\r' || *p == '\n') ++p;
        // Lines of only blanks and tabs are ignored, as are lines with '#' in the first column.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line[0] == '#') continue;
        list_line(line, file_name).read();
    }
    mfree(buffer);
}

// Returns the slot used, or -1 when the animation number is out of range or a non-zero id is
// already in use.
int object_add(const object_request& request) {
    if (!valid_animation(request.animation)) return -1;
    if (request.id != 0 && object_exists(request.id)) return -1;
    int slot = -1;
    for (int i = 0; i < OBJECT_MAX && slot < 0; ++i)
        if (object_table[static_cast<size_t>(i)].id == 0) slot = i;
    // With no free slot, the slot with the largest start_tick is overwritten, the lowest such
    // index on a tie.
    if (slot < 0) {
        slot = 0;
        for (int i = 1; i < OBJECT_MAX; ++i)
            if (object_table[static_cast<size_t>(i)].start_tick > object_table[static_cast<size_t>(slot)].start_tick) slot = i;
    }
    object_record& r = object_table[static_cast<size_t>(slot)];
    r.play_mode = request.play_mode;
    // An id of 0 would mark the slot free, so unnamed objects get OBJECT_UNNAMED_ID.
    r.id = request.id != 0 ? request.id : OBJECT_UNNAMED_ID;
    r.draw_kind = request.draw_kind;
    r.start_tick = now();
    r.animation = request.animation;
    r.lifetime = request.lifetime;
    // Starts on the animation's first frame; object_update moves it on.
    r.current_frame = object_animation_table[static_cast<size_t>(request.animation)].first_frame;
    r.pose = request.pose;
    r.end_handler = request.end_handler;
    r.handler_value = request.handler_value;
    return slot;
}

// Id 0 is never reported as existing, since free slots carry it.
int object_exists(int32_t id) {
    if (id == 0) return 0;
    for (const object_record& r : object_table)
        if (r.id == id) return 1;
    return 0;
}

void object_remove(int slot) {
    if (valid_slot(slot)) object_table[static_cast<size_t>(slot)].id = 0;
}

// Out-of-range slots are clamped; e.g. -4 gives slot 0.
object_record& object_record_of(int slot) { return object_table[static_cast<size_t>(std::clamp(slot, 0, OBJECT_MAX - 1))]; }

void object_restart(int slot) {
    if (valid_slot(slot)) object_table[static_cast<size_t>(slot)].start_tick = now();
}

void object_set_id(int slot, int32_t id) {
    if (valid_slot(slot)) object_table[static_cast<size_t>(slot)].id = id;
}

void object_set_mode(int slot, uint8_t mode) {
    if (valid_slot(slot)) object_table[static_cast<size_t>(slot)].play_mode = mode;
}

void object_set_lifetime(int slot, int32_t lifetime) {
    if (valid_slot(slot)) object_table[static_cast<size_t>(slot)].lifetime = lifetime;
}

// Restarts on the new animation's first frame but keeps start_tick, so the age in object_update
// carries on.
void object_set_animation(int slot, int32_t animation) {
    if (!valid_slot(slot) || !valid_animation(animation)) return;
    object_record& r = object_table[static_cast<size_t>(slot)];
    r.animation = animation;
    r.current_frame = object_animation_table[static_cast<size_t>(animation)].first_frame;
}

void object_clear_end_handler(int slot) {
    if (valid_slot(slot)) object_table[static_cast<size_t>(slot)].end_handler = nullptr;
}

// Ends objects whose animation is out of range or has no frames, then picks a frame from the age.
// ONCE ends when the step passes the last frame: with 4 frames at 5 ticks each, age 19 shows frame
// 3 and age 20 ends it. Without a lifetime LOOP wraps the step and HOLD stays on the last frame;
// with a non-zero lifetime either one ends once the age exceeds it.
void object_update(int slot) {
    if (!valid_slot(slot)) return;
    object_record& r = object_table[static_cast<size_t>(slot)];
    if (!valid_animation(r.animation)) return end_object(slot);
    const object_animation& a = object_animation_table[static_cast<size_t>(r.animation)];
    if (a.frame_count <= 0) return end_object(slot);
    // A start_tick later than now counts as age 0.
    const int32_t age = std::max(0, now() - r.start_tick);
    const int32_t step = age / std::max(1, a.ticks_per_frame);
    switch (r.play_mode) {
    case OBJECT_ONCE:
        if (step >= a.frame_count) return end_object(slot);
        r.current_frame = a.first_frame + step;
        break;
    case OBJECT_LOOP:
        if (r.lifetime != 0) {
            if (age > r.lifetime) return end_object(slot);
        } else {
            r.current_frame = a.first_frame + step % a.frame_count;
        }
        break;
    case OBJECT_HOLD:
        if (r.lifetime != 0) {
            if (age > r.lifetime) return end_object(slot);
        } else {
            r.current_frame = a.first_frame + std::min(step, a.frame_count - 1);
        }
        break;
    default: break;
    }
}

void object_draw(int slot, int camera_kind) {
    if (!valid_slot(slot)) return;
    const object_record& r = object_table[static_cast<size_t>(slot)];
    // current_frame is checked against the frames read so far, since rereading the list resets the
    // table.
    if (!valid_animation(r.animation) || r.current_frame < 0 || r.current_frame >= object_frame_total) return;
    const object_frame_entry& f = object_frame_table[static_cast<size_t>(r.current_frame)];
    switch (object_animation_table[static_cast<size_t>(r.animation)].frame_type) {
    case FRAME_VARIANT:
        // Variant frames pass their variant with DRAW_NO_FRAME; texture frames pass variant 0 and
        // the stored number as the frame argument.
        group_draw(f.group, f.variant, r.pose, r.draw_kind, camera_kind, DRAW_NO_FRAME, 0, nullptr, 0);
        break;
    case FRAME_TEXTURE:
        group_draw(f.group, 0, r.pose, r.draw_kind, camera_kind, f.variant, 0, nullptr, 0);
        break;
    case FRAME_SCALE: {
        // A zero scale draws nothing, which also keeps the division below from being by zero; e.g.
        // scale 2 passes 0.5.
        if (f.scale == 0.0f) break;
        // Bringing the instance nearer by the scale draws it that many times larger; it is queued
        // so, or a growing fireball would be sorted and detailed as the small model at its place.
        group_draw_scaled(f.group, 0, r.pose, r.draw_kind, camera_kind, DRAW_NO_FRAME, 0, nullptr, 0, 1.0f / f.scale);
        break;
    }
    default: break;
    }
}

// Each slot in use is advanced, then drawn only if it is still in use, since object_update may
// have ended it.
void object_frame(int camera_kind) {
    for (int slot = 0; slot < OBJECT_MAX; ++slot) {
        if (object_table[static_cast<size_t>(slot)].id == 0) continue;
        object_update(slot);
        if (object_table[static_cast<size_t>(slot)].id != 0) object_draw(slot, camera_kind);
    }
}
