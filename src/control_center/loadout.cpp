// The loadout page: store lists, stations and their pictures, the weight and radius, the balance check.
#include "control_center/loadout.h"

#include "control_center/cc_navigation.h"
#include "control_center/missions.h"
#include "control_center/pages.h"
#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "ownship/constants.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// Index into store_choices of the row last picked in a store list. Every use checks it against the
// bounds of store_choices, so -1 leaves station presses and loadout_enable_stations without
// effect.
int32_t chosen_store = -1;
int32_t nuclear_store_refused = 0;

namespace {

// Builds a bit mask with bit s - 1 set for each 1-based station s. For example, {3, 7} gives bits
// 2 and 6, that is 0x44. loadout_enable_stations tests this same numbering as bit i for station
// index i.
constexpr uint16_t stations_of(std::initializer_list<int> list) {
    uint16_t bits = 0;
    for (int s : list) bits = static_cast<uint16_t>(bits | 1u << (s - 1));
    return bits;
}

// Pounds throughout. MAX_WEIGHT and MAX_MOMENT are the limits loadout_balance_result applies.
// DRAG_LIMIT caps the drag share of the radius factor. RESERVE_RADIUS is the radius left when fuel
// covers no more than the mission need.
constexpr float EMPTY_WEIGHT = 18500.0f;
constexpr float INTERNAL_FUEL = 6950.0f;
constexpr float TANK_FUEL = 1950.0f;
constexpr float MAX_WEIGHT = 38500.0f;
constexpr float MAX_MOMENT = 25000.0f;
constexpr float DRAG_LIMIT = 250.0f;
constexpr float RESERVE_RADIUS = 85.0f;
// Where a .own file keeps its nine stations.
constexpr int OWN_STATIONS_AT = 60;
// At eight bytes a station, nine stations end at byte 132. loadout_read_own_file refuses any file
// shorter than this.
constexpr int OWN_STATIONS_END = OWN_STATIONS_AT + STORE_STATION_COUNT * 8;

// The live loadout inside the settings block, so every edit made through it changes the stored
// settings directly.
store_station_entry (&loadout())[STORE_STATION_COUNT] { return settings_block.loadout_block; }

bool valid_station(int i) { return i >= 0 && i < STORE_STATION_COUNT; }

// The .own file the main mission file names: the line after the '#' that ends its summary.
std::string own_file_name(const char* mission) {
    // If the mission file has no '#', or no line follows it, the name comes back empty. The read
    // of the .own file then fails and raises its error.
    char* text = read_whole_file(mission);
    if (text == nullptr) raise_brosk_error("Mission file not found", mission, ERR_FILE_NOT_FOUND);
    // The '#' is searched from the first '^' onward, or from the top of the file when there is no
    // '^'.
    const char* p = std::strchr(text, '^');
    p = std::strchr(p != nullptr ? p : text, '#');
    p = p != nullptr ? std::strchr(p, '\n') : nullptr;
    std::string name;
    if (p != nullptr) name.assign(p + 1, std::strcspn(p + 1, "\r\n"));
    mfree(text);
    return name;
}

}  // namespace

const std::array<loadout_store_row, STORE_TYPES> loadout_stores = {{
    {0.0f, 0.0f, stations_of({1, 2, 3, 4, 5, 6, 7, 8, 9})},
    {195.0f, 10.0f, stations_of({1, 2, 3, 7, 8, 9})},
    {338.0f, 10.0f, stations_of({1, 2, 3, 7, 8, 9})},
    {464.0f, 20.0f, stations_of({3, 7})},
    {770.0f, 25.0f, stations_of({3, 7})},
    {2052.0f, 30.0f, stations_of({3, 4, 6, 7})},
    {510.0f, 13.0f, stations_of({3, 4, 6, 7})},
    {1970.0f, 17.0f, stations_of({3, 4, 6, 7})},
    {490.0f, 19.0f, stations_of({3, 4, 6, 7})},
    {500.0f, 18.0f, stations_of({3, 4, 6, 7})},
    {751.0f, 23.0f, stations_of({3, 4, 5, 6, 7})},
    {0.3f, 0.0f, 0},
    {138.0f, 9.0f, stations_of({2, 3, 5, 7, 8})},
    {383.0f, 25.0f, stations_of({4, 5, 6})},
}};

const std::array<float, STORE_STATION_COUNT> loadout_station_arms = {15.6f, 13.2f, 10.5f, 6.6f, 0.0f,
                                                                     -6.6f, -10.5f, -13.2f, -15.6f};

const std::array<store_choice, STORE_CHOICES> store_choices = {{
    {0, 0, STORE_AIM_9, 1, "cd:bmps/aim9.bmp", "AIM-9"},
    {0, 1, STORE_AIM_120, 1, "cd:bmps/aim120.bmp", "AIM-120"},
    {0, 2, STORE_AGM_65, 1, "cd:bmps/agm65x1.bmp", "AGM-65"},
    {0, 3, STORE_AGM_65, 2, "cd:bmps/agm65x2.bmp", "AGM-65 X2"},
    {0, 4, STORE_AGM_65, 3, "cd:bmps/agm65.bmp", "AGM-65 X3"},
    {0, 5, STORE_AGM_88, 1, "cd:bmps/agm88.bmp", "AGM-88"},
    {1, 0, STORE_GBU_10, 1, "cd:bmps/gbu10.bmp", "GBU-10"},
    {1, 1, STORE_MK_82, 1, "cd:bmps/mk82x1.bmp", "MK-82"},
    {1, 2, STORE_MK_82, 2, "cd:bmps/mk82x2.bmp", "MK-82 X2"},
    {1, 3, STORE_MK_82, 3, "cd:bmps/mk82.bmp", "MK-82 X3"},
    {1, 4, STORE_MK_84, 1, "cd:bmps/mk84.bmp", "MK-84"},
    {1, 5, STORE_MK_20, 1, "cd:bmps/mk20x1.bmp", "MK-20"},
    {1, 6, STORE_MK_20, 2, "cd:bmps/mk20.bmp", "MK-20 X2"},
    {1, 7, STORE_CBU_72, 1, "cd:bmps/cbu72x1.bmp", "CBU-72"},
    {1, 8, STORE_CBU_72, 2, "cd:bmps/cbu72.bmp", "CBU-72 X2"},
    {1, 9, STORE_B_61, 1, "cd:bmps/b61.bmp", "B-61"},
    {2, 0, STORE_ECM_POD, 1, "cd:bmps/ecmpod.bmp", "ECM POD"},
    {2, 1, STORE_FUEL, 1, "cd:bmps/fuel.bmp", "FUEL TANK"},
}};

// The low byte is read as signed. A low byte of 0xFF reads as -1, which check_loadout_balance
// skips as no store.
int loadout_station_type(const store_station_entry& e) { return static_cast<int8_t>(e.store_type & 0xFF); }

// Sums the weight, drag and lateral moment of each station. Tank fuel counts as weight, fuel and
// moment. The radius comes from a load factor f built from weight and drag. Empty example: w =
// 25450, f = 6950 / 20000 * 0.5 = 0.17375, need = 900 * f + 2230 = 2386.4. The fuel margin is
// 4563.6, times (0.2 - 0.0174) * 0.5, giving 416.7 nm. So r is about 501.7 nm.
int check_loadout_balance(const store_station_entry (&l)[STORE_STATION_COUNT], float* weight, float* radius) {
    // The starting point is an empty aircraft with full internal fuel, so an unloaded aircraft
    // weighs 25450 lb.
    float w = EMPTY_WEIGHT + INTERNAL_FUEL, fuel = INTERNAL_FUEL, drag = 0.0f, moment = 0.0f;
    for (int i = 0; i < STORE_STATION_COUNT; ++i) {
        const int type = loadout_station_type(l[i]);
        // A type outside the table or a negative count is nothing the aircraft can carry.
        if (type < 0 || type >= STORE_TYPES || l[i].count <= 0) continue;
        const auto n = static_cast<float>(l[i].count);
        const loadout_store_row& s = loadout_stores[static_cast<size_t>(type)];
        const float arm = loadout_station_arms[static_cast<size_t>(i)];
        w += n * s.weight;
        drag += n * s.drag;
        // Moment is arm times weight. For example, the 2052 lb store on station 3 gives 2052 *
        // 10.5 = 21546 lb ft. Adding a 195 lb store on station 1 (3042) and another on station 2
        // (2574) brings it to 27162, which is past MAX_MOMENT.
        moment += arm * s.weight * n;
        if (type == STORE_FUEL) {
            w += TANK_FUEL * n;
            fuel += TANK_FUEL * n;
            moment += n * arm * TANK_FUEL;
        }
    }
    // Each half of f saturates at 0.5: weight over MAX_WEIGHT, or drag over DRAG_LIMIT, adds its
    // full half. So f stays within 0 to 1 for any weight from empty up.
    float f = w > MAX_WEIGHT ? 0.5f : (w - EMPTY_WEIGHT) / 20000.0f * 0.5f;
    f += drag > DRAG_LIMIT ? 0.5f : drag / DRAG_LIMIT * 0.5f;
    const float need = (400.0f * f + 200.0f) + (300.0f * f + 900.0f) + (200.0f * f + 630.0f) + 500.0f;
    float r = RESERVE_RADIUS;
    // When fuel does not exceed the need, only the reserve radius is reported.
    if (fuel - need > 0.0f) r += (fuel - need) * (0.2f - 0.1f * f) * 0.5f;
    if (weight != nullptr) *weight = w;
    if (radius != nullptr) *radius = r;
    // The balance result is found from weight and moment alone. Drag and fuel only shape the
    // radius.
    return loadout_balance_result(w, moment);
}

int loadout_balance_result(float weight, float moment) {
    // Overload is tested first, so an overweight loadout reports that even when it is also
    // unbalanced.
    if (weight > MAX_WEIGHT) return BALANCE_OVERLOADED;
    if (moment > MAX_MOMENT) return BALANCE_RIGHT_HEAVY;
    if (moment < -MAX_MOMENT) return BALANCE_LEFT_HEAVY;
    return BALANCE_OK;
}

void loadout_read_own_file() {
    // Cleared before the read, so a fresh default loadout never carries an earlier refusal.
    nuclear_store_refused = 0;
    const std::string own = own_file_name(settings_text(settings_block.main_mission_file_name).c_str());
    int32_t length = 0;
    char* bytes = read_whole_file(own.c_str(), &length);
    // A file too short to hold the stations is as good as none.
    if (bytes == nullptr || length < OWN_STATIONS_END) {
        mfree(bytes);
        raise_brosk_error(".own file not found", own.c_str(), ERR_FILE_NOT_FOUND);
    }
    // Copies the raw station entries straight from the file bytes into settings, with no check of
    // types or counts. check_loadout_balance and the picture lookup skip what they do not
    // recognise.
    std::memcpy(settings_block.loadout_block, bytes + OWN_STATIONS_AT, sizeof settings_block.loadout_block);
    mfree(bytes);
    // After the read the loadout is the mission default, so show_mission_summary and the page
    // callback may read it again freely.
    settings_block.loadout_changed = 0;
    loadout_show_weight();
}

// The station is a 0-based index, but the lists below name stations 1-based, hence s = station +
// 1. A type with no case, or an invalid station, places nothing.
int loadout_apply_choice(int type, int station, int count) {
    bool placed = false;
    if (valid_station(station)) {
        const int s = station + 1;
        auto at = [s](std::initializer_list<int> list) { return std::find(list.begin(), list.end(), s) != list.end(); };
        switch (type) {
        case STORE_AIM_9: case STORE_AIM_120: placed = at({1, 2, 3, 7, 8, 9}); break;
        case STORE_AGM_65: case STORE_AGM_88: placed = at({3, 7}); break;
        case STORE_GBU_10: case STORE_MK_82: case STORE_MK_84: case STORE_MK_20: case STORE_CBU_72:
            placed = at({3, 4, 6, 7});
            break;
        case STORE_B_61:
            // B_61 on an allowed station is placed only when the selected mission carries nuclear
            // approval. Otherwise the refusal flag is raised for others to read. A disallowed
            // station changes neither.
            if (at({3, 4, 5, 6, 7})) {
                if (missions_selected_nuclear_approval() != 0) {
                    nuclear_store_refused = 0;
                    placed = true;
                } else {
                    nuclear_store_refused = 1;
                }
            }
            break;
        case STORE_ECM_POD:
            placed = at({2, 3, 5, 7, 8});
            // The aircraft carries one pod: a new one moves it.
            if (placed)
                for (int other : {2, 3, 5, 7, 8})
                    if (loadout_station_type(loadout()[other - 1]) == STORE_ECM_POD) loadout()[other - 1] = {0, 0};
            break;
        case STORE_FUEL: placed = at({4, 5, 6}); break;
        default: break;
        }
    }
    // The status panel is only refreshed on the first change, since later changes leave the flag
    // already set.
    if (placed) {
        loadout()[station] = {type, count};
        if (!settings_block.loadout_changed) {
            settings_block.loadout_changed = 1;
            cc_update_status_panel();
        }
    }
    // The weight and every station picture are redrawn even when nothing was placed. This way the
    // page always matches the loadout, including after a pod move.
    loadout_show_weight();
    loadout_show_stations();
    return placed ? 1 : 0;
}

// Does not mark the loadout changed. loadout_station_callback does that itself after calling this.
void loadout_clear_station(int station) {
    if (!valid_station(station)) return;
    loadout()[station] = {0, 0};
    loadout_show_weight();
}

void loadout_show_weight(float weight, float radius) {
    char text[GUI_LABEL_TEXT_SIZE];
    std::snprintf(text, sizeof text, "TOTAL WEIGHT %4.0f LB", static_cast<double>(weight));
    cc_set_label(cc_pages.loadout_weight_label, text);
    std::snprintf(text, sizeof text, "COMBAT RADIUS %4.0f NM", static_cast<double>(radius));
    cc_set_label(cc_pages.loadout_radius_label, text);
}

void loadout_show_weight() {
    float weight = 0.0f, radius = 0.0f;
    check_loadout_balance(loadout(), &weight, &radius);
    loadout_show_weight(weight, radius);
}

// Both the type and the count must match a choice. An empty station (type 0, count 0), or a count
// no choice lists, gets null.
const char* loadout_picture_of(int type, int count) {
    for (const store_choice& c : store_choices)
        if (c.type == type && c.count == count) return c.picture;
    return nullptr;
}

void loadout_station_picture(int station, int type, int count) {
    if (!valid_station(station)) return;
    gui_button_record* holder = cc_pages.loadout_holders[static_cast<size_t>(station)];
    if (holder == nullptr) return;
    // Old pictures are freed before one is added, so a station shows at most one picture and a
    // station with no matching choice shows none.
    gui_button_free_pictures(holder);
    if (const char* picture = loadout_picture_of(type, count); picture != nullptr) gui_button_first_picture(holder, picture);
}

void loadout_show_stations() {
    for (int i = 0; i < STORE_STATION_COUNT; ++i)
        loadout_station_picture(i, loadout_station_type(loadout()[i]), loadout()[i].count);
}

void loadout_enable_stations() {
    // Reads the type of the chosen row and that type's station mask from loadout_stores. Toggle 1
    // marks a station that does not accept the store.
    if (chosen_store < 0 || chosen_store >= STORE_CHOICES) return;
    const int type = store_choices[static_cast<size_t>(chosen_store)].type;
    const uint16_t accepted = loadout_stores[static_cast<size_t>(type)].stations;
    for (int i = 0; i < STORE_STATION_COUNT; ++i)
        if (gui_button_record* b = cc_pages.loadout_stations[static_cast<size_t>(i)]; b != nullptr)
            b->toggle = accepted & (1u << i) ? 0 : 1;
}

// ---- the page's gadgets ---------------------------------------------------------------------

void loadout_page_callback(gui_button_record* b, int event) {
    // Only a released press opens the page.
    if (!cc_button_released(b, event)) return;
    // Unchanged, the loadout is the mission's own, which is what the flight will carry.
    if (!settings_block.loadout_changed) loadout_read_own_file();
    loadout_show_weight();
    loadout_show_stations();
    loadout_enable_stations();
    cc_show_page(CC_PAGE_LOADOUT);
}

void loadout_row_callback(gui_list_record* list, int row) {
    // The position of the list in store_lists gives the list number that store_choices rows carry.
    // A list not on the page is ignored.
    const auto it = std::find(cc_pages.store_lists.begin(), cc_pages.store_lists.end(), list);
    if (it == cc_pages.store_lists.end()) return;
    const int n = static_cast<int>(it - cc_pages.store_lists.begin());
    // If no choice has this list and row, chosen_store keeps its earlier value.
    for (const store_choice& c : store_choices)
        if (c.list == n && c.row == row) chosen_store = static_cast<int32_t>(&c - store_choices.data());
    for (gui_list_record* other : cc_pages.store_lists)
        if (other != list) other->selected = -1;
    // Picking a store leaves clearing mode and resets its toggle button, so the next station press
    // places instead of clears.
    if (cc_store_mode && cc_pages.store_toggle != nullptr) {
        cc_pages.store_toggle->toggle = 0;
        cc_store_mode = 0;
    }
    loadout_enable_stations();
    cc_redraw_page();
}

void loadout_station_callback(gui_button_record* b, int event) {
    // Pressing and sliding off only change how the button is drawn. Only a release acts.
    if (event == GUI_PRESSED || event == GUI_LEFT) {
        b->state = event == GUI_PRESSED ? 1 : 0;
        gui_draw_button(b, GUI_DRAW_REST, 1);
    }
    if (event != GUI_RELEASED) return;
    b->state = 0;
    const auto it = std::find(cc_pages.loadout_stations.begin(), cc_pages.loadout_stations.end(), b);
    if (it == cc_pages.loadout_stations.end()) return;
    const int i = static_cast<int>(it - cc_pages.loadout_stations.begin());
    // In clearing mode a press empties the station, whatever store was chosen.
    if (cc_store_mode) {
        loadout_station_picture(i, 0, 0);
        loadout_clear_station(i);
        settings_block.loadout_changed = 1;
        cc_update_status_panel();
    } else if (chosen_store >= 0 && chosen_store < STORE_CHOICES) {
        const store_choice& c = store_choices[static_cast<size_t>(chosen_store)];
        // The picture is set only when loadout_apply_choice placed the store, so a refused station
        // keeps its old picture.
        if (loadout_apply_choice(c.type, i, c.count)) loadout_station_picture(i, c.type, c.count);
    }
    loadout_enable_stations();
    cc_redraw_page();
}

void loadout_reset_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    // Rereads the mission default and clears loadout_changed. loadout_read_own_file also redraws
    // the weight.
    loadout_read_own_file();
    loadout_show_stations();
    cc_update_status_panel();
    cc_redraw_page();
}
