// The monochrome monitor's text pages (view, stores, navigation, damage) and the frame every page shares.
#include "view/mono_art.h"

#include "sim/bkp.h"
#include "sim/vmdb.h"
#include "view/vo.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The frame rectangle's corners in monitor pixels; every page draws its border along these four
// lines and puts its title and eye mark at the fixed points below.
constexpr int FRAME_LEFT = 36, FRAME_TOP = 20, FRAME_RIGHT = 683, FRAME_BOTTOM = 327;
constexpr int TITLE_X = 42, TITLE_Y = 24;
constexpr int EYE_X = 5, EYE_Y = 310;
// Size of each page's local text buffer; snprintf truncates any longer line to 47 characters plus
// the terminator.
constexpr int TEXT_SIZE = 48;

// ---- stores ----
constexpr int STORE_TYPE_NAMES = 15;
// Indexed directly by a station's type, so the order must match the type numbers; type 0, and any
// type at or beyond STORE_TYPE_NAMES, is shown by mono_page_stores as an empty station.
constexpr const char* STORE_TYPE_NAME[STORE_TYPE_NAMES] = {
    "NONE", "AIM_9", "AIM_120", "AGM_65", "AGM_88", "GBU_10", "MK_82", "MK_84",
    "MK_20", "CBU_72", "B_61", "M61A1", "ECM_POD", "FUEL", "WPN_LAST",
};
// The selected_kind value that, while no wing station is selected, highlights the gun cell.
constexpr int STORE_KIND_GUN = 11;
// A jettison_station of this value marks every station for jettison and shows "JETT ALL"; a
// negative value shows "JETT NONE".
constexpr int JETTISON_ALL = 9;
// Stations 0 to 8 in a V: the left wing from the tip in, the centre, the right wing.
constexpr mono_point STATION_CELL[OS_STATIONS] = {
    {559, 165}, {509, 130}, {459, 95}, {409, 60}, {311, 147}, {213, 60}, {163, 95}, {113, 130}, {63, 165},
};
// The four fixed cells under the wing stations: gun and chaff on the left, jettison and flare on
// the right.
constexpr mono_point GUN_CELL{113, 235}, CHAFF_CELL{113, 270}, JETTISON_CELL{509, 235}, FLARE_CELL{509, 270};

// ---- damage ----
struct damage_cell {
    const char* name;
    // The index into damage_record::system whose non-zero value highlights this cell.
    damage_system system;
};
// Column by column, five to a column.
constexpr damage_cell DAMAGE_CELLS[DAMAGE_SYSTEMS] = {
    {"ENG", DMG_ENG}, {"FUL", DMG_FUL}, {"FCS", DMG_FCS}, {"OXG", DMG_OXG}, {"LGR", DMG_LGR},
    {"RDR", DMG_RDR}, {"WPN", DMG_WPN}, {"GUN", DMG_GUN}, {"EXP", DMG_EXP}, {"RWR", DMG_RWR},
    {"AP", DMG_AP},   {"ECM", DMG_ECM}, {"IFF", DMG_IFF}, {"ILS", DMG_ILS}, {"SPB", DMG_SPB},
};
// Cell i sits in column i / 5 and row i % 5; e.g. GUN, entry 7, lands at x 306, y 160.
constexpr int DAMAGE_COLUMN_X[3] = {150, 306, 462};
constexpr int DAMAGE_ROW_Y[5] = {80, 120, 160, 200, 240};

// ---- navigation ----
constexpr int NAV_LEFT = 173, NAV_RIGHT = 429;

// Degrees shown without their sign; the most negative number has no opposite and stays at the largest.
int32_t magnitude(int32_t v) { return v < 0 ? (v == INT32_MIN ? INT32_MAX : -v) : v; }

// Splits a count of seconds into hours, minutes and seconds; e.g. 3725 gives "01:02:05". Hours are
// not wrapped, so 100 hours or more widens the text.
void format_clock(char* out, size_t size, int32_t seconds) {
    std::snprintf(out, size, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// The instrument record may be absent; each caller here checks for null before reading it.
const instrument_record* instruments() { return display_pointer_table.instrument; }

}  // namespace

// Every page function returns at once when this is false, so nothing is drawn without the monitor
// card.
bool mono_card_present() { return mono_state[MONO_PRESENT] == 1; }

// Draws the border clockwise from the top left, the title when one is given, and an eye symbol
// that is filled only when an instrument record exists with soi_mono non-zero; every piece uses
// the caller's mode.
void mono_page_frame(const char* title, int mode) {
    mono_line(FRAME_LEFT, FRAME_TOP, FRAME_RIGHT, FRAME_TOP, mode);
    mono_line(FRAME_RIGHT, FRAME_TOP, FRAME_RIGHT, FRAME_BOTTOM, mode);
    mono_line(FRAME_RIGHT, FRAME_BOTTOM, FRAME_LEFT, FRAME_BOTTOM, mode);
    mono_line(FRAME_LEFT, FRAME_BOTTOM, FRAME_LEFT, FRAME_TOP, mode);
    if (title != nullptr) mono_text(TITLE_X, TITLE_Y, 0, title, mode);
    const instrument_record* in = instruments();
    mono_draw(in != nullptr && in->soi_mono != 0 ? MONO_EYE_FILLED : MONO_EYE_HOLLOW, EYE_X, EYE_Y, mode);
}

// Starts the text 5 pixels left of x per character, then 48 to the right; e.g. "ENG" at x 150
// starts at 150 - 15 + 48 = 183.
void mono_text_centred(int x, int y, const char* text, int mode) {
    mono_text(x - 5 * static_cast<int>(std::strlen(text)) + 48, y, 0, text, mode);
}

// Ends the text at `right` by starting 10 pixels per character to its left; e.g. "12 NM" at 550
// starts at 500.
void mono_text_right(int right, int y, const char* text, int mode) {
    mono_text(right - 10 * static_cast<int>(std::strlen(text)), y, 0, text, mode);
}

// Draws the block under a highlighted cell and returns the mode for its text: on MONO_SET the text
// is drawn in MONO_CLEAR over the block, and any other mode is passed through unchanged.
int mono_highlight_cell(int x, int y, int mode) {
    mono_draw(MONO_BLOCK_CELL, x, y, mode);
    return mode == MONO_SET ? MONO_CLEAR : mode;
}

// Lays the systems out in columns of five, highlighting each one whose damage flag is non-zero.
void mono_page_damage(const damage_record& damage, int mode) {
    if (!mono_card_present()) return;
    mono_page_frame("DMG", mode);
    for (int i = 0; i < DAMAGE_SYSTEMS; ++i) {
        const int x = DAMAGE_COLUMN_X[i / 5], y = DAMAGE_ROW_Y[i % 5];
        const damage_cell& cell = DAMAGE_CELLS[i];
        // The highlight block is drawn before the name so the name is written over it.
        const int text_mode = damage.system[cell.system] != 0 ? mono_highlight_cell(x, y, mode) : mode;
        mono_text_centred(x, y + 8, cell.name, text_mode);
    }
}

// Each station shows its store name and count, or dashes when empty; the selected station is
// highlighted, and stations marked for jettison wrap their count in arrows.
void mono_page_stores(const stores_record& stores, int mode) {
    if (!mono_card_present()) return;
    mono_page_frame("ARM", mode);
    char text[TEXT_SIZE];
    for (int s = 0; s < OS_STATIONS; ++s) {
        const mono_point cell = STATION_CELL[s];
        // The highlight is drawn before any text of the cell, including the dashes of an empty
        // station.
        const int text_mode = s == stores.selected_station ? mono_highlight_cell(cell.x, cell.y, mode) : mode;
        const os_station_entry& station = stores.stations[s];
        // A type the names do not reach is shown as nothing loaded.
        if (station.type == 0 || station.type >= STORE_TYPE_NAMES) {
            mono_text_centred(cell.x, cell.y + 8, "----", text_mode);
            continue;
        }
        mono_text_centred(cell.x, cell.y + 2, STORE_TYPE_NAME[station.type], text_mode);
        // A station is marked when it is the jettison station itself or when all stations are.
        const bool jettison = s == stores.jettison_station || stores.jettison_station == JETTISON_ALL;
        std::snprintf(text, sizeof text, jettison ? ">> %d <<" : "%d", station.count);
        mono_text_centred(cell.x, cell.y + 15, text, text_mode);
    }
    // The gun cell is highlighted only when no wing station is selected, so a selected station
    // always takes the highlight.
    const bool gun_selected = stores.selected_station < 0 && stores.selected_kind == STORE_KIND_GUN;
    std::snprintf(text, sizeof text, "GUN %d", stores.gun_rounds);
    mono_text_centred(GUN_CELL.x, GUN_CELL.y + 8, text, gun_selected ? mono_highlight_cell(GUN_CELL.x, GUN_CELL.y, mode) : mode);
    std::snprintf(text, sizeof text, "CHAFF %d", stores.chaff_count);
    mono_text_centred(CHAFF_CELL.x, CHAFF_CELL.y + 8, text, mode);
    if (stores.jettison_station < 0) std::snprintf(text, sizeof text, "JETT NONE");
    else if (stores.jettison_station == JETTISON_ALL) std::snprintf(text, sizeof text, "JETT ALL");
    else std::snprintf(text, sizeof text, "JETT %lld", stores.jettison_station + 1LL);
    mono_text_centred(JETTISON_CELL.x, JETTISON_CELL.y + 8, text, mode);
    std::snprintf(text, sizeof text, "FLARE %d", stores.flare_count);
    mono_text_centred(FLARE_CELL.x, FLARE_CELL.y + 8, text, mode);
}

// Fuel range and endurance fill the left column, time of day and mission time the right, then
// comes the steer point block, in which each value that needs a steer point is dashed while
// nav_steering_valid is zero.
void mono_page_nav(const nav_record& nav, int mode) {
    if (!mono_card_present()) return;
    mono_page_frame("NAV", mode);
    char text[TEXT_SIZE];
    std::snprintf(text, sizeof text, "%d", nav.nav_fuel_range);
    mono_text_centred(NAV_LEFT, 68, text, mode);
    mono_text(274, 68, 0, "NM", mode);
    format_clock(text, sizeof text, nav.nav_endurance);
    mono_text_centred(NAV_LEFT, 103, text, mode);
    mono_text(274, 103, 0, "TR", mode);
    format_clock(text, sizeof text, nav.nav_time_of_day);
    mono_text_centred(NAV_RIGHT, 68, text, mode);
    mono_text(530, 68, 0, "MT", mode);
    format_clock(text, sizeof text, nav.nav_mission_time);
    mono_text_centred(NAV_RIGHT, 103, text, mode);
    mono_text(530, 103, 0, "ET", mode);

    const bool steering = nav.nav_steering_valid != 0;
    // ILS takes precedence over the waypoint number, which is shown counting from 1; the name may
    // fill its array with no terminator, so strnlen bounds it and the precision prints only that
    // many characters.
    if (nav.nav_ils != 0)
        std::snprintf(text, sizeof text, "%.*s ILS", static_cast<int>(strnlen(nav.nav_steer_name, sizeof nav.nav_steer_name)),
                      nav.nav_steer_name);
    else if (steering) std::snprintf(text, sizeof text, "%lld WP ", nav.nav_active_waypoint + 1LL);
    else std::snprintf(text, sizeof text, "------ WP ");
    mono_text_right(304, 173, text, mode);

    // From here on a value without a steer point is shown dashed.
    struct nav_value {
        int right, y;
        const char* dashed;
    };
    // format writes into the shared text buffer only while steering is valid; otherwise the
    // entry's dashed string is copied in, and either way the result is right-aligned at the
    // entry's position.
    auto value = [&](const nav_value& v, auto&& format) {
        if (steering) format();
        else std::snprintf(text, sizeof text, "%s", v.dashed);
        mono_text_right(v.right, v.y, text, mode);
    };
    value({550, 173, "------ NM"}, [&] { std::snprintf(text, sizeof text, "%2d NM", nav.nav_steer_range); });
    // Exactly 0 degrees counts as south (and west), as the navigation computer has always shown it.
    value({284, 208, "------ N"}, [&] {
        // North only for a strictly positive degree count; magnitude drops the sign so the
        // hemisphere letter carries it, e.g. -33 degrees prints 33 with S.
        const bool north = nav.nav_steer_lat_deg > 0;
        std::snprintf(text, sizeof text, north ? "%d@%2d' N" : "%d@%2d' S", magnitude(nav.nav_steer_lat_deg),
                      nav.nav_steer_lat_min);
    });
    value({540, 208, "------ @"}, [&] { std::snprintf(text, sizeof text, "%2d @", nav.nav_relative_bearing); });
    value({284, 243, "------ E"}, [&] {
        // Same rule as latitude: only positive degrees read as east.
        const bool east = nav.nav_steer_lon_deg > 0;
        std::snprintf(text, sizeof text, east ? "%d@%2d' E" : "%d@%2d' W", magnitude(nav.nav_steer_lon_deg),
                      nav.nav_steer_lon_min);
    });
    value({550, 243, "------ KT"}, [&] { std::snprintf(text, sizeof text, "%2d KT", nav.nav_commanded_speed); });
    value({284, 278, "------ K"}, [&] { std::snprintf(text, sizeof text, "%2d K", nav.nav_steer_altitude); });
    // The ETA uses the same clock form as the times above and is dashed without steering.
    value({520, 278, "------"}, [&] { format_clock(text, sizeof text, nav.nav_steer_eta); });
    mono_text(530, 278, 0, "AT", mode);
}

// ---- VIEW ----

namespace {

constexpr int VIEW_X = 200;
// Conversion factors used by tracked; e.g. a velocity of length 500 times 0.59248 gives about 296
// knots.
constexpr double KNOTS_PER_FOOT_PER_SECOND = 0.59248;
constexpr double FEET_PER_NAUTICAL_MILE = 6076.1;
constexpr double DEGREES_PER_RADIAN = 57.2958;

// Views 4 to 8 seen from inside the tracked entity or around it.
constexpr const char* OUTSIDE_VIEW_LINE[5][2] = {
    {"VIEW    : CHASE - EXTERNAL\n", "VIEW    : CHASE - INTERNAL\n"},
    {"VIEW    : WEAPON - EXTERNAL\n", "VIEW    : WEAPON - INTERNAL\n"},
    {"VIEW    : ALLIED - EXTERNAL\n", "VIEW    : ALLIED - INTERNAL\n"},
    {"VIEW    : TARGET - EXTERNAL\n", "VIEW    : TARGET - INTERNAL\n"},
    {"VIEW    : GROUND SITE - EXTERNAL\n", "VIEW    : GROUND SITE - INTERNAL\n"},
};

// Picks fixed text for vo_view_mode; modes VIEW_CHASE to VIEW_GROUND_SITE index OUTSIDE_VIEW_LINE
// by their distance from VIEW_CHASE, so those five must stay consecutive and in the table's order,
// and any other mode reads UNKNOWN.
const char* view_line() {
    switch (vo_view_mode) {
    case VIEW_COCKPIT: return "VIEW    : COCKPIT\n";
    case VIEW_HUD: return "VIEW    : HUD\n";
    case VIEW_INSTRUMENT: return "VIEW    : INSTRUMENT\n";
    // A non-zero vo_mfd_side reads as LEFT.
    case VIEW_MFD: return vo_mfd_side != 0 ? "VIEW    : MFD - LEFT\n" : "VIEW    : MFD - RIGHT\n";
    case VIEW_RECON: return "VIEW    : RECON\n";
    default:
        if (vo_view_mode >= VIEW_CHASE && vo_view_mode <= VIEW_GROUND_SITE)
            return OUTSIDE_VIEW_LINE[vo_view_mode - VIEW_CHASE][vo_internal_view != 0 ? 1 : 0];
        return "VIEW    : UNKNOWN\n";
    }
}

// Entity 0 is the ownship and its side is the reference: the same side is FRIEND, sides 1 and 2
// against each other are FOE, and every other pair, or an index outside the world's slots, is
// NEUTRAL.
const char* relation(int32_t entity) {
    if (entity == 0) return "OWNSHIP";
    if (entity < 0 || entity >= ENTITY_SLOTS) return "NEUTRAL";
    const uint8_t side = world_tables.entity_side[entity], own = world_tables.entity_side[0];
    if (side == own) return "FRIEND";
    if ((side == 1 && own == 2) || (side == 2 && own == 1)) return "FOE";
    return "NEUTRAL";
}

// Speed, altitude, bearing and range of the tracked entity; zeros for an index the world lacks.
struct tracked_values {
    double speed_kt = 0, altitude_ft = 0, bearing_deg = 0, range_nm = 0;
};

// Speed is the length of the velocity vector converted to knots and altitude is the negated down
// coordinate; for the ownship it stops there, leaving bearing and range at zero.
tracked_values tracked(int32_t entity) {
    tracked_values v;
    if (entity < 0 || entity >= ENTITY_SLOTS) return v;
    const float* velocity = world_tables.entity_velocity[entity];
    v.speed_kt = std::sqrt(double{velocity[0]} * velocity[0] + double{velocity[1]} * velocity[1] + double{velocity[2]} * velocity[2]) *
                 KNOTS_PER_FOOT_PER_SECOND;
    const entity_position_record& at = world_tables.entity_position[entity];
    const entity_position_record& own = world_tables.entity_position[0];
    v.altitude_ft = -double{at.down};
    if (entity == 0) return v;
    const double dn = at.north - own.north, de = at.east - own.east, dd = double{at.down} - own.down;
    // With both horizontal offsets under one unit the direction is undefined, so bearing stays 0
    // instead of coming from atan2 of near-zero values.
    if (std::fabs(dn) >= 1.0 || std::fabs(de) >= 1.0) {
        // The bearing is taken relative to the ownship's first attitude angle and converted to
        // degrees.
        double bearing = (std::atan2(de, dn) - world_tables.entity_attitude[0][0]) * DEGREES_PER_RADIAN;
        // remainder folds the bearing into -180 to 180; e.g. 370 becomes 10 and 190 becomes -170.
        bearing = std::remainder(bearing, 360.0);
        v.bearing_deg = bearing;
    }
    // Slant range uses all three offsets, so a contact straight above the ownship still has a
    // range.
    v.range_nm = std::sqrt(dn * dn + de * de + dd * dd) / FEET_PER_NAUTICAL_MILE;
    return v;
}

}  // namespace

// While vo_mono_view_info is zero only the frame titled OFF is drawn; otherwise the view line, the
// tracked entity's name, relation and index, its motion values, the look angles and zoom, the
// autopilot state and the time compression follow in groups spaced by blank rows.
void mono_page_view(int mode) {
    if (!mono_card_present()) return;
    mono_page_frame(vo_mono_view_info != 0 ? "VIEW" : "OFF", mode);
    if (vo_mono_view_info == 0) return;
    // Twice the usual size, since the entity line carries the entity's name as well as its
    // relation.
    char text[TEXT_SIZE * 2];
    auto line = [&](int y) { mono_text(VIEW_X, y, 0, text, mode); };
    const int32_t entity = vo_tracked_entity;
    const bool known = entity >= 0 && entity < ENTITY_SLOTS;
    // An index outside the slots gets an empty name of length zero, so no slot record is read for
    // it.
    const char* name = known ? vm_record_of_slot(entity).name : "";
    // The name may fill its field without a terminator; its length is bounded by the field's size
    // and passed as the print precision.
    const int name_length = known ? static_cast<int>(strnlen(name, sizeof(vm_record::name))) : 0;
    const tracked_values v = tracked(entity);
    mono_text(VIEW_X, 30, 0, view_line(), mode);
    std::snprintf(text, sizeof text, "ENTITY  : %.*s - %s\n", name_length, name, relation(entity));
    line(50);
    std::snprintf(text, sizeof text, "INDEX   : %d\n", entity);
    line(70);
    std::snprintf(text, sizeof text, "SPEED   : %7.1f KTS\n", v.speed_kt);
    line(110);
    std::snprintf(text, sizeof text, "ALT     : %7.1f FT\n", v.altitude_ft);
    line(130);
    std::snprintf(text, sizeof text, "BEARING : %7.1f DEG\n", v.bearing_deg);
    line(150);
    std::snprintf(text, sizeof text, "RANGE   : %7.1f NM\n", v.range_nm);
    line(170);
    std::snprintf(text, sizeof text, "AZIM    : %7.1f DEG\n", static_cast<double>(vo_look_azimuth));
    line(210);
    std::snprintf(text, sizeof text, "ELEV    : %7.1f DEG\n", static_cast<double>(vo_look_elevation));
    line(230);
    std::snprintf(text, sizeof text, "ZOOM    : %7.1f X\n", static_cast<double>(vo_zoom));
    line(250);
    const instrument_record* in = instruments();
    // A missing instrument record reads as OFF.
    mono_text(VIEW_X, 290, 0, in != nullptr && in->autopilot_on != 0 ? "AUTOPLT :      ON\n" : "AUTOPLT :     OFF\n", mode);
    const hud_record* hud = display_pointer_table.hud;
    // Without a HUD record the factor shows as 0.
    std::snprintf(text, sizeof text, "QUICKT  : %5d X\n", hud != nullptr ? hud->compression_factor : 0);
    line(310);
}
