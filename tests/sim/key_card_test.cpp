// The README's key card against the pilot input: every key the card lists is typed as a player
// would and must do what its row says, and every key of the pilot's key table, like every other
// key that does anything in flight, is on the card or on its short list of keys left off.
#include "frame/settings.h"
#include "game/menus.h"
#include "ownship/constants.h"
#include "pilot_input_state.h"
#include "platform/platform.h"
#include "recorder.h"
#include "sim/bkp.h"
#include "sim/keyboard.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/pio.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The card: the README's "## Flying" section up to the next heading of its level.
std::string key_card() {
    const std::string readme = read_file(std::string(TORVANE_SOURCE_DIR) + "/README.md");
    const size_t start = readme.find("\n## Flying\n");
    if (start == std::string::npos) return "";
    const size_t end = readme.find("\n## ", start + 1);
    return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The paragraph of the card that starts with `opening`, up to its blank line.
std::string card_paragraph(const std::string& opening) {
    const std::string card = key_card();
    const size_t at = card.find(opening);
    if (at == std::string::npos) return "";
    return card.substr(at, card.find("\n\n", at) - at);
}

// The code spans of a line of markdown: `x`, and `` x `` for a span holding a backquote. In a
// table row "\|" stands for "|".
std::vector<std::string> code_spans(const std::string& line) {
    std::vector<std::string> spans;
    size_t at = 0;
    while ((at = line.find('`', at)) != std::string::npos) {
        const bool doubled = line.compare(at, 3, "`` ") == 0;
        const std::string open = doubled ? "`` " : "`", close = doubled ? " ``" : "`";
        const size_t end = line.find(close, at + open.size());
        if (end == std::string::npos) break;
        std::string span = line.substr(at + open.size(), end - at - open.size());
        if (span == "\\|") span = "|";
        spans.push_back(span);
        at = end + close.size();
    }
    return spans;
}

// A table row of the card: the group heading above it, its keys in the order the row lists
// them (those its text names too) and what the row says of them.
struct card_table_row {
    std::string group;
    std::vector<std::string> keys;
    std::string says;
};
std::vector<card_table_row> card_table_rows(const std::string& card) {
    std::vector<card_table_row> rows;
    std::string group;
    size_t at = 0;
    while (at < card.size()) {
        size_t end = card.find('\n', at);
        if (end == std::string::npos) end = card.size();
        const std::string line = card.substr(at, end - at);
        at = end + 1;
        if (line.rfind("### ", 0) == 0) group = line.substr(4);
        if (line.rfind("| `", 0) != 0) continue;
        // The keys' cell ends with a code span: its closing backquote, then the cell's bar.
        const size_t cell = line.find("` | ");
        const size_t last = line.rfind(" |");
        const bool told = cell != std::string::npos && last > cell + 4;
        rows.push_back({group, code_spans(line), told ? line.substr(cell + 4, last - cell - 4) : ""});
    }
    return rows;
}

// The keys the card lists in its table rows, in card order, each with the group heading above it.
struct card_row_key {
    std::string name;
    std::string group;
};
std::vector<card_row_key> card_table_keys(const std::string& card) {
    std::vector<card_row_key> keys;
    for (const card_table_row& row : card_table_rows(card))
        for (const std::string& k : row.keys) keys.push_back({k, row.group});
    return keys;
}

std::vector<std::string> card_key_names() {
    std::vector<std::string> names;
    for (const card_row_key& k : card_table_keys(key_card())) names.push_back(k.name);
    return names;
}

std::vector<std::string> left_off_keys() { return code_spans(card_paragraph("Left off the card:")); }

struct typed_key {
    std::string name;   // the script's key name
    int modifiers;
};

// A key as the card writes it, as typed on the keyboard.
typed_key typed(const std::string& card_name) {
    static const std::map<std::string, typed_key> named = {
        {"Esc", {"ESC", 0}},        {"Enter", {"ENTER", 0}},       {"Space", {"SPACE", 0}},
        {"Left", {"LEFT", 0}},      {"Right", {"RIGHT", 0}},       {"Up", {"UP", 0}},
        {"Down", {"DOWN", 0}},      {"PgUp", {"PGUP", 0}},         {"PgDn", {"PGDN", 0}},
        {"Insert", {"INSERT", 0}},  {"Delete", {"DELETE", 0}},     {"Home", {"HOME", 0}},
        {"End", {"END", 0}},        {"Keypad +", {"KPPLUS", 0}},   {"Keypad -", {"KPMINUS", 0}},
        {"Keypad .", {"KPPERIOD", 0}}, {"Keypad Enter", {"KPENTER", 0}}, {"Keypad *", {"KPSTAR", 0}},
        {"Keypad /", {"KPSLASH", 0}},
        {"=", {"EQUALS", 0}},       {"-", {"MINUS", 0}},           {"\\", {"BACKSLASH", 0}},
        {"|", {"BACKSLASH", PLAT_MOD_SHIFT}}, {",", {"COMMA", 0}}, {".", {"PERIOD", 0}},
        {"/", {"SLASH", 0}},        {"[", {"LBRACKET", 0}},        {"{", {"LBRACKET", PLAT_MOD_SHIFT}},
        {"]", {"RBRACKET", 0}},     {"}", {"RBRACKET", PLAT_MOD_SHIFT}}, {";", {"SEMICOLON", 0}},
        {":", {"SEMICOLON", PLAT_MOD_SHIFT}}, {"'", {"APOSTROPHE", 0}}, {"\"", {"APOSTROPHE", PLAT_MOD_SHIFT}},
        {"`", {"GRAVE", 0}},        {"~", {"GRAVE", PLAT_MOD_SHIFT}}, {"!", {"1", PLAT_MOD_SHIFT}},
        {"@", {"2", PLAT_MOD_SHIFT}}, {"#", {"3", PLAT_MOD_SHIFT}},   {"$", {"4", PLAT_MOD_SHIFT}},
        {"%", {"5", PLAT_MOD_SHIFT}}, {"^", {"6", PLAT_MOD_SHIFT}},   {"&", {"7", PLAT_MOD_SHIFT}},
        {"*", {"8", PLAT_MOD_SHIFT}},
    };
    if (auto it = named.find(card_name); it != named.end()) return it->second;
    if (card_name.rfind("Alt+", 0) == 0) {
        typed_key k = typed(card_name.substr(4));
        return {k.name, k.modifiers | PLAT_MOD_ALT};
    }
    if (card_name.rfind("Keypad ", 0) == 0 && card_name.size() == 8 && std::isdigit(static_cast<unsigned char>(card_name[7])))
        return {std::string("KP") + card_name[7], 0};
    if (card_name.size() == 1 && std::isalpha(static_cast<unsigned char>(card_name[0])))
        return {std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(card_name[0])))),
                std::isupper(static_cast<unsigned char>(card_name[0])) ? PLAT_MOD_SHIFT : 0};
    return {card_name, 0};   // digits and function keys by their own names
}

// A keypad key means the same key with NumLock on and off: the card says what NumLock changes.
bool on_keypad(const std::string& card_name) { return card_name.rfind("Keypad ", 0) == 0; }

constexpr int NUMLOCK_FLAG = 0x20;

void set_numlock(bool on) {
    if (((plat_shift_flags() & NUMLOCK_FLAG) != 0) != on) {
        const int id = plat_key_by_name("NUMLOCK");
        plat_key_press(id, 0);
        plat_key_release(id);
    }
}

// Holds or lets go of the Shift, Ctrl and Alt keys of the modifier bits, as a typing hand does.
void hold_modifiers(int modifiers, bool down) {
    const std::pair<int, const char*> keys[] = {{PLAT_MOD_SHIFT, "SHIFT"}, {PLAT_MOD_CTRL, "CTRL"}, {PLAT_MOD_ALT, "ALT"}};
    for (const auto& [bit, name] : keys) {
        if (!(modifiers & bit)) continue;
        const int id = plat_key_by_name(name);
        ASSERT_GE(id, 0) << name;
        if (down)
            plat_key_press(id, 0);
        else
            plat_key_release(id);
    }
}

// What a key did to a fresh pilot input: the key word typed (none when the key types nothing)
// and what was posted besides the key itself.
struct key_press {
    std::optional<int32_t> word;
    std::vector<module_call> calls;
};

struct card_fixture : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        install_recorders(true);
        pilot_input_state_reset();
    }
    void TearDown() override {
        set_numlock(false);
        te_module_table_reset();
        sandbox_test::TearDown();
    }
    // A fresh pilot input, the key typed, its word handled as the frame's key loop does.
    key_press press(const typed_key& k, bool numlock, const std::function<void(pio_state_block&)>& before = nullptr) {
        msg_queue_init();
        pilot_control = {};
        pio_init();
        if (before) before(pio_state);
        const int id = plat_key_by_name(k.name.c_str());
        EXPECT_GE(id, 0) << k.name;
        if (id < 0) return {};
        // NumLock stays as it was set while the key is handled: the table reads it then.
        set_numlock(numlock);
        hold_modifiers(k.modifiers, true);
        plat_key_press(id, 0);
        plat_key_release(id);
        hold_modifiers(k.modifiers, false);
        key_press p;
        if (pio_key_waiting()) {
            p.word = pio_read_key_word();
            module_calls().clear();
            pio_handle_key(*p.word);
            msg_dispatch(world_tables.sim_time);
            for (const auto& c : module_calls())
                if (c.what == "message" && !(c.module == MODULE_TE && c.code == TE_MSG_KEY)) p.calls.push_back(c);
        }
        set_numlock(false);
        return p;
    }
    // The key words a key of the card or of the left-off list types: a keypad key both ways.
    std::set<int32_t> words_of(const std::string& card_name) {
        std::set<int32_t> words;
        for (bool numlock : {false, true}) {
            if (numlock && !on_keypad(card_name)) continue;
            const key_press p = press(typed(card_name), numlock);
            EXPECT_TRUE(p.word.has_value()) << card_name << " types nothing";
            if (p.word) words.insert(*p.word);
        }
        return words;
    }
};

// What a key of the card must do: post its command, or move a control the pilot input keeps.
struct key_effect {
    int module = -1;
    uint32_t code = 0;
    std::function<bool(const pio_state_block&)> control = nullptr;
    std::function<void(pio_state_block&)> before = nullptr;   // the controls as they stand before the key
};

key_effect command(int module, uint32_t code) { return {module, code, nullptr, nullptr}; }
key_effect control(std::function<bool(const pio_state_block&)> moved,
                   std::function<void(pio_state_block&)> before = nullptr) {
    return {-1, 0, std::move(moved), std::move(before)};
}

// A key's effect with NumLock off, and with it on where NumLock changes it.
struct card_key {
    key_effect effect;
    std::optional<key_effect> with_numlock = std::nullopt;
};

card_key both(key_effect e) { return {std::move(e), std::nullopt}; }
card_key numlock_changes(key_effect off, key_effect on) { return {std::move(off), std::move(on)}; }

void afterburner_lit(pio_state_block& s) {
    s.kbd_throttle_step = KEYBOARD_THROTTLE_STEPS;
    s.afterburner_on = 1;
    s.afterburner_step = 2;
}

// A row of the card: the opening words of what it says, which name what each key does in the
// order the row lists the keys, and each key with what it must do. Swapping two keys of a row
// on the card gives them each other's meaning, which the pilot input does not share.
struct card_row {
    const char* says;
    std::vector<std::pair<std::string, card_key>> keys;
};

const std::vector<card_row>& card_rows() {
    auto throttle_step = [](int step) {
        return both(control([step](const pio_state_block& s) { return s.kbd_throttle_step == step; }));
    };
    // A key that counts one press of the stick or rudder key kept in `field`.
    auto pressed = [](int32_t pio_state_block::*field) {
        return both(control([field](const pio_state_block& s) { return s.*field == 1; }));
    };
    auto os = [](uint32_t code) { return both(command(MODULE_OS, code)); };
    auto vo = [](uint32_t code) { return both(command(MODULE_VO, code)); };
    static const std::vector<card_row> rows = {
        // Engine, throttle and afterburner (the keyboard throttle starts at 1.5, step 12).
        {"start the engine", {{"9", os(23)}}},
        {"shut the engine down", {{"0", os(24)}}},
        {"throttle up one step", {{"Keypad +", throttle_step(13)}, {"=", throttle_step(13)}}},
        {"throttle down one step", {{"Keypad -", throttle_step(11)}, {"-", throttle_step(11)}}},
        {"full dry power and the afterburner lit, one stage more each press",
         {{"\\", both(control([](const pio_state_block& s) { return s.afterburner_on == 1 && s.afterburner_step == 1; }))}}},
        {"one afterburner stage down",
         {{"|", both(control([](const pio_state_block& s) { return s.afterburner_on == 1 && s.afterburner_step == 1; },
                             afterburner_lit))}}},
        // The keyboard stick and rudder.
        {"stick left, right",
         {{"Keypad 4", pressed(&pio_state_block::left_keys)}, {"Keypad 6", pressed(&pio_state_block::right_keys)}}},
        {"stick forward (nose down), back (nose up)",
         {{"Keypad 8", pressed(&pio_state_block::up_keys)}, {"Keypad 2", pressed(&pio_state_block::down_keys)}}},
        {"centre the stick and the rudder",
         {{"Keypad 5", both(control(
                           [](const pio_state_block& s) {
                               return s.kbd_x_state.raw == 0 && s.kbd_y_state.raw == 0 && s.kbd_rudder_state.raw == 0;
                           },
                           [](pio_state_block& s) { s.kbd_x_state.raw = s.kbd_y_state.raw = s.kbd_rudder_state.raw = 400; }))}}},
        {"rudder left",
         {{",", pressed(&pio_state_block::rudder_left_keys)}, {"Keypad 1", pressed(&pio_state_block::rudder_left_keys)}}},
        {"rudder right",
         {{".", pressed(&pio_state_block::rudder_right_keys)}, {"Keypad 3", pressed(&pio_state_block::rudder_right_keys)}}},
        // Gear, brakes, autopilot: 210 speed brake out, 211 in.
        {"gear up or down", {{"g", os(20)}}},
        {"speed brake out or in", {{"b", os(21)}}},
        {"speed brake out, in", {{"B", os(210)}, {"Alt+B", os(211)}}},
        {"autopilot on or off", {{"a", os(51)}}},
        // TACAN, waypoints (54 next, 55 previous) and the landing aid (56 next base, 57 previous).
        {"TACAN on or off", {{"t", os(50)}}},
        {"the next, the previous waypoint", {{"w", os(54)}, {"W", os(55)}}},
        {"the aircraft's own latitude and longitude", {{"T", os(203)}}},
        {"the data-link page's range up, down", {{"o", os(64)}, {"O", os(65)}}},
        {"the next, the previous friendly air base", {{"y", os(56)}, {"Y", os(57)}}},
        {"the next runway of that air base", {{"Alt+Y", os(58)}}},
        {"ILS steering on or off", {{"l", os(52)}}},
        // The views: the function keys enter views 0 to 9 (codes 10 to 19); 20 looks right, 21
        // left, 22 up, 23 down; 26 the next entity, 27 the previous; 28 the view again, 29 the
        // next; 100 the next pixel size, 101 the previous; 81 the next monochrome page, 82 the
        // previous.
        {"cockpit view", {{"F1", vo(10)}}},
        {"head-up display, instrument and display views", {{"F2", vo(11)}, {"F3", vo(12)}, {"F4", vo(13)}}},
        {"chase, weapon and allied views", {{"F5", vo(14)}, {"F6", vo(15)}, {"F7", vo(16)}}},
        {"target, ground site and reconnaissance views", {{"F8", vo(17)}, {"F9", vo(18)}, {"F10", vo(19)}}},
        {"look left, right, up, down (also `Alt+A` `Alt+F` `Alt+W` `Alt+Z`)",
         {{"Left", vo(21)}, {"Right", vo(20)}, {"Up", vo(22)}, {"Down", vo(23)},
          {"Alt+A", vo(21)}, {"Alt+F", vo(20)}, {"Alt+W", vo(22)}, {"Alt+Z", vo(23)}}},
        {"zoom the outside views", {{"PgUp", vo(24)}, {"PgDn", vo(25)}}},
        {"the next, the previous entity to look at", {{"Insert", vo(26)}, {"Delete", vo(27)}}},
        {"the view again, the next view", {{"Home", vo(28)}, {"End", vo(29)}}},
        {"the 3D picture's next, previous pixel size", {{"m", vo(100)}, {"M", vo(101)}}},
        {"the monochrome monitor's next, previous page", {{"7", vo(81)}, {"&", vo(82)}}},
        {"the monochrome monitor's view information on or off", {{"Alt+7", vo(83)}}},
        // Master modes and weapons: 5 and 6 the next and previous air-to-air weapon, 7 and 8
        // air-to-ground; the keypad's 7 and 9 step back with NumLock on. 86 the dogfight
        // override, 85 the missile override, 87 back; 31 and 32 the next and previous jettison
        // selection, 33 jettison.
        {"air-to-air master mode: the next, the previous air-to-air weapon", {{"3", os(5)}, {"#", os(6)}}},
        {"air-to-ground master mode: the next, the previous air-to-ground weapon", {{"4", os(7)}, {"$", os(8)}}},
        {"air-to-air master mode: with NumLock off the next, with NumLock on (or Shift held) the previous air-to-air",
         {{"Keypad 7", numlock_changes(command(MODULE_OS, 5), command(MODULE_OS, 6))}}},
        {"air-to-ground master mode: with NumLock off the next, with NumLock on (or Shift held) the previous air-to-ground",
         {{"Keypad 9", numlock_changes(command(MODULE_OS, 7), command(MODULE_OS, 8))}}},
        {"dogfight (AIM-9) and missile (AIM-120) overrides", {{"D", os(86)}, {"Alt+D", os(85)}}},
        {"cancel the override", {{"d", os(87)}}},
        {"launch or drop the selected store", {{"Enter", os(9)}, {"Keypad Enter", os(9)}}},
        {"gun trigger", {{"Space", both(control([](const pio_state_block& s) { return s.trigger_held == 1; }))}}},
        {"jettison: next, previous selection, jettison it", {{"z", os(31)}, {"Z", os(32)}, {"Alt+X", os(33)}}},
        // Radar and sensors: 3 and 4 the next and previous radar mode, 1 and 2 the next and
        // previous target, 41 range up, 42 down, 43 and 44 scan bars up and down, 45 and 46 scan
        // width up and down, 88 and 89 the next and previous sensor, 80 to 83 slew up, down,
        // right, left.
        {"radar on or to standby", {{"r", os(40)}}},
        {"the next, the previous radar mode", {{"2", os(3)}, {"@", os(4)}}},
        {"the next radar mode; with NumLock on (or Shift held) the previous",
         {{"Keypad *", numlock_changes(command(MODULE_OS, 3), command(MODULE_OS, 4))}}},
        {"the next, the previous target", {{"1", os(1)}, {"!", os(2)}}},
        {"the next target; with NumLock on (or Shift held) the previous",
         {{"Keypad /", numlock_changes(command(MODULE_OS, 1), command(MODULE_OS, 2))}}},
        {"radar range up, down", {{"p", os(41)}, {"P", os(42)}}},
        {"scan bars up, down; scan width up, down", {{"[", os(43)}, {"{", os(44)}, {"]", os(45)}, {"}", os(46)}}},
        {"the next, the previous sensor", {{"8", os(88)}, {"*", os(89)}}},
        {"designate", {{"`", os(74)}}},
        {"slew the antenna or the seeker up, down, right, left", {{";", os(80)}, {":", os(81)}, {"'", os(82)}, {"\"", os(83)}}},
        {"the antenna or the seeker back to level", {{"Alt+;", os(220)}}},
        {"break the lock", {{"~", os(84)}}},
        {"IFF: ask the target who it is", {{"i", os(53)}}},
        // The displays (60 and 62 the left's and the right's next page, 61 and 63 their previous)
        // and the head-up display (72 the next colour, 73 the previous).
        {"the next page of the left, the right display", {{"5", os(60)}, {"6", os(62)}}},
        {"the previous page of the left, the right display", {{"%", os(61)}, {"^", os(63)}}},
        {"head-up display on or off", {{"h", os(70)}}},
        {"the head-up display's next, previous colour", {{"H", os(72)}, {"Alt+H", os(73)}}},
        {"head-up display declutter on or off", {{"u", os(71)}}},
        {"the pitch ladder on or off", {{"U", os(160)}}},
        {"the target-lock view on or off", {{"Alt+U", os(201)}}},
        {"the target-lock view's next aircraft", {{"Alt+1", os(202)}}},
        // Time (compression 1 up, 2 down; 3 three hours on, 4 back), sound, wingmen (3 attack,
        // 4 rejoin), countermeasures, eject, pause and screenshot.
        {"time compression up, down", {{"q", both(command(MODULE_BKP, 1))}, {"Q", both(command(MODULE_BKP, 2))}}},
        {"the time of day three hours later, earlier",
         {{"n", both(command(MODULE_BKP, 3))}, {"N", both(command(MODULE_BKP, 4))}}},
        {"sound on or off", {{"s", both(command(MODULE_AO, 100))}, {"S", both(command(MODULE_AO, 100))}}},
        {"your wingman in formation leaves it to attack", {{"k", both(command(MODULE_AC, 3))}}},
        {"your wingman breaks off and rejoins the formation", {{"K", both(command(MODULE_AC, 4))}}},
        {"chaff", {{"c", os(11)}, {"Keypad 0", os(11)}}},
        {"flare", {{"f", os(10)}, {"Keypad .", os(10)}}},
        {"jammer on or off", {{"j", os(30)}}},
        {"eject", {{"Alt+E", os(22)}}},
        {"pause", {{"Esc", both(command(MODULE_SKP, 9))}}},
        {"screenshot", {{"Alt+/", vo(110)}}},
    };
    return rows;
}

const std::map<std::string, card_key>& card_keys() {
    static const std::map<std::string, card_key> keys = [] {
        std::map<std::string, card_key> m;
        for (const card_row& row : card_rows())
            for (const auto& [name, effect] : row.keys) m.emplace(name, effect);
        return m;
    }();
    return keys;
}

const pio_key_entry* table_entry(int32_t word) {
    for (const pio_key_entry& e : pio_key_table)
        if (e.word == word) return &e;
    return nullptr;
}

}  // namespace

TEST_F(card_fixture, EveryKeyOnTheCardDoesWhatItsRowSays) {
    const std::vector<std::string> keys = card_key_names();
    ASSERT_FALSE(keys.empty()) << "README.md has no \"## Flying\" section with key rows";
    for (const std::string& name : keys) {
        auto it = card_keys().find(name);
        ASSERT_NE(it, card_keys().end()) << "the card lists a key the pilot input does not handle: " << name;
        for (bool numlock : {false, true}) {
            if (numlock && !on_keypad(name)) continue;
            const key_effect& e = numlock && it->second.with_numlock ? *it->second.with_numlock : it->second.effect;
            const std::string where = name + (numlock ? " with NumLock" : "");
            const key_press p = press(typed(name), numlock, e.before);
            ASSERT_TRUE(p.word.has_value()) << where << " types nothing";
            // In the key table, or one of the keys the pilot input handles before it: the
            // throttle, stick and rudder keys and the two engine keys.
            const bool own_key = e.control || (e.module == MODULE_OS && (e.code == OS_MSG_ENGINE_RESTART ||
                                                                         e.code == OS_MSG_ENGINE_CUTOFF));
            EXPECT_TRUE(table_entry(*p.word) != nullptr || own_key) << where << " is in none of the pilot input's tables";
            if (e.control) {
                EXPECT_TRUE(e.control(pio_state)) << where << " (key word " << std::hex << *p.word << ")";
                continue;
            }
            ASSERT_FALSE(p.calls.empty()) << where << " posts nothing (key word " << std::hex << *p.word << ")";
            EXPECT_EQ(p.calls[0].module, e.module) << where;
            EXPECT_EQ(p.calls[0].code, e.code) << where;
        }
    }
}

// Each row of the card names what its keys do in the order it lists them: the row pinned here
// by its opening words lists the same keys in the same order, so each key is told its own
// meaning and not its neighbour's.
TEST_F(card_fixture, EachRowTellsEachKeyItsOwnMeaning) {
    const std::vector<card_table_row> rows = card_table_rows(key_card());
    ASSERT_FALSE(rows.empty()) << "README.md has no \"## Flying\" section with key rows";
    std::map<const card_row*, int> matched;
    for (const card_table_row& row : rows) {
        std::vector<const card_row*> pinned;
        for (const card_row& r : card_rows())
            if (row.says.rfind(r.says, 0) == 0) pinned.push_back(&r);
        ASSERT_EQ(pinned.size(), 1u) << "no one row here says what the card's row says: " << row.says;
        ++matched[pinned[0]];
        std::vector<std::string> keys;
        for (const auto& [name, effect] : pinned[0]->keys) keys.push_back(name);
        EXPECT_EQ(row.keys, keys) << "the keys of the row \"" << row.says << "\"";
    }
    for (const card_row& r : card_rows()) EXPECT_EQ(matched[&r], 1) << "the card's row \"" << r.says << "\"";
}

// The other way round: each key word of the pilot's key table is typed by a key of the card or
// by one of the keys the card says it leaves off.
TEST_F(card_fixture, EveryKeyOfTheKeyTableIsOnTheCardOrLeftOff) {
    std::set<int32_t> on_card, left_off;
    for (const std::string& name : card_key_names())
        for (int32_t w : words_of(name)) on_card.insert(w);
    const std::vector<std::string> off = left_off_keys();
    ASSERT_FALSE(off.empty()) << "the card's list of keys left off";
    for (const std::string& name : off) {
        EXPECT_EQ(card_keys().count(name), 0u) << name << " is both on the card and left off";
        for (int32_t w : words_of(name)) {
            EXPECT_NE(table_entry(w), nullptr) << name << " is left off but is no key of the table";
            left_off.insert(w);
        }
    }
    for (const pio_key_entry& e : pio_key_table)
        EXPECT_TRUE(on_card.count(e.word) || left_off.count(e.word))
            << "missing from the card: key word " << std::hex << e.word << std::dec << " (module " << int(e.destination)
            << ", code " << e.code << ")";
}

// Every key a player can press, alone or with Shift, Ctrl or Alt, with NumLock on and off: what
// does anything in flight (posts a command or moves a control) is on the card or left off.
TEST_F(card_fixture, EveryKeyThatDoesAnythingInFlightIsOnTheCard) {
    std::set<int32_t> covered;
    std::vector<std::string> names = card_key_names();
    const std::vector<std::string> off = left_off_keys();
    names.insert(names.end(), off.begin(), off.end());
    for (const std::string& name : names)
        for (int32_t w : words_of(name)) covered.insert(w);

    std::vector<std::string> keys = {"ESC", "ENTER", "SPACE", "TAB", "BACKSPACE", "UP", "DOWN", "LEFT", "RIGHT",
                                     "INSERT", "DELETE", "HOME", "END", "PGUP", "PGDN", "KPPLUS", "KPMINUS",
                                     "KPSTAR", "KPSLASH", "KPENTER", "KPPERIOD", "MINUS", "EQUALS", "LBRACKET",
                                     "RBRACKET", "SEMICOLON", "APOSTROPHE", "GRAVE", "BACKSLASH", "COMMA", "PERIOD",
                                     "SLASH"};
    for (int i = 1; i <= 12; ++i) keys.push_back("F" + std::to_string(i));
    for (char c = '0'; c <= '9'; ++c) {
        keys.emplace_back(1, c);
        keys.push_back(std::string("KP") + c);
    }
    for (char c = 'A'; c <= 'Z'; ++c) keys.emplace_back(1, c);
    // The controls compared without the key remembered and the throttle worked out again.
    auto controls = [] {
        pio_state_block s = pio_state;
        s.last_key = 0;
        s.throttle_value = 0.0f;
        return s;
    };
    int acting = 0;
    for (const std::string& key : keys)
        for (int modifiers : {0, int(PLAT_MOD_SHIFT), int(PLAT_MOD_CTRL), int(PLAT_MOD_ALT)})
            for (bool numlock : {false, true}) {
                msg_queue_init();
                pilot_control = {};
                pio_init();
                const pio_state_block before = controls();
                const pilot_control_record control_before = pilot_control;
                const key_press p = press({key, modifiers}, numlock);
                if (!p.word) continue;
                const pio_state_block after = controls();
                const bool moved = std::memcmp(&before, &after, sizeof before) != 0 ||
                                   std::memcmp(&control_before, &pilot_control, sizeof pilot_control) != 0;
                if (p.calls.empty() && !moved) continue;
                ++acting;
                EXPECT_TRUE(covered.count(*p.word)) << "not on the card: " << (modifiers & PLAT_MOD_SHIFT ? "Shift+" : "")
                                                    << (modifiers & PLAT_MOD_CTRL ? "Ctrl+" : "")
                                                    << (modifiers & PLAT_MOD_ALT ? "Alt+" : "") << key
                                                    << (numlock ? " with NumLock" : "") << ", key word " << std::hex
                                                    << *p.word;
            }
    EXPECT_GT(acting, PIO_KEY_TABLE_SIZE) << "the keys were typed and handled";
}

TEST_F(card_fixture, TheCardCoversEveryCommandAPilotNeeds) {
    const std::vector<std::string> listed = card_key_names();
    const std::set<std::string> on_card(listed.begin(), listed.end());
    for (const auto& [name, effect] : card_keys()) EXPECT_TRUE(on_card.count(name)) << "missing from the card: " << name;
    EXPECT_EQ(on_card.size(), listed.size()) << "a key listed twice";
    // And what to do without a keypad.
    EXPECT_NE(key_card().find("Without a numeric keypad choose Mouse as the control device in the Control Center's\n"
                              "Preferences: the mouse is then the stick, and holding its left button centres it."),
              std::string::npos);
}

// The trigger key fires the gun only with the gun selected or with the radar in its ACM mode,
// and nothing in flight tells a player so: the card does, and its hints hold.
TEST_F(card_fixture, TheGunTriggerRowSaysWhenTheGunFires) {
    const std::string card = key_card();
    const size_t at = card.find("\n| `Space` |");
    ASSERT_NE(at, std::string::npos);
    const std::string row = card.substr(at + 1, card.find('\n', at + 1) - at - 1);
    EXPECT_EQ(row, "| `Space` | gun trigger: fires while held, but only with the gun selected (3 or 4 until the "
                   "head-up display shows \"EEGS\" or \"STRF\") or with the radar in its ACM mode (r, then 2 until ACM); "
                   "at any other time it does nothing |");
    // Each cycle steps from none through the stores to the gun, and from the gun back to none.
    EXPECT_EQ(aa_store_cycle.front(), STORE_NONE) << "air-to-air";
    EXPECT_EQ(aa_store_cycle.back(), STORE_M61A1) << "the last air-to-air weapon";
    EXPECT_EQ(ag_store_cycle.front(), STORE_NONE) << "air-to-ground";
    EXPECT_EQ(ag_store_cycle.back(), STORE_M61A1) << "the last air-to-ground weapon";
}

// The navigation keys stand in groups of their own, where a player on an approach looks for them.
TEST_F(card_fixture, TheNavigationKeysStandInTheirGroups) {
    std::map<std::string, std::string> group_of;
    for (const card_row_key& k : card_table_keys(key_card())) group_of[k.name] = k.group;
    const std::pair<const char*, const char*> placed[] = {
        {"t", "TACAN"},           {"w", "Waypoints and steering"},        {"W", "Waypoints and steering"},
        {"y", "Air base and landing aid"}, {"Y", "Air base and landing aid"}, {"Alt+Y", "Air base and landing aid"},
        {"l", "Air base and landing aid"},
    };
    for (const auto& [key, group] : placed) EXPECT_EQ(group_of[key], group) << key;
}

TEST_F(card_fixture, ThePauseMenuKeysAreTheMenusOwn) {
    const std::string paragraph = card_paragraph("In the pause menu");
    ASSERT_FALSE(paragraph.empty());
    const std::map<std::string, int> menu_codes = {{"Up", KEY_CODE_UP}, {"Down", KEY_CODE_DOWN}, {"Enter", KEY_CODE_ENTER}};
    std::set<std::string> seen;
    for (const std::string& name : code_spans(paragraph)) {
        auto it = menu_codes.find(name);
        ASSERT_NE(it, menu_codes.end()) << name;
        flush_keys();
        const typed_key k = typed(name);
        hold_modifiers(k.modifiers, true);
        plat_key_press(plat_key_by_name(k.name.c_str()), 0);
        plat_key_release(plat_key_by_name(k.name.c_str()));
        hold_modifiers(k.modifiers, false);
        EXPECT_EQ(read_key(), it->second) << name;
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), menu_codes.size());
    // The menu's lines as the card names them: as the player sees them, in the head-up display's
    // font, which draws every letter as a capital.
    int choices = 0;
    for (const menu_line* l = pause_menu_list->next; l != nullptr; l = l->next, ++choices) {
        std::string shown = l->text;
        for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_NE(paragraph.find("\"" + shown + "\""), std::string::npos) << shown;
    }
    EXPECT_EQ(choices, PAUSE_MENU_CHOICES);
}
