// Visual output: its init from the mission, the view codes and their refusals, trails, stations,
// the cameras, and the saved blocks read back byte for byte and refused when damaged.
#include "forces/ac.h"
#include "forces/msl.h"
#include "forces/se.h"
#include "frame/settings.h"
#include "ownship/gun.h"
#include "recorder.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/pio.h"
#include "sim/save.h"
#include "sim/te.h"
#include "sim/vmdb.h"
#include "sound/ao.h"
#include "support.h"
#include "view/view.h"
#include "view/group_draw.h"
#include "view/world_objects.h"
#include "view/vo.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// PI is a float constant, and DEG turns the degree values in the rows into radians. Both the
// attitude matrices and the expected camera angles are built with it.
constexpr float PI = 3.14159265f;
constexpr float DEG = PI / 180.0f;

// Builds the mission file that vo_init reads. It has eight lines, each ended with CRLF, and only
// lines six and seven come from the caller. The init test shows "3000" on line six arriving as
// vo_layer_value and "42" on line seven as vo_mission_line7.
std::string mission_text(const std::string& line6, const std::string& line7) {
    std::string out;
    // Each piece is copied out of the initializer list as a std::string, so the "\r\n" is appended
    // to every line, the closing "#" included.
    for (std::string l : {std::string("VO_TEST"), std::string("T"), std::string("captain Test"), std::string("free"),
                          std::string("12 0 0"), line6, line7, std::string("#")})
        out += l + "\r\n";
    return out;
}

// Writes a heading-pitch-roll rotation, in radians, into the ownship's attitude matrix. It also
// stores the same three angles in entity 0's world attitude, so the matrix and the angles agree.
// With all three angles at zero the matrix is the identity: m[0], m[4] and m[8] are 1.
void set_attitude_matrix(float heading, float pitch, float roll) {
    const float ch = std::cos(heading), sh = std::sin(heading), cp = std::cos(pitch), sp = std::sin(pitch);
    const float cr = std::cos(roll), sr = std::sin(roll);
    // m aliases os_public's matrix, so the nine writes below change the ownship in place.
    float* m = os_public.os_attitude_matrix;
    // Rows: body x (nose), y (right wing), z (down), in north, east, down.
    m[0] = cp * ch, m[1] = cp * sh, m[2] = -sp;
    // Worked case: roll 90 degrees with heading and pitch 0 gives the right-wing row (0, 0, 1), so
    // the wing points down. The cockpit camera row "banked 90 right, 90 right" expects to look at
    // the ground because of this.
    m[3] = sr * sp * ch - cr * sh, m[4] = sr * sp * sh + cr * ch, m[5] = sr * cp;
    m[6] = cr * sp * ch + sr * sh, m[7] = cr * sp * sh - sr * ch, m[8] = cr * cp;
    world_tables.entity_attitude[0][0] = heading;
    world_tables.entity_attitude[0][1] = pitch;
    world_tables.entity_attitude[0][2] = roll;
}

// Every test starts from the inputs vo_init reads and nothing else. The fixture zeroes the
// settings, the world tables, the entity lists and visual output's own records, then installs four
// models, the ownship and the VO module entry.
struct VisualOutput : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        // Settings are zeroed whole and then given only what these tests rely on.
        std::memset(&settings_block, 0, sizeof settings_block);
        std::strcpy(settings_block.main_mission_file_name, "vo.mis");
        std::strcpy(settings_block.save_file_path, "save.sav");
        // The init test expects vo_display_detail to be 2 after vo_init with this setting.
        settings_block.panel_setting = 2;
        // The step the zoom and orbit tests count in: five vo_update calls at 0.05 s make the 0.25
        // s the zoom test checks.
        settings_block.frame_dt = 0.05f;
        write_file(dir.file("vo.mis"), mission_text("3000", "42"));
        world_tables = {};
        // The fraction is dropped on init: the init test expects vo_time_of_day to be 43210.
        world_tables.time_of_day = 43210.7f;
        os_public = {};
        // A level attitude points the ownship's nose north, which the cockpit camera and ownship
        // trail expectations take as given.
        set_attitude_matrix(0.0f, 0.0f, 0.0f);
        ac_list = {};
        se_list = {};
        msl_list = {};
        pilot_control = {};
        // Visual output's records whole, not only the ones in use: a save writes them all.
        vo_aircraft = {};
        vo_ground_sites = {};
        vo_weapons = {};
        tracer_table = {};
        vo_aircraft_count = vo_ground_site_count = vo_weapon_count = 0;
        // Model 1 is the ownship's: 50 ft long, 30 wide, 16 high, three stations.
        auto& r = world_tables.vm_records[1];
        // vm_index maps a model id to its record index; id 1 maps to index 1 here. Tests then name
        // models by id through entity_vm_id.
        r.id = 1;
        r.length = 50.0f, r.width = 30.0f, r.height = 16.0f;
        r.station_count = 3;
        // Station entries are {north, east, down}, as the stores test reads offset_north,
        // offset_east and offset_down back. Station 0 at east -15 sits at half the model's 30 ft
        // width.
        r.stations[0] = {2.0, -15.0, 1.0f};
        r.stations[1] = {3.0, -8.0, 2.0f};
        r.stations[2] = {4.0, 0.0, 3.0f};
        world_tables.vm_index[1] = 1;
        // Model 200 (a rackable store) 10 long, 2 wide, 4 high; 214 a tank; 300 a missile 12 long.
        for (auto [index, id, l, w, h] : {std::tuple{2, 200, 10.0f, 2.0f, 4.0f}, {3, 214, 12.0f, 3.0f, 3.0f}, {4, 300, 12.0f, 1.0f, 1.0f}}) {
            // The later model records are zeroed first, so no station of an earlier test survives.
            // Model 300's length of 12 gives the missile trail's 6.2 ft setback: half its length
            // plus 0.2.
            world_tables.vm_records[index] = {};
            world_tables.vm_records[index].id = id;
            world_tables.vm_records[index].length = l;
            world_tables.vm_records[index].width = w;
            world_tables.vm_records[index].height = h;
            world_tables.vm_index[id] = index;
        }
        // Slot 0 is the ownship: model 1, side 1, alive, at north 1000, east 2000, 5000 ft up
        // (down is negative). The cockpit camera's expected 1015 and -5003 are measured from here.
        world_tables.entity_vm_id[0] = 1;
        world_tables.entity_class[0] = ENTITY_OWNSHIP;
        world_tables.entity_side[0] = 1;
        world_tables.entity_state[0] = 1;
        world_tables.entity_position[0] = {1000.0, 2000.0, -5000.0f};
        install_recorders();
        // Registers VO's init, restore, save, update and message handlers under MODULE_VO, so the
        // save and restore tests go through the module table; TearDown resets the table.
        te_module_table[MODULE_VO] = {"VO", vo_init, vo_restore, vo_save, vo_update, vo_handle_message};
        msg_queue_init();
    }
    void TearDown() override {
        te_module_table_reset();
        // vo_init points this table into os_public, as the init test shows, so it is cleared to
        // leave no pointers into this test's state.
        display_pointer_table = {};
        sandbox_test::TearDown();
    }
    // Adds a computer-flown aircraft (slot) at a position, on a side.
    void add_aircraft(int32_t slot, uint8_t side, double north, double east) {
        // Appends without a bound check. The aircraft reaches VO's records only at the next
        // vo_init, which is why the setup lambdas call vo_init after adding one. Side 1 counts as
        // a friend and side 2 as a foe in the allied rows.
        ac_list.entity[ac_list.count++] = slot;
        world_tables.entity_class[slot] = ENTITY_AIRCRAFT;
        world_tables.entity_side[slot] = side;
        world_tables.entity_state[slot] = 1;
        world_tables.entity_vm_id[slot] = 1;
        world_tables.entity_position[slot] = {north, east, -5000.0f};
    }
    // A site sits on the ground (down 0) and gets no model here; ExternalCameras sets entity 30's
    // model afterwards to ride it.
    void add_site(int32_t slot, double north, double east) {
        se_list.entity[se_list.count++] = slot;
        world_tables.entity_class[slot] = ENTITY_STATIC_OBJECT;
        world_tables.entity_state[slot] = 1;
        world_tables.entity_position[slot] = {north, east, 0.0f};
    }
    void add_missile(int32_t slot, int32_t launcher) {
        // Every missile uses model 300 and starts at the same spot, 4000 ft up; only its slot and
        // launcher differ.
        world_tables.entity_class[slot] = ENTITY_MISSILE;
        world_tables.entity_vm_id[slot] = 300;
        world_tables.entity_position[slot] = {5000.0, 6000.0, -4000.0f};
        // Past MSL_MAX_IN_FLIGHT the missile is left out of msl_list but still announced to VO
        // below.
        if (msl_list.count < MSL_MAX_IN_FLIGHT) {
            msl_list.entity[msl_list.count] = slot;
            // The first attitude row's north component set to 1 points the nose north, so trail
            // points fall south of the missile: 5000 - 6.2 in the trail test.
            msl_list.attitude[msl_list.count][0][0] = 1.0f;   // nose north
            ++msl_list.count;
        }
        // The launch goes straight to the handler with {slot, launcher, 0}. The weapon tests show
        // that only launcher 0, the ownship, is followed by the weapon view.
        const int32_t payload[3] = {slot, launcher, 0};
        vo_handle_message(VO_MSG_LAUNCH, payload);
    }
    // Handles a code, then delivers what it posted for this frame.
    void code(uint32_t c, int32_t entity = 0) {
        // The code's entity goes in payload[0]; -1 fills the second word.
        const int32_t payload[3] = {entity, -1, 0};
        // Cleared first, so that posted() sees only what this one code led to.
        module_calls().clear();
        vo_handle_message(c, payload);
        // Delivers the messages posted for this frame at the current sim time. Anything posted for
        // a later frame needs another msg_dispatch, as the weapon removal and flash tests do.
        msg_dispatch(world_tables.sim_time);
    }
    bool posted(int module, uint32_t c) const {
        // True if any recorded "message" call went to that module with that code since the last
        // code().
        for (const auto& m : module_calls())
            if (m.what == "message" && m.module == module && m.code == c) return true;
        return false;
    }
};

// vo_init lists the ownship first and then ac_list, so slot 3 lands at index 1. Sites keep
// ac_list's pattern in the order they were added, so entity 21 is at index 1.
TEST_F(VisualOutput, InitTakesTheCloudLayerAndTheRecordsOfTheMission) {
    add_aircraft(3, 1, 0.0, 0.0);
    add_site(20, 0.0, 0.0);
    add_site(21, 0.0, 0.0);
    vo_init();
    EXPECT_EQ(vo_layer_value, 3000);
    EXPECT_EQ(vo_mission_line7, 42);
    EXPECT_EQ(vo_time_of_day, 43210);
    EXPECT_EQ(vo_aircraft_count, 2);
    EXPECT_EQ(vo_aircraft[1].entity, 3);
    // -1 marks a record without a trail, the same value the trail-off code leaves behind.
    EXPECT_FLOAT_EQ(vo_aircraft[1].trail_sample_time, -1.0f);
    EXPECT_EQ(vo_ground_site_count, 2);
    EXPECT_EQ(vo_ground_sites[1].entity, 21);
    EXPECT_EQ(vo_display_detail, 2);
    EXPECT_EQ(display_pointer_table.hud, &os_public.hud);
    EXPECT_EQ(display_pointer_table.mfd_right_page, &os_public.os_mfd_right_page);
    EXPECT_EQ(vo_view_mode, VIEW_COCKPIT);
    EXPECT_EQ(vo_internal_view, 1);
    // Views 8 and 9 start at zoom indices 5 and 8; the ground-site and target views are entered at
    // zoom index 5 in later tests.
    EXPECT_EQ(vo_view_zoom_index[8], 5);
    EXPECT_EQ(vo_view_zoom_index[9], 8);
    EXPECT_FLOAT_EQ(vo_zoom, 1.0f);
    // The cockpit camera: 15 ft ahead and 3 ft up of the ownship.
    EXPECT_DOUBLE_EQ(vo_view_camera.north, 1015.0);
    EXPECT_FLOAT_EQ(vo_view_camera.down, -5003.0f);

    // With ac_list emptied, a second vo_init rebuilds the records from nothing rather than keeping
    // slot 3.
    ac_list = {};
    vo_init();
    EXPECT_EQ(vo_aircraft_count, 1) << "a mission without computer-flown aircraft has the ownship alone";
}

TEST_F(VisualOutput, AMissingMainMissionFileEndsWithItsMessage) {
    std::strcpy(settings_block.main_mission_file_name, "none.mis");
    // fatal_of runs the lambda and returns the fatal error it raised. rfind(..., 0) == 0 checks
    // only the start of the message, so the file name after the comma may be anything.
    fatal_error e = fatal_of([] { vo_init(); });
    EXPECT_EQ(e.message.rfind("FILE IO ERROR [VO]. Could not open main mission file, ", 0), 0u) << e.message;
}

// Each look right adds 90 degrees. Looking up while facing a side keeps the cockpit view; turning
// back ahead with that raised elevation becomes the head-up display view. Down twice from there
// reaches the instruments at -18.0023 degrees, and a look right from the instruments enters the
// large right display.
TEST_F(VisualOutput, LookingAroundTheCockpit) {
    vo_init();
    code(VO_MSG_LOOK_RIGHT);
    EXPECT_FLOAT_EQ(vo_look_azimuth, 90.0f);
    code(VO_MSG_LOOK_RIGHT);
    EXPECT_FLOAT_EQ(vo_look_azimuth, 180.0f);
    code(VO_MSG_LOOK_RIGHT);
    // From 180 the next 90-degree step gives -90, not 270, so the azimuth stays within plus or
    // minus 180.
    EXPECT_FLOAT_EQ(vo_look_azimuth, -90.0f) << "the azimuth wraps";
    code(VO_MSG_LOOK_UP);
    EXPECT_EQ(vo_view_mode, VIEW_COCKPIT) << "looking up to the side stays in the cockpit view";
    code(VO_MSG_LOOK_RIGHT);
    EXPECT_FLOAT_EQ(vo_look_azimuth, 0.0f);
    EXPECT_EQ(vo_view_mode, VIEW_HUD) << "ahead with a raised elevation is the head-up display view";
    code(VO_MSG_LOOK_DOWN);
    EXPECT_EQ(vo_view_mode, VIEW_COCKPIT);
    code(VO_MSG_LOOK_DOWN);
    EXPECT_EQ(vo_view_mode, VIEW_INSTRUMENT);
    EXPECT_FLOAT_EQ(vo_look_elevation, -18.0023f);
    code(VO_MSG_LOOK_RIGHT);
    EXPECT_EQ(vo_view_mode, VIEW_MFD);
    EXPECT_EQ(vo_mfd_side, 0);
    EXPECT_FLOAT_EQ(vo_look_azimuth, 18.0023f);
}

TEST_F(VisualOutput, TheLargeDisplayViewStepsPagesOrGoesBack) {
    // vo_mfd_side 1 is the left display, reached by entering VIEW_MFD twice, and its azimuth is
    // -18.0023. Side 0 is the right display. Looking outward steps that side's page with a message
    // to the ownship module; looking inward or up leaves the large-display view.
    struct row {
        const char* name;
        uint8_t side;
        uint32_t code;
        uint8_t view;
        int os_code;   // the ownship's page code posted, 0 none
    };
    const row rows[] = {
        {"left shown, look left: left page forward", 1, VO_MSG_LOOK_LEFT, VIEW_MFD, OS_MSG_LEFT_PAGE_FORWARD},
        {"left shown, look right: instruments", 1, VO_MSG_LOOK_RIGHT, VIEW_INSTRUMENT, 0},
        {"right shown, look right: right page forward", 0, VO_MSG_LOOK_RIGHT, VIEW_MFD, OS_MSG_RIGHT_PAGE_FORWARD},
        {"right shown, look left: instruments", 0, VO_MSG_LOOK_LEFT, VIEW_INSTRUMENT, 0},
        {"look up: the cockpit", 0, VO_MSG_LOOK_UP, VIEW_COCKPIT, 0},
    };
    for (const row& r : rows) {
        // A fresh vo_init per row, so no row inherits a view or a side.
        vo_init();
        code(VO_MSG_VIEW_FIRST + VIEW_MFD);
        if (r.side) code(VO_MSG_VIEW_FIRST + VIEW_MFD);
        ASSERT_EQ(vo_mfd_side, r.side) << r.name;
        EXPECT_FLOAT_EQ(vo_look_azimuth, r.side ? -18.0023f : 18.0023f) << r.name;
        code(r.code);
        EXPECT_EQ(vo_view_mode, r.view) << r.name;
        // Both page codes are checked on every row, so exactly the expected one, or neither, was
        // posted.
        for (uint32_t c : {OS_MSG_LEFT_PAGE_FORWARD, OS_MSG_RIGHT_PAGE_FORWARD})
            EXPECT_EQ(posted(MODULE_OS, c), static_cast<int>(c) == r.os_code) << r.name << " " << c;
    }
}

// The setup lambdas run after vo_init; those that add an aircraft or a site call vo_init again,
// since only init builds the records. The raw codes pair with the views as the row names give
// them: 14 chase, 15 weapon, 16 allied, 17 target, 18 ground site, 19 recon, 28 enter again, 29
// next view.
TEST_F(VisualOutput, ViewKeysAndTheirRefusals) {
    struct row {
        const char* name;
        std::function<void(VisualOutput&)> setup;
        uint32_t code;
        uint8_t view;
        bool beep;
    };
    const row rows[] = {
        {"chase", [](VisualOutput&) {}, 14, VIEW_CHASE, false},
        {"chase twice: the cockpit", [](VisualOutput& t) { t.code(14); }, 14, VIEW_COCKPIT, false},
        {"recon twice: the cockpit", [](VisualOutput& t) { t.code(19); }, 19, VIEW_COCKPIT, false},
        {"weapon with none: the view without a weapon, and a beep", [](VisualOutput&) {}, 15, VIEW_WEAPON, true},
        {"allied with none", [](VisualOutput&) {}, 16, VIEW_COCKPIT, true},
        {"allied with a friend", [](VisualOutput& t) { t.add_aircraft(2, 1, 100.0, 0.0); vo_init(); }, 16, VIEW_ALLIED, false},
        {"allied with a foe only", [](VisualOutput& t) { t.add_aircraft(2, 2, 100.0, 0.0); vo_init(); }, 16, VIEW_COCKPIT, true},
        {"target without contacts", [](VisualOutput&) {}, 17, VIEW_COCKPIT, true},
        {"ground site without sites", [](VisualOutput&) {}, 18, VIEW_COCKPIT, true},
        {"ground site", [](VisualOutput& t) { t.add_site(30, 0.0, 0.0); vo_init(); }, 18, VIEW_GROUND_SITE, false},
        {"next view from recon: the cockpit", [](VisualOutput& t) { t.code(19); }, 29, VIEW_COCKPIT, false},
        {"next view from chase skips what has nothing", [](VisualOutput& t) { t.code(14); }, 29, VIEW_RECON, false},
        {"next view counts a friend", [](VisualOutput& t) { t.add_aircraft(2, 1, 100.0, 0.0); vo_init(); t.code(14); }, 29, VIEW_ALLIED, false},
        {"enter again", [](VisualOutput& t) { t.code(14); }, 28, VIEW_CHASE, false},
    };
    // Lists are emptied per row so an aircraft or site from one row never helps the next.
    for (const row& r : rows) {
        ac_list = {};
        se_list = {};
        vo_init();
        r.setup(*this);
        // Kept so the refused weapon row can show the tracked entity was left alone even though
        // the view changed.
        const int32_t tracked = vo_tracked_entity;
        code(r.code);
        EXPECT_EQ(vo_view_mode, r.view) << r.name;
        EXPECT_EQ(posted(MODULE_AO, AO_MSG_BEEP), r.beep) << r.name;
        if (r.code == 15 && r.beep) {
            EXPECT_EQ(vo_tracked_entity, tracked) << r.name;
        }
    }
}

// Each row enters a view that tracks something, takes that thing away, then asks to re-enter. The
// refusal must beep and change nothing: view, angles, their cached cosines and sines, and the
// panel those angles choose.
TEST_F(VisualOutput, ARefusedReentryLeavesTheViewItsAnglesAndThePanelAsTheyWere) {
    struct row {
        const char* name;
        uint32_t view_code;
        std::function<void(VisualOutput&)> arrange, take_away;
    };
    const row rows[] = {
        {"target view, every contact gone", VO_MSG_VIEW_FIRST + VIEW_TARGET,
         [](VisualOutput& t) {
             t.add_aircraft(2, 2, 9000.0, -4000.0);
             os_public.os_target_entity = -1;
             os_public.radar.contact_count = 1;
             os_public.radar.contacts[0].entity = 2;
         },
         [](VisualOutput&) { os_public.radar.contact_count = 0; }},
        {"allied view, the friend gone over", VO_MSG_VIEW_FIRST + VIEW_ALLIED,
         [](VisualOutput& t) { t.add_aircraft(2, 1, 9000.0, -4000.0); },
         [](VisualOutput&) { world_tables.entity_side[2] = 2; }},
    };
    uint8_t left_page = 1, right_page = 3;
    display_pointer_table.mfd_left_page = &left_page;
    display_pointer_table.mfd_right_page = &right_page;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ac_list = {};
        os_public.radar.contact_count = 0;
        r.arrange(*this);
        vo_init();
        // Looked up and to the left in the cockpit first, so that stale angles would show.
        code(VO_MSG_LOOK_LEFT);
        code(VO_MSG_LOOK_UP);
        code(r.view_code);
        const uint8_t view = vo_view_mode;
        // The row's view must really have been entered, not refused back to the cockpit; otherwise
        // the checks after the refusal would prove nothing.
        ASSERT_GE(view, VIEW_ALLIED);
        const float azimuth = vo_look_azimuth, elevation = vo_look_elevation;
        // Cached separately because a refusal that restored the angles but not their cosines and
        // sines would still aim the camera elsewhere.
        const float cosines[4] = {vo_look_azimuth_cos, vo_look_azimuth_sin, vo_look_elevation_cos, vo_look_elevation_sin};
        view_choose_panel();
        const int panel = cockpit_panel_index;
        // The tracked thing goes away only after the view and its panel were recorded.
        r.take_away(*this);
        code(VO_MSG_REENTER);
        EXPECT_TRUE(posted(MODULE_AO, AO_MSG_BEEP));
        EXPECT_EQ(vo_view_mode, view);
        EXPECT_FLOAT_EQ(vo_look_azimuth, azimuth);
        EXPECT_FLOAT_EQ(vo_look_elevation, elevation);
        EXPECT_FLOAT_EQ(vo_look_azimuth_cos, cosines[0]);
        EXPECT_FLOAT_EQ(vo_look_azimuth_sin, cosines[1]);
        EXPECT_FLOAT_EQ(vo_look_elevation_cos, cosines[2]);
        EXPECT_FLOAT_EQ(vo_look_elevation_sin, cosines[3]);
        view_choose_panel();
        EXPECT_EQ(cockpit_panel_index, panel) << "the panel of the view the camera still shows";
    }
    os_public.radar.contact_count = 0;
}

TEST_F(VisualOutput, TrailCodesStartAndStopTheSmokeTrails) {
    add_aircraft(2, 2, 9000.0, -4000.0);
    // Column 0 of the body axes holds the nose's north, east and down components; (0, 1, 0) points
    // it east.
    ac_body_axes_table[0][0] = 0.0f;   // the aircraft's nose points east
    ac_body_axes_table[1][0] = 1.0f;
    ac_body_axes_table[2][0] = 0.0f;
    vo_init();
    // Set after vo_init, so the first trail sample lands at 100 + 1 = 101.
    world_tables.sim_time = 100.0f;
    ASSERT_EQ(vo_aircraft_count, 2);
    aircraft_display_record& own = vo_aircraft[0];
    aircraft_display_record& other = vo_aircraft[1];
    ASSERT_EQ(other.entity, 2);
    // 90: three points half the 50 ft model and one more foot behind the nose, sampled in 1 s.
    code(VO_MSG_TRAIL_ON, 2);
    EXPECT_EQ(other.trail_count, 3);
    EXPECT_FLOAT_EQ(other.trail_sample_time, 101.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(other.trail[i].north, 9000.0) << i;
        // East of the aircraft at -4000, less 25 for half the 50 ft model and 1 more: -4026. All
        // three points start at that same spot.
        EXPECT_NEAR(other.trail[i].east, -4026.0, 1e-3) << i;
        EXPECT_FLOAT_EQ(other.trail[i].down, -5000.0f) << i;
    }
    code(VO_MSG_TRAIL_OFF, 2);
    EXPECT_EQ(other.trail_count, 0);
    EXPECT_FLOAT_EQ(other.trail_sample_time, -1.0f);
    // 92 and 93 for the ownship, whose nose is its attitude's first row (north here); 92 keeps
    // the sample time, so the history moves on at the next update.
    own.trail_sample_time = 55.0f;
    // The ownship's nose comes from its attitude matrix, which is level and north here, so the
    // setback is applied to north: 1000 - 26.
    code(VO_MSG_OWN_TRAIL_ON);
    EXPECT_EQ(own.trail_count, 3);
    EXPECT_FLOAT_EQ(own.trail_sample_time, 55.0f);
    EXPECT_NEAR(own.trail[2].north, 1000.0 - 26.0, 1e-3);
    EXPECT_DOUBLE_EQ(own.trail[2].east, 2000.0);
    code(VO_MSG_OWN_TRAIL_OFF);
    EXPECT_EQ(own.trail_count, 0);
    EXPECT_FLOAT_EQ(own.trail_sample_time, -1.0f);
    // An entity without an aircraft record is ignored.
    code(VO_MSG_TRAIL_ON, 77);
    // Entity 77 has no aircraft record, so neither record gains points.
    EXPECT_EQ(other.trail_count, 0);
    EXPECT_EQ(own.trail_count, 0);
}

TEST_F(VisualOutput, TheTargetViewFollowsTheRadarsTarget) {
    add_aircraft(2, 2, 9000.0, 2000.0);
    add_aircraft(3, 2, 1000.0, 12000.0);
    vo_init();
    os_public.os_target_entity = -1;
    os_public.radar.contact_count = 2;
    os_public.radar.contacts[0].entity = 2;
    os_public.radar.contacts[1].entity = 3;
    // Outside the target view the code does nothing.
    os_public.os_target_entity = 3;
    // Outside the target view the code is ignored, even with a radar target set.
    code(VO_MSG_RADAR_TARGET);
    EXPECT_EQ(vo_view_mode, VIEW_COCKPIT);
    EXPECT_EQ(vo_tracked_entity, 0);
    os_public.os_target_entity = 2;
    code(VO_MSG_VIEW_FIRST + VIEW_TARGET);
    ASSERT_EQ(vo_tracked_entity, 2);
    // Entering the view it already shows switches to riding the target (internal view 1).
    code(VO_MSG_VIEW_FIRST + VIEW_TARGET);
    ASSERT_EQ(vo_internal_view, 1);
    // The radar takes the other aircraft: tracked, orbiting, the angles snapped towards it.
    os_public.os_target_entity = 3;
    code(VO_MSG_RADAR_TARGET);
    EXPECT_EQ(vo_tracked_entity, 3);
    EXPECT_EQ(vo_internal_view, 0);
    // 57.2958 is degrees per radian: the look angles are the orbit angles, in degrees, after the
    // snap.
    EXPECT_NEAR(vo_look_azimuth, vo_orbit_azimuth * 57.2958f, 1e-3f);
    EXPECT_NEAR(vo_look_elevation, vo_orbit_elevation * 57.2958f, 1e-3f);
    const int32_t azimuth = vo_azimuth_index;
    // No radar target: nothing changes.
    os_public.os_target_entity = -1;
    // With -1, meaning no radar target, the tracked entity and the orbit's azimuth index both
    // stay.
    code(VO_MSG_RADAR_TARGET);
    EXPECT_EQ(vo_tracked_entity, 3);
    EXPECT_EQ(vo_azimuth_index, azimuth);
    os_public.radar.contact_count = 0;
}

TEST_F(VisualOutput, TheWeaponViewFollowsTheNewestOwnLaunchWithItsOwnAngles) {
    vo_init();
    add_missile(40, 0);
    code(VO_MSG_VIEW_FIRST + VIEW_WEAPON);
    ASSERT_EQ(vo_tracked_entity, 40);
    // The weapon view's own angle indices; the next followed launch copies them into the view's
    // indices.
    vo_weapon_azimuth_index = 3;
    vo_weapon_elevation_index = 9;
    // A launch by another aircraft is not followed; the ownship's next one is.
    add_missile(41, 5);
    // add_missile called the handler directly; this dispatch delivers what that launch posted.
    msg_dispatch(world_tables.sim_time);
    EXPECT_EQ(vo_tracked_entity, 40);
    add_missile(42, 0);
    msg_dispatch(world_tables.sim_time);
    EXPECT_EQ(vo_tracked_entity, 42);
    EXPECT_EQ(vo_azimuth_index, 3);
    EXPECT_EQ(vo_elevation_index, 9);
    // The look azimuth follows from azimuth table entry 3 in degrees, not from the angles held
    // before the launch.
    EXPECT_NEAR(vo_look_azimuth, vo_azimuth_table[3] * 57.2958f, 1e-3f);
    // Outside the weapon view the code leaves the view alone.
    code(VO_MSG_VIEW_FIRST + VIEW_CHASE);
    // In the chase view a new own launch changes neither the view nor the tracked entity.
    add_missile(43, 0);
    msg_dispatch(world_tables.sim_time);
    EXPECT_EQ(vo_view_mode, VIEW_CHASE);
    EXPECT_EQ(vo_tracked_entity, 0);
}

// Stepping back from the first entity wraps to the last. Sites go 30, then 32, 31, 30. Radar
// contacts start at the radar target 3, then go 2, 4, 3. Weapons start at the newest own launch
// 42, then go 41, 40, 42.
TEST_F(VisualOutput, CyclingBackwardWrapsTheOtherWay) {
    struct row {
        const char* name;
        std::function<void(VisualOutput&)> arrange;
        uint32_t view_code;
        std::vector<int32_t> backward;   // tracked after each step back, from the first entered
    };
    const row rows[] = {
        {"ground sites", [](VisualOutput& t) { t.add_site(30, 900.0, 2000.0); t.add_site(31, 5000.0, 2000.0); t.add_site(32, 9000.0, 2000.0); },
         VO_MSG_VIEW_FIRST + VIEW_GROUND_SITE, {30, 32, 31, 30}},
        {"radar contacts", [](VisualOutput& t) {
             for (int32_t e : {2, 3, 4}) t.add_aircraft(e, 2, 1000.0 + 3000.0 * e, 2000.0);
             os_public.os_target_entity = 3;
             os_public.radar.contact_count = 3;
             for (int i = 0; i < 3; ++i) os_public.radar.contacts[i].entity = 2 + i;
         },
         VO_MSG_VIEW_FIRST + VIEW_TARGET, {3, 2, 4, 3}},
        {"weapons", [](VisualOutput& t) { vo_init(); t.add_missile(40, 0); t.add_missile(41, 5); t.add_missile(42, 0); },
         VO_MSG_VIEW_FIRST + VIEW_WEAPON, {42, 41, 40, 42}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ac_list = {};
        se_list = {};
        msl_list = {};
        os_public.radar.contact_count = 0;
        vo_init();
        r.arrange(*this);
        // Sites and aircraft reach VO's records only through vo_init, so those rows initialise
        // again. Weapon records come from the launch messages add_missile sends.
        if (r.view_code != VO_MSG_VIEW_FIRST + VIEW_WEAPON) vo_init();
        code(r.view_code);
        // The first entry is the entity the view was entered on, before any step back.
        std::vector<int32_t> seen{vo_tracked_entity};
        for (size_t i = 1; i < r.backward.size(); ++i) {
            code(VO_MSG_PREVIOUS_ENTITY);
            seen.push_back(vo_tracked_entity);
        }
        EXPECT_EQ(seen, r.backward);
    }
    os_public.radar.contact_count = 0;
    os_public.os_target_entity = -1;
}

TEST_F(VisualOutput, WeaponViewRidesOrOrbitsTheNewestOwnWeapon) {
    vo_init();
    add_missile(40, 5);
    add_missile(41, 0);
    add_missile(42, 6);
    // Launchers 5, 0 and 6: the view starts on 41, the only own launch, in orbit (internal view
    // 0).
    code(15);
    EXPECT_EQ(vo_view_mode, VIEW_WEAPON);
    EXPECT_EQ(vo_tracked_entity, 41) << "the newest launched by the ownship";
    EXPECT_EQ(vo_internal_view, 0);
    code(15);
    EXPECT_EQ(vo_internal_view, 1) << "the key again rides the weapon";
    code(15);
    EXPECT_EQ(vo_internal_view, 0);
    // Code 26 steps forward through all recorded weapons, others' included: from 41 to 42, then
    // wraps to 40.
    code(26);
    EXPECT_EQ(vo_tracked_entity, 42);
    code(26);
    EXPECT_EQ(vo_tracked_entity, 40) << "cycling wraps";
}

TEST_F(VisualOutput, OrbitStepsWaitForTheOrbitToCatchUp) {
    vo_init();
    code(14);
    // The chase view is entered at azimuth index 6, from behind.
    ASSERT_EQ(vo_azimuth_index, 6);
    code(VO_MSG_LOOK_RIGHT);
    EXPECT_EQ(vo_azimuth_index, 7);
    code(VO_MSG_LOOK_RIGHT);
    // The second step is refused until the orbit has turned close enough to index 7.
    EXPECT_EQ(vo_azimuth_index, 7) << "the orbit has not come within 15 degrees of the step";
    // Forty updates at 0.05 s give the orbit 2 s to reach index 7, so the next step is taken.
    for (int i = 0; i < 40; ++i) vo_update();
    code(VO_MSG_LOOK_RIGHT);
    EXPECT_EQ(vo_azimuth_index, 8);
    EXPECT_EQ(vo_chase_azimuth_index, 8) << "the chase view remembers its orbit";
    // Twenty steps each way show the elevation index held between 0 and 12.
    for (int i = 0; i < 20; ++i) code(VO_MSG_LOOK_UP);
    EXPECT_EQ(vo_elevation_index, 12);
    for (int i = 0; i < 20; ++i) code(VO_MSG_LOOK_DOWN);
    EXPECT_EQ(vo_elevation_index, 0);
}

// A site straight below the ownship would otherwise start the orbit low. The elevation index
// starts at 7 or above, and looking down stops there.
TEST_F(VisualOutput, GroundSiteOrbitStaysAboveFifteenDegrees) {
    add_site(30, 1000.0, 2000.0);   // straight below the ownship
    vo_init();
    code(18);
    ASSERT_EQ(vo_view_mode, VIEW_GROUND_SITE);
    EXPECT_GE(vo_elevation_index, 7);
    EXPECT_EQ(vo_zoom_index, 5);
    for (int i = 0; i < 10; ++i) code(VO_MSG_LOOK_DOWN);
    EXPECT_EQ(vo_elevation_index, 7);
}

TEST_F(VisualOutput, ASurfaceTargetIsFirstShownFromAboveThenMayBeOrbitedLower) {
    add_site(30, 101000.0, 2000.0);   // far ahead: the ownship a few degrees above it
    vo_init();
    os_public.os_target_entity = -1;
    os_public.radar.contact_count = 1;
    os_public.radar.contacts[0].entity = 30;
    code(17);
    ASSERT_EQ(vo_view_mode, VIEW_TARGET);
    EXPECT_EQ(vo_tracked_entity, 30) << "the nearest contact";
    // The ownship is only a few degrees above the site, but the view starts at index 7 rather than
    // at the ownship's own angle.
    EXPECT_EQ(vo_elevation_index, 7);
    EXPECT_EQ(vo_zoom_index, 5);
    // After entry the floor no longer applies: two steps down take the orbit from 7 to 5.
    code(VO_MSG_LOOK_DOWN);
    code(VO_MSG_LOOK_DOWN);
    EXPECT_EQ(vo_elevation_index, 5);
    code(17);
    EXPECT_EQ(vo_internal_view, 1) << "the key again rides the target";
    os_public.radar.contact_count = 0;
    // With the contacts gone, code 26 beeps. The return to the cockpit shows only after the next
    // dispatch, so it is posted for a later frame.
    code(26);
    EXPECT_TRUE(posted(MODULE_AO, AO_MSG_BEEP)) << "no contacts left: back to the cockpit";
    msg_dispatch(world_tables.sim_time);
    EXPECT_EQ(vo_view_mode, VIEW_COCKPIT);
}

TEST_F(VisualOutput, SnappedAnglesFaceTheOwnship) {
    vo_init();
    // The ownship at the origin, 1000 ft up, and the target 10000 ft south at the same height. A
    // level look gives elevation index 6.
    entity_position_record from{0.0, 0.0, -1000.0f}, to{-10000.0, 0.0, -1000.0f};
    vo_snap_view_angles(from, to, 0.0f);   // the target lies south, heading north: the ownship is ahead of it
    EXPECT_EQ(vo_azimuth_index, 0);
    EXPECT_EQ(vo_elevation_index, 6);
    // Here the target is 10000 ft west and 10000 ft lower (9000 against -1000): a 45-degree
    // elevation, index 9, with the orbit azimuth at pi/2.
    vo_snap_view_angles(from, {0.0, -10000.0, 9000.0f}, 0.0f);   // the ownship east of and 10000 ft above it
    EXPECT_EQ(vo_azimuth_index, 9);
    EXPECT_EQ(vo_elevation_index, 9);
    EXPECT_FLOAT_EQ(vo_orbit_azimuth, 1.5708f);
}

TEST_F(VisualOutput, ZoomTakesHalfASecondAndDoesNotOvershoot) {
    vo_init();
    code(14);
    vo_zoom_index = 4;
    vo_zoom = 3.0f;
    // Stepping the zoom index also stores it as the chase view's own index, so that view comes
    // back at that zoom.
    code(VO_MSG_ZOOM_UP);
    EXPECT_EQ(vo_zoom_index, 5);
    EXPECT_EQ(vo_view_zoom_index[VIEW_CHASE], 5);
    for (int i = 0; i < 5; ++i) vo_update();   // 0.25 s
    // The zoom runs from 3 to 6 in half a second, 6 units a second. After 0.25 s it is at 4.5, and
    // it then stops exactly at 6.
    EXPECT_NEAR(vo_zoom, 4.5f, 1e-4f);
    for (int i = 0; i < 10; ++i) vo_update();
    EXPECT_FLOAT_EQ(vo_zoom, 6.0f);
}

TEST_F(VisualOutput, CockpitCameraFollowsTheLook) {
    struct row {
        const char* name;
        float heading, pitch, roll, look;
        float camera_heading, camera_pitch, camera_roll;
    };
    const row rows[] = {
        {"level, ahead", 30, 0, 0, 0, 30, 0, 0},
        {"level, 90 right", 30, 0, 0, 90, 120, 0, 0},
        {"nose up 20, ahead", 0, 20, 0, 0, 0, 20, 0},
        {"banked 30 right, ahead", 0, 0, 30, 0, 0, 0, 30},
        {"banked 90 right, 90 right: the ground", 0, 0, 90, 90, 0, -90, 0},
    };
    for (const row& r : rows) {
        vo_init();
        set_attitude_matrix(r.heading * DEG, r.pitch * DEG, r.roll * DEG);
        // Only the cosine and sine of the look are set; vo_cockpit_camera reads those rather than
        // vo_look_azimuth.
        vo_look_azimuth_cos = std::cos(r.look * DEG);
        vo_look_azimuth_sin = std::sin(r.look * DEG);
        view_camera_record c{};
        vo_cockpit_camera(0, c);
        EXPECT_NEAR(c.pitch, r.camera_pitch * DEG, 1e-3f) << r.name;
        // At a pitch near 90 degrees heading and roll are not fixed by the look, so only pitch is
        // checked in that row.
        if (std::fabs(r.camera_pitch) < 89.0f) {
            // vo_wrap_pi compares headings modulo a full turn, so a result of -240 degrees still
            // matches an expected 120.
            EXPECT_NEAR(vo_wrap_pi(c.heading - r.camera_heading * DEG), 0.0f, 1e-3f) << r.name;
            EXPECT_NEAR(c.roll, r.camera_roll * DEG, 1e-3f) << r.name;
        }
    }
}

TEST_F(VisualOutput, ExternalCameras) {
    vo_init();
    // Orbit from behind and 15 degrees up at zoom 1: 50 ft from the ownship.
    code(14);
    vo_update();
    // Worked: cos 15 degrees × 50 is about 48.30, giving north 951.70; sin 15 degrees × 50 is
    // about 12.94, giving down -5012.94. The pitch is -15 degrees, looking down at the ownship.
    EXPECT_NEAR(vo_view_camera.north, 1000.0 - std::cos(15 * DEG) * 50.0, 0.01);
    EXPECT_NEAR(vo_view_camera.down, -5000.0f - std::sin(15 * DEG) * 50.0f, 0.01f);
    EXPECT_NEAR(vo_view_camera.pitch, -15 * DEG, 1e-5f);
    EXPECT_NEAR(vo_look_elevation, 15.0f, 1e-3f);
    // A low ownship over the ground (0 ft with no height field): the camera keeps 5 ft above and looks up at it.
    world_tables.entity_position[0].down = -6.0f;
    vo_elevation_index = 4;   // 30 degrees below
    vo_orbit_elevation = vo_elevation_table[4];
    vo_update();
    EXPECT_FLOAT_EQ(vo_view_camera.down, -5.0f);
    EXPECT_GT(vo_view_camera.pitch, 0.0f);
    // Recon: 25 model sizes times the zoom straight above; doubling the zoom doubles the height.
    world_tables.entity_position[0].down = -5000.0f;
    code(19);
    vo_update();
    // 50 ft model × 25 × the recon view's zoom, straight above, with pitch -pi/2 looking down.
    EXPECT_FLOAT_EQ(vo_view_camera.down, -5000.0f - 50.0f * vo_zoom * 25.0f);
    EXPECT_NEAR(vo_view_camera.pitch, -PI / 2, 1e-5f);
    // Riding a surface target: raised above its model by 5 ft.
    add_site(30, 0.0, 0.0);
    // Model 1 is 16 ft high, so riding the site puts the camera at -(16 + 5) = -21.
    world_tables.entity_vm_id[30] = 1;
    vo_init();
    code(18);
    code(18);
    ASSERT_EQ(vo_internal_view, 1);
    vo_update();
    EXPECT_FLOAT_EQ(vo_view_camera.down, -21.0f);
}

TEST_F(VisualOutput, OrbitTurnsAtItsRateLimitThenClosesIn) {
    vo_init();
    code(14);
    vo_orbit_azimuth = vo_azimuth_table[6];
    vo_azimuth_index = 6;
    code(VO_MSG_LOOK_RIGHT);   // 30 degrees to go
    settings_block.frame_dt = 0.01f;
    // frame_dt is changed after the step was taken, so this update turns at 0.01 s.
    vo_update();
    // The first update turns 1.047 rad/s × 0.01 s, about 0.0105 rad. Two hundred more updates, 2
    // s, bring the orbit within 0.05 rad of index 7.
    EXPECT_NEAR(std::fabs(vo_wrap_pi(vo_orbit_azimuth - vo_azimuth_table[6])), 1.047f * 0.01f, 1e-4f);
    for (int i = 0; i < 200; ++i) vo_update();
    EXPECT_NEAR(vo_wrap_pi(vo_orbit_azimuth - vo_azimuth_table[7]), 0.0f, 0.05f);
}

TEST_F(VisualOutput, EjectionViewpointReplacesTheCamera) {
    vo_init();
    code(14);
    // Once the ownship's fate is OS_FATE_SURVIVED, the eject viewpoint is copied into the camera
    // in place of the chase orbit.
    os_public.os_fate = OS_FATE_SURVIVED;
    os_public.os_eject_view = {11.0, 22.0, -33.0f, 0.4f, 0.5f, 0.6f};
    vo_update();
    EXPECT_DOUBLE_EQ(vo_view_camera.east, 22.0);
    EXPECT_FLOAT_EQ(vo_view_camera.roll, 0.6f);
}

TEST_F(VisualOutput, MissileTrailsGrowToFivePoints) {
    vo_init();
    world_tables.sim_time = 10.0f;
    add_missile(40, 0);
    const weapon_display_record& w = vo_weapons[0];
    ASSERT_EQ(vo_weapon_count, 1);
    // A launch at t = 10 starts with three points at the same spot, sampled next at 11.
    EXPECT_EQ(w.trail_count, 3);
    EXPECT_FLOAT_EQ(w.trail_sample_time, 11.0f);
    // Half the missile's length and 0.2 ft behind its nose.
    EXPECT_NEAR(w.trail[0].north, 5000.0 - 6.2, 1e-4);
    EXPECT_EQ(w.trail[1].north, w.trail[0].north);
    // Forty steps of 0.1 s move the missile 50 ft north each time. The count grows but never
    // passes 5, and point 0 tracks the newest position.
    for (int i = 0; i < 40; ++i) {
        world_tables.sim_time += 0.1f;
        world_tables.entity_position[40].north += 50.0;
        vo_update();
        EXPECT_LE(w.trail_count, 5);
    }
    EXPECT_EQ(w.trail_count, 5);
    EXPECT_NEAR(w.trail[0].north, world_tables.entity_position[40].north - 6.2, 1e-3);
}

std::vector<render_pose> g_tracer_poses;
// The drawing hook used below: it keeps the pose of each call with group 600 and kind 18, and
// reports success for every call.
int record_tracer(int32_t group, int32_t, const render_pose& pose, int kind, int, int, int, rw_texture*, int32_t) {
    if (group == 600 && kind == 18) g_tracer_poses.push_back(pose);
    return 1;
}

// The gun's rounds reach the picture through the view's update: each burst in the order it began,
// each with its live rounds oldest first, drawn where the gun has flown them.
TEST_F(VisualOutput, TheTracerTableFollowsTheGunsBurstsThroughTheUpdate) {
    add_aircraft(3, 2, 9000.0, 2000.0);
    add_aircraft(4, 2, 9000.0, 2500.0);
    vo_init();
    // gun_init clears the gun before bursts are fired. The test later calls it again to silence
    // the gun.
    gun_init();
    world_tables.sim_dt = 0.05f;
    const double speed = 2000.0;   // the first gun's rounds leave at 2000 ft/s, here due north
    auto fire = [](int32_t target) { gun_fire({1, 0, target, 5}); };
    // Each fire starts a burst at a target. Two firing rounds with an update after each, then a
    // last fire at target 3, leave the burst at 3 with rounds flown 0.1, 0.05 and 0 s, and the
    // burst at 4 with 0.1 and 0.05.
    fire(3), fire(4), gun_update();
    fire(3), fire(4), gun_update();
    fire(3);
    // The tracer table is refreshed from the gun only in vo_update, so it must run before the
    // first check.
    vo_update();
    struct row {
        const char* name;
        std::vector<std::vector<double>> flown;   // seconds each round has flown, per burst
    };
    // Each entry of a burst's round list is one index into the gun's table: n / GUN_ROUNDS picks
    // the burst and n % GUN_ROUNDS the slot. Worked: a round flown 0.1 s is expected at north 1000
    // + 2000 × 0.1 = 1200.
    auto check = [&](const row& r) {
        ASSERT_EQ(tracer_table.burst_count, static_cast<int32_t>(r.flown.size())) << r.name;
        std::vector<double> norths;
        for (size_t k = 0; k < r.flown.size(); ++k) {
            const auto& burst = tracer_table.bursts[k];
            ASSERT_EQ(burst.round_count, static_cast<int32_t>(r.flown[k].size())) << r.name << " burst " << k;
            for (size_t i = 0; i < r.flown[k].size(); ++i) {
                const int32_t n = burst.round[i];
                ASSERT_GE(n, 0);
                ASSERT_LT(n, GUN_BURSTS * GUN_ROUNDS);
                // Copied out: the packed table leaves its coordinates unaligned for a reference.
                const gun_round_position& p = gun_round_table[n / GUN_ROUNDS][n % GUN_ROUNDS];
                const double north = p.north, east = p.east;
                EXPECT_NEAR(north, 1000.0 + speed * r.flown[k][i], 0.01) << r.name << " burst " << k << " round " << i;
                EXPECT_NEAR(east, 2000.0, 0.01) << r.name;
                norths.push_back(north);
            }
        }
        // And the world drawing puts a tracer shell at each of them, in the table's order.
        g_tracer_poses.clear();
        // The hook is swapped only for this one drawing pass and put back to group_draw, so later
        // tests draw normally.
        world_group_draw = record_tracer;
        world_draw_objects(CAMERA_MAIN, 0);
        world_group_draw = group_draw;
        ASSERT_EQ(g_tracer_poses.size(), norths.size()) << r.name;
        for (size_t i = 0; i < norths.size(); ++i) {
            const double x = g_tracer_poses[i].x, z = g_tracer_poses[i].z;
            // The drawing's z is the negated north and its x is the east.
            EXPECT_DOUBLE_EQ(z, -norths[i]) << r.name << " shell " << i;
            EXPECT_DOUBLE_EQ(x, 2000.0) << r.name << " shell " << i;
        }
    };
    check({"two bursts", {{0.1, 0.05, 0.0}, {0.1, 0.05}}});
    // The first burst's rounds end: the table holds the other burst alone from the next update.
    const int32_t first = gun_burst_list.burst[0];
    while (gun_burst_list.live_rounds[first] > 0) gun_round_end(first, gun_burst_list.live_slots[first][0]);
    // The ended rounds reach the tracer table only through this update; before it, the table still
    // lists the first burst.
    vo_update();
    check({"the second burst alone", {{0.1, 0.05}}});
    gun_init();
    vo_update();
    check({"the gun silent", {}});
}

TEST_F(VisualOutput, WeaponRecordsComeAndGo) {
    vo_init();
    // Twenty-one launches by aircraft 5. Ending one brings the count to 19, so the records hold
    // 20.
    for (int i = 0; i < 21; ++i) add_missile(50 + i, 5);
    EXPECT_EQ(vo_weapon_count, VO_WEAPONS_MAX) << "a 21st weapon is not recorded";
    // Entity 51 is record 1. The end marks it and posts the weapon sound at once; the record
    // itself is removed on the next frame.
    code(VO_MSG_WEAPON_END, 51);
    EXPECT_EQ(vo_weapons[1].ended, 1);
    EXPECT_TRUE(posted(MODULE_AO, AO_MSG_WEAPON_SOUND));
    // Removal closes the gap: 52 moves down into index 1.
    msg_dispatch(world_tables.sim_time);   // the removal comes the next frame
    EXPECT_EQ(vo_weapon_count, 19);
    EXPECT_EQ(vo_weapons[1].entity, 52);
    code(VO_MSG_WEAPON_END, 170);   // nothing names it: ignored
    EXPECT_FALSE(posted(MODULE_AO, AO_MSG_WEAPON_SOUND));
}

TEST_F(VisualOutput, FlashesLastOneFrame) {
    add_aircraft(3, 2, 0.0, 0.0);
    add_site(20, 0.0, 0.0);
    vo_init();
    // Chaff on aircraft 3 flags its record, index 1; the kill on site 20 flags site record 0.
    code(VO_MSG_CHAFF, 3);
    EXPECT_EQ(vo_aircraft[1].chaff_flash, 1);
    code(VO_MSG_KILL, 20);
    EXPECT_EQ(vo_ground_sites[0].kill_flash, 1);
    // Entity 99 has no record; the code is ignored.
    code(VO_MSG_FLARE, 99);   // an entity without a record
    msg_dispatch(world_tables.sim_time);
    // The next frame's dispatch clears both flashes, so each lasts one frame.
    EXPECT_EQ(vo_aircraft[1].chaff_flash, 0);
    EXPECT_EQ(vo_ground_sites[0].kill_flash, 0);
}

TEST_F(VisualOutput, DetailScreenshotAndMonitorPages) {
    vo_init();
    settings_block.panel_setting = 0;
    vo_display_detail = 3;
    // The detail steps wrap both ways between 3 and 0.
    code(VO_MSG_DETAIL_UP);
    EXPECT_EQ(vo_display_detail, 0);
    code(VO_MSG_DETAIL_DOWN);
    EXPECT_EQ(vo_display_detail, 3);
    code(VO_MSG_SCREENSHOT);
    EXPECT_EQ(vo_screenshot_request, 1);
    // The screenshot request holds for one frame and is cleared on the next dispatch.
    msg_dispatch(world_tables.sim_time);
    EXPECT_EQ(vo_screenshot_request, 0);
    vo_mono_page = 5;
    // The monitor pages wrap between 5 and 0, six pages in all.
    code(VO_MSG_MONO_NEXT);
    EXPECT_EQ(vo_mono_page, 0);
    code(VO_MSG_MONO_PREVIOUS);
    EXPECT_EQ(vo_mono_page, 5);
    // With the pilot lost, the page step is ignored.
    os_public.os_fate = OS_FATE_LOST;
    code(VO_MSG_MONO_PREVIOUS);
    EXPECT_EQ(vo_mono_page, 5) << "the pilot is out";
}

// With the card the monitor is redrawn every third frame on the page not shown, which is then
// shown; its codes clear and step the pages; its words go into the view block as numbers.
TEST_F(VisualOutput, MonitorRefreshesEveryThirdFrameAndItsCodesClearAndStep) {
    // The variable marks the card present for plat_mono_reset and vo_init; it is unset once init
    // has seen it, so later tests run without the card.
    setenv("TORVANE_MONO", "1", 1);
    plat_mono_reset();
    vo_init();
    unsetenv("TORVANE_MONO");
    ASSERT_EQ(vo_mono_state[MONO_PRESENT], 1);
    // Each page is four interleaved banks of 8192 bytes, with 90 bytes a row, eight pixels a byte
    // and the leftmost pixel in the top bit. Worked: (36, 20) is bank 0, row 5, byte 5 × 90 + 4 =
    // 454, bit 3.
    auto page_lit = [](int page, int x, int y) {
        return (plat_mono_page(MONO_PAGE_ADDRESS[page])[(y / 4) * 90 + (y % 4) * 8192 + x / 8] >> (7 - x % 8)) & 1;
    };
    // The first six words of the view block hold the monitor's values. Their changes show a page
    // flip reaching the saved block.
    auto view_words = [] {
        static uint8_t view[VO_VIEW_BLOCK_SIZE];
        vo_write_view_block(view);
        std::vector<int32_t> words(6);
        std::memcpy(words.data(), view, 6 * sizeof(int32_t));
        return words;
    };
    EXPECT_EQ(view_words(), (std::vector<int32_t>{1, 1, 0, 1, 0xB8000, 3}));
    vo_mono_page = 5;
    vo_update();
    // Two updates draw nothing. The third draws page 1, the one not shown, and flips to it; three
    // more updates draw and flip back to page 0.
    vo_update();
    EXPECT_EQ(plat_mono_shown_page(), 0);
    EXPECT_FALSE(page_lit(1, 36, 20)) << "nothing drawn before the third frame";
    vo_update();
    EXPECT_EQ(plat_mono_shown_page(), 1);
    EXPECT_TRUE(page_lit(1, 36, 20)) << "the damage page's frame, shown";
    EXPECT_EQ(view_words(), (std::vector<int32_t>{1, 1, 1, 0, 0xB0000, 3}));
    for (int i = 0; i < 3; ++i) vo_update();
    EXPECT_EQ(plat_mono_shown_page(), 0);
    EXPECT_TRUE(page_lit(0, 36, 20));

    // The clear empties the page being drawn and shows it. The other page keeps its picture until
    // the next refresh draws over it.
    code(VO_MSG_MONO_CLEAR);
    EXPECT_EQ(plat_mono_shown_page(), 1) << "the drawn page, cleared, is shown";
    EXPECT_FALSE(page_lit(1, 36, 20));
    EXPECT_TRUE(page_lit(0, 36, 20)) << "the page now drawn keeps its picture until the next refresh";

    // Wrapping onto page 0 clears and flips once more. Moving between other pages does neither;
    // stepping back onto page 0 clears again.
    code(VO_MSG_MONO_NEXT);
    EXPECT_EQ(vo_mono_page, 0);
    EXPECT_EQ(plat_mono_shown_page(), 0) << "the wrap to the VIEW page cleared and flipped once more";
    EXPECT_FALSE(page_lit(0, 36, 20));
    code(VO_MSG_MONO_NEXT);
    EXPECT_EQ(vo_mono_page, 1);
    EXPECT_EQ(plat_mono_shown_page(), 0) << "no clear between other pages";
    code(VO_MSG_MONO_PREVIOUS);
    EXPECT_EQ(vo_mono_page, 0);
    EXPECT_EQ(plat_mono_shown_page(), 1) << "stepping back onto the VIEW page clears";
    code(VO_MSG_MONO_VIEW_INFO);
    EXPECT_EQ(vo_mono_view_info, 1);
    code(VO_MSG_MONO_VIEW_INFO);
    EXPECT_EQ(vo_mono_view_info, 0);
    // Resets the platform's monitor and VO's monitor state, so later tests start with no card.
    plat_mono_reset();
    vo_mono_state.fill(0);
}

// Without the card, six pages of three updates each and a clear still write to no port but the
// probe's two writes, and both pages stay zero.
TEST_F(VisualOutput, WithoutTheCardTheMonitorIsNeverDrawn) {
    unsetenv("TORVANE_MONO");
    plat_mono_reset();
    vo_init();
    EXPECT_EQ(vo_mono_state[MONO_PRESENT], 0);
    for (int page = 0; page < MONO_PAGE_COUNT; ++page) {
        vo_mono_page = static_cast<uint8_t>(page);
        for (int i = 0; i < 3; ++i) vo_update();
    }
    code(VO_MSG_MONO_CLEAR);
    uint16_t ports[8];
    uint8_t values[8];
    EXPECT_EQ(plat_port_writes(ports, values, 8), 2) << "only the probe";
    // Every byte of both pages is checked, not just the pixel the card test looked at.
    for (int page = 0; page < 2; ++page)
        for (int b = 0; b < MONO_PAGE_BYTES; ++b) ASSERT_EQ(plat_mono_page(MONO_PAGE_ADDRESS[page])[b], 0);
}

TEST_F(VisualOutput, StoresHangOnTheirStations) {
    vo_init();
    set_attitude_matrix(0.0f, 0.0f, 0.0f);
    auto& s = os_public.stores.stations;
    s[0] = {1, {}, 2};    // AIM-9 on station 0, two rounds
    s[1] = {1, {}, 1};    // one round left: rolled
    s[2] = {12, {}, 1};   // an ECM pod: upright
    s[5] = {1, {}, 1};    // beyond the model's three stations: at the aircraft's centre
    vo_update();
    const auto& st = vo_aircraft[0].stations;
    // Store code 1 hangs model 200 and code 12 model 214. Station 3, left empty, has model 0.
    EXPECT_EQ(st[0].store_model, 200);
    EXPECT_FLOAT_EQ(st[0].roll, 0.0f);
    // Half of model 200's 2 ft width moves station 0 in from -15 to -14.
    EXPECT_DOUBLE_EQ(st[0].offset_east, -15.0 + 1.0) << "station 0 moves by half the store's width";
    // With one round left the store is rolled -pi/4.
    EXPECT_NEAR(st[1].roll, -0.7853982f, 1e-6f);
    EXPECT_DOUBLE_EQ(st[1].offset_north, 3.0);
    // Station 1's pylon at down 2, plus half of model 200's 4 ft height.
    EXPECT_FLOAT_EQ(st[1].offset_down, 2.0f + 2.0f) << "hanging below its pylon";
    EXPECT_EQ(st[2].store_model, 214);
    EXPECT_FLOAT_EQ(st[2].roll, 0.0f);
    // Station 5 lies beyond the model's three stations, so it keeps no pylon offset, only half the
    // store's height.
    EXPECT_DOUBLE_EQ(st[5].offset_north, 0.0);
    EXPECT_FLOAT_EQ(st[5].offset_down, 2.0f);
    EXPECT_EQ(st[3].store_model, 0);
}

// ---- The saved blocks ----

void fill_state() {
    // Gives fields across both blocks values that vo_init would not, so a round trip that lost any
    // of them would show.
    vo_view_mode = VIEW_GROUND_SITE;
    vo_view_camera = {1.5, 2.5, -3.5f, 0.1f, 0.2f, 0.3f};
    vo_mfd_side = 1;
    vo_look_azimuth = 45.0f;
    vo_tracked_entity = 20;
    vo_internal_view = 0;
    vo_g_effect_level = -40;
    vo_aircraft[1].trail_count = 4;
    vo_aircraft[1].trail[3] = {7.0, 8.0, 9.0f};
    vo_aircraft[0].stations[4] = {201, 1, 1.0, 2.0, 3.0f, 0.5f, 0.25f, -0.75f};
    vo_weapon_count = 1;
    vo_weapons[0] = {40, 0, 1, 1, 5, 12.0f, {}};
    tracer_table.burst_count = 2;
    tracer_table.bursts[1].round_count = 7;
    vo_mono_page = 3;
    vo_display_detail = 1;
    vo_screenshot_request = 1;
    vm_used_flags[417] = 1;
    vo_azimuth_index = 5;
    vo_elevation_index = 9;
    vo_orbit_azimuth = -2.0f;
    vo_chase_azimuth_index = 3;
    vo_zoom_index = 7;
    vo_zoom = 21.0f;
    vo_zoom_rate = 8.0f;
    vo_view_zoom_index[8] = 7;
    vo_mono_state[MONO_DRAWN_PAGE] = 9;
    vo_mono_view_info = 1;
}

TEST_F(VisualOutput, SavedBlocksReadBackByteForByte) {
    add_aircraft(3, 2, 0.0, 0.0);
    add_site(20, 0.0, 0.0);
    vo_init();
    fill_state();
    // Static, so the buffers start zeroed and the comparisons below see no leftover bytes.
    static uint8_t state[VO_STATE_BLOCK_SIZE], view[VO_VIEW_BLOCK_SIZE], again_state[VO_STATE_BLOCK_SIZE],
        again_view[VO_VIEW_BLOCK_SIZE];
    vo_write_state_block(state);
    vo_write_view_block(view);
    // Fields at the layout's offsets, pointers as zeros.
    int32_t i32;
    // Layout as this test reads it: the layer value at 4, the view mode at 12, the tracked entity
    // at 64, the aircraft count at 80, and aircraft records from 84.
    std::memcpy(&i32, state + 4, 4);
    EXPECT_EQ(i32, 3000);
    EXPECT_EQ(state[12], VIEW_GROUND_SITE);
    std::memcpy(&i32, state + 64, 4);
    EXPECT_EQ(i32, 20);
    std::memcpy(&i32, state + 80, 4);
    EXPECT_EQ(i32, 2);
    // The 5544 bytes from 84 to 5628 hold eleven 504-byte aircraft records. Record 1's entity is
    // at 84 + 504, and the damaged-field test refuses a count of 12.
    std::memcpy(&i32, state + 84 + 504, 4);
    EXPECT_EQ(i32, 3);
    std::memcpy(&i32, state + 84 + 504 + 4, 4);
    EXPECT_EQ(i32, 0) << "a pointer is saved as zero";
    // Inside an aircraft record the stations start at byte 144, 40 bytes each.
    std::memcpy(&i32, state + 84 + 144 + 4 * 40, 4);
    EXPECT_EQ(i32, 201) << "station 4 of the ownship's record";
    std::memcpy(&i32, state + 5628, 4);
    EXPECT_EQ(i32, 1);
    std::memcpy(&i32, state + 8992, 4);
    EXPECT_EQ(i32, 1);
    std::memcpy(&i32, state + 8996, 4);
    EXPECT_EQ(i32, 40);
    std::memcpy(&i32, state + 11716, 4);
    EXPECT_EQ(i32, 2);
    // A byte area at 12376, then the used-model flags at 12430, indexed by model id.
    EXPECT_EQ(state[12376 + 24], 3) << "the monochrome page";
    EXPECT_EQ(state[12376 + 52], 1) << "the display detail";
    EXPECT_EQ(state[12376 + 53], 1) << "the screenshot request";
    EXPECT_EQ(state[12430 + 417], 1) << "the used-model flags";
    // In the view block, the azimuth index is at 28 and the zoom index at 176.
    std::memcpy(&i32, view + 28, 4);
    EXPECT_EQ(i32, 5);
    std::memcpy(&i32, view + 176, 4);
    EXPECT_EQ(i32, 7);

    // vo_init first, so that what matches afterwards came from the blocks and not from state left
    // over.
    vo_init();
    ASSERT_TRUE(vo_read_state_block(state));
    ASSERT_TRUE(vo_read_view_block(view));
    vo_write_state_block(again_state);
    vo_write_view_block(again_view);
    // A second write must reproduce every byte, padding and saved-as-zero pointers included.
    EXPECT_EQ(0, std::memcmp(state, again_state, sizeof state));
    EXPECT_EQ(0, std::memcmp(view, again_view, sizeof view));
}

TEST_F(VisualOutput, SaveThenRestoreBringsEverySectionBack) {
    add_aircraft(3, 2, 0.0, 0.0);
    add_site(20, 0.0, 0.0);
    vo_init();
    fill_state();
    // Goes through the module's save into the save file, unlike the block test above, which called
    // the block writers directly.
    save_file_begin();
    vo_save();
    save_file_commit();
    static uint8_t saved_state[VO_STATE_BLOCK_SIZE], saved_view[VO_VIEW_BLOCK_SIZE];
    vo_write_state_block(saved_state);
    vo_write_view_block(saved_view);

    vo_init();
    // Cleared so that finding it set again proves the restore brought it back.
    vm_used_flags[417] = 0;
    vo_restore();
    static uint8_t state[VO_STATE_BLOCK_SIZE], view[VO_VIEW_BLOCK_SIZE];
    vo_write_state_block(state);
    vo_write_view_block(view);
    // The tracers are taken from the gun again and the monitor starts over.
    std::memset(saved_state + 11716, 0, 4);
    // The burst count at 11716 is zeroed in both copies, since restore takes the tracers from the
    // gun again.
    std::memset(state + 11716, 0, 4);
    EXPECT_EQ(0, std::memcmp(state, saved_state, sizeof state));
    EXPECT_EQ(vo_aircraft[1].entity, 3);
    EXPECT_EQ(vo_ground_sites[0].entity, 20);
    EXPECT_EQ(vo_view_mode, VIEW_GROUND_SITE);
    EXPECT_EQ(vo_mono_page, 3);
    EXPECT_EQ(vm_used_flags[417], 1);
    EXPECT_EQ(display_pointer_table.nav, &os_public.nav);
    // fill_state set 9, but the restored drawn page is 1: the monitor starts over.
    EXPECT_EQ(vo_mono_state[MONO_DRAWN_PAGE], 1);
    EXPECT_EQ(vo_mono_view_info, 1);
}

TEST_F(VisualOutput, ASaveWithoutTheSectionKeepsTheNewMission) {
    // This save has an OWNSHIP_SAVE section but none for visual output.
    write_file(dir.file("save.sav"), "\nOWNSHIP_SAVE\nxxxx");
    vo_init();
    vo_view_mode = VIEW_CHASE;
    vo_restore();
    // Both the view just set and the mission's layer value survive the restore.
    EXPECT_EQ(vo_view_mode, VIEW_CHASE);
    EXPECT_EQ(vo_layer_value, 3000);
}

TEST_F(VisualOutput, DamagedFieldsAreRefused) {
    struct row {
        const char* name;
        int block;   // 0 state, 1 view
        size_t offset;
        int32_t value;
        bool as_byte;
    };
    // The NaN's bits are copied into an int32 so the row can write a float NaN with the same
    // memcpy as the integers.
    const float nan = std::nanf("");
    int32_t nan_bits;
    std::memcpy(&nan_bits, &nan, 4);
    // Each value lies just outside what the records allow: a view mode of 10, twelve aircraft, a
    // trail of 6, 21 weapons, page 6 of six, detail 4, elevation index 13 when steps stop at 12.
    // The view zoom index row is entry 9, at 228 + 36.
    const row rows[] = {
        {"view mode", 0, 12, 10, true},
        {"aircraft count", 0, 80, 12, false},
        {"aircraft entity", 0, 84 + 504, 171, false},
        {"trail count", 0, 84 + 32, 6, false},
        {"ground-site count", 0, 5628, 141, false},
        {"weapon count", 0, 8992, 21, false},
        {"weapon entity", 0, 8996, -1, false},
        {"tracer bursts", 0, 11716, 5, false},
        {"tracer rounds", 0, 11720, 41, false},
        {"tracked entity", 0, 64, 500, false},
        {"monochrome page", 0, 12376 + 24, 6, true},
        {"display detail", 0, 12376 + 52, 4, true},
        {"camera down", 0, 32, nan_bits, false},
        {"azimuth index", 1, 28, 12, false},
        {"elevation index", 1, 92, 13, false},
        {"zoom index", 1, 176, 10, false},
        {"view zoom index", 1, 228 + 36, -1, false},
        {"zoom", 1, 220, nan_bits, false},
    };
    for (const row& r : rows) {
        vo_init();
        static uint8_t state[VO_STATE_BLOCK_SIZE], view[VO_VIEW_BLOCK_SIZE];
        vo_write_state_block(state);
        vo_write_view_block(view);
        uint8_t* block = r.block == 0 ? state : view;
        // Byte fields take the low byte of the value, the others the whole four bytes.
        if (r.as_byte) block[r.offset] = static_cast<uint8_t>(r.value);
        else std::memcpy(block + r.offset, &r.value, 4);
        // The damaged save is the section header, then the state block, then the view block, with
        // nothing else in the file.
        std::string bytes = "\nVISUAL_OUTPUT_SAVE\n";
        bytes.append(reinterpret_cast<const char*>(state), sizeof state);
        bytes.append(reinterpret_cast<const char*>(view), sizeof view);
        write_file(dir.file("save.sav"), bytes);
        // The restore must end in the damaged-file error for each row.
        fatal_error e = fatal_of([] { vo_restore(); });
        EXPECT_NE(e.message.find("FILE IO ERROR [VO]. Mission restore file is damaged"), std::string::npos) << r.name;
    }
}

}  // namespace
