// The game port's axes and buttons, the calibrated shaping of the axes, and the button file
// that gives each button combination a key.
#include "sim/joystick.h"

#include "frame/error.h"
#include "frame/misc.h"
#include "platform/platform.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Formats the line number into a fixed-size buffer, where snprintf cuts an overlong message, and
// ends the program through raise_fatal. It never returns, so each caller closes the button file
// first.
[[noreturn]] void button_file_error(const char* format, int line) {
    char message[ERROR_MESSAGE_SIZE];
    std::snprintf(message, sizeof message, format, line);
    raise_fatal(message);
}

// A span of the calibration that can be zero (a stick calibrated without moving it): the
// share of a zero span is 0, the centre, rather than a division by zero.
float share(float part, float span) { return span != 0.0f ? part / span : 0.0f; }

// CR and LF count as separators, so a CR LF line end leaves no stray character on the last token.
bool token_separator(char c) { return c == ' ' || c == '\t' || c == '|' || c == '\r' || c == '\n'; }

// The tokens of a line, in place: separators become NULs.
int split_tokens(char* line, char* tokens[], int max) {
    // Once max tokens are found, the separator after the last one is not cleared, so that token
    // runs on to the end of the line. The callers parse tokens with strtoul and strtol, which stop
    // at the first character that is not a digit.
    int n = 0;
    char* p = line;
    while (*p != '\0' && n < max) {
        while (*p != '\0' && token_separator(*p)) *p++ = '\0';
        if (*p == '\0') break;
        tokens[n++] = p;
        while (*p != '\0' && !token_separator(*p)) ++p;
    }
    return n;
}

}  // namespace

// The port argument is ignored, and only the low four mask bits reach the platform read. Outputs
// of axes outside the mask are left untouched.
int pio_read_joystick_axes(int, int mask, int32_t* x, int32_t* y, int32_t* rudder, int32_t* throttle) {
    int counts[4] = {0, 0, 0, 0};
    int answered = plat_joystick_read(mask & 0x0F, counts);
    int32_t* outputs[4] = {x, y, rudder, throttle};
    int status = 0;
    for (int i = 0; i < 4; ++i) {
        int bit = 1 << i;
        if (!(mask & bit)) continue;
        int count = AXIS_COUNT_MAX;
        // An axis that answered is clamped to 1..AXIS_COUNT_MAX; one that did not reads
        // AXIS_COUNT_MAX. An answer of 1500 becomes 1001 and keeps its status bit set, the same as
        // silence.
        if (answered & bit) count = counts[i] < 1 ? 1 : counts[i] > AXIS_COUNT_MAX ? AXIS_COUNT_MAX : counts[i];
        if (count >= AXIS_COUNT_MAX) status |= bit;
        if (outputs[i] != nullptr) *outputs[i] = count;
    }
    int buttons = pio_read_joystick_buttons();
    // Pressed buttons read 0 in bits 4 to 7. With button 1 pressed, buttons is 1, and ~1 & 0x0F
    // gives 0x0E, so 0xE0 is added to the axis bits.
    return status | ((~buttons & 0x0F) << 4);
}

int pio_read_joystick_buttons() { return plat_joystick_buttons() & 0x0F; }

// For example, with min 0, centre 500, max 1000, a 10 percent dead zone, gain 1 and a linear
// curve, dz is 50. Raw 775 gives (275 - 50) / 500 = 0.45, and raw 1000 gives 0.9.
void axis_shape(const axis_calibration_record& calibration, axis_state_record& state) {
    int32_t raw = state.raw;
    if (raw < state.min) raw = state.min;
    if (raw > state.max) raw = state.max;
    float d = static_cast<float>(raw - state.centre);
    float upper = static_cast<float>(state.max - state.centre);
    float lower = static_cast<float>(state.centre - state.min);
    // The dead zone is a share of the upper span only and is truncated to whole counts. It is
    // applied on both sides of the centre.
    float dz = std::trunc(upper * static_cast<float>(calibration.dead_zone_percent) / 100.0f);
    float out = 0.0f;
    // A reading closer to the centre than dz leaves the output at 0. A reading on the centre uses
    // the lower span.
    if (!(dz > std::fabs(d))) out = raw > state.centre ? share(d - dz, upper) : share(d + dz, lower);
    // A gain that is not finite counts as 0, which makes every output 0.
    float gain = std::isfinite(calibration.gain) ? calibration.gain : 0.0f;
    // Squaring loses the sign, so curve 1 puts it back; the cube in curve 2 keeps it. Any other
    // curve value is linear.
    if (calibration.curve == 1) {
        out = gain * out * out;
        if (raw < state.centre) out = -out;
    } else if (calibration.curve == 2) {
        out = gain * out * out * out;
    } else {
        out = gain * out;
    }
    if (!std::isfinite(out)) out = 0.0f;
    state.output = out < -1.0f ? -1.0f : out > 1.0f ? 1.0f : out;
}

// Idle maps to 1, the detent to 2 and full to 3. Whether the reference lies below or above full
// picks the direction of travel. A reference equal to full leaves out at 0, which the final clamp
// turns into 1.
void axis_map_throttle(const throttle_calibration_record& calibration, axis_state_record& state) {
    float R = static_cast<float>(calibration.reference);
    float I = static_cast<float>(calibration.idle);
    float D = static_cast<float>(calibration.detent);
    float F = static_cast<float>(calibration.full);
    float r = static_cast<float>(state.raw);
    float out = 0.0f;
    if (R < F) {
        if (r > F) r = F;
        if (r < I) r = I;
        // With idle 100, detent 500 and full 900, raw 700 gives 200 / 400 + 2 = 2.5, and raw 300
        // gives 200 / 400 + 1 = 1.5. Both branches give 2 at the detent itself.
        if (r >= D + 0.05f)
            out = share(r - D, F - D) + 2.0f;
        else
            out = std::fmin(share(r - I, D - I) + 1.0f, 2.0f);
    } else if (R > F) {
        if (r < F) r = F;
        if (r > I) r = I;
        if (r >= D - 0.05f)
            out = std::fmin(share(I - r, I - D) + 1.0f, 2.0f);
        else
            out = share(D - r, D - F) + 2.0f;
    }
    state.output = out < 1.0f ? 1.0f : out > 3.0f ? 3.0f : out;
}

int pio_read_line(FILE* stream, char* buffer, int size) {
    // The limit is size - 1 or 118, whichever is smaller. With a 120-byte buffer, a 120-character
    // line keeps characters 1 to 118 and drops the 119th; the 120th starts the next line. A CR is
    // stored like any other character.
    int limit = size - 1 < BUTTON_LINE_STORED ? size - 1 : BUTTON_LINE_STORED;
    int n = 0;
    for (;;) {
        int c = std::fgetc(stream);
        if (c == EOF || c == '\n') break;
        if (n == limit) break;   // the character past the limit is lost; the rest is the next line
        buffer[n++] = static_cast<char>(c);
    }
    buffer[n] = '\0';
    return 1;
}

void pio_read_button_config() {
    int32_t* table = pio_state.joystick_button_table;
    // Entries are cleared before reading, so a combination the file does not list gives key 0.
    for (int i = 0; i < JOYSTICK_BUTTON_VALUES; ++i) table[i] = 0;
    FILE* f = file_open(BUTTON_FILE_NAME, "rb");
    if (f == nullptr) {
        std::string message =
            std::string("FILE IO ERROR [PIO]. Could not open joystick button config, ") + file_display_name(BUTTON_FILE_NAME);
        raise_fatal(message.c_str());
    }
    // The buffer is 120 bytes, so pio_read_line keeps at most 118 characters of each line.
    char line[BUTTON_LINE_STORED + 2];
    int number = 0;
    for (;;) {
        // Peeking for EOF means a last line without a newline is still read, and no empty line is
        // counted after the final newline.
        int c = std::fgetc(f);
        if (c == EOF) break;
        std::ungetc(c, f);
        pio_read_line(f, line, sizeof line);
        ++number;
        char* tokens[3];
        int n = split_tokens(line, tokens, 3);
        // Blank lines still advance the line number used in messages.
        if (n == 0) continue;
        // Any first token that begins with REM or rem, in those exact cases, marks a comment line.
        if (std::strncmp(tokens[0], "REM", 3) == 0 || std::strncmp(tokens[0], "rem", 3) == 0) continue;
        char* end = nullptr;
        unsigned long word = std::strtoul(tokens[0], &end, 16);
        if (end == tokens[0]) {
            file_close(f);
            button_file_error("Expecting scan code on line %d in config.btn\n", number);
        }
        // Scan code words 1 to 0x15 are skipped before any index is read.
        if (word >= 1 && word <= 0x15) continue;
        long value = 0;
        bool have_value = false;
        if (n >= 2) {
            value = std::strtol(tokens[1], &end, 10);
            have_value = end != tokens[1];
        }
        if (!have_value) {
            file_close(f);
            button_file_error("Expecting scan code index on line %d in config.btn\n", number);
        }
        if (value < 1 || value > 15) {
            file_close(f);
            button_file_error("Invalid scan code index on line %d in config.btn\n", number);
        }
        // The word is stored through an unsigned cast. A later line with the same index overwrites
        // an earlier one.
        table[value] = static_cast<int32_t>(static_cast<uint32_t>(word));
    }
    file_close(f);
}
