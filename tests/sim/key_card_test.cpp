// The README's key card against the pilot input: every key the card lists is typed as a
// player would and must do what the card groups it under, and every command the card must
// cover is on it.
#include "frame/settings.h"
#include "game/menus.h"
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
#include <set>
#include <string>
#include <vector>

namespace {

// The card: the README's "## Flying" section up to the next heading.
std::string key_card() {
    const std::string readme = read_file(std::string(TORVANE_SOURCE_DIR) + "/README.md");
    const size_t start = readme.find("\n## Flying\n");
    if (start == std::string::npos) return "";
    const size_t end = readme.find("\n## ", start + 1);
    return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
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
        {"Keypad .", {"KPPERIOD", 0}}, {"Keypad Enter", {"KPENTER", 0}},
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

struct card_fixture : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        install_recorders(true);
        pilot_input_state_reset();
    }
    void TearDown() override {
        te_module_table_reset();
        sandbox_test::TearDown();
    }
    // A fresh pilot input, the key typed, its word handled as the frame's key loop does: what
    // was posted besides the key itself.
    std::vector<module_call> press(const std::string& card_name, const std::function<void(pio_state_block&)>& before,
                                   int32_t* word_out) {
        msg_queue_init();
        pilot_control = {};
        pio_init();
        if (before) before(pio_state);
        const typed_key k = typed(card_name);
        const int id = plat_key_by_name(k.name.c_str());
        EXPECT_GE(id, 0) << card_name;
        if (id < 0) return {};
        hold_modifiers(k.modifiers, true);
        plat_key_press(id, 0);
        plat_key_release(id);
        hold_modifiers(k.modifiers, false);
        EXPECT_TRUE(pio_key_waiting()) << card_name;
        const int32_t word = pio_read_key_word();
        if (word_out != nullptr) *word_out = word;
        module_calls().clear();
        pio_handle_key(word);
        msg_dispatch(world_tables.sim_time);
        std::vector<module_call> calls;
        for (const auto& c : module_calls())
            if (c.what == "message" && !(c.module == MODULE_TE && c.code == TE_MSG_KEY)) calls.push_back(c);
        return calls;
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

void afterburner_lit(pio_state_block& s) {
    s.kbd_throttle_step = KEYBOARD_THROTTLE_STEPS;
    s.afterburner_on = 1;
    s.afterburner_step = 2;
}

const std::map<std::string, key_effect>& card_keys() {
    static const std::map<std::string, key_effect> keys = {
        // Engine, throttle and afterburner (the keyboard throttle starts at 1.5, step 12).
        {"9", command(MODULE_OS, 23)},
        {"0", command(MODULE_OS, 24)},
        {"Keypad +", control([](const pio_state_block& s) { return s.kbd_throttle_step == 13; })},
        {"=", control([](const pio_state_block& s) { return s.kbd_throttle_step == 13; })},
        {"Keypad -", control([](const pio_state_block& s) { return s.kbd_throttle_step == 11; })},
        {"-", control([](const pio_state_block& s) { return s.kbd_throttle_step == 11; })},
        {"\\", control([](const pio_state_block& s) { return s.afterburner_on == 1 && s.afterburner_step == 1; })},
        {"|", control([](const pio_state_block& s) { return s.afterburner_on == 1 && s.afterburner_step == 1; },
                      afterburner_lit)},
        // The keyboard stick and rudder.
        {"Keypad 4", control([](const pio_state_block& s) { return s.left_keys == 1; })},
        {"Keypad 6", control([](const pio_state_block& s) { return s.right_keys == 1; })},
        {"Keypad 8", control([](const pio_state_block& s) { return s.up_keys == 1; })},
        {"Keypad 2", control([](const pio_state_block& s) { return s.down_keys == 1; })},
        {"Keypad 5", control(
                         [](const pio_state_block& s) {
                             return s.kbd_x_state.raw == 0 && s.kbd_y_state.raw == 0 && s.kbd_rudder_state.raw == 0;
                         },
                         [](pio_state_block& s) { s.kbd_x_state.raw = s.kbd_y_state.raw = s.kbd_rudder_state.raw = 400; })},
        {",", control([](const pio_state_block& s) { return s.rudder_left_keys == 1; })},
        {"Keypad 1", control([](const pio_state_block& s) { return s.rudder_left_keys == 1; })},
        {".", control([](const pio_state_block& s) { return s.rudder_right_keys == 1; })},
        {"Keypad 3", control([](const pio_state_block& s) { return s.rudder_right_keys == 1; })},
        // Gear, brakes, autopilot.
        {"g", command(MODULE_OS, 20)},
        {"b", command(MODULE_OS, 21)},
        {"B", command(MODULE_OS, 210)},
        {"Alt+B", command(MODULE_OS, 211)},
        {"a", command(MODULE_OS, 51)},
        // The views: the function keys enter views 0 to 9, the grey keys look, zoom and step.
        {"F1", command(MODULE_VO, 10)},   {"F2", command(MODULE_VO, 11)},   {"F3", command(MODULE_VO, 12)},
        {"F4", command(MODULE_VO, 13)},   {"F5", command(MODULE_VO, 14)},   {"F6", command(MODULE_VO, 15)},
        {"F7", command(MODULE_VO, 16)},   {"F8", command(MODULE_VO, 17)},   {"F9", command(MODULE_VO, 18)},
        {"F10", command(MODULE_VO, 19)},
        {"Right", command(MODULE_VO, 20)}, {"Left", command(MODULE_VO, 21)}, {"Up", command(MODULE_VO, 22)},
        {"Down", command(MODULE_VO, 23)},  {"Alt+F", command(MODULE_VO, 20)}, {"Alt+A", command(MODULE_VO, 21)},
        {"Alt+W", command(MODULE_VO, 22)}, {"Alt+Z", command(MODULE_VO, 23)},
        {"PgUp", command(MODULE_VO, 24)},  {"PgDn", command(MODULE_VO, 25)},
        {"Insert", command(MODULE_VO, 26)}, {"Delete", command(MODULE_VO, 27)},
        {"Home", command(MODULE_VO, 28)},  {"End", command(MODULE_VO, 29)},
        // Master modes and weapons.
        {"3", command(MODULE_OS, 5)},      {"#", command(MODULE_OS, 6)},
        {"4", command(MODULE_OS, 7)},      {"$", command(MODULE_OS, 8)},
        {"D", command(MODULE_OS, 86)},     {"Alt+D", command(MODULE_OS, 85)},  {"d", command(MODULE_OS, 87)},
        {"Enter", command(MODULE_OS, 9)},  {"Keypad Enter", command(MODULE_OS, 9)},
        {"Space", control([](const pio_state_block& s) { return s.trigger_held == 1; })},
        {"z", command(MODULE_OS, 31)},     {"Z", command(MODULE_OS, 32)},      {"Alt+X", command(MODULE_OS, 33)},
        // Radar and sensors.
        {"r", command(MODULE_OS, 40)},     {"2", command(MODULE_OS, 3)},       {"@", command(MODULE_OS, 4)},
        {"1", command(MODULE_OS, 1)},      {"!", command(MODULE_OS, 2)},
        {"p", command(MODULE_OS, 41)},     {"P", command(MODULE_OS, 42)},
        {"[", command(MODULE_OS, 43)},     {"{", command(MODULE_OS, 44)},
        {"]", command(MODULE_OS, 45)},     {"}", command(MODULE_OS, 46)},
        {"8", command(MODULE_OS, 88)},     {"*", command(MODULE_OS, 89)},      {"`", command(MODULE_OS, 74)},
        {";", command(MODULE_OS, 80)},     {":", command(MODULE_OS, 81)},
        {"'", command(MODULE_OS, 82)},     {"\"", command(MODULE_OS, 83)},     {"~", command(MODULE_OS, 84)},
        {"5", command(MODULE_OS, 60)},     {"6", command(MODULE_OS, 62)},
        // Countermeasures, eject, pause and screenshot.
        {"c", command(MODULE_OS, 11)},     {"Keypad 0", command(MODULE_OS, 11)},
        {"f", command(MODULE_OS, 10)},     {"Keypad .", command(MODULE_OS, 10)},
        {"j", command(MODULE_OS, 30)},
        {"Alt+E", command(MODULE_OS, 22)},
        {"Esc", command(MODULE_SKP, 9)},
        {"Alt+/", command(MODULE_VO, 110)},
    };
    return keys;
}

// The keys the card lists in its table rows, in card order.
std::vector<std::string> card_table_keys(const std::string& card) {
    std::vector<std::string> keys;
    size_t at = 0;
    while (at < card.size()) {
        size_t end = card.find('\n', at);
        if (end == std::string::npos) end = card.size();
        const std::string line = card.substr(at, end - at);
        at = end + 1;
        if (line.rfind("| `", 0) != 0) continue;
        for (const std::string& k : code_spans(line)) keys.push_back(k);
    }
    return keys;
}

}  // namespace

TEST_F(card_fixture, EveryKeyOnTheCardDoesWhatItsRowSays) {
    const std::string card = key_card();
    ASSERT_FALSE(card.empty()) << "README.md has no \"## Flying\" section";
    const std::vector<std::string> keys = card_table_keys(card);
    ASSERT_FALSE(keys.empty());
    for (const std::string& name : keys) {
        auto it = card_keys().find(name);
        ASSERT_NE(it, card_keys().end()) << "the card lists a key the pilot input does not handle: " << name;
        int32_t word = 0;
        const key_effect& e = it->second;
        const std::vector<module_call> calls = press(name, e.before, &word);
        if (e.control) {
            EXPECT_TRUE(e.control(pio_state)) << name << " (key word " << std::hex << word << ")";
        } else {
            ASSERT_FALSE(calls.empty()) << name << " posts nothing (key word " << std::hex << word << ")";
            EXPECT_EQ(calls[0].module, e.module) << name;
            EXPECT_EQ(calls[0].code, e.code) << name;
        }
    }
}

TEST_F(card_fixture, TheCardCoversEveryCommandAPilotNeeds) {
    const std::vector<std::string> listed = card_table_keys(key_card());
    const std::set<std::string> on_card(listed.begin(), listed.end());
    for (const auto& [name, effect] : card_keys()) EXPECT_TRUE(on_card.count(name)) << "missing from the card: " << name;
    EXPECT_EQ(on_card.size(), listed.size()) << "a key listed twice";
    // And what to do without a keypad.
    EXPECT_NE(key_card().find("Without a numeric keypad choose Mouse as the control device in the Control Center's\n"
                              "Preferences: the mouse is then the stick, and holding its left button centres it."),
              std::string::npos);
}

TEST_F(card_fixture, ThePauseMenuKeysAreTheMenusOwn) {
    const std::string card = key_card();
    const size_t at = card.find("In the pause menu");
    ASSERT_NE(at, std::string::npos);
    const std::string paragraph = card.substr(at, card.find("\n\n", at) - at);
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
