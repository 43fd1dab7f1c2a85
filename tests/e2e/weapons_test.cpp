// Whole-program flights with the ownship's weapons, read back from the trace with the slot a
// weapon takes: a bomb on its closed-form fall to the terrain, a missile fired without a
// target that boosts, falls and is freed, and a radar-guided missile that kills a fighter.
#include "flight_trace.h"
#include "forces/bmb.h"
#include "ownship/fm.h"
#include "sim/atmos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr int WEAPON_SLOT = 170;

// The instant-action mission with every station loaded with one MK_82.
void mk82_loadout(settings_block_record& s) {
    s.loadout_changed = 1;
    for (store_station_entry& e : s.loadout_block) e = {6, 1};
}

size_t first_line_with_class(const std::vector<trace_line>& lines, int cls) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].slots[1].cls == cls) return i;
    return lines.size();
}

TEST(WeaponsFlight, ABombFallsOnItsClosedFormToTheTerrainAndLeaves) {
    // Autopilot on, the air-to-ground weapon (MK_82), release.
    std::vector<trace_line> lines = fly("instant1", "100 key a\n300 key 4\n400 key ENTER\n5500 close\n",
                                        "0," + std::to_string(WEAPON_SLOT), "2", mk82_loadout);
    ASSERT_GT(lines.size(), 100u);
    const size_t r = first_line_with_class(lines, ENTITY_BOMB);
    ASSERT_LT(r, lines.size()) << "no bomb was released";
    const trace_line& at = lines[r];
    const slot_line& bomb = at.slots[1];
    EXPECT_EQ(bomb.vm, 207);
    EXPECT_EQ(bomb.side, at.slots[0].side);
    EXPECT_EQ(bomb.state, 1);
    EXPECT_LT(std::hypot(bomb.north - at.north, bomb.east - at.east), 40.0) << "released at the ownship";
    EXPECT_NEAR(bomb.altitude, at.altitude, 20.0);
    EXPECT_NEAR(bomb.speed, at.speed, 1.0);

    // Where it left the world, and in which direction it went.
    size_t gone = r + 1;
    while (gone < lines.size() && lines[gone].slots[1].cls == ENTITY_BOMB) ++gone;
    ASSERT_LT(gone, lines.size()) << "the bomb never reached the ground";
    EXPECT_EQ(lines[gone].slots[1].cls, ENTITY_FREE);
    const slot_line& last = lines[gone - 1].slots[1];
    double dn = last.north - bomb.north, de = last.east - bomb.east;
    double along = std::hypot(dn, de);
    ASSERT_GT(along, 1000.0);
    dn /= along;
    de /= along;

    // The closed form with the drag of the mid-fall height.
    sample_ground ground;
    const double height = bomb.altitude - ground.height(at.north, at.east);
    float mach = 0.0f, rho = 0.0f, q = 0.0f;
    atmos_air_data(static_cast<float>(bomb.speed), static_cast<float>(bomb.altitude - 0.5 * height), &mach, &rho, &q);
    const float k = 0.004f * rho * static_cast<float>(bomb.speed);
    auto range = [&](double t) { return bomb.speed * bmb_range_factor(k, static_cast<float>(t)); };
    auto altitude = [&](double t) { return bomb.altitude - 16.087 * t * t; };
    for (size_t i = r; i < gone; ++i) {
        const slot_line& b = lines[i].slots[1];
        const double t = seconds(lines[i], at);
        EXPECT_NEAR(std::hypot(b.north - bomb.north, b.east - bomb.east), range(t), 40.0) << t;
        EXPECT_NEAR(b.altitude, altitude(t), 60.0) << t;
        EXPECT_GE(b.altitude, ground.height(b.north, b.east) - 1.0) << t;
    }
    double impact = 0.0;
    while (altitude(impact) > ground.height(bomb.north + dn * range(impact), bomb.east + de * range(impact)) && impact < 100.0)
        impact += 0.001;
    EXPECT_GT(impact, 20.0);
    EXPECT_NEAR(seconds(lines[gone], at), impact, 0.5);
}

TEST(WeaponsFlight, AMissileWithoutATargetBoostsFallsAndIsFreed) {
    // Autopilot on, the air-to-air weapon (AIM_9) with the radar off, launch.
    std::vector<trace_line> lines =
        fly("instant1", "100 key a\n300 key 3\n400 key ENTER\n9000 close\n", "0," + std::to_string(WEAPON_SLOT));
    ASSERT_GT(lines.size(), 100u);
    const size_t r = first_line_with_class(lines, ENTITY_MISSILE);
    ASSERT_LT(r, lines.size()) << "no missile was launched";
    const trace_line& at = lines[r];
    EXPECT_EQ(at.slots[1].vm, 200);
    EXPECT_EQ(at.slots[1].state, 1);
    EXPECT_LT(std::hypot(at.slots[1].north - at.north, at.slots[1].east - at.east), 40.0);

    sample_ground ground;
    double fastest_boost = 0.0;
    size_t landed = lines.size();
    for (size_t i = r; i < lines.size() && lines[i].slots[1].cls == ENTITY_MISSILE && landed == lines.size(); ++i) {
        const slot_line& m = lines[i].slots[1];
        const double t = seconds(lines[i], at);
        if (t < 4.7) fastest_boost = std::max(fastest_boost, m.speed);
        if (std::fabs(m.altitude - ground.height(m.north, m.east)) < 0.05) landed = i;
    }
    // Each step tests the ground before it moves: the last step may end below it, and the next
    // one puts the missile on it.
    for (size_t i = r; i + 1 < landed; ++i) {
        const slot_line& m = lines[i].slots[1];
        EXPECT_GT(m.altitude, ground.height(m.north, m.east)) << seconds(lines[i], at);
    }
    EXPECT_GT(fastest_boost, at.slots[1].speed + 1500.0) << "the motor burns for 4.7 s";
    ASSERT_LT(landed, lines.size()) << "the missile never reached the ground";
    ASSERT_LT(landed + 1, lines.size());
    EXPECT_EQ(lines[landed].slots[1].cls, ENTITY_MISSILE) << "drawn at its end point once more";
    EXPECT_EQ(lines[landed + 1].slots[1].cls, ENTITY_FREE) << "freed one pass after reaching the ground";
    EXPECT_LT(lines[landed].slots[1].altitude, at.slots[1].altitude - 1000.0);
}

TEST(WeaponsFlight, AnAim120FiredInTrackWhileScanKillsTheDesignatedFighter) {
    // Autopilot on, radar on (track-while-scan), the air-to-air class, the second air-to-air
    // weapon (AIM_120), launch at the fighters closing head-on. The copy's models all take the
    // AIM_120 at 1.2 and the ownship's weapons are at the easiest realism, so the kill is sure.
    constexpr int AIM_120_FACTOR = 1;
    constexpr int REALISM_OWN_WEAPONS = 10;
    constexpr int FIGHTERS = 4;
    std::vector<trace_line> lines = fly_prepared(
        "instant1", "100 key a\n200 key r\n1200 key 1\n1250 key 3\n1300 key 3\n1500 key ENTER\n9000 close\n",
        "1,2,3,4," + std::to_string(WEAPON_SLOT), "5", [&](const std::string& game) {
            change_settings(game, [](settings_block_record& s) {
                s.realism_options[REALISM_AVIONICS] = 0;
                s.realism_options[REALISM_OWN_WEAPONS] = 0;
            });
            set_vulnerability(game, AIM_120_FACTOR, 1.2f);
        });
    ASSERT_GT(lines.size(), 100u);
    const size_t r = [&] {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].slots[FIGHTERS].cls == ENTITY_MISSILE) return i;
        return lines.size();
    }();
    ASSERT_LT(r, lines.size()) << "no missile was launched";
    EXPECT_EQ(lines[r].slots[FIGHTERS].vm, 201);
    size_t gone = r + 1;
    while (gone < lines.size() && lines[gone].slots[FIGHTERS].cls == ENTITY_MISSILE) ++gone;
    ASSERT_LT(gone, lines.size()) << "the missile never ended";

    // The missile's last point is at one fighter.
    const trace_line& end = lines[gone - 1];
    const slot_line& m = end.slots[FIGHTERS];
    int hit = -1;
    double nearest = 1e12;
    for (int k = 0; k < FIGHTERS; ++k) {
        const slot_line& a = end.slots[static_cast<size_t>(k)];
        const double d = std::sqrt((a.north - m.north) * (a.north - m.north) + (a.east - m.east) * (a.east - m.east) +
                                   (a.altitude - m.altitude) * (a.altitude - m.altitude));
        if (d < nearest) {
            nearest = d;
            hit = k;
        }
    }
    EXPECT_LT(nearest, 100.0) << "fighter " << hit + 1;
    ASSERT_GE(hit, 0);

    // That fighter falls, still destroyed, until it reaches the ground and leaves.
    const size_t k = static_cast<size_t>(hit);
    size_t falling = r;
    while (falling < lines.size() && lines[falling].slots[k].state != 2) ++falling;
    ASSERT_LT(falling, lines.size()) << "the fighter was not destroyed";
    EXPECT_GE(falling, gone - 1) << "destroyed before the missile arrived";
    EXPECT_LE(seconds(lines[falling], end), 1.0);
    size_t down = falling;
    while (down < lines.size() && lines[down].slots[k].state == 2) ++down;
    ASSERT_LT(down, lines.size()) << "the fighter never reached the ground";
    EXPECT_EQ(lines[down].slots[k].state, 0);
    sample_ground ground;
    const slot_line& wreck = lines[down - 1].slots[k];
    EXPECT_LT(wreck.altitude - ground.height(wreck.north, wreck.east), 50.0);
    EXPECT_LT(wreck.altitude, lines[falling].slots[k].altitude - 5000.0);
    // The others fly on.
    for (int o = 0; o < FIGHTERS; ++o) {
        if (o == hit) continue;
        EXPECT_EQ(lines[down].slots[static_cast<size_t>(o)].state, 1) << o + 1;
    }
}

}  // namespace
