// Spoken warnings and the end-picture line: espeak-ng at build time, then a headset's colour.
#include "sound_voices.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

struct line_text {
    const char* name;
    int rate;
    const char* voice;
    int words_per_minute;
    const char* text;
};

// The cockpit's voice: calm, clipped, a little urgent where it matters.
constexpr line_text WARNINGS[] = {
    {"caution", 11000, "en-us+f3", 170, "Caution."},
    {"pullup", 11000, "en-us+f3", 190, "Pull up. Pull up."},
    {"speedlow", 16000, "en-us+f3", 180, "Airspeed low."},
    {"bingo", 11000, "en-us+f3", 170, "Bingo fuel."},
    {"gearup", 11000, "en-us+f3", 175, "Gear is up."},
    {"beacon", 11000, "en-us+f3", 165, "Beacon."},
};

constexpr line_text END_LINE = {"mirel", 11025, "en-gb+f4", 150, "You did it. The skies are ours again. Come home safe."};

bool espeak_present() { return std::system("command -v espeak-ng >/dev/null 2>&1") == 0; }

wave speak(const mkdata_context& ctx, const line_text& line) {
    if (!espeak_present())
        throw std::runtime_error("espeak-ng is not installed: the spoken warnings are made with it (tools/packages.sh installs it)");
    fs::path wav = fs::path(ctx.out_dir) / "sfx" / (std::string(".") + line.name + ".wav");
    fs::create_directories(wav.parent_path());
    std::string command = std::string("espeak-ng -v ") + line.voice + " -s " + std::to_string(line.words_per_minute) +
                          " -w '" + wav.string() + "' \"" + line.text + "\"";
    if (std::system(command.c_str()) != 0) throw std::runtime_error(std::string("espeak-ng failed to speak ") + line.name);
    int rate = 0;
    wave voice = read_wav(wav.string(), &rate);
    fs::remove(wav);
    trim_head(voice, 0.01f);
    trim_tail(voice, rate, 0.01f);
    // A headset's band, a little drive and the edges softened: heard over the engine, not beside it.
    voice = highpass(voice, 320, rate, 4);
    voice = lowpass(voice, 3200, rate, 4);
    normalize(voice, 1.0f);
    soft_clip(voice, 2.2f);
    voice = resample(voice, rate, line.rate);
    fade(voice, line.rate, 0.005, 0.03);
    normalize(voice, 0.92f);
    return voice;
}

}  // namespace

std::vector<spoken_line> spoken_warnings(const mkdata_context& ctx) {
    std::vector<spoken_line> lines;
    for (const line_text& l : WARNINGS) lines.push_back({l.name, l.rate, speak(ctx, l)});
    return lines;
}

std::vector<spoken_line> spoken_end_line(const mkdata_context& ctx) { return {{END_LINE.name, END_LINE.rate, speak(ctx, END_LINE)}}; }
