// The monochrome VIEW page: the view names, the tracked entity's relation and values, the look and zoom.
#include "mono_fixture.h"
#include "sim/bkp.h"
#include "view/mono.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Points the display table at the fixture's own instrument and HUD records and resets the world
// tables and view globals. Slot 0 becomes an "F16" of side 1. TearDown clears the pointers so no
// later test sees these members after they are gone.
struct MonoViewPage : mono_fixture {
    instrument_record instruments{};
    hud_record hud{};
    void SetUp() override {
        mono_fixture::SetUp();
        display_pointer_table.instrument = &instruments;
        display_pointer_table.hud = &hud;
        // Quick time reads this factor. 1 is the plain default, and one case raises it to 4.
        hud.compression_factor = 1;
        world_tables = {};
        vo_view_mode = VIEW_COCKPIT;
        vo_mfd_side = 0;
        vo_internal_view = 1;
        vo_tracked_entity = 0;
        vo_look_azimuth = 0.0f;
        vo_look_elevation = 0.0f;
        vo_zoom = 1.0f;
        vo_mono_view_info = 1;
        name_model(0, 1, "F16");
        world_tables.entity_side[0] = 1;
    }
    void TearDown() override {
        display_pointer_table.instrument = nullptr;
        display_pointer_table.hud = nullptr;
        world_tables = {};
        vo_mono_view_info = 0;
        mono_fixture::TearDown();
    }
    // Slot's model: id, with a record of that name.
    static void name_model(int slot, int32_t id, const char* name) {
        world_tables.entity_vm_id[slot] = id;
        world_tables.vm_index[id] = id;
        std::memset(world_tables.vm_records[id].name, 0, sizeof world_tables.vm_records[id].name);
        std::memcpy(world_tables.vm_records[id].name, name, std::min(std::strlen(name), sizeof world_tables.vm_records[id].name));
        world_tables.vm_records[id].id = id;
    }
    // Every value line on the page starts at x 200.
    static std::string line(int y, int length) { return text(200, y, length); }
    static std::string draw_line(int y, int length) {
        wipe();
        mono_page_view(MONO_SET);
        return line(y, length);
    }
};

// With the info switch off, only the frame and the "OFF" title are drawn. The whole text area
// stays dark.
TEST_F(MonoViewPage, OffShowsOnlyTheFrameAndTitle) {
    vo_mono_view_info = 0;
    mono_page_view(MONO_SET);
    EXPECT_EQ(text(42, 24, 4), "OFF ");
    for (int y = 30; y < 320; ++y)
        for (int x = 190; x < 600; ++x) ASSERT_FALSE(lit(x, y)) << x << ", " << y;
    wipe();
    vo_mono_view_info = 1;
    mono_page_view(MONO_SET);
    EXPECT_EQ(text(42, 24, 4), "VIEW");
}

// mfd_side 1 reads LEFT and 0 reads RIGHT. The internal flag adds INTERNAL or EXTERNAL for the
// chase through ground-site views, while RECON has no suffix. Mode 10 and VIEW_REENTER both read
// UNKNOWN.
TEST_F(MonoViewPage, ViewNamesByModeSideAndPlace) {
    struct view_case {
        uint8_t mode, mfd_side, internal;
        std::string line;
    };
    const view_case cases[] = {
        {VIEW_COCKPIT, 0, 1, "VIEW    : COCKPIT"},
        {VIEW_HUD, 0, 1, "VIEW    : HUD"},
        {VIEW_INSTRUMENT, 0, 1, "VIEW    : INSTRUMENT"},
        {VIEW_MFD, 1, 1, "VIEW    : MFD - LEFT"},
        {VIEW_MFD, 0, 1, "VIEW    : MFD - RIGHT"},
        {VIEW_CHASE, 0, 1, "VIEW    : CHASE - INTERNAL"},
        {VIEW_CHASE, 0, 0, "VIEW    : CHASE - EXTERNAL"},
        {VIEW_WEAPON, 0, 1, "VIEW    : WEAPON - INTERNAL"},
        {VIEW_WEAPON, 0, 0, "VIEW    : WEAPON - EXTERNAL"},
        {VIEW_ALLIED, 0, 1, "VIEW    : ALLIED - INTERNAL"},
        {VIEW_ALLIED, 0, 0, "VIEW    : ALLIED - EXTERNAL"},
        {VIEW_TARGET, 0, 1, "VIEW    : TARGET - INTERNAL"},
        {VIEW_TARGET, 0, 0, "VIEW    : TARGET - EXTERNAL"},
        {VIEW_GROUND_SITE, 0, 1, "VIEW    : GROUND SITE - INTERNAL"},
        {VIEW_GROUND_SITE, 0, 0, "VIEW    : GROUND SITE - EXTERNAL"},
        {VIEW_RECON, 0, 0, "VIEW    : RECON"},
        {10, 0, 1, "VIEW    : UNKNOWN"},
        {VIEW_REENTER, 0, 1, "VIEW    : UNKNOWN"},
    };
    for (const auto& c : cases) {
        vo_view_mode = c.mode;
        vo_mfd_side = c.mfd_side;
        vo_internal_view = c.internal;
        // The line feed at the end draws as one more empty cell.
        EXPECT_EQ(draw_line(30, static_cast<int>(c.line.size()) + 2), c.line + "  ") << int{c.mode};
    }
}

// Ownship heads east at 1000 ft with 600 ft/s, which reads 355.5 kts. Each other entity sits
// 6076.1 ft north and east at 5000 ft and moves at 500 ft/s (296.2 kts). That gives a relative
// bearing of 45 − 90 = −45 and a slant range of about 9478 ft, or 1.6 NM. Sides 1, 2 and 3 read
// FRIEND, FOE and NEUTRAL, and slot 0 reads OWNSHIP.
TEST_F(MonoViewPage, TrackedEntityRelationAndValues) {
    world_tables.entity_attitude[0][0] = static_cast<float>(M_PI / 2);   // heading east
    world_tables.entity_position[0] = {0.0, 0.0, -1000.0f};
    world_tables.entity_velocity[0][0] = 600.0f;
    struct entity_case {
        int32_t entity;
        uint8_t side;
        const char* name;
        std::string entity_line, speed, alt, bearing, range;
    };
    const entity_case cases[] = {
        {0, 1, "F16", "ENTITY  : F16 - OWNSHIP", "SPEED   :   355.5 KTS", "ALT     :  1000.0 FT",
         "BEARING :     0.0 DEG", "RANGE   :     0.0 NM"},
        {5, 1, "MIG29", "ENTITY  : MIG29 - FRIEND", "SPEED   :   296.2 KTS", "ALT     :  5000.0 FT",
         "BEARING :   -45.0 DEG", "RANGE   :     1.6 NM"},
        {6, 2, "SA6", "ENTITY  : SA6 - FOE", "SPEED   :   296.2 KTS", "ALT     :  5000.0 FT", "BEARING :   -45.0 DEG",
         "RANGE   :     1.6 NM"},
        {7, 3, "TRUCK", "ENTITY  : TRUCK - NEUTRAL", "SPEED   :   296.2 KTS", "ALT     :  5000.0 FT",
         "BEARING :   -45.0 DEG", "RANGE   :     1.6 NM"},
        {-1, 0, "", "ENTITY  :  - NEUTRAL", "SPEED   :     0.0 KTS", "ALT     :     0.0 FT", "BEARING :     0.0 DEG",
         "RANGE   :     0.0 NM"},
        {171, 0, "", "ENTITY  :  - NEUTRAL", "SPEED   :     0.0 KTS", "ALT     :     0.0 FT", "BEARING :     0.0 DEG",
         "RANGE   :     0.0 NM"},
    };
    for (const auto& c : cases) {
        // Slot 0 keeps the ownship set up above. For −1 and 171 no table is touched, and the page
        // shows an empty name, NEUTRAL and zero values.
        if (c.entity > 0 && c.entity < ENTITY_SLOTS) {
            name_model(c.entity, 10 + c.entity, c.name);
            world_tables.entity_side[c.entity] = c.side;
            world_tables.entity_position[c.entity] = {6076.1, 6076.1, -5000.0f};
            world_tables.entity_velocity[c.entity][0] = 300.0f;
            world_tables.entity_velocity[c.entity][1] = 400.0f;
        }
        vo_tracked_entity = c.entity;
        wipe();
        mono_page_view(MONO_SET);
        EXPECT_EQ(line(50, static_cast<int>(c.entity_line.size())), c.entity_line) << c.entity;
        // The index line shows the tracked value as given, even when it names no slot.
        EXPECT_EQ(line(70, 10 + static_cast<int>(std::to_string(c.entity).size())), "INDEX   : " + std::to_string(c.entity));
        for (const auto& [y, expected] : {std::pair{110, c.speed}, {130, c.alt}, {150, c.bearing}, {170, c.range}})
            EXPECT_EQ(line(y, static_cast<int>(expected.size())), expected) << c.entity;
    }
}

// Bearings are relative to ownship heading and wrap into ±180. North −1000, east −10 is at about
// −179.43 true, and minus heading 90 gives −269.43, which wraps to 90.6. An entity about a foot
// away reads 0.0.
TEST_F(MonoViewPage, BearingWrapsAndCloseEntitiesHaveNone) {
    struct bearing_case {
        double north, east;
        float heading;
        std::string bearing;
    };
    const bearing_case cases[] = {
        {-1000.0, -10.0, static_cast<float>(M_PI / 2), "BEARING :    90.6 DEG"},   // behind-left, heading east
        {-1000.0, 10.0, static_cast<float>(-M_PI / 2), "BEARING :   -90.6 DEG"},
        {0.0, 1000.0, static_cast<float>(M_PI / 4), "BEARING :    45.0 DEG"},
        {0.5, -0.9, 0.0f, "BEARING :     0.0 DEG"},
    };
    name_model(9, 19, "F16");
    vo_tracked_entity = 9;
    for (const auto& c : cases) {
        world_tables.entity_attitude[0][0] = c.heading;
        world_tables.entity_position[9] = {c.north, c.east, 0.0f};
        EXPECT_EQ(draw_line(150, 21), c.bearing) << c.north << " " << c.east;
    }
}

// A look azimuth of −18.0023 reads −18.0, an elevation of 7.25 reads 7.2, and quick time shows the
// compression factor as "4 X".
TEST_F(MonoViewPage, LookZoomAutopilotAndQuickTime) {
    vo_look_azimuth = -18.0023f;
    vo_look_elevation = 7.25f;
    vo_zoom = 2.5f;
    instruments.autopilot_on = 1;
    hud.compression_factor = 4;
    mono_page_view(MONO_SET);
    EXPECT_EQ(line(210, 21), "AZIM    :   -18.0 DEG");
    EXPECT_EQ(line(230, 21), "ELEV    :     7.2 DEG");
    EXPECT_EQ(line(250, 19), "ZOOM    :     2.5 X");
    EXPECT_EQ(line(290, 17), "AUTOPLT :      ON");
    EXPECT_EQ(line(310, 17), "QUICKT  :     4 X");
    instruments.autopilot_on = 0;
    EXPECT_EQ(draw_line(290, 17), "AUTOPLT :     OFF");
}

// The 26-letter name is cut to its first 20 letters before the side.
TEST_F(MonoViewPage, LongNamesStopAtTheirField) {
    name_model(3, 13, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    world_tables.entity_side[3] = 1;
    vo_tracked_entity = 3;
    EXPECT_EQ(draw_line(50, 40), "ENTITY  : ABCDEFGHIJKLMNOPQRST - FRIEND ");
}

}  // namespace
