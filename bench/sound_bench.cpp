// The sound's costs: one pass of the cue player in a busy cockpit, and a second of the mix.
#include "frame/memstack.h"
#include "frame/settings.h"
#include "platform/platform.h"
#include "sound/ao.h"
#include "sound/sfx.h"
#include "sound/snd.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <vector>

namespace {

// The generated banks in the library, as a flight starts with them.
void load_generated_banks() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    if (chdir(TORVANE_GAME_DIR) != 0) return;
    init_memstack();
    settings_block.cue_volume = 7;
    settings_block.tone_volume = 6;
    settings_block.master_volume = 8;
    settings_block.engine_sound = 1;
    settings_block.voice_warnings = 1;
    sound_device = PLAT_AUDIO_DEVICE_MIX;
    snd_load_banks();
    for (int c = 0; c < SND_CHANNELS; ++c) plat_audio_bind(c, PLAT_AUDIO_DEVICE_MIX, c);
}

// Engine, five level tones, a threat tone restarted every 300 ms and a one-shot that starts
// again every pass: more than four channels want, so the scheduler works on every pass.
void BM_CuePlayerPass(benchmark::State& state) {
    load_generated_banks();
    ao_init();
    audio_cue_record& r = audio_cues;
    r.engine_percentage = 85;
    r.engine_stage = 0;
    r.missile_tone = r.missile_lock_tone = r.gun_firing = r.stall = r.speed_brake = 1;
    r.threat_tone_on = 1;
    r.threat_type = 2;
    r.threat_kind = 2;
    snd_reset_cue_player();
    for (auto _ : state) {
        r.beep = 1;
        sound_ticks += 2;
        snd_play_cockpit_cues();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CuePlayerPass)->Repetitions(9)->ReportAggregatesOnly(true);

// A second at 16000 Hz of four voices: looped tones at four pitches, one gliding.
void BM_MixOneSecondOfFourVoices(benchmark::State& state) {
    load_generated_banks();
    const char* names[] = {"4_3_02b", "m60lped", "aim9on", "4_2_03"};
    const int periods[] = {300, 325, 447, 224};
    for (int c = 0; c < 4; ++c) plat_audio_play(c, sfx_sample_number(names[c]), 40 + 6 * c, periods[c]);
    std::vector<int16_t> out(16000);
    for (auto _ : state) {
        plat_audio_render(out.data(), static_cast<int>(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixOneSecondOfFourVoices)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
