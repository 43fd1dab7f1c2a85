// The head-up display's values: the projection and its edge, the landing aid's needles and their
// window, the launch-zone scale, the speed caret, the ladder, time readouts, the break-away cue,
// the element enables of every mode, and the gun, bomb and strafe symbols.
#include "avionics_fixture.h"

#include "forces/ac.h"
#include "forces/msl.h"
#include "ownship/gun.h"
#include "ownship/os_hud.h"
#include "ownship/os_sensors.h"
#include "sim/atmos.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>

namespace {

// Feet in one nautical mile. Ranges given in nautical miles are multiplied by it to place targets
// and set radar ranges in feet. The knots check divides by it: 600 ft/s × 3600 / 6076.1 = 355.5,
// shown as 355.
constexpr float NM = 6076.1f;

// Every test of this fixture starts airborne in the level state below, so a case only sets what it
// varies. TearDown clears gun_impact_point before the base teardown because one gun test sets that
// shared value, and the next test would otherwise still see it.
struct hud_fixture : avionics_fixture {
    void SetUp() override {
        avionics_fixture::SetUp();
        start_airborne();
        level();
    }
    void TearDown() override {
        gun_impact_point = {};
        avionics_fixture::TearDown();
    }

    // h() is the public record the assertions read. hs() is the internal state holding the
    // declutter switch, the show_ enables and the designator code.
    hud_record& h() { return os_public.hud; }
    os_hud_state& hs() { return os_internal.hud; }

    // Flying level and straight, north, on a 1-g load, every rate still.
    void level(float altitude = 10000.0f, float speed = 600.0f) {
        place(100000.0, 200000.0, altitude);
        os_flight_state& s = f();
        s.vel_north = speed;
        s.vel_east = s.vel_down = 0.0f;
        s.true_airspeed = speed;
        s.track_heading = s.heading = s.pitch = s.roll = s.path_angle = s.path_bank = 0.0f;
        s.pitch_rate = s.roll_rate = s.yaw_rate = 0.0f;
        s.nose_contact = s.left_contact = s.right_contact = 0;
        s.wheels_in_contact = 0;
        s.airborne = 1;
        s.deep_stall = 0;
        s.frame_time = 0.05f;
        // The identity body matrix makes body forward, right and down equal north, east and down.
        // That is why the expectations below can pass a target's north offset as its forward
        // distance.
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::copy(std::begin(identity), std::end(identity), s.body_matrix);
        // World slot 0 is the ownship: target() and the gun test measure offsets from
        // entity_position[0]. Its world velocity has to match the flight state's, or closing
        // speeds taken from either source would disagree.
        world_tables.entity_velocity[0][0] = speed;
        world_tables.entity_velocity[0][1] = world_tables.entity_velocity[0][2] = 0.0f;
        os_public.os_body_accel[0] = os_public.os_body_accel[1] = 0.0f;
        // A body acceleration of -OS_G on the down axis is the 1-g load. The gun funnel test
        // relies on it to get straight, level rails.
        os_public.os_body_accel[2] = -OS_G;
        os_public.instrument.gear_down = 0;
        os_public.nav.nav_steering_valid = 0;
        // Everything that could pick a target or a cue is cleared here: no missile impact time, no
        // target of interest, no designation or radar cue, radar in standby with no contacts, and
        // no computer-flown aircraft. A leftover from a previous case therefore cannot light a
        // symbol.
        msl_time_to_impact = -1.0f;
        os_internal.selection.os_toi = -1;
        os_internal.radar.radar_designated = -1;
        os_internal.radar.radar_cue_valid = 0;
        os_internal.radar.radar_class = 0;
        os_public.radar.radar_mode = RADAR_STBY;
        os_public.radar.contact_count = 0;
        ac_list.count = 0;
    }

    void mode(uint8_t m, bool declutter = false) {
        // The record's mode and the declutter switch are written before os_hud_set_mode, so the
        // enables it computes belong to exactly this mode. Tests that need frame values call
        // os_hud_update afterwards.
        h().hud_mode = m;
        hs().hud_declutter = declutter;
        os_hud_set_mode(m);
    }

    // A static object at an offset (north, east, down) from the ownship, moving at a velocity;
    // it becomes the target of interest.
    void target(int32_t slot, float dn, float de, float dd, float vn = 0.0f, float ve = 0.0f, float vd = 0.0f) {
        // The offsets are added to the ownship's slot 0 position, so a target placed with dd equal
        // to the altitude sits on the ground below level flight. Class 7 stays unless aircraft()
        // later rewrites the slot's class to 2.
        const auto& o = world_tables.entity_position[0];
        world_tables.entity_position[slot] = {o.north + dn, o.east + de, o.down + dd};
        world_tables.entity_velocity[slot][0] = vn;
        world_tables.entity_velocity[slot][1] = ve;
        world_tables.entity_velocity[slot][2] = vd;
        world_tables.entity_class[slot] = 7;
        world_tables.entity_state[slot] = 1;
        os_internal.selection.os_toi = slot;
    }

    // Makes a world slot the first computer-flown aircraft of a class.
    void aircraft(int32_t slot, uint8_t cls, float load_factor, float an = 0.0f, float ae = 0.0f, float ad = 0.0f) {
        // Only index 0 of the aircraft tables is filled and the count is set to 1, so at most one
        // computer-flown aircraft exists at a time. ac_index_map ties the world slot to that
        // index, and the three accelerations are north, east and down.
        world_tables.entity_class[slot] = 2;
        ac_list.count = 1;
        ac_list.entity[0] = slot;
        os_internal.selection.ac_index_map[slot] = 0;
        ac_class_table[0] = cls;
        ac_records[0].load_factor = load_factor;
        ac_world_accel_table[0][0] = an;
        ac_world_accel_table[0][1] = ae;
        ac_world_accel_table[0][2] = ad;
    }

    // The landing aid on the one runway, heading north, whose threshold is at (north, east).
    void ils_runway(double north, double east, float elevation = 0.0f) {
        // Clearing the table first leaves exactly one base with one runway, so base 0, runway 0 is
        // the only valid selection. The heading, its sine and its cosine are set together because
        // they must agree. Down is minus the elevation because the down axis grows downward.
        air_base_table = {};
        add_base(1, "NORTH", {{"36", north, east, 1}});
        runway_record& r = air_base_table.bases[0].runways[0];
        r.heading = 0.0f;
        r.sin_heading = 0.0f;
        r.cos_heading = 1.0f;
        r.down = -elevation;
        os_internal.nav.ils_base = 0;
        os_internal.nav.ils_runway = 0;
    }

    // Called after frames where a case pushes a value toward a limit, so a NaN or out-of-table
    // value fails even when the asserted fields look right.
    void expect_finite() { EXPECT_TRUE(os_hud_restored_in_range()) << "a value of the record left its table or is not finite"; }
};

// -- Projection ----------------------------------------------------------------------------------

TEST(hud_projection, BodyVectorsAndTheEdge) {
    // Each row is a body vector in feet (forward, right, down) with its expected display position
    // and edge flag. The 15.9 ft and 16 ft rows pin the cut-off: below it, as for any point
    // behind, the symbol falls on the centre unflagged. Far ahead on the axis gives y 0.54206, the
    // same offset the gun test calls the gun line. The last row would project to x 30.047, so both
    // coordinates shrink by 0.95/30.047 to put x on the edge.
    const struct {
        const char* name;
        float forward, right, down;
        float x, y;
        uint8_t limited;
    } cases[] = {
        {"less than 16 ft ahead lands on the centre", 15.9f, 50.0f, -40.0f, 0.0f, 0.0f, 0},
        {"behind lands on the centre", -500.0f, 10.0f, 10.0f, 0.0f, 0.0f, 0},
        {"16 ft ahead is projected", 16.0f, 0.0f, -3.0f, 0.0f, 0.1516f * 3.5756f, 0},
        {"far ahead on the body axis is the boresight", 1.0e7f, 0.0f, 0.0f, 0.0f, 0.54206f, 0},
        {"right and low", 1015.0f, 100.0f, 97.0f, 0.30047f, 0.18452f, 0},
        {"far off to the right is held at the edge", 115.0f, 1000.0f, -3.0f, 0.95f, 0.95f * 0.54206f / 30.047f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Out-of-range starting values show whether the function writes all three outputs,
        // including limited = 0.
        float x = -9.0f, y = -9.0f;
        uint8_t limited = 9;
        os_hud_symbol_angles(c.forward, c.right, c.down, &x, &y, &limited);
        EXPECT_NEAR(x, c.x, 1e-4f);
        EXPECT_NEAR(y, c.y, 1e-4f);
        EXPECT_EQ(limited, c.limited);
    }
}

TEST(hud_projection, ClampHoldsPointsOnTheSquare) {
    const struct {
        float x, y, held_x, held_y;
        uint8_t limited;
    } cases[] = {
        {2.0f, 0.5f, 0.95f, 0.2375f, 1},         {0.5f, -3.0f, 0.15833f, -0.95f, 1},
        {0.95f, -0.95f, 0.95f, -0.95f, 0},       {-2.0f, -2.0f, -0.95f, -0.95f, 1},
        {-0.3f, 0.96f, -0.296875f, 0.95f, 1},    {0.0f, 0.0f, 0.0f, 0.0f, 0},
    };
    for (const auto& c : cases) {
        float x = c.x, y = c.y;
        // Starting at 9 means a point that is kept must be written back as 0, not merely left
        // untouched.
        uint8_t limited = 9;
        os_hud_clamp_symbol(&x, &y, &limited);
        EXPECT_NEAR(x, c.held_x, 1e-4f) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.held_y, 1e-4f) << c.x << "," << c.y;
        EXPECT_EQ(limited, c.limited) << c.x << "," << c.y;
    }
}

// -- Landing aid ----------------------------------------------------------------------------------

TEST_F(hud_fixture, IlsNeedlesNearAndFar) {
    // The threshold sits at the origin with the runway pointing north. The bank set here is
    // expected to come back unchanged as ils_roll in every row.
    ils_runway(0.0, 0.0);
    f().path_bank = 12.5f;
    const float on_path = 0.05240778f;   // feet of height per foot of range on 3 degrees
    // The glide needle rests at -0.3864 and travels at most 0.15 either way. Near the runway the
    // rows scale height off the path as 400 ft to full travel: 100 ft high gives -0.0375, and 2000
    // × on_path ≈ 104.8 ft low gives 104.8/400 × 0.15 ≈ 0.0393 up. At 5729 ft, 100 ft east is
    // about 1 degree off the centre line and gives the same 0.0375 that 100 ft gave at 5728 ft, so
    // the feet and degree scales meet at the switch.
    const struct {
        const char* name;
        float north, east, range, height, heading;
        float localizer, glide;
    } cases[] = {
        // 100 ft high at 2000 ft: a quarter of the full deflection below the centre.
        {"100 ft above the path at 2000 ft", 2000.0f, 0.0f, 2000.0f, 2000.0f * on_path + 100.0f, 0.0f, 0.0f,
         -0.3864f - 0.0375f},
        {"below the path near, fly up", 2000.0f, 0.0f, 2000.0f, 0.0f, 0.0f, 0.0f, -0.3864f + 2000.0f * on_path / 400.0f * 0.15f},
        {"below the path far, fly up", 20000.0f, 0.0f, 20000.0f, 0.0f, 0.0f, 0.0f, -0.3864f + 0.1125f},
        {"far off the feet's scale is held", 4000.0f, 1000.0f, 4000.0f, 1000.0f, 0.0f, 0.15f, -0.3864f - 0.15f},
        {"far off the degrees' scale is held", 20000.0f, -5000.0f, 20000.0f, 5000.0f, 0.0f, -0.15f, -0.3864f - 0.15f},
        // The near zone counts feet off the centre line whatever the heading; the far zone
        // counts degrees, turned round when flying away from the runway.
        {"5728 ft counts feet", 5728.0f, 100.0f, 5728.0f, 5728.0f * on_path, 180.0f, 0.0375f, -0.3864f},
        {"5729 ft counts degrees, flying away", 5729.0f, 100.0f, 5729.0f, 5729.0f * on_path, 180.0f, -0.0375f,
         -0.3864f},
        {"5729 ft counts degrees, flying toward it", 5729.0f, 100.0f, 5729.0f, 5729.0f * on_path, 0.0f, 0.0375f,
         -0.3864f},
    };
    // The heading goes through the instrument record because the far zone's sign differs between 0
    // (toward the runway) and 180 (away from it).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        os_public.instrument.heading = c.heading;
        os_hud_ils_deviation(c.north, c.east, c.height, c.range);
        EXPECT_NEAR(h().localizer_needle, c.localizer, 2e-4f);
        EXPECT_NEAR(h().glide_slope_needle, c.glide, 2e-4f);
        EXPECT_FLOAT_EQ(h().ils_roll, 12.5f);
    }
}

TEST_F(hud_fixture, IlsWindowCutsOff) {
    // Each row puts the ownship `south` feet short of the threshold at `height`, flying north at
    // `speed`. vel_east swings the ground track: 260 east against 250 north is about 46 degrees
    // off the runway, 241 about 44. 810 ft of height at 3000 ft is a slope of 0.27, above tan 15°
    // ≈ 0.268. A speed of 49 sets both the north velocity and the airspeed.
    const struct {
        const char* name;
        float south, height, speed, vel_east;
        uint8_t shown;
    } cases[] = {
        {"inside the window", 30000.0f, 1500.0f, 250.0f, 0.0f, 1},
        {"beyond 18 nautical miles", 109369.0f, 1500.0f, 250.0f, 0.0f, 0},
        {"just inside 18 nautical miles", 109367.0f, 1500.0f, 250.0f, 0.0f, 1},
        {"inside 150 ft", 149.0f, 20.0f, 250.0f, 0.0f, 0},
        {"steeper than 15 degrees", 3000.0f, 3000.0f * 0.27f, 250.0f, 0.0f, 0},
        {"slower than 50 ft/s", 30000.0f, 1500.0f, 49.0f, 0.0f, 0},
        {"more than 45 degrees off the runway's direction", 30000.0f, 1500.0f, 250.0f, 260.0f, 0},
        {"the ground track 44 degrees off", 30000.0f, 1500.0f, 250.0f, 241.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        level(c.height, c.speed);
        // level() moves the ownship to (100000, 200000), so adding `south` to the threshold's
        // north coordinate puts the aircraft that far short of it, on the centre line.
        ils_runway(100000.0 + c.south, 200000.0);
        f().vel_east = c.vel_east;
        mode(1);
        // The instrument switch is turned on in every row. Outside the window the test expects the
        // frame to clear it, along with the HUD needles and the steering cue.
        os_public.instrument.ils_needles_on = 1;
        os_hud_update();
        EXPECT_EQ(h().ils_needles_on, c.shown);
        EXPECT_EQ(h().steering_cue_on, c.shown) << "the runway steering goes with the needles";
        if (c.shown) {
            // Inside the window the steering heading is the runway's 0 degrees.
            EXPECT_FLOAT_EQ(h().steering_heading, 0.0f);
        } else {
            EXPECT_EQ(os_public.instrument.ils_needles_on, 0) << "the instruments' needles go too";
            EXPECT_FLOAT_EQ(h().glide_slope_needle, 0.0f);
        }
        expect_finite();
    }
    // With no base or runway selected (both -1) the needles stay off, even in the landing mode.
    level();
    os_internal.nav.ils_base = os_internal.nav.ils_runway = -1;
    mode(1);
    EXPECT_EQ(h().ils_needles_on, 0) << "no runway selected";
}

// -- The values of the frame ----------------------------------------------------------------------

TEST_F(hud_fixture, LaunchZoneScaleSteps) {
    // The bracket: d = maximum - minimum, its ends maximum - 0.3 d and minimum + 0.15 d, as
    // fractions of the last scale. At 80: 10/80 = 0.125 and 0.5/80 = 0.00625, d = 0.11875, so
    // 0.089375 and 0.0240625; at 20: 0.5 and 0.025, d = 0.475, so 0.3575 and 0.09625; at 5:
    // 3/5 = 0.6 and 0.1, d = 0.5, so 0.45 and 0.175.
    const struct {
        const char* name;
        float max_nm, target_nm;
        int32_t scales[4];
        float no_escape_max, no_escape_min;
    } cases[] = {
        {"a target at 45 nm doubles once", 10.0f, 45.0f, {80, 80, 80, 80}, 0.089375f, 0.0240625f},
        {"a target at 200 nm never takes it beyond 80", 10.0f, 200.0f, {80, 80, 80, 80}, 0.089375f, 0.0240625f},
        {"maximum range 10, target at 3 nm halves once", 10.0f, 3.0f, {20, 20, 20, 20}, 0.3575f, 0.09625f},
        {"maximum range 3 goes down to 5 and stops", 3.0f, 1.0f, {20, 10, 5, 5}, 0.45f, 0.175f},
    };
    // launch_zone_scale starts at 40 in every row and is expected to move one step per update,
    // doubling or halving, until it settles. A 45 nm target goes 40 → 80; maximum 10 with a 3 nm
    // target goes 40 → 20; maximum 3 goes 40 → 20 → 10 → 5. It never goes above 80 or below 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        level();
        target(20, c.target_nm * NM, 0.0f, 0.0f);
        mode(2);
        os_internal.radar.radar_cue_valid = 1;
        os_internal.radar.radar_max_range = c.max_nm * NM;
        os_internal.radar.radar_min_range = 0.5f * NM;
        // 30.7 s is expected to truncate to a 30 s readout. The 500 s set later in the test is
        // held to 120.
        os_internal.radar.radar_predicted_impact_time = 30.7f;
        h().launch_zone_scale = 40;
        for (int32_t expected : c.scales) {
            os_hud_update();
            EXPECT_EQ(h().launch_zone_scale, expected);
        }
        const float scale = static_cast<float>(c.scales[3]);
        EXPECT_EQ(h().launch_zone_on, 1);
        // The maximum range and the target are fractions of the settled scale, capped at 1. A 200
        // nm target on the 80 scale shows at the top (1.0 rather than 2.5).
        EXPECT_FLOAT_EQ(h().launch_zone_max, std::min(c.max_nm / scale, 1.0f));
        EXPECT_NEAR(h().launch_zone_min, 0.5f / scale, 1e-6f);
        EXPECT_NEAR(h().launch_zone_target, std::min(c.target_nm / scale, 1.0f), 1e-5f);
        const float d = h().launch_zone_max - h().launch_zone_min;
        EXPECT_EQ(h().no_escape_on, 1);
        EXPECT_FLOAT_EQ(h().no_escape_max, h().launch_zone_max - 0.3f * d);
        EXPECT_FLOAT_EQ(h().no_escape_min, h().launch_zone_min + 0.15f * d);
        EXPECT_NEAR(h().no_escape_max, c.no_escape_max, 1e-6f);
        EXPECT_NEAR(h().no_escape_min, c.no_escape_min, 1e-6f);
        EXPECT_EQ(h().missile_time, 30);
        expect_finite();
    }
    os_internal.radar.radar_predicted_impact_time = 500.0f;
    os_hud_update();
    EXPECT_EQ(h().missile_time, 120) << "held to two minutes";
    // Dropping the radar cue turns both brackets off on the next frame.
    os_internal.radar.radar_cue_valid = 0;
    os_hud_update();
    EXPECT_EQ(h().launch_zone_on, 0);
    EXPECT_EQ(h().no_escape_on, 0);
}

// Both ends are excluded: 100 and 1000 knots hide the caret, while 101 and 999 show it. 450 knots
// with steering not valid also hides it. Mode 0 is set once, and each row only needs a fresh
// frame.
TEST_F(hud_fixture, NavigationSpeedCaretStrictlyBetween100And1000Knots) {
    const struct {
        int32_t knots;
        uint8_t valid, shown;
    } cases[] = {{100, 1, 0}, {101, 1, 1}, {999, 1, 1}, {1000, 1, 0}, {450, 0, 0}};
    mode(0);
    for (const auto& c : cases) {
        os_public.nav.nav_steering_valid = c.valid;
        os_public.nav.nav_commanded_speed = c.knots;
        os_hud_update();
        EXPECT_EQ(h().speed_cue_on, c.shown) << c.knots << " kt, steering " << int(c.valid);
        if (c.shown) {
            EXPECT_EQ(h().speed_cue, c.knots);
        }
    }
}

TEST_F(hud_fixture, LadderFollowsThePathInTheAirAndTheBodyOnTheGround) {
    // In the air the ladder pitches with the path angle plus the horizon's dip. At 10000 ft,
    // sqrt(10000) × 7466.9 = 746690 exceeds 486088, so the dip is 10000/486088 rad ≈ 1.18 degrees.
    // At 100 ft the smaller 74669 is used instead. With all three wheels in contact, body pitch
    // and roll replace the path values.
    const struct {
        const char* name;
        float altitude, speed;
        uint8_t wheels;
        uint8_t vv_on;
        float ladder_pitch, ladder_roll;
    } cases[] = {
        // The horizon's dip: h / min(sqrt(h) x 7466.9, 486088) in degrees.
        {"high: the dip of the farthest horizon", 10000.0f, 600.0f, 0, 1, 4.0f + 10000.0f / 486088.0f * 57.2958f, 20.0f},
        {"low: the near horizon", 100.0f, 600.0f, 0, 1, 4.0f + 100.0f / 74669.0f * 57.2958f, 20.0f},
        {"below 5 ft counts 5 ft", 1.0f, 600.0f, 0, 1, 4.0f + 5.0f / (std::sqrt(5.0f) * 7466.9f) * 57.2958f, 20.0f},
        {"slow: no vector, the ladder still follows", 10000.0f, 85.0f, 0, 0, 4.0f + 10000.0f / 486088.0f * 57.2958f,
         20.0f},
        {"all wheels down: body attitude", 10.0f, 50.0f, 1, 0, 2.0f, -1.0f},
    };
    mode(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        level(c.altitude, c.speed);
        f().path_angle = 4.0f;
        f().path_bank = 20.0f;
        f().pitch = 2.0f;
        f().roll = -1.0f;
        // A vel_down of -0.1 × speed is a climb at a tenth of the speed, which lifts the vector
        // above the boresight.
        f().vel_down = -0.1f * c.speed;
        f().nose_contact = f().left_contact = f().right_contact = c.wheels;
        // The vector's position is preset to 7 so that a value left unwritten shows up. On the
        // ground it is expected at y 0.52.
        h().velocity_vector_x = h().velocity_vector_y = 7.0f;
        os_hud_update();
        // In the 85 ft/s row the vector is off, yet its position is still expected to match the
        // projection, and the ladder still follows it.
        EXPECT_EQ(h().velocity_vector_on, c.vv_on);
        EXPECT_NEAR(h().ladder_pitch, c.ladder_pitch, 1e-4f);
        EXPECT_FLOAT_EQ(h().ladder_roll, c.ladder_roll);
        if (c.wheels) {
            EXPECT_FLOAT_EQ(h().velocity_vector_y, 0.52f);
        } else {
            // The velocity 0.1 up of the nose projects above the boresight.
            float x = 0.0f, y = 0.0f;
            uint8_t limited = 0;
            os_hud_symbol_angles(c.speed, 0.0f, -0.1f * c.speed, &x, &y, &limited);
            EXPECT_FLOAT_EQ(h().velocity_vector_y, y) << "the ladder follows the vector's position";
        }
        expect_finite();
    }
    level();
    // The deep-stall flag alone, in otherwise level flight, is expected to put the vector at the
    // bottom edge.
    f().deep_stall = 1;
    os_hud_update();
    EXPECT_FLOAT_EQ(h().velocity_vector_y, -1.0f) << "a deep stall drops the vector to the bottom";
}

TEST_F(hud_fixture, ReadoutsOfTheFrame) {
    // Expected readouts: 600 ft/s is 355.5 knots, shown as 355; a vel_down of -50 ft/s is a 3000
    // ft/min climb; a track of -90 degrees wraps to 270. The height above ground equals the 10000
    // ft altitude.
    mode(0);
    world_tables.time_compression = 4;
    f().mach = 0.912f;
    f().load_factor = 3.5f;
    f().vel_down = -50.0f;
    f().track_heading = -90.0f;
    os_hud_update();
    // Compression 4 shows the factor with its flag on. Going back to 1 keeps the factor at 1 but
    // turns the flag off.
    EXPECT_EQ(h().compression_factor, 4);
    EXPECT_EQ(h().time_compression_on, 1);
    EXPECT_EQ(h().altitude, 10000);
    EXPECT_EQ(h().true_airspeed, 355) << "600 ft/s in knots";
    EXPECT_EQ(h().height_above_ground, 10000) << "no terrain under the aircraft";
    EXPECT_EQ(h().vertical_speed, 3000);
    EXPECT_FLOAT_EQ(h().heading, 270.0f);
    EXPECT_FLOAT_EQ(h().mach, 0.912f);
    EXPECT_FLOAT_EQ(h().load_factor, 3.5f);
    world_tables.time_compression = 1;
    os_hud_update();
    EXPECT_EQ(h().compression_factor, 1);
    EXPECT_EQ(h().time_compression_on, 0);

    // Override states 0 and 1 give label 0, 2 gives label 2, and 3 gives label 1. The state is
    // left at 1 for the warning rows.
    const struct {
        uint8_t override_state, label;
    } labels[] = {{0, 0}, {1, 0}, {2, 2}, {3, 1}};
    for (const auto& c : labels) {
        os_wpn().override_state = c.override_state;
        os_hud_update();
        EXPECT_EQ(h().combat_label, c.label) << int(c.override_state);
    }
    os_wpn().override_state = 1;

    // The warning symbol: engine, flight controls, or gear up low.
    const struct {
        // The gear-up height limit depends on the mode. In mode 0, 99 ft warns and 100 ft does
        // not; in mode 1, 1499 ft still warns. level() leaves the gear up throughout.
        const char* name;
        uint8_t mode, engine, fcs;
        float height;
        uint8_t warning;
    } warnings[] = {
        {"quiet", 0, 0, 0, 5000.0f, 0},    {"engine", 0, 1, 0, 5000.0f, 1},  {"flight controls", 0, 0, 1, 5000.0f, 1},
        {"99 ft gear up", 0, 0, 0, 99.0f, 1}, {"100 ft gear up", 0, 0, 0, 100.0f, 0},
        {"approach 1499 ft gear up", 1, 0, 0, 1499.0f, 1},
    };
    for (const auto& c : warnings) {
        mode(c.mode);
        // Engine and flight-control values are written in every row, so a fault from one row never
        // carries into the next.
        os_internal.engine.os_engine_state = c.engine;
        os_public.damage.system[DMG_FCS] = c.fcs;
        os_public.os_height_above_ground = c.height;
        os_hud_update();
        EXPECT_EQ(h().warning_symbol, c.warning) << c.name;
    }
}

TEST_F(hud_fixture, TimeToLaunchRangeNeverDividesByAStandstill) {
    // Modes 6 and 7 run the same rows. Only vel_north changes while the true airspeed stays 600,
    // so the first two rows test the forward velocity used as the divisor. At 0 ft/s the readout
    // is off rather than dividing by zero; at 1 ft/s the quotient is held to 1200 s; at 600 ft/s,
    // 12 × 6076.1 / 600 = 121.5 gives 121. A 5 nm target inside the 10 nm maximum turns the
    // readout off.
    const struct {
        const char* name;
        float forward_speed, target_nm;
        int32_t on, seconds;
    } cases[] = {
        {"forward speed 0 turns the readout off", 0.0f, 20.0f, 0, 0},
        {"forward speed 1 ft/s is held to 1200 s", 1.0f, 20.0f, 1, 1200},
        {"600 ft/s, 12 nm to go", 600.0f, 20.0f, 1, static_cast<int32_t>(12.0f * NM / 600.0f)},
        {"inside the launch range", 600.0f, 5.0f, 0, 0},
    };
    for (uint8_t m : {6, 7}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            level(10000.0f, 600.0f);
            f().vel_north = c.forward_speed;
            target(20, c.target_nm * NM, 0.0f, 0.0f);
            mode(m);
            os_internal.radar.radar_cue_valid = 1;
            os_internal.radar.radar_max_range = 10.0f * NM;
            os_hud_update();
            EXPECT_EQ(h().time_readout_on, c.on) << int(m);
            EXPECT_EQ(h().time_readout, c.seconds) << int(m);
            expect_finite();
        }
    }
}

TEST_F(hud_fixture, BreakawayCue) {
    const struct {
        // A contact ahead closes at 600 minus its own speed. 3000 ft at 1500 ft/s is 2 s and due;
        // at 1000 ft/s it is 3 s and not due. The ground rows have no contact: 500 ft sinking at
        // 100 ft/s is 5 s and due unless the gear is down, while 800 ft is 8 s and not due.
        const char* name;
        uint8_t radar_class;
        float ahead, closing, offset_east;
        float altitude, sink;
        uint8_t gear;
        uint8_t due;
    } cases[] = {
        {"collision in 2 s", 1, 3000.0f, 1500.0f, 0.0f, 10000.0f, 0.0f, 0, 1},
        {"collision in 3 s is past the 3 s limit", 1, 3000.0f, 1000.0f, 0.0f, 10000.0f, 0.0f, 0, 0},
        {"passing 600 ft off", 1, 3000.0f, 1500.0f, 600.0f, 10000.0f, 0.0f, 0, 0},
        {"no radar in air-to-air", 2, 3000.0f, 1500.0f, 0.0f, 10000.0f, 0.0f, 0, 0},
        {"standing still relative to the contact", 1, 3000.0f, 0.0f, 0.0f, 10000.0f, 0.0f, 0, 0},
        {"beyond 20000 ft", 1, 25000.0f, 10000.0f, 0.0f, 10000.0f, 0.0f, 0, 0},
        {"the ground within 7 s", 0, 0.0f, 0.0f, 0.0f, 500.0f, 100.0f, 0, 1},
        {"the ground within 7 s with the gear down", 0, 0.0f, 0.0f, 0.0f, 500.0f, 100.0f, 1, 0},
        {"the ground beyond 7 s", 0, 0.0f, 0.0f, 0.0f, 800.0f, 100.0f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        level(c.altitude, 600.0f);
        // The sink is written to both the world velocity and the flight state so the two sources
        // agree.
        world_tables.entity_velocity[0][2] = f().vel_down = c.sink;
        os_public.instrument.gear_down = c.gear;
        os_internal.radar.radar_class = c.radar_class;
        if (c.ahead > 0.0f) {
            // The contact flies north at 600 minus `closing`, so its closing speed is `closing`.
            // It must also be listed as radar contact 0.
            target(30, c.ahead, c.offset_east, 0.0f, 600.0f - c.closing);
            os_public.radar.contact_count = 1;
            os_public.radar.contacts[0].entity = 30;
        }
        mode(0);
        // The function's result and the record field are expected to agree.
        EXPECT_EQ(os_hud_breakaway_cue(), c.due);
        EXPECT_EQ(h().breakaway_cue, c.due);
    }
}

// -- Modes ---------------------------------------------------------------------------------------

// What a mode shows, in the order of the mode table, with the heading tape's place and the
// designator code.
std::string enabled_elements() {
    // Lists the names of the enables that are set, in table order and separated by spaces. The
    // heading tape's place follows its name in brackets, and the designator code comes last, so
    // one string comparison checks a whole mode. Any enable above 1 returns a "not a flag" string
    // naming it, which fails that comparison.
    const hud_record& h = os_public.hud;
    const os_hud_state& s = os_internal.hud;
    const struct {
        const char* name;
        uint8_t on;
    } elements[] = {
        {"speed_tape", h.speed_tape_on},   {"speed_box", h.speed_box_on},
        {"calibrated", h.speed_calibrated}, {"speed_cue", s.show_speed_cue},
        {"altitude_tape", h.altitude_tape_on}, {"altitude_box", h.altitude_box_on},
        {"height_box", h.height_box_on},   {"ground_height", h.ground_height_on},
        {"vertical_speed", h.vertical_speed_on}, {"heading_tape", h.heading_tape_on},
        {"steering", s.show_steering},     {"velocity_vector", s.show_velocity_vector},
        {"bank_scale", h.bank_scale_on},   {"breakaway", s.show_breakaway},
        {"warning", s.show_warning},       {"boresight", h.boresight_cross_on},
        {"time_compression", s.show_time_compression}, {"store_count", h.store_count_on},
        {"mach", h.mach_on},               {"load_factor", h.load_factor_on},
        {"mode_name", h.mode_name_on},     {"combat_label", h.combat_label_on},
        {"target_range", s.show_target_range}, {"closure", s.show_closure},
        {"time_readout", s.show_time_readout}, {"steer_point", s.show_steer_point},
        {"ils", s.show_ils},               {"target_box", s.show_target_box},
        {"launch_zone", s.show_launch_zone}, {"no_escape", s.show_no_escape},
        {"aoa_bracket", s.show_aoa_bracket}, {"srm_circle", h.srm_circle_on},
        {"mrm_circle", h.mrm_circle_on},   {"range_arc", s.show_range_arc},
        {"aspect_caret", s.show_aspect_caret}, {"seeker_diamond", h.seeker_diamond_on},
        {"gun_funnel", h.gun_funnel_on},   {"ccip", h.ccip_on},
        {"release_cue", h.release_cue_on}, {"seeker_cross", h.seeker_cross_on},
        {"emitter", s.show_emitter},
    };
    std::ostringstream text;
    for (const auto& e : elements) {
        if (e.on > 1) return std::string("not a flag: ") + e.name;
        if (!e.on) continue;
        text << e.name;
        if (std::strcmp(e.name, "heading_tape") == 0) text << "(" << int(h.heading_tape_place) << ")";
        text << " ";
    }
    text << "code " << int(s.target_symbol_code);
    return text.str();
}

TEST_F(hud_fixture, EveryModeFullAndDecluttered) {
    // One row per mode 0 to 9, full and decluttered. Mode 9 is at or past HUD_MODES and is
    // expected to show only time compression, with code 0.
    const struct {
        uint8_t mode;
        bool declutter;
        const char* shown;
    } cases[] = {
        {0, false, "speed_tape speed_cue altitude_tape height_box ground_height vertical_speed heading_tape(1) steering "
                   "velocity_vector bank_scale breakaway warning boresight time_compression mach load_factor mode_name "
                   "combat_label time_readout steer_point aoa_bracket code 0"},
        {0, true, "speed_tape speed_cue altitude_tape heading_tape(1) steering velocity_vector breakaway warning "
                  "time_compression mode_name combat_label steer_point aoa_bracket code 0"},
        {1, false, "speed_tape speed_cue altitude_tape height_box ground_height vertical_speed heading_tape(4) steering "
                   "velocity_vector warning boresight time_compression mach load_factor mode_name combat_label "
                   "time_readout steer_point ils aoa_bracket code 0"},
        {1, true, "speed_tape speed_cue altitude_tape height_box vertical_speed velocity_vector warning time_compression "
                  "mode_name combat_label steer_point ils aoa_bracket code 0"},
        {2, false, "speed_tape calibrated speed_cue altitude_tape height_box ground_height heading_tape(1) steering "
                   "velocity_vector breakaway warning boresight time_compression store_count mach load_factor "
                   "mode_name combat_label target_range closure steer_point target_box launch_zone no_escape "
                   "aoa_bracket srm_circle range_arc aspect_caret seeker_diamond code 1"},
        {2, true, "speed_tape calibrated speed_cue altitude_tape velocity_vector breakaway warning time_compression "
                  "load_factor mode_name combat_label target_range closure target_box launch_zone no_escape "
                  "aoa_bracket srm_circle range_arc aspect_caret seeker_diamond code 1"},
        {3, false, "speed_tape calibrated speed_cue altitude_tape height_box ground_height heading_tape(2) steering "
                   "velocity_vector breakaway warning boresight time_compression store_count mach load_factor "
                   "mode_name combat_label target_range closure steer_point target_box launch_zone no_escape "
                   "aoa_bracket mrm_circle aspect_caret seeker_diamond code 1"},
        {3, true, "speed_tape calibrated speed_cue altitude_tape velocity_vector breakaway warning time_compression "
                  "load_factor mode_name combat_label target_range closure target_box launch_zone no_escape "
                  "aoa_bracket mrm_circle aspect_caret seeker_diamond code 1"},
        {4, false, "speed_tape speed_box calibrated altitude_tape altitude_box breakaway warning boresight "
                   "time_compression store_count mach load_factor mode_name combat_label target_range closure "
                   "steer_point target_box aoa_bracket gun_funnel code 5"},
        {4, true, "speed_box calibrated altitude_box breakaway warning boresight time_compression load_factor mode_name "
                  "combat_label target_range closure target_box aoa_bracket gun_funnel code 5"},
        {5, false, "speed_tape calibrated altitude_tape height_box ground_height heading_tape(4) steering velocity_vector "
                   "breakaway warning boresight time_compression store_count mach load_factor mode_name combat_label "
                   "target_range time_readout steer_point target_box aoa_bracket ccip release_cue code 3"},
        {5, true, "speed_tape calibrated altitude_tape height_box velocity_vector breakaway warning time_compression "
                  "load_factor mode_name combat_label target_range time_readout target_box aoa_bracket ccip "
                  "release_cue code 3"},
        {6, false, "speed_tape calibrated altitude_tape height_box ground_height heading_tape(4) steering velocity_vector "
                   "breakaway warning boresight time_compression store_count mach load_factor mode_name combat_label "
                   "target_range time_readout steer_point target_box launch_zone aoa_bracket seeker_cross code 3"},
        {6, true, "speed_tape calibrated altitude_tape height_box velocity_vector breakaway warning time_compression "
                  "load_factor mode_name combat_label target_range time_readout target_box launch_zone aoa_bracket "
                  "seeker_cross code 3"},
        {7, false, "speed_tape calibrated altitude_tape height_box ground_height heading_tape(4) steering velocity_vector "
                   "breakaway warning boresight time_compression store_count mach load_factor mode_name combat_label "
                   "target_range time_readout steer_point target_box launch_zone aoa_bracket emitter code 3"},
        {7, true, "speed_tape calibrated altitude_tape height_box velocity_vector breakaway warning time_compression "
                  "load_factor mode_name combat_label target_range time_readout target_box launch_zone aoa_bracket "
                  "emitter code 3"},
        {8, false, "speed_tape calibrated altitude_tape height_box ground_height heading_tape(4) steering velocity_vector "
                   "breakaway warning boresight time_compression store_count mach load_factor mode_name combat_label "
                   "target_range time_readout steer_point target_box aoa_bracket ccip code 3"},
        {8, true, "speed_tape calibrated altitude_tape height_box velocity_vector breakaway warning time_compression "
                  "load_factor mode_name combat_label target_range time_readout target_box aoa_bracket ccip code 3"},
        {9, false, "time_compression code 0"},
        {9, true, "time_compression code 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.declutter ? " decluttered" : " full"));
        // The pilot's own switches, and computed enables a previous mode left set.
        h().pitch_ladder_on = 0;
        h().h_letter_on = 1;
        h().hud_on = 0;
        h().colour_type = 3;
        h().target_box = 4;
        // The computed enables are set to 1 so the test sees os_hud_set_mode clear them. The
        // pilot's switches set just above carry distinct values that must come back unchanged.
        h().launch_zone_on = h().no_escape_on = h().range_arc_on = h().strafe_in_range = h().ccrp_on = 1;
        h().ils_needles_on = h().emitter_bar = h().aspect_caret_on = 1;
        // The model view keeps the HUD's own mode and passes 9.
        if (c.mode >= HUD_MODES) h().hud_mode = 0;
        h().hud_mode = c.mode < HUD_MODES ? c.mode : 0;
        hs().hud_declutter = c.declutter;
        // set_mode receives the row's mode, even 9, while the record holds 0 for a mode outside
        // the table. The assertions below expect that record mode to be kept.
        os_hud_set_mode(c.mode);
        EXPECT_EQ(enabled_elements(), c.shown);
        EXPECT_EQ(h().pitch_ladder_on, 0);
        EXPECT_EQ(h().h_letter_on, 1);
        EXPECT_EQ(h().hud_on, 0);
        EXPECT_EQ(h().colour_type, 3);
        EXPECT_EQ(h().hud_mode, c.mode < HUD_MODES ? c.mode : 0) << "the caller's mode stays";
        // target_box, preset to 4, is expected to be cleared to 0 when there is no target.
        EXPECT_EQ(h().target_box, 0) << "no target";
        EXPECT_EQ(h().launch_zone_on + h().no_escape_on + h().range_arc_on + h().strafe_in_range + h().ccrp_on +
                      h().ils_needles_on + h().emitter_bar + h().aspect_caret_on,
                  0);
        // Only mode 4 is expected to set gun_no_target.
        EXPECT_EQ(h().gun_no_target, c.mode == 4) << "the gun mode starts without a target";
        expect_finite();
    }
    // Decluttering mode 1 keeps the speed caret and vertical speed, not the steering caret.
    level();
    // A bearing of -10 wraps to the 350 steering heading, and 150 knots lies inside the caret's
    // 100 to 1000 knot band.
    os_public.nav.nav_steering_valid = 1;
    os_public.nav.nav_commanded_speed = 150;
    os_internal.nav.steer_bearing = -10.0f;
    mode(0);
    EXPECT_EQ(h().steering_cue_on, 1);
    EXPECT_FLOAT_EQ(h().steering_heading, 350.0f);
    mode(1, true);
    EXPECT_EQ(h().steering_cue_on, 0);
    EXPECT_EQ(h().speed_cue_on, 1);
    EXPECT_EQ(h().speed_cue, 150);
}

// -- Gun, bombs and strafe -----------------------------------------------------------------------

float funnel_half_width(int point, float span) {
    // Expected half width of the rail pair at funnel point `point`: span divided by that point's
    // range of 600 + 480 × point ft, times 12/π. For a 30 ft span, point 0 gives 30/600 × 3.8197 ≈
    // 0.191 and point 5 (3000 ft) gives ≈ 0.0382.
    return span / (600.0f + 480.0f * static_cast<float>(point)) * (12.0f / std::numbers::pi_v<float>);
}

TEST_F(hud_fixture, GunLeadSymbolsAndFunnel) {
    // The lead cross and the load ticks are expected together. At 3000 ft the cross shows without
    // the pipper; at 2999 ft both show. Class 3 gives a 50 ft span, and class 7, outside the
    // table, gets the 30 ft of the no-target row. A target running away at 3300 ft/s or crossing
    // at 2700 ft/s outruns the 2600 ft/s rounds, so no lead symbols show.
    const struct {
        const char* name;
        bool has_target, is_aircraft;
        uint8_t cls;
        float ahead, across, target_north_speed, target_east_speed;
        uint8_t no_target, cross, pipper, high_g;
        float span;   // of the funnel's class
    } cases[] = {
        {"no target: the fighter's funnel and no lead", false, false, 0, 0.0f, 0.0f, 0.0f, 0.0f, 1, 0, 0, 0, 30.0f},
        {"3000 ft: lead cross and 7-g tick, no pipper", true, false, 0, 3000.0f, 0.0f, 0.0f, 0.0f, 0, 1, 0, 1, 30.0f},
        {"2999 ft: the pipper too", true, false, 0, 2999.0f, 0.0f, 0.0f, 0.0f, 0, 1, 1, 1, 30.0f},
        {"a bomber of class 3", true, true, 3, 2000.0f, 200.0f, 500.0f, 100.0f, 0, 1, 1, 1, 50.0f},
        {"a class outside the table is a fighter", true, true, 7, 2000.0f, 200.0f, 500.0f, 100.0f, 0, 1, 1, 1, 30.0f},
        {"running away faster than the rounds", true, false, 0, 2000.0f, 0.0f, 3300.0f, 0.0f, 0, 0, 0, 0, 30.0f},
        {"crossing faster than the rounds", true, false, 0, 2000.0f, 0.0f, 0.0f, 2700.0f, 0, 0, 0, 0, 30.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        level();
        if (c.has_target) {
            target(1, c.ahead, c.across, 0.0f, c.target_north_speed, c.target_east_speed);
            // aircraft() runs after target(), so its class 2 replaces the 7 that target() wrote.
            if (c.is_aircraft) aircraft(1, c.cls, 9.0f, 10.0f, 20.0f, -30.0f);
        }
        mode(4);
        EXPECT_EQ(h().gun_no_target, c.no_target);
        EXPECT_EQ(h().lead_cross_on, c.cross);
        EXPECT_EQ(h().load_ticks_on, c.cross);
        EXPECT_EQ(h().pipper_on, c.pipper);
        EXPECT_EQ(h().high_g_tick_on, c.high_g);
        EXPECT_EQ(h().impact_circle_on, 0);
        if (!c.no_target) {
            EXPECT_FLOAT_EQ(h().funnel_roll, 0.0f);
        }
        // With no target the rails are still expected to be drawn at the funnel's class span.
        for (int i = 0; i < HUD_FUNNEL_POINTS; ++i) {
            // Level at 1 g with still rates the rails lie straight across the display.
            EXPECT_NEAR(h().funnel_right[i].x - h().funnel_left[i].x, 2.0f * funnel_half_width(i, c.span), 1e-5f) << i;
            EXPECT_NEAR(h().funnel_right[i].y, h().funnel_left[i].y, 1e-6f) << i;
        }
        expect_finite();
    }
}

// A HUD position of a body vector, for the expectations.
hud_point projected(float forward, float right, float down) {
    // Projects a body vector for comparison with a symbol's position, ignoring the edge flag.
    hud_point p{};
    uint8_t limited = 0;
    os_hud_symbol_angles(forward, right, down, &p.x, &p.y, &limited);
    return p;
}

TEST_F(hud_fixture, GunLeadFollowsTheTargetsAcceleration) {
    // Dead ahead at 2000 ft, flying along at our speed and pulling 50 ft/s^2 to the right: the
    // rounds (600 + 2000 ft/s) reach it in 1 s, aimed 16.087 ft high for their drop.
    level();
    target(1, 2000.0f, 0.0f, 0.0f, 600.0f);
    aircraft(1, 1, 9.0f, 0.0f, 50.0f, 0.0f);
    mode(4);
    // T is the target now. aim is where the target will be after 1 s at 600 ft/s, raised by 0.5 ×
    // 32.174 × 1² = 16.087 ft. turning adds 0.5 × 50 × 1² = 25 ft right. 225.218 is 7 × 32.174.
    const hud_point T = projected(2000.0f, 0.0f, 0.0f);
    const hud_point aim = projected(2600.0f, 0.0f, -16.087f);
    const hud_point turning = projected(2600.0f, 25.0f, 0.0f);
    // 7 g along the target's acceleration with gravity: (0, 50, 32.174) x 225.218 / 50.
    const hud_point seven_g = projected(2600.0f, 0.5f * 225.218f, -16.087f + 0.5f * 32.174f * 225.218f / 50.0f);
    ASSERT_EQ(h().lead_cross_on, 1);
    ASSERT_EQ(h().pipper_on, 1);
    // Each symbol is the gun line moved by the angle from the aim point to the target.
    const float gun_line = 0.54206096f;
    EXPECT_NEAR(h().lead_cross_x, T.x - aim.x, 1e-5f);
    EXPECT_NEAR(h().lead_cross_y, gun_line + T.y - aim.y, 1e-5f);
    EXPECT_LT(h().lead_cross_y, gun_line) << "below the gun line by the rounds' drop";
    EXPECT_NEAR(h().pipper_x, T.x - turning.x, 1e-5f);
    EXPECT_NEAR(h().pipper_y, gun_line + T.y - turning.y, 1e-5f);
    EXPECT_NEAR(h().high_g_x, T.x - seven_g.x, 1e-5f);
    EXPECT_NEAR(h().high_g_y, gun_line + T.y - seven_g.y, 1e-4f);
    // A load factor of 9 makes the ticks 0.6 long from the lead pipper.
    const float* t = h().load_ticks;
    // load_ticks holds four x, y points. The outer end is 9/15 = 0.6 from the cross and the inner
    // end is 0.1; the 4.5 row of the next test gives 0.3, matching load/15.
    EXPECT_NEAR(std::hypot(t[2] - h().lead_cross_x, t[3] - h().lead_cross_y), 0.6f, 1e-5f);
    EXPECT_NEAR(std::hypot(t[0] - h().lead_cross_x, t[1] - h().lead_cross_y), 0.1f, 1e-5f);

    // With the gun's last round past its target the impact circle shows where.
    const auto& o = world_tables.entity_position[0];
    // The impact point's first field is set to 1, with a position 1500 ft ahead and 30 ft right at
    // the ownship's height. The circle is expected at that vector's projection. TearDown clears
    // the point again.
    gun_impact_point = {1, o.north + 1500.0, o.east + 30.0, o.down};
    os_hud_update();
    EXPECT_EQ(h().impact_circle_on, 1);
    const hud_point impact = projected(1500.0f, 30.0f, 0.0f);
    EXPECT_FLOAT_EQ(h().impact_x, impact.x);
    EXPECT_FLOAT_EQ(h().impact_y, impact.y);

    // Rolling, each rail point's filtered rate follows the roll with its own time constant,
    // and the rails turn by that rate times the rounds' flight time to the point.
    level();
    os_internal.selection.os_toi = -1;
    mode(4);
    f().roll_rate = 90.0f;
    // Twenty frames of the 0.05 s frame time set by level().
    const int frames = 20;
    for (int i = 0; i < frames; ++i) os_hud_update();
    const float time_constants[HUD_FUNNEL_POINTS] = {0.1f, 0.1f, 0.2f, 0.3f, 0.3f, 0.4f};
    for (int i = 0; i < HUD_FUNNEL_POINTS; ++i) {
        // Each frame keeps 1 − 0.05/τ of the remaining gap. For τ = 0.1 that leaves 0.5^20, so the
        // rate is ≈ -90; for τ = 0.4, 0.875^20 ≈ 0.069 is left, so the rate is ≈ -83.8. A positive
        // roll rate gives a negative filtered rate.
        const float rate = -90.0f * (1.0f - std::pow(1.0f - 0.05f / time_constants[i], static_cast<float>(frames)));
        // The rounds take range/2000 s to reach each point. Point 5, at 3000 ft, is therefore
        // turned by -83.8 × 1.5 ≈ -126 degrees.
        const float theta = rate * (600.0f + 480.0f * static_cast<float>(i)) / 2000.0f * OS_RAD;
        const float w = funnel_half_width(i, 30.0f);
        EXPECT_NEAR(h().funnel_right[i].x - h().funnel_left[i].x, 2.0f * w * std::cos(theta), 1e-4f) << i;
        EXPECT_NEAR(h().funnel_right[i].y - h().funnel_left[i].y, 2.0f * w * std::sin(theta), 1e-4f) << i;
    }
    const float far_x = 0.5f * (h().funnel_left[5].x + h().funnel_right[5].x);
    const float far_y = 0.5f * (h().funnel_left[5].y + h().funnel_right[5].y);
    // funnel_roll is the angle of the farthest point's midpoint, seen from (0, 0.52), in degrees
    // with its sign reversed.
    EXPECT_NEAR(h().funnel_roll, -std::atan2(far_x, 0.52f - far_y) * OS_DEG, 1e-3f);
    expect_finite();
}

TEST_F(hud_fixture, LoadTicksRunAcrossTheLineToTheBoresight) {
    // The ticks run perpendicular to the line from the lead cross to the boresight point (0,
    // 0.52), from 0.1 out to load/15. Directly below that point they lie horizontal. To its right
    // they are vertical, with the first pair below the cross. Exactly on the point they lie
    // horizontal.
    const struct {
        const char* name;
        float px, py, load;
        float ticks[8];
    } cases[] = {
        {"on the boresight: straight across", 0.0f, 0.52f, 9.0f, {-0.1f, 0.52f, -0.6f, 0.52f, 0.1f, 0.52f, 0.6f, 0.52f}},
        {"below the boresight", 0.0f, 0.12f, 4.5f, {-0.1f, 0.12f, -0.3f, 0.12f, 0.1f, 0.12f, 0.3f, 0.12f}},
        {"right of the boresight", 0.4f, 0.52f, 9.0f, {0.4f, 0.42f, 0.4f, -0.08f, 0.4f, 0.62f, 0.4f, 1.12f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h().lead_cross_x = c.px;
        h().lead_cross_y = c.py;
        os_hud_load_ticks(c.load);
        for (int k = 0; k < 8; ++k) EXPECT_NEAR(h().load_ticks[k], c.ticks[k], 1e-5f) << k;
    }
}

TEST_F(hud_fixture, BombKindAndShortestFall) {
    // The four listed kinds are used as they are, with a 5 s shortest fall. B61 uses 20 s. Another
    // type falls back to the MK82 drop with 5 s. With no station, MK82 is used with 1.5 s.
    const struct {
        const char* name;
        int station_type;   // -1: no station selected
        int kind;
        float shortest;
    } cases[] = {
        {"MK82", STORE_MK_82, STORE_MK_82, 5.0f}, {"MK84", STORE_MK_84, STORE_MK_84, 5.0f},
        {"MK20", STORE_MK_20, STORE_MK_20, 5.0f}, {"CBU72", STORE_CBU_72, STORE_CBU_72, 5.0f},
        {"B61", STORE_B_61, STORE_B_61, 20.0f},  {"another type", STORE_AGM_65, STORE_MK_82, 5.0f},
        {"no station", -1, STORE_MK_82, 1.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        level(12000.0f, 600.0f);
        target(20, 20000.0f, 0.0f, 12000.0f);
        os_public.stores.selected_station = c.station_type < 0 ? -1 : 2;
        // Station 2 gets the row's type and is selected. The target lies 20000 ft ahead on the
        // ground below.
        if (c.station_type >= 0) os_public.stores.stations[2] = {static_cast<uint8_t>(c.station_type), {}, 4};
        mode(5);
        EXPECT_EQ(h().ccip_on, 1);
        EXPECT_EQ(h().ccrp_on, 0);
        double fall_north = 0.0, fall_east = 0.0;
        float fall_time = 0.0f;
        atmos_predict_weapon_drop(0, 12000.0f, c.kind, &fall_north, &fall_east, &fall_time);
        ASSERT_GT(fall_time, c.shortest);
        EXPECT_EQ(h().time_readout_on, 1);
        // The readout is the predicted fall time minus the shortest fall, truncated. share is that
        // difference as a fraction of the shortest fall, clamped to ±1. It moves the cue down from
        // the CCIP's y by share × (1 − |ccip_y|), and the result is then clamped like any symbol.
        EXPECT_EQ(h().time_readout, static_cast<int32_t>(fall_time - c.shortest));
        const float share = std::clamp((fall_time - c.shortest) / c.shortest, -1.0f, 1.0f);
        EXPECT_FLOAT_EQ(h().release_cue_x, h().ccip_x);
        float cue_x = h().ccip_x, cue_y = h().ccip_y - share * (1.0f - std::fabs(h().ccip_y));
        uint8_t limited = 0;
        os_hud_clamp_symbol(&cue_x, &cue_y, &limited);
        EXPECT_FLOAT_EQ(h().release_cue_y, cue_y);
        expect_finite();
    }
    // Leaves no station selected after the loop.
    os_public.stores.selected_station = -1;
}

TEST_F(hud_fixture, ComputedReleaseOnADesignatedPoint) {
    level(12000.0f, 600.0f);
    os_public.stores.selected_station = -1;
    target(20, 40000.0f, 0.0f, 12000.0f);
    mode(5);
    // With the radar in FTT on a designated ground target, the test expects CCRP to replace CCIP
    // at the same display point.
    os_public.radar.radar_mode = RADAR_FTT;
    os_hud_update();
    EXPECT_EQ(h().ccrp_on, 1);
    EXPECT_EQ(h().ccip_on, 0);
    EXPECT_FLOAT_EQ(h().ccrp_x, h().ccip_x);
    EXPECT_FLOAT_EQ(h().ccrp_y, h().ccip_y);
    EXPECT_EQ(h().ccrp_limited, h().ccip_limited);
    double fall_north = 0.0, fall_east = 0.0;
    float fall_time = 0.0f;
    atmos_predict_weapon_drop(0, 12000.0f, STORE_MK_82, &fall_north, &fall_east, &fall_time);
    // Distance still to fly before release: the target's north position minus the bomb's predicted
    // forward travel. It is divided by the 600 ft/s ground speed for the readout.
    const float along = static_cast<float>(world_tables.entity_position[20].north - fall_north);
    EXPECT_EQ(h().time_readout_on, 1);
    EXPECT_EQ(h().time_readout, static_cast<int32_t>(along / 600.0f));
    // Past the release point the readout goes off.
    target(20, 100.0f, 0.0f, 12000.0f);
    os_hud_update();
    EXPECT_EQ(h().time_readout_on, 0);
    EXPECT_EQ(h().time_readout, 0);
}

TEST_F(hud_fixture, StrafeRangeAndTime) {
    // Level at 1 g the rounds two seconds out have dropped 2 x (64.348 - 32.174) ft.
    const float drop = 2.0f * OS_G;
    // The readout is (altitude − drop) / (0.5 × drop). At 200 ft, 135.652 / 32.174 ≈ 4.2 truncates
    // to 4. At 60000 ft it is ≈ 1863, held to 1200. At 50 ft the height is below the 64.348 ft
    // drop, so the guns are in range with or without a target.
    const struct {
        const char* name;
        float altitude;
        bool designated;
        uint8_t in_range, readout_on;
        int32_t readout;
    } cases[] = {
        {"high: time to range", 200.0f, true, 0, 1, static_cast<int32_t>((200.0f - drop) / (0.5f * drop))},
        {"very high: held to 1200 s", 60000.0f, true, 0, 1, 1200},
        {"inside range", 50.0f, true, 1, 0, 0},
        {"inside range without a target", 50.0f, false, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        level(c.altitude, 600.0f);
        if (c.designated) target(20, 5000.0f, 0.0f, c.altitude);
        // The strafe values are read straight after mode(8), without a separate update.
        mode(8);
        EXPECT_EQ(h().ccip_on, 1);
        EXPECT_EQ(h().ccrp_on, 0);
        EXPECT_EQ(h().strafe_in_range, c.in_range);
        EXPECT_EQ(h().time_readout_on, c.readout_on);
        EXPECT_EQ(h().time_readout, c.readout);
        float x = 0.0f, y = 0.0f;
        uint8_t limited = 0;
        // The CCIP is expected where the rounds are after 2 s at 2600 ft/s, dropped by `drop`.
        os_hud_symbol_angles(2.0f * 2600.0f, 0.0f, drop, &x, &y, &limited);
        EXPECT_FLOAT_EQ(h().ccip_x, x);
        EXPECT_NEAR(h().ccip_y, y, 1e-6f);
        (void)limited;
        expect_finite();
    }
}

}  // namespace
