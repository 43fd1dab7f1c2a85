// The spoken samples: lines of our own spoken by espeak-ng while the data set is built.
#pragma once

#include "mkdata.h"
#include "sound_dsp.h"

#include <string>
#include <vector>

struct spoken_line {
    std::string name;   // the sample's name in its bank
    int rate;           // the rate its cue plays it at
    wave sound;
};

// Stops the generator at once when espeak-ng or a voice the lines are spoken with is missing.
void check_voices();
// The six warnings of the voice bank, each at its cue's rate, coloured like a headset.
std::vector<spoken_line> spoken_warnings(const mkdata_context& ctx);
// The line for the end picture, at 11025 Hz.
std::vector<spoken_line> spoken_end_line(const mkdata_context& ctx);
