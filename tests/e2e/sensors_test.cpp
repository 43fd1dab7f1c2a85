// Whole-program checks of the sensors on the instant-action mission: the radar's refusal in
// standby and the warning receiver's rings, read back from a mission save made in flight.
#include "flight_trace.h"
#include "forces/ac.h"
#include "frame/settings.h"
#include "ownship/fm.h"
#include "ownship/os_internal.h"
#include "ownship/os_sensors.h"
#include "sim/bkp.h"
#include "sim/os_public.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>

namespace {

struct saved_flight {
    ownship_public_block pub{};
    ownship_internal_block internal{};
    world_tables_record world{};
    ac_shared_block_record ac{};
};

// Flies the instant-action mission with the sensor keys of the script, then saves from the
// pause menu at `save_tick` and closes the window.
saved_flight fly_and_save(const std::string& keys, long save_tick) {
    const std::string save = fly_and_save_mission(
        "instant1", keys, save_tick, [](settings_block_record& s) { s.realism_options[REALISM_AVIONICS] = 0; });
    saved_flight s;
    EXPECT_TRUE(read_save_section(save, "OWNSHIP_SAVE", {{&s.pub, sizeof s.pub}, {&s.internal, sizeof s.internal}}));
    EXPECT_TRUE(read_save_section(save, "BOOKKEEPER_SAVE", {{&s.world, sizeof s.world}}));
    return s;
}

TEST(SensorsFlight, ModeKeyInStandbyIsRefusedAndTheReceiverShowsTheFighters) {
    // Key 2 steps the sensor's mode; the radar is still in standby.
    saved_flight s = fly_and_save("650 key 2\n", 700);
    EXPECT_STREQ(s.pub.instrument.message_window[0], "    RDR SYS MSG:   ");
    EXPECT_STREQ(s.pub.instrument.message_window[1], "     STBY MODE     ");
    EXPECT_STREQ(s.pub.instrument.message_window[2], "  > REQ DENIED <   ");
    EXPECT_EQ(s.pub.radar.radar_mode, RADAR_STBY);

    // After the self-test the receiver holds the hostile fighters' radars, each in the ring and
    // sector its range and bearing give (the world moved on a little since the last rebuild).
    const rwr_record& rwr = s.pub.rwr;
    const os_rwr_state& S = s.internal.rwr;
    EXPECT_EQ(rwr.test_pattern, 0);
    EXPECT_EQ(rwr.threat_present, 1);
    ASSERT_GT(S.rwr_threat_count, 0);
    const float* body = s.internal.flight.body_matrix;
    const entity_position_record& own = s.world.entity_position[0];
    for (int k = 0; k < S.rwr_threat_count; ++k) {
        const rwr_threat_entry& t = S.threats[S.rwr_order[k]];
        SCOPED_TRACE(t.entity);
        ASSERT_GE(t.entity, 1);
        ASSERT_LT(t.entity, ENTITY_SLOTS);
        EXPECT_NE(s.world.entity_side[t.entity], s.world.entity_side[0]);
        const vm_record& model = s.world.vm_records[s.world.vm_index[s.world.entity_vm_id[t.entity]]];
        EXPECT_EQ(t.kind, model.emitter_kind);
        const entity_position_record& p = s.world.entity_position[t.entity];
        const float rel[3] = {static_cast<float>(p.north - own.north), static_cast<float>(p.east - own.east),
                              p.down - own.down};
        const float range = std::sqrt(rel[0] * rel[0] + rel[1] * rel[1] + rel[2] * rel[2]);
        const rwr_emitter_row& row = RWR_EMITTER_TABLE[t.kind];
        EXPECT_EQ(t.inner, range < row.ring_boundary ? 1 : 0);
        const int sectors = t.inner ? RWR_INNER_SECTORS : RWR_OUTER_SECTORS;
        const int32_t sector = t.inner ? os_rwr_sector8(rel, range, body) : os_rwr_sector12(rel, range, body);
        const int diff = (t.sector - sector + sectors) % sectors;
        EXPECT_TRUE(diff == 0 || diff == 1 || diff == sectors - 1) << t.sector << " " << sector;
        const rwr_sector_entry& shown = t.inner ? rwr.inner_sectors[t.sector] : rwr.outer_sectors[t.sector];
        EXPECT_NE(shown.symbol, 0);
    }
}

}  // namespace
