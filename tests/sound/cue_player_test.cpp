// The cue player and the effect scheduler, pass by pass, against a library that records.
#include "frame/settings.h"
#include "sim/os_public.h"
#include "sound/ao.h"
#include "sound/sfx.h"
#include "sound/snd.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int32_t PLAY_TIME_MS = 500;

// What reached the library: plays (sample "" is silence) and changes of a playing channel.
struct library_call {
    char what;   // 'p' play, 'f' period, 'v' volume
    int channel;
    std::string sample;
    int volume;
    int period;
    bool operator==(const library_call&) const = default;
};

// The calls vector is a function-local static, so every record_ function and the test body share
// one list. run clears it before each pass, so it holds only what that pass sent to the library.
std::vector<library_call>& calls() {
    static std::vector<library_call> c;
    return c;
}

// Sample numbers are 1-based indexes into the registered name table: sample 1 reads entry 0. A
// number of 0, a negative number, or one past sample_name_count yields "", which is how a silenced
// channel appears in the expectations.
std::string name_of(int sample) {
    if (sample <= 0 || sample > sample_name_count) return "";
    return std::string(sample_name_table[static_cast<size_t>(sample - 1)].data());
}

void record_play(int channel, int sample, int volume, int period) {
    calls().push_back({'p', channel, name_of(sample), volume, period});
}
// Period and volume changes on a playing channel are recorded with their unused fields zeroed.
// plays() drops them, so only checks that read calls() directly see them.
void record_period(int channel, int period) { calls().push_back({'f', channel, "", 0, period}); }
void record_volume(int channel, int volume) { calls().push_back({'v', channel, "", volume, 0}); }
// Every play reports the same length, so the duration stored in an effect's slot is predictable.
// TheEndVoicePlaysOnItsOwnSlot expects exactly PLAY_TIME_MS.
int32_t fixed_play_time(int, int) { return PLAY_TIME_MS; }
// Serves as both the lock and the unlock hook. The tests drive the player from one thread, so
// neither needs to do anything.
void no_lock() {}

// Most expectations compare only plays, in the order they reached the library. The period and
// volume adjustments that follow a playing engine would otherwise clutter every pass.
std::vector<library_call> plays() {
    std::vector<library_call> p;
    for (const library_call& c : calls())
        if (c.what == 'p') p.push_back(c);
    return p;
}

// Periods are the 3579968 clock divided by the sample rate, truncated: 3579968 / 11000 is 325.45,
// giving 325, and 3579968 / 8000 is 447.5, giving 447.
constexpr int32_t P11000 = 3579968 / 11000;   // 325
constexpr int32_t P8000 = 3579968 / 8000;     // 447

library_call play(int channel, const char* sample, int volume, int period) { return {'p', channel, sample, volume, period}; }
// Silencing a channel reaches the library as a play of sample 0 with zero volume and period, which
// name_of turns into "".
library_call quiet(int channel) { return {'p', channel, "", 0, 0}; }

// One flight-loop pass: what changes before it, the ticks since the previous, what it plays.
struct pass {
    // Runs after the pass's calls are cleared and before its ticks are added, so cue changes made
    // here are heard in this same pass.
    std::function<void()> before;
    // Added to sound_ticks before the cue player runs. A value of 0 repeats a pass within the same
    // tick, which must advance no retrigger position.
    int ticks;
    std::vector<library_call> expected;
    // Runs after the plays are compared. It inspects slot or cue state that the library calls
    // alone don't show.
    std::function<void()> check = [] {};
};

struct scenario {
    const char* what;
    std::vector<pass> passes;
};

// Returns the global cue record itself, so scenario lambdas that capture r by reference write
// straight into what snd_play_cockpit_cues reads.
audio_cue_record& cues() { return audio_cues; }
// Published through display_pointer_table in SetUp. The launch and jettison scenarios pick their
// samples from its selected_station and jettison_station.
stores_record g_stores{};

struct CuePlayer : ::testing::Test {
    void SetUp() override {
        // Routes play, period, volume and play-time requests into the recorder. The last two
        // fields, the lock hooks, both get no_lock.
        snd_library = {record_play, record_period, record_volume, fixed_play_time, no_lock, no_lock};
        sfx_reset();
        // The expected names in every scenario come from this list through name_of, by position.
        // For example, snd_effect_start's sample 1 prints as "4_2_02" and sample 2 as "4_2_04", so
        // reordering it changes every expectation.
        for (const char* n : {"4_2_02", "4_2_04", "4_2_05", "4_2_06", "4_2_07", "minor", "4_2_09", "4_2_10", "4_2_11",
                              "4_2_12", "4_2_12d", "4_2_12e", "4_2_13", "4_2_13_1", "4_2_14", "4_2_15", "4_2_16", "beep",
                              "4_2_17a", "4_2_17b", "cluster", "fae", "b61", "sa9", "caution", "pullup", "speedlow",
                              "bingo", "gearup", "beacon", "4_3_02b", "4_3_03", "aim9lock", "m60lped", "4_3_1a",
                              "4_2_03", "aim9on", "tws", "eceptt", "weoldsig", "jamold", "enedop", "doppler",
                              "wenewsig", "jamnew", "lssearch", "mrsearch", "srsearch", "aaa", "zsu23", "sa8track",
                              "sa9track", "mact", "mirel"})
            sfx_register_sample_name(n);
        display_pointer_table.stores = &g_stores;
    }
    void TearDown() override {
        // Undoes SetUp and fresh so later tests start with no device, zero volumes and no stores
        // record.
        snd_library_reset();
        sfx_reset();
        display_pointer_table.stores = nullptr;
        sound_device = 0;
        settings_block.cue_volume = settings_block.tone_volume = settings_block.master_volume = 0;
    }
    // Builds a known state before each scenario: device 16, voices and engine sound on, and
    // volumes giving cues 64 and tones 32. ao_init runs after the settings it depends on, then the
    // slots, channel owners and cue player are cleared.
    static void fresh() {
        sound_device = 16;
        settings_block.engine_sound = 1;
        settings_block.voice_warnings = 1;
        settings_block.cue_volume = 10;   // cue volume 64
        settings_block.tone_volume = 5;   // tone volume 32
        settings_block.master_volume = 10;
        g_stores = {};
        ao_init();
        effect_slots = {};
        channel_owner_table = {};
        snd_reset_cue_player();
        // Both tick counters start equal, so the first pass's ticks are the only time the effects
        // see elapse.
        sound_ticks = 100;
        snd_previous_ticks = 100;
    }
    // Each scenario starts from fresh(), so scenarios never see each other's channels or cue
    // bytes. Within a scenario, passes share all state in order.
    static void run(const scenario& s) {
        fresh();
        for (size_t i = 0; i < s.passes.size(); ++i) {
            const pass& p = s.passes[i];
            calls().clear();
            p.before();
            sound_ticks += p.ticks;
            snd_play_cockpit_cues();
            // The pass number is 1-based so a failure names the pass as a reader counts it.
            EXPECT_EQ(plays(), p.expected) << s.what << ", pass " << i + 1;
            p.check();
        }
    }
};

// Lets gtest print a mismatched call as, for example, "p ch0 'beep' v64 p325" instead of raw
// bytes.
std::ostream& operator<<(std::ostream& o, const library_call& c) {
    return o << c.what << " ch" << c.channel << " '" << c.sample << "' v" << c.volume << " p" << c.period;
}

TEST_F(CuePlayer, PassByPass) {
    auto& r = cues();
    const scenario scenarios[] = {
        {"a one-shot set two frames running restarts",
         {{[&] { r.beep = 1; }, 1, {play(0, "beep", 64, P11000)}},
          {[] {}, 2, {quiet(0), play(0, "beep", 64, P11000)}},
          {[&] { r.beep = 0; }, 2, {}}}},
        {"stage 1 to 2 thumps once; the engine tone rises 12 points a stage",
         {{[&] { r.engine_percentage = 50, r.engine_stage = 1; }, 1, {play(0, "4_3_02b", 16, 3579968 / 8720)}},
          {[] {}, 2, {}},
          {[&] { r.engine_stage = 2; }, 2, {quiet(0), play(0, "4_3_03", 32, P11000)}},
          {[] {}, 2, {quiet(0), play(0, "4_3_02b", 16, 3579968 / 9440)}},
          {[] {}, 2, {}},
          {[&] { r.engine_stage = 0; }, 2, {}, [] { EXPECT_EQ(effect_slots[2].period, 3579968 / 8000); }}}},
        {"the engine's period and volume follow it while it plays",
         {{[&] { r.engine_percentage = 20; }, 1, {play(0, "4_3_02b", 16, 3579968 / 6200)}},
          {[&] { r.engine_percentage = 100; }, 1, {}, [] {
               // At 100 percent the engine's period moves to 3579968 / 11000 = 325 and its volume
               // is re-sent at 16. Neither change is a new play.
               EXPECT_EQ(calls(), (std::vector<library_call>{{'f', 0, "", 0, 3579968 / 11000}, {'v', 0, "", 16, 0}}));
           }},
          {[&] { r.engine_percentage = 0; }, 1, {quiet(0)}}}},
        {"sound off silences engine, warnings and threats; one-shots start at volume 0; on again restores",
         {{[&] { r.engine_percentage = 50, r.warning = 1, r.threat_tone_on = 1, r.threat_type = 3, r.threat_kind = 3; }, 1,
           {play(0, "4_3_02b", 16, P8000), play(1, "caution", 64, P11000), play(2, "doppler", 32, P11000)}},
          {[&] { r.sound_on = 0, r.warning = 0, r.beep = 1; }, 1,
           {quiet(2), quiet(1), quiet(0), play(0, "4_3_02b", 0, P8000), play(1, "doppler", 0, P11000),
            play(2, "beep", 0, P11000)}},
          {[&] { r.sound_on = 1, r.beep = 0; }, 1,
           {quiet(0), quiet(1), play(0, "4_3_02b", 16, P8000), play(1, "doppler", 32, P11000)}}}},
        {"level tones play while their byte is set",
         {{[&] { r.gun_firing = 1, r.missile_tone = 1; }, 1, {play(0, "m60lped", 32, P11000), play(1, "aim9on", 32, P11000)}},
          {[] {}, 1, {}},
          {[&] { r.gun_firing = 0; }, 1, {quiet(0)}}}},
        {"voices off: warnings stop and no longer start",
         {{[&] { r.warning = 2; }, 1, {play(0, "pullup", 64, P11000)}},
          {[&] { r.warning = 0, settings_block.voice_warnings = 0; }, 1, {quiet(0)}},
          {[&] { r.warning = 3; }, 1, {}},
          {[&] { settings_block.voice_warnings = 1; }, 1, {play(0, "speedlow", 64, 3579968 / 16000)}}}},
        {"launch and jettison sounds follow the station",
         {{[&] { r.cue_50 = 1, g_stores.selected_station = 0; }, 1, {play(0, "4_2_12d", 64, P11000)}},
          {[&] { g_stores.selected_station = 8; }, 1, {quiet(0), play(0, "4_2_12d", 64, P11000)}},
          {[&] { g_stores.selected_station = 3; }, 1, {quiet(0), play(0, "4_2_12e", 64, P11000)}},
          {[&] { r.cue_50 = 0, r.cue_54 = 1, g_stores.jettison_station = 8; }, 1, {play(1, "4_2_13", 64, P11000)}},
          {[&] { g_stores.jettison_station = 9; }, 1, {quiet(1), play(1, "4_2_13_1", 64, P8000)}}}},
        {"weapon sounds and warnings are looked up by value",
         {{[&] { r.weapon_sound = 205; }, 1, {play(0, "4_2_17b", 64, 3579968 / 16000)}},
          {[&] { r.weapon_sound = 212, r.warning = 7; }, 1, {}},
          {[&] { r.weapon_sound = -1, r.warning = 255; }, 1, {}},
          {[&] { r.weapon_sound = 302, r.warning = 6; }, 1, {play(1, "sa9", 64, P11000), play(2, "beacon", 64, P11000)}}}},
        {"a type 2 kind 2 threat restarts tws every 300 ms; a pass inside one tick advances nothing",
         {{[&] { r.threat_tone_on = 1, r.threat_type = 2, r.threat_kind = 2; }, 1, {play(0, "tws", 32, P11000)}},
          {[] {}, 29, {play(0, "tws", 32, P11000)}},
          {[] {}, 29, {}, [] { EXPECT_EQ(effect_slots[47].retrig_pos, 290); }},
          {[] {}, 0, {}, [] { EXPECT_EQ(effect_slots[47].retrig_pos, 290); }},
          {[] {}, 1, {play(0, "tws", 32, P11000)}},
          {[&] { r.threat_kind = 1; }, 1, {quiet(0), play(0, "tws", 32, P11000)},
           [] { EXPECT_EQ(effect_slots[46].retrig_time, 2500); }},
          {[&] { r.threat_type = 4, r.threat_kind = 5; }, 1, {quiet(0)}},
          {[&] { r.threat_type = 9, r.threat_kind = 3; }, 1, {play(0, "sa9track", 32, P8000)}},
          {[&] { r.threat_kind = 0; }, 1, {quiet(0)}}}},
        {"five effects for four channels: the largest number waits, and returns",
         {{[&] { r.missile_lock_tone = r.gun_firing = r.stall = r.speed_brake = r.missile_tone = 1; }, 1,
           {play(0, "aim9lock", 32, P11000), play(1, "m60lped", 32, P11000), play(2, "4_3_1a", 32, P11000),
            play(3, "4_2_03", 32, P11000)}},
          {[] {}, 1, {}, [] { EXPECT_EQ(effect_slots[50].channel, 0); }},
          {[&] { r.beep = 1; }, 1, {}, [] { EXPECT_EQ(effect_slots[51].channel, 0) << "50 takes nothing from 12, 11, 10 or 42"; }},
          // The warning (4) takes the first channel with a larger number, the lock tone's (12);
          // the lock tone in turn takes the speed brake's (42), which waits.
          {[&] { r.beep = 0, r.warning = 1; }, 1, {play(0, "caution", 64, P11000), play(3, "aim9lock", 32, P11000)},
           [] { EXPECT_EQ(effect_slots[44].channel, 0); }},
          {[&] { r.warning = 0, r.stall = 0; }, 1, {quiet(2), play(2, "4_2_03", 32, P11000)}},
          {[] {}, 50, {}},
          {[] {}, 1, {quiet(0), play(0, "aim9on", 32, P11000)},
           [] { EXPECT_EQ(effect_slots[35].index, 0) << "the warning ended"; }}}},
        {"equal priorities never steal",
         {{[] { for (int s = 20; s <= 24; ++s) snd_effect_start(s, 5, 1, 100, 10, 0, 0); }, 1,
           {play(0, "4_2_02", 10, 100), play(1, "4_2_02", 10, 100), play(2, "4_2_02", 10, 100),
            play(3, "4_2_02", 10, 100)}},
          {[] { snd_effect_start(25, 4, 2, 100, 10, 0, 0); }, 1, {play(0, "4_2_04", 10, 100)},
           [] { EXPECT_EQ(effect_slots[20].channel, 0) << "the first owner with a larger number lost"; }},
          {[] { snd_effect_stop(22); }, 1, {quiet(2), play(2, "4_2_02", 10, 100)},
           [] { EXPECT_EQ(effect_slots[20].channel, 3); }}}},
        {"suspend then resume",
         {{[&] { r.gun_firing = 1, r.engine_percentage = 50; }, 1, {play(0, "4_3_02b", 16, P8000), play(1, "m60lped", 32, P11000)}},
          {[] { snd_suspend_cues(); }, 1, {quiet(0), quiet(1)}, [&] { EXPECT_EQ(r.gun_firing, 0); }},
          {[] { snd_suspend_cues(); }, 1, {}},
          {[] { snd_resume_cues(); }, 1, {play(0, "4_3_02b", 16, P8000), play(1, "m60lped", 32, P11000)},
           [&] { EXPECT_EQ(r.gun_firing, 1); }},
          {[&] { r.beep = 1, r.cue_22 = 1; }, 1, {play(2, "4_2_02", 64, P11000), play(3, "beep", 64, P11000)}},
          {[] { snd_clear_cues(); }, 1, {}, [&] { EXPECT_EQ(r.beep + r.cue_22, 0); }}}},
        {"no device: nothing at all",
         {{[&] { sound_device = 0, r.beep = 1, r.engine_percentage = 50; }, 1, {}}}},
    };
    // Every scenario runs inside this one test, so a failure message carries the scenario's
    // description to tell them apart.
    for (const scenario& s : scenarios) run(s);
}

// Slots 20 to 23 fill all four channels at priority 48. The end voice takes channel 0 from the
// first of them because a smaller number wins, as the message says.
TEST_F(CuePlayer, TheEndVoicePlaysOnItsOwnSlot) {
    fresh();
    // The arguments are slot, priority, sample, period and volume, going by the equal-priorities
    // scenario, whose starts play sample 1 at period 100 and volume 10.
    for (int s = 20; s <= 23; ++s) snd_effect_start(s, 48, 1, 100, 10, 0, 0);
    // Assigns the four channels before calls are cleared, so only the end voice's play is
    // compared.
    snd_effects_update();
    calls().clear();
    snd_play_end_voice();
    // 3579968 / 11025 is 324.7, truncated to 324.
    EXPECT_EQ(plays(), (std::vector<library_call>{play(0, "mirel", 64, 3579968 / 11025)})) << "47 takes a channel from 48";
    EXPECT_EQ(effect_slots[52].duration, PLAY_TIME_MS);
}

TEST_F(CuePlayer, TheEndOfTheFlightStopsEveryEffect) {
    fresh();
    audio_cues.engine_percentage = 60;
    audio_cues.gun_firing = audio_cues.threat_tone_on = 1;
    audio_cues.threat_type = 3;
    audio_cues.threat_kind = 3;
    snd_play_cockpit_cues();
    calls().clear();
    snd_stop_effects();
    // Only the engine, gun and threat tone were playing, on channels 0 to 2, so exactly three
    // channels are silenced.
    EXPECT_EQ(plays(), (std::vector<library_call>{quiet(0), quiet(1), quiet(2)}));
    // Stopping clears every slot's index and every channel owner, not only those of the effects
    // that were playing.
    for (const effect_slot& s : effect_slots) EXPECT_EQ(s.index, 0);
    EXPECT_EQ(channel_owner_table, (std::array<int16_t, SND_CHANNELS>{}));
}

TEST_F(CuePlayer, DurationsSaturateAndOneShotsEnd) {
    struct duration_case {
        int32_t play_time;
        int16_t duration;
    };
    // A lambda with no captures converts to the library's plain function pointer, so the play time
    // it returns must live in a static rather than be captured.
    static int32_t time = 0;
    // Play times are clamped into int16_t and kept above zero: 40000 becomes 32767, and 0 becomes
    // 1 so the one-shot still has a length.
    const duration_case cases[] = {{500, 500}, {32767, 32767}, {40000, 32767}, {0, 1}};
    for (const duration_case& c : cases) {
        fresh();
        time = c.play_time;
        snd_library.play_time_ms = [](int, int) { return time; };
        cues().beep = 1;
        snd_play_cockpit_cues();
        // The beep's effect lives in slot 51, the same slot the stealing scenario checks.
        EXPECT_EQ(effect_slots[51].duration, c.duration) << c.play_time;
    }
}

TEST(SoundPeriod, IsTheClockOverTheRate) {
    EXPECT_EQ(snd_period(11000), 325);
    EXPECT_EQ(snd_period(11025), 324);
    // The clock over itself gives period 1. A rate of 0 yields 0 instead of dividing by zero.
    EXPECT_EQ(snd_period(3579968), 1);
    EXPECT_EQ(snd_period(0), 0);
}

}  // namespace
