// The text pages of the multi-function displays (stores, navigation, damage, TV), their text
// workspaces, the framed texts and the picture copy the TV and map pages share.
#include "cockpit/mfd_pages.h"

#include "cockpit/mfd.h"
#include "frame/draw.h"
#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "sim/os_public.h"
#include "view/view.h"
#include "view/vo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// Indexed by a station's type byte. Entry 0 is the empty station, and draw_stores_mfd shows any
// type at or above MFD_STORE_TYPES as entry 0.
const char* const mfd_store_type_names[MFD_STORE_TYPES] = {"----", "AIM9", "AIM120", "AGM65", "AGM88",
                                                           "GBU10", "MK82", "MK84",   "MK20",  "CBU72",
                                                           "B61",  "M61A1", "ECMPOD", "FUEL"};

std::array<menu_line, MFD_STORES_LINES> Stores = {{
    {0.7f, 0.3f, nullptr, nullptr},   {0.7f, 0.45f, nullptr, nullptr},  // station 1: name, count
    {0.6f, 0.0f, nullptr, nullptr},   {0.6f, 0.15f, nullptr, nullptr},
    {0.5f, -0.4f, nullptr, nullptr},  {0.5f, -0.25f, nullptr, nullptr},
    {0.4f, -0.7f, nullptr, nullptr},  {0.4f, -0.55f, nullptr, nullptr},
    {0.0f, 0.05f, nullptr, nullptr},  {0.0f, 0.2f, nullptr, nullptr},
    {-0.4f, -0.7f, nullptr, nullptr}, {-0.4f, -0.55f, nullptr, nullptr},
    {-0.5f, -0.4f, nullptr, nullptr},   // station 7's name
}};
// The numbering continues at MFD_STORES_LINES, so store_line(MFD_STORES_LINES) is this array's
// first entry, station 7's count. Stations 8 and 9 follow, then the four summary lines.
std::array<menu_line, MFD_STORESB_LINES> StoresB = {{
    {-0.5f, -0.25f, nullptr, nullptr},  // station 7's count
    {-0.6f, 0.0f, nullptr, nullptr},
    {-0.6f, 0.15f, nullptr, nullptr},
    {-0.7f, 0.3f, nullptr, nullptr},
    {-0.7f, 0.45f, nullptr, nullptr},
    {0.5f, 0.7f, nullptr, nullptr},     // jettison
    {-0.6f, 0.7f, nullptr, nullptr},    // gun
    {-0.6f, 0.9f, nullptr, nullptr},    // chaff
    {0.5f, 0.9f, nullptr, nullptr},     // flares
}};

// Navigation values: range, endurance, MT, ET, steering point, latitude, longitude, altitude,
// arrival time, distance, relative bearing, speed.
constexpr int NAV_RANGE = 0, NAV_ENDURANCE = 1, NAV_MT = 2, NAV_ET = 3, NAV_POINT = 4, NAV_LAT = 5, NAV_LON = 6,
              NAV_ALT = 7, NAV_ARRIVAL = 8, NAV_DIST = 9, NAV_BEARING = 10, NAV_SPEED = 11;
// The steering-point value and its label shift left when the page shows an airfield name instead
// of a waypoint number. draw_nav_mfd switches between these x positions, and mfd_workspaces_alloc
// puts back the waypoint ones.
constexpr float NAV_POINT_X_WAYPOINT = -0.5f, NAV_POINT_X_AIRFIELD = -0.6f;
constexpr float NAV_LABEL_X_WAYPOINT = -0.15f, NAV_LABEL_X_AIRFIELD = -0.05f;
// One value line per NAV_ index, each paired with the label at the same index in nav_labels. The
// texts are allocated workspaces that draw_nav_mfd refills every frame.
std::array<menu_line, MFD_NAV_LINES> NavWorkSpace = {{
    {-0.6f, -0.7f, nullptr, nullptr},
    {-0.6f, -0.45f, nullptr, nullptr},
    {0.4f, -0.7f, nullptr, nullptr},
    {0.4f, -0.45f, nullptr, nullptr},
    {NAV_POINT_X_WAYPOINT, -0.05f, nullptr, nullptr},
    {-0.5f, 0.2f, nullptr, nullptr},
    {-0.5f, 0.45f, nullptr, nullptr},
    {-0.5f, 0.7f, nullptr, nullptr},
    {0.4f, 0.7f, nullptr, nullptr},
    {0.4f, -0.05f, nullptr, nullptr},
    {0.4f, 0.2f, nullptr, nullptr},
    {0.4f, 0.45f, nullptr, nullptr},
}};
// Zero-initialised, so every text is null until mfd_workspaces_alloc runs.
std::array<menu_line, MFD_JTIDS_LINES> JTidsTargets = {};

// Zero-initialised strips have null pixels, and mfd_draw_cell draws nothing from such a strip.
std::array<glyph_strip_font, 2> radar_symbol_strip = {};
std::array<glyph_strip_font, 2> jtids_symbol_strip = {};

namespace {

constexpr int TV_WORDS = 6;
constexpr int TV_EO = 0, TV_SEEKER = 1, TV_SOURCE = 2, TV_WIDE = 3, TV_LOCK = 4, TV_RANGE = 5;
// Pixel offsets {x, y} of each TV word from the display's corner, in TV_ order. Row [0] is used
// when small_display() is true and row [1] otherwise; for example, the lock word sits at (98, 128)
// on the small layout and at (338, 440) on the large one.
constexpr int tv_word_offset[2][TV_WORDS][2] = {
    {{2, 2}, {2, 128}, {28, 128}, {20, 2}, {98, 128}, {96, 118}},
    {{4, 4}, {4, 440}, {110, 440}, {90, 4}, {338, 440}, {330, 402}},
};
// The words the TV page showed last: a status byte other than 0 and 1 keeps its word.
const char* tv_words[TV_WORDS] = {"EO", "", "", "", "", ""};

// List heads handed to mfd_text. Their next pointers are set again by link_store_lines and
// link_nav_lines on every draw.
menu_line stores_title{-0.8f, -0.9f, "Arm", nullptr};
menu_line nav_title{-0.8f, -0.9f, "Nav", nullptr};
// Labels are string literals and are never allocated or freed. draw_nav_mfd rewrites the POINT,
// LAT and LON entries for the waypoint or airfield case and for the hemisphere letter, and
// mfd_workspaces_alloc restores them.
std::array<menu_line, MFD_NAV_LINES> nav_labels = {{
    {-0.15f, -0.7f, "NM", nullptr},
    {-0.15f, -0.45f, "TR", nullptr},
    {0.85f, -0.7f, "MT", nullptr},
    {0.85f, -0.45f, "ET", nullptr},
    {NAV_LABEL_X_WAYPOINT, -0.05f, "WP", nullptr},
    {-0.15f, 0.2f, "N", nullptr},
    {-0.15f, 0.45f, "E", nullptr},
    {-0.15f, 0.7f, "K", nullptr},
    {0.85f, 0.7f, "AT", nullptr},
    {0.85f, -0.05f, "NM", nullptr},
    {0.8f, 0.2f, "@", nullptr},
    {0.85f, 0.45f, "KT", nullptr},
}};

// The damage page in drawing order, each name with the system whose failure frames it.
struct damage_line {
    damage_system system;
    menu_line line;
};
// Each entry's system indexes damage_record::system; a non-zero value there makes draw_damage_mfd
// frame that name.
std::array<damage_line, DAMAGE_SYSTEMS> damage_lines = {{
    {DMG_ENG, {-0.8f, -0.6f, "ENG", nullptr}}, {DMG_FUL, {-0.8f, -0.3f, "FUL", nullptr}},
    {DMG_FCS, {-0.8f, 0.0f, "FCS", nullptr}},  {DMG_OXG, {-0.8f, 0.3f, "OXG", nullptr}},
    {DMG_LGR, {-0.8f, 0.6f, "LGR", nullptr}},  {DMG_RDR, {0.0f, -0.6f, "RDR", nullptr}},
    {DMG_WPN, {0.0f, -0.3f, "WPN", nullptr}},  {DMG_GUN, {0.0f, 0.0f, "GUN", nullptr}},
    {DMG_EXP, {0.0f, 0.3f, "EXP", nullptr}},   {DMG_RWR, {0.0f, 0.6f, "RWr", nullptr}},
    {DMG_AP, {0.8f, -0.6f, "AP", nullptr}},    {DMG_ECM, {0.8f, -0.3f, "ECM", nullptr}},
    {DMG_IFF, {0.8f, 0.0f, "IFF", nullptr}},   {DMG_ILS, {0.8f, 0.3f, "ils", nullptr}},
    {DMG_SPB, {0.8f, 0.6f, "SPB", nullptr}},
}};
menu_line damage_title{-0.8f, -0.9f, "dmG", nullptr};

// Only layout 1 takes the small scale; every other layout value uses the large one.
bool small_display() { return cockpit_layout == 1; }

// A NaN fails v == v and gives 0. Clamping to ±1e8 before truncation keeps the int conversion
// defined, and truncation goes toward zero, so 70.9 gives 70 and -70.9 gives -70.
int chop(double v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::trunc(std::clamp(v, -1.0e8, 1.0e8)));
}

// Maps one combined index across the two arrays: below MFD_STORES_LINES it reads Stores, otherwise
// StoresB at line - MFD_STORES_LINES, so 13 gives StoresB[0]. Callers must keep line below
// MFD_STORE_LINES.
menu_line& store_line(int line) {
    return line < MFD_STORES_LINES ? Stores[static_cast<size_t>(line)]
                                   : StoresB[static_cast<size_t>(line - MFD_STORES_LINES)];
}

// The stores list: the title, then the 13 lines of Stores running on into the 9 of StoresB.
void link_store_lines() {
    stores_title.next = &Stores[0];
    // The last line's next is null, which ends the list.
    for (int i = 0; i < MFD_STORE_LINES; ++i) store_line(i).next = i + 1 < MFD_STORE_LINES ? &store_line(i + 1) : nullptr;
}

// The navigation list: the title, the twelve values, then the twelve labels.
void link_nav_lines() {
    nav_title.next = &NavWorkSpace[0];
    for (int i = 0; i < MFD_NAV_LINES; ++i) {
        // The last value links to the first label, so a single mfd_text call from nav_title draws
        // the values and then the labels.
        NavWorkSpace[static_cast<size_t>(i)].next = i + 1 < MFD_NAV_LINES ? &NavWorkSpace[static_cast<size_t>(i) + 1]
                                                                           : &nav_labels[0];
        nav_labels[static_cast<size_t>(i)].next = i + 1 < MFD_NAV_LINES ? &nav_labels[static_cast<size_t>(i) + 1] : nullptr;
    }
}

template <size_t N>
void alloc_lines(std::array<menu_line, N>& lines, const char* failure) {
    for (menu_line& line : lines) {
        // Any text left from an earlier allocation is released before a fresh
        // MFD_WORKSPACE_TEXT_SIZE buffer is taken. A failed allocation raises the quo error with
        // the caller's message.
        if (line.text != nullptr) line.text = mfree(mfd_line_text(line));
        line.text = static_cast<const char*>(cmalloc(MFD_WORKSPACE_TEXT_SIZE));
        if (line.text == nullptr) raise_quo_error(failure, "mfd", 201);
    }
}

template <size_t N>
void free_lines(std::array<menu_line, N>& lines) {
    for (menu_line& line : lines)
        if (line.text != nullptr) line.text = mfree(mfd_line_text(line));
}

// Formats into a workspace line, always within its bytes.
template <typename... A>
void put_text(menu_line& line, const char* format, A... args) {
    // A line without a buffer, before allocation or after freeing, is skipped. snprintf cuts the
    // text to fit the buffer, terminator included.
    if (line.text != nullptr) std::snprintf(mfd_line_text(line), MFD_WORKSPACE_TEXT_SIZE, format, args...);
}

// Widening before negating keeps INT32_MIN from overflowing: it gives 2147483648. The result
// matches the %lld formats below.
long long magnitude(int32_t v) { return v < 0 ? -static_cast<long long>(v) : v; }

void put_time(menu_line& line, int32_t seconds) {
    if (line.text != nullptr) format_time_text(mfd_line_text(line), seconds);
}

// The text box's first corner is its bottom-left one; the thick box grows its rings outwards
// from a top-left first corner, so the corners are put in that order before drawing.
void draw_box(int length, int x, int y, const glyph_strip_font& font, const menu_line& position) {
    thick_box_record box{};
    mfd_text_box(length, x, y, font, position, box);
    if (box.y0 > box.y1) std::swap(box.y0, box.y1);
    draw_thick_box(box);
}

// A status byte: 0 and 1 choose a word, anything else keeps the last one.
void status_word(const char*& word, uint8_t value, const char* on, const char* off) {
    if (value == 1) word = on;
    if (value == 0) word = off;
}

}  // namespace

// The lists are linked only after allocation. The waypoint positions, the labels and the TV words
// are then reset, because an earlier flight may have left airfield positions, hemisphere letters
// or status words behind.
void mfd_workspaces_alloc() {
    alloc_lines(Stores, "InitQuo FAILED to allocate Stores workspace\n");
    alloc_lines(StoresB, "InitQuo FAILED to allocate StoresB workspace\n");
    alloc_lines(NavWorkSpace, "InitQuo FAILED to allocate NavWorkSpace\n");
    alloc_lines(JTidsTargets, "InitQuo FAILED to allocate JTidsTargets Ptr'z\n");
    link_store_lines();
    link_nav_lines();
    NavWorkSpace[NAV_POINT].x = NAV_POINT_X_WAYPOINT;
    nav_labels[NAV_POINT].x = NAV_LABEL_X_WAYPOINT;
    nav_labels[NAV_POINT].text = "WP";
    nav_labels[NAV_LAT].text = "N";
    nav_labels[NAV_LON].text = "E";
    std::fill(std::begin(tv_words), std::end(tv_words), "");
    tv_words[TV_EO] = "EO";
}

// Only the allocated value texts are freed; titles and labels hold literals.
void mfd_workspaces_free() {
    free_lines(Stores);
    free_lines(StoresB);
    free_lines(NavWorkSpace);
    free_lines(JTidsTargets);
}

// Cells sit side by side in one strip row, with cell n starting at column n*glyph_width. Negative
// cells, missing pixels, zero widths and cells past the strip's end are rejected, and the end
// check is done in 64 bits. With glyph_width 8 and strip_width 80, cells 0 to 9 draw, while cell
// 10 would need 88 columns and is skipped.
void mfd_draw_cell(const glyph_strip_font& strip, int cell, int x, int y) {
    if (cell < 0 || strip.pixels == nullptr || strip.glyph_width <= 0) return;
    if (static_cast<int64_t>(cell + 1) * strip.glyph_width > strip.strip_width) return;
    screen_blit(x, y, strip.pixels, cell * strip.glyph_width, 0, strip.glyph_width, strip.glyph_height,
                strip.strip_width, strip.key);
}

// Copies a 140-column, 139-row picture one row at a time.
void mfd_blit_picture(int x, int y, int source_x, int source_y, int source_pitch, const uint8_t* picture) {
    if (picture == nullptr) return;
    // The display's face has rounded corners: the first columns of each corner row stay the bezel's.
    auto inset = [](int row) {
        if (row == 0 || row == 138) return 4;
        if (row == 1 || row == 137) return 2;
        if (row <= 3 || row >= 135) return 1;
        return 0;
    };
    // Rows 0 and 138 copy 132 columns, rows 1 and 137 copy 136, rows 2, 3, 135 and 136 copy 138,
    // and all other rows copy the full 140.
    for (int row = 0; row < 139; ++row) {
        const int first = inset(row), width = 140 - 2 * first;
        screen_blit(x + first, y + row, picture, source_x + first, source_y + row, width, 1, source_pitch, -1);
    }
}

// position.x maps to pixel column X = trunc((x+1)*h). The box is centred on X, length*glyph_width
// wide, plus t on each side. With an odd width such as w = 25, 12 pixels go left and 13 go right.
// The first corner's y, y0, is the bottom and y1 = y0 - gh - 2t is the top, which is why draw_box
// swaps them. The small layout uses a 1-pixel ring raised one pixel; the large layout uses a
// 2-pixel ring.
void mfd_text_box(int length, int x, int y, const glyph_strip_font& font, const menu_line& position,
                  thick_box_record& box) {
    const bool small = small_display();
    const double h = small ? MFD_SCALE_SMALL : MFD_SCALE_LARGE;
    const int t = small ? 1 : 2, less = small ? 1 : 0;
    const int gw = font.glyph_width, gh = font.glyph_height;
    const int w = length * gw;
    const int X = chop((position.x + 1.0) * h), Yb = chop((1.0 + position.y) * h + 1.0);
    box = {x + X - w / 2 - t, y + Yb + gh / 2 - less + t, x + X + w - w / 2 + t, y + Yb + gh / 2 - less - gh - t, t,
           MFD_LINE_COLOUR};
}

// Out-of-range lines are ignored. A line with no text gets a zero-length box that is only 2t wide.
void mfd_box_store_line(int line, int x, int y, const glyph_strip_font& font) {
    if (line < 0 || line >= MFD_STORE_LINES) return;
    const menu_line& l = store_line(line);
    draw_box(l.text == nullptr ? 0 : static_cast<int>(std::strlen(l.text)), x, y, font, l);
}

void draw_stores_mfd(int x, int y, const glyph_strip_font& font) {
    const stores_record* record = display_pointer_table.stores;
    // Stores[0].text stands in for all workspaces: if it is null, nothing is allocated yet and the
    // page draws nothing.
    if (record == nullptr || Stores[0].text == nullptr) return;
    const stores_record& s = *record;
    link_store_lines();
    for (int i = 0; i < OS_STATIONS; ++i) {
        const os_station_entry& station = s.stations[i];
        // A type this page has no name for is shown as an empty station.
        const int type = station.type < MFD_STORE_TYPES ? station.type : 0;
        // Both lines of every station are rewritten each frame, so no text from an earlier load
        // can linger. An empty station shows "----" with a blank count.
        put_text(store_line(2 * i), "%s", mfd_store_type_names[type]);
        if (type != 0)
            put_text(store_line(2 * i + 1), "%d", station.count);
        else
            put_text(store_line(2 * i + 1), "%s", "");
    }
    // The text is copied out first because snprintf's source and destination must not overlap. The
    // precision MFD_WORKSPACE_TEXT_SIZE-3 leaves room for both brackets and the terminator.
    auto bracket = [](int station) {
        menu_line& line = store_line(2 * station + 1);
        char inner[MFD_WORKSPACE_TEXT_SIZE];
        std::snprintf(inner, sizeof inner, "%s", line.text);
        put_text(line, ">%.*s<", MFD_WORKSPACE_TEXT_SIZE - 3, inner);
    };
    menu_line& jettison = store_line(MFD_STORE_LINE_JETTISON);
    // A value of -1 means none. Values 0 to OS_STATIONS-1 name one station, shown 1-based, so 2
    // gives "JETT 3" and brackets station 3's count. OS_STATIONS means all stations with a
    // non-zero count. Any other value keeps the previous text. Brackets must come after the count
    // loop above, or those writes would wipe them out.
    if (s.jettison_station == -1) {
        put_text(jettison, "%s", "JETT NONE");
    } else if (s.jettison_station >= 0 && s.jettison_station < OS_STATIONS) {
        put_text(jettison, "JETT %d", s.jettison_station + 1);
        bracket(s.jettison_station);
    } else if (s.jettison_station == OS_STATIONS) {
        put_text(jettison, "%s", "JETT ALL");
        for (int i = 0; i < OS_STATIONS; ++i)
            if (s.stations[i].count != 0) bracket(i);
    }
    put_text(store_line(MFD_STORE_LINE_GUN), "GUN %d", s.gun_rounds);
    put_text(store_line(MFD_STORE_LINE_CHAFF), "Chaff %d", s.chaff_count);
    put_text(store_line(MFD_STORE_LINE_FLARES), "Flare %d", s.flare_count);

    if (mfd_text(x, y, &stores_title, font) == -1) raise_fatal("MFD draw_stores_mfd FAILED");

    // The box is drawn after the text so that it lies on top. A selected station at or beyond
    // OS_STATIONS boxes nothing, and a negative selection boxes the gun line only when the gun
    // kind is chosen.
    if (s.selected_station >= 0) {
        if (s.selected_station < OS_STATIONS) mfd_box_store_line(2 * s.selected_station, x, y, font);
    } else if (s.selected_kind == MFD_STORE_KIND_GUN) {
        mfd_box_store_line(MFD_STORE_LINE_GUN, x, y, font);
    }
}

void draw_nav_mfd(int x, int y, const glyph_strip_font& font) {
    const nav_record* record = display_pointer_table.nav;
    if (record == nullptr || NavWorkSpace[0].text == nullptr) return;
    const nav_record& n = *record;
    link_nav_lines();
    put_text(NavWorkSpace[NAV_RANGE], "%d", n.nav_fuel_range);
    put_time(NavWorkSpace[NAV_ENDURANCE], n.nav_endurance);
    put_time(NavWorkSpace[NAV_MT], n.nav_time_of_day);
    put_time(NavWorkSpace[NAV_ET], n.nav_mission_time);

    menu_line& point = NavWorkSpace[NAV_POINT];
    menu_line& point_label = nav_labels[NAV_POINT];
    // When both flags are 1, the ILS branch runs second, so the airfield name and "ilS" win.
    if (n.nav_steering_valid == 1 || n.nav_ils == 1) {
        if (n.nav_steering_valid == 1) {
            point_label.text = "WP";
            point_label.x = NAV_LABEL_X_WAYPOINT;
            point.x = NAV_POINT_X_WAYPOINT;
            put_text(point, "%d", n.nav_active_waypoint + 1);
        }
        if (n.nav_ils == 1) {
            point_label.text = "ilS";
            point_label.x = NAV_LABEL_X_AIRFIELD;
            point.x = NAV_POINT_X_AIRFIELD;
            // The precision stops at the array's size, so a name with no terminator still formats.
            put_text(point, "%.*s", static_cast<int>(sizeof n.nav_steer_name), n.nav_steer_name);
        }
        // The hemisphere is the label's; the digits are the magnitude.
        put_text(NavWorkSpace[NAV_LAT], "%02lld@%02lld'", magnitude(n.nav_steer_lat_deg), magnitude(n.nav_steer_lat_min));
        nav_labels[NAV_LAT].text = n.nav_steer_lat_deg < 0 ? "S" : "N";
        put_text(NavWorkSpace[NAV_LON], "%02lld@%02lld'", magnitude(n.nav_steer_lon_deg), magnitude(n.nav_steer_lon_min));
        nav_labels[NAV_LON].text = n.nav_steer_lon_deg < 0 ? "W" : "E";
        put_text(NavWorkSpace[NAV_ALT], "%d", n.nav_steer_altitude);
        put_time(NavWorkSpace[NAV_ARRIVAL], n.nav_steer_eta);
        put_text(NavWorkSpace[NAV_DIST], "%d", n.nav_steer_range);
        const int32_t bearing = n.nav_relative_bearing;
        // A bearing of 45 shows as " 45 R", -45 as " 45 L", and 0 as "0".
        if (bearing > 0)
            put_text(NavWorkSpace[NAV_BEARING], "%3d R", bearing);
        else if (bearing < 0)
            put_text(NavWorkSpace[NAV_BEARING], "%3lld L", magnitude(bearing));
        else
            put_text(NavWorkSpace[NAV_BEARING], "%s", "0");
        put_text(NavWorkSpace[NAV_SPEED], "%d", n.nav_commanded_speed);
    } else {
        point_label.text = "WP";
        point_label.x = NAV_LABEL_X_WAYPOINT;
        point.x = NAV_POINT_X_WAYPOINT;
        // Range, endurance and both times are still shown; only the steering values become dashes.
        // The LAT and LON labels keep their last hemisphere letters.
        for (int i = NAV_POINT; i <= NAV_SPEED; ++i) put_text(NavWorkSpace[static_cast<size_t>(i)], "%s", "----");
    }
    mfd_text(x, y, &nav_title, font);
}

// This page has no workspace, since its texts are literals. The names are drawn first, then boxes
// around failed systems, so the boxes lie on top.
void draw_damage_mfd(int x, int y, const glyph_strip_font& font) {
    const damage_record* record = display_pointer_table.damage;
    if (record == nullptr) return;
    damage_title.next = &damage_lines[0].line;
    for (size_t i = 0; i < damage_lines.size(); ++i)
        damage_lines[i].line.next = i + 1 < damage_lines.size() ? &damage_lines[i + 1].line : nullptr;
    mfd_text(x, y, &damage_title, font);
    for (const damage_line& d : damage_lines)
        if (record->system[d.system] != 0) draw_box(static_cast<int>(std::strlen(d.line.text)), x, y, font, d.line);
}

void draw_tv_mfd(int x, int y, const glyph_strip_font& font) {
    const seeker_record* record = display_pointer_table.seeker;
    if (record == nullptr) return;
    const seeker_record& s = *record;
    const bool small = small_display();
    // On the small layout with an active seeker, camera picture 1 fills the face before the
    // overlay lines are drawn.
    if (small && s.seeker_kind != 0) mfd_blit_picture(x, y, 0, 0, 140, camera_pixels_table[1]);
    // Crosshairs through the display's centre, in the -1..1 units used by draw_mfd_line.
    draw_mfd_line(x, y, -1.0f, 0.0f, 1.0f, 0.0f);
    draw_mfd_line(x, y, 0.0f, -1.0f, 0.0f, 1.0f);
    if (s.gimbal_cross_on) {
        const float u = s.gimbal_cross_x, v = s.gimbal_cross_y;
        draw_mfd_line(x, y, u - 0.05f, v, u + 0.05f, v);
        draw_mfd_line(x, y, u, v - 0.05f, u, v + 0.05f);
    }
    if (s.seeker_box_on) {
        const float u = s.seeker_box_x, v = s.seeker_box_y;
        draw_mfd_box(x, y, {u - s.seeker_box_half_width, v - s.seeker_box_half_height, u + s.seeker_box_half_width,
                            v + s.seeker_box_half_height});
    }
    static const char* const seeker_names[3] = {"NO SRC", "MAV", "LGB"};
    // Kinds 0 to 2 pick a name. Higher kinds keep the last name but still count as a seeker for
    // the status words.
    if (s.seeker_kind < 3) tv_words[TV_SEEKER] = seeker_names[s.seeker_kind];
    if (s.seeker_kind != 0) {
        status_word(tv_words[TV_SOURCE], s.seeker_on_station, "ONB", "INF");
        status_word(tv_words[TV_WIDE], s.wide_field, "WIDE", "");
        status_word(tv_words[TV_LOCK], s.seeker_locked, "LOCK", "");
        status_word(tv_words[TV_RANGE], s.in_range, "IN RNG", "");
    } else {
        // With no seeker, every status word is cleared, while the EO and seeker words stay.
        tv_words[TV_SOURCE] = tv_words[TV_WIDE] = tv_words[TV_LOCK] = tv_words[TV_RANGE] = "";
    }
    // The items are chained on the stack, so text_list_draw must finish with them before this
    // function returns.
    text_item items[TV_WORDS];
    const int size = small ? 0 : 1;
    for (int i = 0; i < TV_WORDS; ++i)
        items[i] = {x + tv_word_offset[size][i][0], y + tv_word_offset[size][i][1], tv_words[i],
                    i + 1 < TV_WORDS ? &items[i + 1] : nullptr};
    text_list_draw(items, font);
}
