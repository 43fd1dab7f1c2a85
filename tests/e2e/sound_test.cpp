// Whole-program runs heard through the audio capture, lined up with the trace by tick: the
// silence before the flight, the refused gear's beep, the engine's tone and the sound key.
#include "frame/settings.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

constexpr long SAMPLES_PER_TICK = 160;

struct capture {
    int rate = 0;
    std::vector<int16_t> samples;
    // The samples of ticks [from, to).
    std::vector<int16_t> ticks(long from, long to) const {
        size_t a = std::min(samples.size(), static_cast<size_t>(from * SAMPLES_PER_TICK));
        size_t b = std::min(samples.size(), static_cast<size_t>(to * SAMPLES_PER_TICK));
        return std::vector<int16_t>(samples.begin() + static_cast<std::ptrdiff_t>(a),
                                    samples.begin() + static_cast<std::ptrdiff_t>(b));
    }
};

capture read_capture(const std::string& path) {
    std::string b = read_file(path);
    capture c;
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(36, 4, "data") != 0) return c;
    uint32_t rate = 0, size = 0;
    std::memcpy(&rate, b.data() + 24, 4);
    std::memcpy(&size, b.data() + 40, 4);
    c.rate = static_cast<int>(rate);
    EXPECT_EQ(size, b.size() - 44) << "the header is complete";
    c.samples.resize((b.size() - 44) / 2);
    std::memcpy(c.samples.data(), b.data() + 44, c.samples.size() * 2);
    return c;
}

std::vector<long> trace_ticks(const std::string& path) {
    std::vector<long> ticks;
    std::istringstream in(read_file(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        long pass = 0, tick = 0;
        if (f >> pass >> tick) ticks.push_back(tick);
    }
    return ticks;
}

double rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// Crossings upward a second: it rises and falls with the pitch of what plays.
double crossings(const std::vector<int16_t>& s, int rate) {
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i) n += s[i - 1] < 0 && s[i] >= 0;
    return s.empty() ? 0.0 : n * static_cast<double>(rate) / static_cast<double>(s.size());
}

long first_sound_tick(const capture& c, long from) {
    for (size_t i = static_cast<size_t>(from * SAMPLES_PER_TICK); i < c.samples.size(); ++i)
        if (c.samples[i] != 0) return static_cast<long>(i) / SAMPLES_PER_TICK;
    return -1;
}

struct heard {
    capture sound;
    std::vector<long> ticks;
    std::string wav;
};

heard fly_and_listen(const std::string& script, const std::string& game = "") {
    temp_dir dir;
    std::string trace = dir.file("trace.txt"), wav = dir.file("capture.wav");
    program_run r = run_program_headless({.working_dir = game,
                                          .script = OPENING_KEYS + in_flight(script),
                                          .env = {{"TORVANE_FLY", "1"},
                                                  {"TORVANE_TRACE", trace},
                                                  {"TORVANE_AUDIO_CAPTURE", wav}}});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    return {read_capture(wav), trace_ticks(trace), read_file(wav)};
}

// The gear key on the ground, the engine started and opened up, the sound key twice.
const std::string FLIGHT =
    "100 key G\n"
    "200 key 9\n"
    "500 key KPPLUS\n520 key KPPLUS\n540 key KPPLUS\n560 key KPPLUS\n580 key KPPLUS\n600 key KPPLUS\n"
    "900 key S\n"
    "1100 key S\n"
    "1300 close\n";

TEST(SoundHeard, TheFlightIsHeardInTheCaptureByTick) {
    heard h = fly_and_listen(FLIGHT);
    ASSERT_EQ(h.sound.rate, 16000);
    ASSERT_GT(h.ticks.size(), 400u);
    const long start = h.ticks.front();
    const long gear = FLIGHT_START_TICK + 100;
    ASSERT_LT(start, gear) << "the flight is under way before the first key";
    ASSERT_GE(static_cast<long>(h.sound.samples.size()), (FLIGHT_START_TICK + 1250) * SAMPLES_PER_TICK);
    EXPECT_EQ(first_sound_tick(h.sound, 0), first_sound_tick(h.sound, start)) << "nothing sounds before the flight";

    // The refused gear: a beep within two passes (two ticks each) of the key.
    const long beep = first_sound_tick(h.sound, gear);
    EXPECT_GE(beep, gear);
    EXPECT_LE(beep, gear + 2 * 2 + 1);
    EXPECT_EQ(rms(h.sound.ticks(beep + 30, FLIGHT_START_TICK + 200)), 0.0) << "the beep is short, the engine cold";

    // The engine: heard once started, higher when it has spooled up and been opened up.
    const long engine = FLIGHT_START_TICK + 200;
    const auto early = h.sound.ticks(engine + 40, engine + 90);
    const auto late = h.sound.ticks(FLIGHT_START_TICK + 800, FLIGHT_START_TICK + 880);
    EXPECT_GT(rms(early), 300.0);
    EXPECT_GT(rms(late), 300.0);
    EXPECT_GT(crossings(late, 16000), crossings(early, 16000) * 1.15) << "the tone rises with the engine";

    // The sound key silences it within two passes, and brings it back.
    const long off = FLIGHT_START_TICK + 900;
    EXPECT_EQ(rms(h.sound.ticks(off + 2 * 2 + 1, off + 190)), 0.0);
    EXPECT_GT(rms(h.sound.ticks(off + 210, off + 300)), 300.0);

    // The run repeats to the sample.
    heard again = fly_and_listen(FLIGHT);
    EXPECT_TRUE(h.wav == again.wav) << "two runs of one script give one capture";
}

TEST(SoundHeard, MasterVolumeZeroIsSilence) {
    temp_dir dir;
    std::string game = copy_game_dir(dir);
    std::string bytes = read_file(game + "/qm_exp.dat");
    settings_block_record s{};
    std::memcpy(&s, bytes.data(), std::min(bytes.size(), sizeof s));
    s.master_volume = 0;
    write_file(game + "/qm_exp.dat", std::string(reinterpret_cast<const char*>(&s), sizeof s));
    heard h = fly_and_listen(FLIGHT, game);
    ASSERT_GT(h.sound.samples.size(), static_cast<size_t>((FLIGHT_START_TICK + 1000) * SAMPLES_PER_TICK));
    EXPECT_EQ(first_sound_tick(h.sound, 0), -1);
}

}  // namespace
