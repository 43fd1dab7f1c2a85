// Spoken warnings and the end-picture line: espeak-ng at build time, then a headset's colour.
#include "sound_voices.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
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

// espeak-ng connects to a sound server even when it writes a file. Without one reachable through
// a folder of the session, libpulse names a new folder in /tmp with the C library's random numbers,
// as many draws as earlier runs left folders there, and espeak-ng's own synthesis takes the
// draws after them: the samples would change from one machine, or one run, to the next. A server
// address that can never answer keeps libpulse from drawing.
constexpr const char* ESPEAK = "PULSE_SERVER=unix:/dev/null espeak-ng";

bool espeak_present() { return std::system("command -v espeak-ng >/dev/null 2>&1") == 0; }

// The variants espeak-ng knows, from its own list ("!v/f3" and the like, one column of it).
std::set<std::string> espeak_variant_files() {
    std::set<std::string> files;
    FILE* list = popen((std::string(ESPEAK) + " --voices=variant").c_str(), "r");
    if (list == nullptr) return files;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, list)) > 0;) text.append(buffer, n);
    pclose(list);
    std::istringstream words(text);
    for (std::string w; words >> w;)
        if (w.rfind("!v/", 0) == 0) files.insert(w);
    return files;
}

wave speak(const mkdata_context& ctx, const line_text& line) {
    fs::path wav = fs::path(ctx.out_dir) / "sfx" / (std::string(".") + line.name + ".wav");
    fs::create_directories(wav.parent_path());
    std::string command = std::string(ESPEAK) + " -v " + line.voice + " -s " + std::to_string(line.words_per_minute) +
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

void check_voices() {
    if (!espeak_present())
        throw std::runtime_error("espeak-ng is not installed: the spoken warnings are made with it (tools/packages.sh installs it)");
    const std::set<std::string> variants = espeak_variant_files();
    std::vector<line_text> lines(std::begin(WARNINGS), std::end(WARNINGS));
    lines.push_back(END_LINE);
    for (const line_text& l : lines) {
        const std::string voice = l.voice;
        const std::string language = voice.substr(0, voice.find('+'));
        if (std::system((std::string(ESPEAK) + " -q -v " + language + " x >/dev/null 2>&1").c_str()) != 0)
            throw std::runtime_error("espeak-ng has no voice " + language + " (espeak-ng-data; tools/packages.sh installs it)");
        // A variant it lacks is not an error to espeak-ng: it speaks in its default voice instead.
        if (voice.find('+') != std::string::npos && variants.count("!v/" + voice.substr(voice.find('+') + 1)) == 0)
            throw std::runtime_error("espeak-ng has no voice variant " + voice.substr(voice.find('+') + 1) +
                                     " (espeak-ng-data; tools/packages.sh installs it)");
    }
}

std::vector<spoken_line> spoken_warnings(const mkdata_context& ctx) {
    std::vector<spoken_line> lines;
    for (const line_text& l : WARNINGS) lines.push_back({l.name, l.rate, speak(ctx, l)});
    return lines;
}

std::vector<spoken_line> spoken_end_line(const mkdata_context& ctx) { return {{END_LINE.name, END_LINE.rate, speak(ctx, END_LINE)}}; }
