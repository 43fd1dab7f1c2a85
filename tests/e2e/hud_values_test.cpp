// Whole-program flights read back from a mission save made in flight: the head-up display's
// record follows the selected store and the declutter key, and carries the frame's values.
#include "flight_trace.h"
#include "ownship/constants.h"
#include "ownship/os_hud.h"
#include "ownship/os_internal.h"
#include "ownship/systems.h"
#include "sim/os_public.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct saved_hud {
    std::unique_ptr<ownship_public_block> pub = std::make_unique<ownship_public_block>();
    std::unique_ptr<ownship_internal_block> internal = std::make_unique<ownship_internal_block>();
};

saved_hud fly_and_save(const std::string& keys) {
    saved_hud s;
    const std::string save = fly_and_save_mission("instant1", keys, 700);
    EXPECT_TRUE(read_save_section(save, "OWNSHIP_SAVE",
                                  {{s.pub.get(), sizeof *s.pub}, {s.internal.get(), sizeof *s.internal}}));
    return s;
}

TEST(HudValuesFlight, TheSidewinderModeFullAndDecluttered) {
    // Key 3 selects the AIM_9; u toggles the declutter.
    const struct {
        const char* name;
        const char* keys;
        uint8_t declutter, heading_tape, heading_tape_place, height_box, boresight, mach;
    } cases[] = {
        {"full", "300 key 3\n", 0, 1, 1, 1, 1, 1},
        {"decluttered", "300 key 3\n400 key u\n", 1, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        saved_hud s = fly_and_save(c.keys);
        const hud_record& h = s.pub->hud;
        const os_flight_state& f = s.internal->flight;
        EXPECT_EQ(h.hud_mode, 2);
        EXPECT_EQ(s.internal->hud.hud_declutter, c.declutter);
        EXPECT_EQ(h.store_name, STORE_AIM_9);
        EXPECT_EQ(h.srm_circle_on, 1);
        EXPECT_EQ(h.mrm_circle_on, 0);
        EXPECT_EQ(h.speed_calibrated, 1);
        EXPECT_EQ(h.heading_tape_on, c.heading_tape);
        EXPECT_EQ(h.heading_tape_place, c.heading_tape_place);
        EXPECT_EQ(h.height_box_on, c.height_box);
        EXPECT_EQ(h.boresight_cross_on, c.boresight);
        EXPECT_EQ(s.internal->hud.target_symbol_code, 1);
        EXPECT_EQ(h.pitch_ladder_on, 1);
        EXPECT_EQ(h.hud_on, 1);

        // The values of the last frame flown, from the flight state saved beside them.
        EXPECT_EQ(h.altitude, static_cast<int32_t>(f.altitude));
        EXPECT_EQ(h.calibrated_airspeed, static_cast<int32_t>(os_indicated_airspeed(f.mach, f.altitude)));
        EXPECT_EQ(h.mach_on, c.mach);
        if (c.mach) {
            EXPECT_FLOAT_EQ(h.mach, f.mach);
        }
        EXPECT_FLOAT_EQ(h.load_factor, f.load_factor);
        EXPECT_EQ(h.compression_factor, 1);
        EXPECT_EQ(h.velocity_vector_on, 1);
        EXPECT_GT(h.speed_cue, 100) << "the stall reference";
        EXPECT_EQ(h.speed_cue_on, 1);
        if (c.heading_tape) {
            EXPECT_FLOAT_EQ(h.heading, f.track_heading < 0.0f ? f.track_heading + 360.0f : f.track_heading);
        }

        // The record and state as saved pass the restore's own check.
        os_public = *s.pub;
        os_internal = *s.internal;
        EXPECT_TRUE(os_hud_restored_in_range());
    }
}

}  // namespace
