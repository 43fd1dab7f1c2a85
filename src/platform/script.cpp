// Input scripts: timed keys, mouse, game-port events and dumps for headless runs and tests.
#include "platform/internal.h"
#include "platform/platform.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace plat_internal;

namespace {

// key_release is never written in a file: deliver makes it from a key_press. mouse_up is both a
// file event and the release a click schedules.
enum class ev {
    key_press, key_down, key_up, key_release,
    mouse_move, mouse_down, mouse_up, mouse_click, mouse_tap,
    axis, button_down, button_up, dump, close
};

// tick is when the event is due and seq breaks ties in load order. For an axis event, button holds
// the axis bit instead of a button number.
struct script_event {
    int64_t tick;
    int64_t seq;
    ev kind;
    int key = 0;
    int mods = 0;
    int x = 0, y = 0;
    int button = 0;   // mouse: 1 left, 2 right; port: 1..4
    int value = 0;    // axis count
    std::string name;
};

bool g_loaded = false;
std::vector<script_event> g_pending;   // kept sorted by (tick, seq)
int64_t g_last_tick = 0;              // the last event a script file holds
int64_t g_next_seq = 0;

// Margin, in ticks, past g_last_tick before script_check_exhausted ends the run.
constexpr int64_t EXHAUST_AFTER_TICKS = 6000;
// A "key" event is let go 5 ticks after it is pressed, and a click 10 ticks after.
constexpr int KEY_HOLD_TICKS = 5;
constexpr int CLICK_HOLD_TICKS = 10;

// upper_bound puts e after every event with an equal (tick, seq). A generated release keeps its
// press's seq, so a press at tick 0 with seq 0 releases at tick 5 with seq 0. That release runs
// before a file event at tick 5 with seq 3.
void insert_event(const script_event& e) {
    auto pos = std::upper_bound(g_pending.begin(), g_pending.end(), e, [](const script_event& a, const script_event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.seq < b.seq;
    });
    g_pending.insert(pos, e);
}

// "SHIFT+CTRL+F1" -> key and modifier bits.
bool parse_key(const std::string& text, int* key, int* mods) {
    // Prefixes are matched without regard to case and may come in any order. The size checks make
    // sure something follows each prefix, so a bare "SHIFT+" is looked up as a key name. For
    // example, "shift+ctrl+F1" gives SHIFT|CTRL and looks up "F1". It fails when plat_key_by_name
    // returns a negative code.
    std::string rest = text;
    *mods = 0;
    for (;;) {
        std::string upper = rest;
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper.rfind("SHIFT+", 0) == 0 && upper.size() > 6) { *mods |= PLAT_MOD_SHIFT; rest = rest.substr(6); continue; }
        if (upper.rfind("CTRL+", 0) == 0 && upper.size() > 5) { *mods |= PLAT_MOD_CTRL; rest = rest.substr(5); continue; }
        if (upper.rfind("ALT+", 0) == 0 && upper.size() > 4) { *mods |= PLAT_MOD_ALT; rest = rest.substr(4); continue; }
        break;
    }
    *key = plat_key_by_name(rest.c_str());
    return *key >= 0;
}

// Names are case-sensitive, and 0 means an unknown axis, which parse_line rejects.
int axis_bit(const std::string& name) {
    if (name == "stickx") return PLAT_AXIS_STICK_X;
    if (name == "sticky") return PLAT_AXIS_STICK_Y;
    if (name == "rudder") return PLAT_AXIS_RUDDER;
    if (name == "throttle") return PLAT_AXIS_THROTTLE;
    return 0;
}

// The whole word must be digits with an optional sign, inside the inclusive range [lo, hi]. An
// overflowing value comes back from strtol at its limit and fails the range check.
bool parse_int(const std::string& s, long lo, long hi, int* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

// A dump name becomes a file in the dump folder: keep it a plain name.
bool valid_dump_name(const std::string& s) {
    // Only letters, digits, '_', '-' and '.' are allowed, so no path separator gets through, and
    // ".." is refused anywhere in the name.
    if (s.empty() || s.size() > 64) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return s.find("..") == std::string::npos;
}

// Splits the line on whitespace. A blank line or a first word starting with '#' is skipped. Ticks
// must not decrease within one file (equal ticks are allowed), which last_file_tick tracks across
// the file's lines.
bool parse_line(const std::string& line, int64_t* last_file_tick, std::string* error) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    if (w.empty() || w[0][0] == '#') return true;
    int tick_value = 0;
    if (!parse_int(w[0], 0, 2000000000, &tick_value)) { *error = "bad tick"; return false; }
    int64_t tick = tick_value;
    if (tick < *last_file_tick) { *error = "ticks out of order"; return false; }
    *last_file_tick = tick;
    if (w.size() < 2) { *error = "missing event"; return false; }
    script_event e{};
    e.tick = tick;
    // The sequence number is taken before the line is checked, so every line with a tick uses one,
    // even one that then fails.
    e.seq = g_next_seq++;
    e.kind = ev::close;
    const std::string& what = w[1];
    auto need = [&](size_t n) {
        if (w.size() != n) { *error = "wrong number of arguments for " + what; return false; }
        return true;
    };
    if (what == "key" || what == "down" || what == "up") {
        if (!need(3)) return false;
        if (!parse_key(w[2], &e.key, &e.mods)) { *error = "unknown key " + w[2]; return false; }
        e.kind = what == "key" ? ev::key_press : what == "down" ? ev::key_down : ev::key_up;
    } else if (what == "mouse" || what == "click" || what == "tap" || what == "mousedown" || what == "mouseup") {
        // "mouse" takes exactly x and y. The other four accept an optional button word, e.g. "40
        // click 10 20 right" has 5 words and sets button 2.
        if (w.size() != 4 && !(what != "mouse" && w.size() == 5)) { *error = "wrong number of arguments for " + what; return false; }
        if (!parse_int(w[2], -10000, 10000, &e.x) || !parse_int(w[3], -10000, 10000, &e.y)) { *error = "bad position"; return false; }
        e.button = 1;
        if (w.size() == 5) {
            if (w[4] != "right" && w[4] != "left") { *error = "bad button " + w[4]; return false; }
            e.button = w[4] == "right" ? 2 : 1;
        }
        e.kind = what == "mouse" ? ev::mouse_move : what == "click" ? ev::mouse_click : what == "tap" ? ev::mouse_tap
               : what == "mousedown" ? ev::mouse_down : ev::mouse_up;
    } else if (what == "axis") {
        if (!need(4)) return false;
        e.button = axis_bit(w[2]);
        if (e.button == 0) { *error = "unknown axis " + w[2]; return false; }
        if (!parse_int(w[3], 1, 1001, &e.value)) { *error = "axis count outside 1..1001"; return false; }
        e.kind = ev::axis;
    } else if (what == "button") {
        if (!need(4)) return false;
        if (!parse_int(w[2], 1, 4, &e.button)) { *error = "button outside 1..4"; return false; }
        if (w[3] != "down" && w[3] != "up") { *error = "button state must be down or up"; return false; }
        e.kind = w[3] == "down" ? ev::button_down : ev::button_up;
    } else if (what == "dump") {
        if (!need(3)) return false;
        if (!valid_dump_name(w[2])) { *error = "bad dump name " + w[2]; return false; }
        e.name = w[2];
        e.kind = ev::dump;
    } else if (what == "close") {
        if (!need(2)) return false;
        e.kind = ev::close;
    } else {
        *error = "unknown event " + what;
        return false;
    }
    insert_event(e);
    // The releases a key or a click brings are not events of the file: they do not put
    // the end of the script further off.
    g_last_tick = std::max(g_last_tick, e.tick);
    return true;
}

// Modifiers go down before the key, and release_modifiers lets them go in the reverse order, after
// the key.
void press_modifiers(int mods) {
    if (mods & PLAT_MOD_SHIFT) plat_key_press(0x2A, 0);
    if (mods & PLAT_MOD_CTRL) plat_key_press(0x1D, 0);
    if (mods & PLAT_MOD_ALT) plat_key_press(0x38, 0);
}

void release_modifiers(int mods) {
    if (mods & PLAT_MOD_ALT) plat_key_release(0x38);
    if (mods & PLAT_MOD_CTRL) plat_key_release(0x1D);
    if (mods & PLAT_MOD_SHIFT) plat_key_release(0x2A);
}

// A key_press and a click each queue a release for later. A tap presses and releases at once.
// Every other kind maps to one hook call.
void deliver(const script_event& e) {
    switch (e.kind) {
    case ev::key_press: {
        press_modifiers(e.mods);
        plat_key_press(e.key, 0);
        // The release copies key and mods, so the same modifiers are let go with the key. key_up
        // releases only the modifiers named in its own line.
        script_event r = e;
        r.kind = ev::key_release;
        r.tick = e.tick + KEY_HOLD_TICKS;
        insert_event(r);
        break;
    }
    case ev::key_down:
        press_modifiers(e.mods);
        plat_key_press(e.key, 0);
        break;
    case ev::key_up:
    case ev::key_release:
        plat_key_release(e.key);
        release_modifiers(e.mods);
        break;
    case ev::mouse_move:
        mouse_script_move(e.x, e.y);
        break;
    case ev::mouse_click: {
        mouse_script_move(e.x, e.y);
        mouse_script_button(e.button, true);
        script_event r = e;
        r.kind = ev::mouse_up;
        r.tick = e.tick + CLICK_HOLD_TICKS;
        insert_event(r);
        break;
    }
    case ev::mouse_tap:
        // Pressed and let go before any poll can see it: the mouse must keep both.
        mouse_script_move(e.x, e.y);
        mouse_script_button(e.button, true);
        mouse_script_button(e.button, false);
        break;
    case ev::mouse_down:
        mouse_script_move(e.x, e.y);
        mouse_script_button(e.button, true);
        break;
    case ev::mouse_up:
        mouse_script_move(e.x, e.y);
        mouse_script_button(e.button, false);
        break;
    // For an axis event, button carries the axis bit chosen by axis_bit.
    case ev::axis:
        joystick_script_axis(e.button, e.value);
        break;
    case ev::button_down:
    case ev::button_up:
        joystick_script_button(e.button, e.kind == ev::button_down);
        break;
    case ev::dump:
        display_dump_named(e.name.c_str());
        break;
    case ev::close:
        request_close();
        break;
    }
}

}  // namespace

namespace plat_internal {

bool script_loaded() { return g_loaded; }

bool script_load(const char* path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "input script %s: cannot be read\n", path);
        return false;
    }
    std::string line;
    int number = 0;
    int64_t last_file_tick = 0;
    while (std::getline(in, line)) {
        ++number;
        // Drops a trailing CR so files with CRLF line ends parse the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string error;
        // The first bad line stops loading with its line number, and g_loaded stays false.
        if (!parse_line(line, &last_file_tick, &error)) {
            std::fprintf(stderr, "input script %s, line %d: %s\n", path, number, error.c_str());
            return false;
        }
    }
    g_loaded = true;
    return true;
}

// Clears everything, including the sequence counter, so a new load starts from seq 0.
void script_unload() {
    g_pending.clear();
    g_loaded = false;
    g_last_tick = 0;
    g_next_seq = 0;
}

// Loops rather than taking a fixed batch. If this call comes late, a release queued during the
// loop (tick + 5 or + 10) may already be due and is delivered in the same call. A close requested
// by a close event is acted on only after the whole batch has run.
int script_deliver_due() {
    if (!g_loaded) return 0;
    int delivered = 0;
    int64_t now = plat_ticks();
    while (!g_pending.empty() && g_pending.front().tick <= now) {
        script_event e = g_pending.front();
        g_pending.erase(g_pending.begin());
        deliver(e);
        ++delivered;
    }
    if (delivered > 0) run_close_if_requested();
    return delivered;
}

// Reports the earliest queued tick, generated releases included, whether or not a script is
// loaded.
bool script_next_event_tick(int64_t* tick) {
    if (g_pending.empty()) return false;
    *tick = g_pending.front().tick;
    return true;
}

void script_check_exhausted(int64_t tick) {
    // With the last file event at tick 1200, the run ends at the first check with a tick above
    // 7200.
    if (g_loaded && tick > g_last_tick + EXHAUST_AFTER_TICKS) script_exhausted();
}

void script_exhausted() {
    // stdout is flushed before the message so the run's earlier output comes first. The process
    // exits with status 2.
    std::fflush(stdout);
    std::fprintf(stderr, "input script exhausted\n");
    std::exit(2);
}

}  // namespace plat_internal
