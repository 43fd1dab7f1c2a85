// The sound device as the program opens it: the mixer, named in the report and on the sound
// page, and no device at all for a flight with the master volume at 0 or for a window run on a
// machine without a sound device.
#include "control_center/pages.h"
#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/settings.h"
#include "platform/platform.h"
#include "platform/test_hooks.h"
#include "sound/sfx.h"
#include "sound/snd.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// What one open of the mixer rendered: the capture of the mix, which starts with the open at
// tick 0 and is completed when the mixer closes. (The recent samples run on through the process.)
struct mix_capture {
    temp_dir dir;
    mix_capture() {
        real_clock();
        virtual_clock();
        setenv("TORVANE_AUDIO_CAPTURE", dir.file("mix.wav").c_str(), 1);
    }
    ~mix_capture() { unsetenv("TORVANE_AUDIO_CAPTURE"); }
    int64_t samples() const {
        const std::string wav = read_file(dir.file("mix.wav"));
        if (wav.size() < 44) return -1;
        uint32_t data_bytes = 0;
        for (int i = 0; i < 4; ++i) data_bytes |= static_cast<uint32_t>(static_cast<uint8_t>(wav[40 + i])) << (8 * i);
        return data_bytes / 2;
    }
};

TEST(SoundDevice, TheMixerIsTheDeviceUntilAFlightWithoutVolume) {
    mix_capture capture;
    init_memstack();
    ASSERT_NE(snd_init(), 0);
    EXPECT_EQ(sound_device, 16);
    EXPECT_TRUE(plat_audio_is_open());
    EXPECT_TRUE(plat_audio_renders_to_memory()) << "on the virtual clock the mix follows it";
    EXPECT_STREQ(cc_sound_card_text(sound_device), "Sound card:- SB MIX");

    // The timer runs the tick and, with it, the mix: 160 samples a tick.
    const int32_t ticks = sound_ticks;
    plat_clock_advance(18 * 10);
    EXPECT_EQ(sound_ticks - ticks, 10);

    settings_block.cue_volume = settings_block.tone_volume = 7;
    settings_block.master_volume = 0;
    snd_prepare_flight();
    EXPECT_EQ(sound_device, 0);
    EXPECT_STREQ(cc_sound_card_text(sound_device), "No Sound Card Found");
    EXPECT_EQ(plat_audio_pool_size(), 0u);
    settings_block.cue_volume = settings_block.tone_volume = 0;
    snd_shutdown();
    EXPECT_FALSE(plat_audio_is_open());
    EXPECT_EQ(capture.samples(), 1600 + 160) << "the open renders up to the next tick";
}

// The verbose report names the driver: the mixer, or none once a flight has no volume.
TEST(SoundDevice, TheReportNamesTheDriver) {
    for (int32_t master : {5, 0}) {
        child_result r = run_in_child([master] {
            virtual_clock();
            error_reset_state();
            init_memstack();
            verbose_report_flag = 1;
            snd_init();
            settings_block.master_volume = master;
            settings_block.cue_volume = settings_block.tone_volume = 0;
            if (master == 0) snd_prepare_flight();
            raise_dorun_error("report", nullptr, 100);
        });
        EXPECT_NE(r.out.find(master == 0 ? "Music Driver :- None\n" : "Music Driver :- SB MIX\n"), std::string::npos)
            << r.out;
    }
}

// A window run that finds no sound device is a machine without a sound card: device 0 on the
// sound page and in the report, the mix into memory and the timer running on. A capture of the
// mix stands for a device, as a headless run's memory does.
TEST(SoundDevice, AWindowWithoutASoundDeviceHasNoSoundCard) {
    for (bool captured : {false, true}) {
        temp_dir dir;
        child_result r = run_in_child([&] {
            virtual_clock();
            plat_internal::core_set_headless(false);
            setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
            if (captured) setenv("TORVANE_AUDIO_CAPTURE", dir.file("mix.wav").c_str(), 1);
            error_reset_state();
            init_memstack();
            verbose_report_flag = 1;
            const int present = snd_init();
            const int32_t ticks = sound_ticks;
            plat_clock_advance(18 * 10);
            std::printf("snd_init %d, device %d, \"%s\", mixer %s into %s, %d ticks; ", present, sound_device,
                        cc_sound_card_text(sound_device), plat_audio_is_open() ? "open" : "closed",
                        plat_audio_renders_to_memory() ? "memory" : "a device", sound_ticks - ticks);
            std::fflush(stdout);
            raise_dorun_error("report", nullptr, 100);
        });
        const std::string expected = captured ? "snd_init 1, device 16, \"Sound card:- SB MIX\", mixer open into memory, 10 ticks; "
                                              : "snd_init 0, device 0, \"No Sound Card Found\", mixer open into memory, 10 ticks; ";
        EXPECT_EQ(r.out.substr(0, r.out.find(';') + 2), expected) << r.out;
        EXPECT_NE(r.out.find(captured ? "Music Driver :- SB MIX\n" : "Music Driver :- None\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "torvane: no sound device: the game runs silent\ntorvane: report\n");
    }
}

}  // namespace
