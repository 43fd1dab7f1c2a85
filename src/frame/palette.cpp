// Palettes and fades: percentages of the base palette, lightening towards white, retrace-paced fades.
#include "frame/palette.h"

#include "frame/image.h"
#include "frame/screen.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Holds three tables of 256 RGB entries. palette_base holds the colours as loaded, palette_working
// holds them scaled by percentages, and palette_dac holds them lightened towards white and cut to
// 0..63 for the hardware. palette_scale_range, palette_whiten and palette_load_dac must run in
// that order, as palette_show_level runs them. Fades call palette_show_level once per retrace with
// a rising or falling percentage.
std::array<uint8_t, PALETTE_BYTES> palette_base{};
std::array<uint8_t, PALETTE_BYTES> palette_working{};
std::array<uint8_t, PALETTE_BYTES> palette_dac{};
uint8_t palette_update_request = 0;
uint8_t palette_keep_menu_colour = 0;
uint8_t palette_keep_mfd_colour = 0;

namespace {

// Turns a percentage into a factor out of 256. 100 gives 256, so a full level leaves a colour
// unchanged after the shift by 8; 50 gives 128.
int percent_factor(int percent) { return percent * 256 / 100; }

// Zero seconds gives one step of 100, so the fade ends after a single retrace. Otherwise the level
// rises by 100/(seconds*FADE_RETRACES_PER_SECOND) each retrace.
float fade_step(float seconds) { return seconds == 0.0f ? 100.0f : 100.0f / (seconds * FADE_RETRACES_PER_SECOND); }

// Steps a level up one retrace at a time and shows each new whole percentage.
template <typename Show>
void run_fade(float seconds, Show show) {
    const float step = fade_step(seconds);
    float level = 0.0f;
    int current = 0;
    while (current < 100) {
        wait_retrace();
        level += step;
        int whole = static_cast<int>(std::trunc(level));
        if (whole != current) {
            // Only a change of whole percent is shown. The cap makes the last value shown exactly
            // 100.
            current = std::min(whole, 100);
            show(current);
        }
        // A step too small ever to reach the next whole percent would never end.
        if (step <= 0.0f || !std::isfinite(step)) break;
    }
}

}  // namespace

void image_set_palette(int slot) {
    if (slot < 0 || slot >= IMAGE_SLOTS) return;
    const uint8_t* palette = image_slot_table[static_cast<size_t>(slot)].palette;
    // A slot out of range, or one without a palette, leaves palette_base as it was.
    if (palette != nullptr) std::memcpy(palette_base.data(), palette, PALETTE_BYTES);
}

void palette_set_colour_percent(int index, int red, int green, int blue) {
    if (index < 0 || index > 255) return;
    const int values[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c)
        palette_base[static_cast<size_t>(index * 3 + c)] = static_cast<uint8_t>(std::clamp(percent_factor(values[c]), 0, 255));
    // Only the base table changes; the screen shows the new colour once the update request is
    // acted on.
    palette_request_update();
}

void palette_request_update() { palette_update_request = 1; }

void palette_keep_colour(int colour) {
    if (colour == PALETTE_MENU_COLOUR) palette_keep_menu_colour = 1;
    if (colour == PALETTE_MFD_COLOUR) palette_keep_mfd_colour = 1;
    palette_request_update();
}

void palette_scale_range(int first, int count, int red, int green, int blue) {
    const int factors[3] = {percent_factor(red), percent_factor(green), percent_factor(blue)};
    // Entries below 0 or from 256 up are skipped, so bounds out of range are cut back, never
    // written.
    for (int i = std::max(first, 0); i < first + count && i < 256; ++i)
        for (int c = 0; c < 3; ++c) {
            const auto at = static_cast<size_t>(i * 3 + c);
            palette_working[at] = static_cast<uint8_t>((palette_base[at] * factors[c]) >> 8);
        }
}

void palette_whiten(int red, int green, int blue) {
    int keep[3];
    const int values[3] = {red, green, blue};
    // keep is how much of the gap to white remains. 0% keeps all of it, and 100% keeps none, which
    // turns every colour white.
    for (int c = 0; c < 3; ++c) keep[c] = 255 - std::clamp(percent_factor(values[c]), 0, 255);
    for (size_t i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) {
            const size_t at = i * 3 + static_cast<size_t>(c);
            int out = 255 - (((255 - palette_working[at]) * keep[c]) >> 8);
            // The shift by 2 turns 0..255 into 0..63 for the DAC.
            palette_dac[at] = static_cast<uint8_t>(out >> 2);
        }
}

void palette_load_dac() { plat_dac_write(0, 256, palette_dac.data()); }

void palette_set_dac_entry(int index, const uint8_t* rgb) {
    if (index < 0 || index > 255) return;
    const uint8_t entry[3] = {static_cast<uint8_t>(rgb[0] >> 2), static_cast<uint8_t>(rgb[1] >> 2),
                              static_cast<uint8_t>(rgb[2] >> 2)};
    // Writes one hardware entry directly and leaves all three tables as they are, so the next
    // palette_load_dac overwrites it.
    plat_dac_write(index, 1, entry);
}

void palette_set_base_from_quads(const uint8_t* source) {
    for (size_t i = 0; i < 256; ++i)
        for (size_t c = 0; c < 3; ++c) palette_base[i * 3 + c] = source[i * 4 + c];
}

void palette_show_level(int percent) {
    palette_scale_range(0, 256, percent, percent, percent);
    palette_whiten(0, 0, 0);
    palette_load_dac();
}

void fade_in(int slot, float seconds) {
    if (slot != -1) image_set_palette(slot);
    // The DAC goes black before the screen is drawn, so the picture rises from dark instead of
    // flashing at full brightness.
    palette_show_level(0);
    screen_update(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    run_fade(seconds, [](int percent) { palette_show_level(percent); });
}

void fade_out(int slot, float seconds) {
    if (slot != -1) image_set_palette(slot);
    // The last value shown is 0, which leaves the screen black.
    run_fade(seconds, [](int percent) { palette_show_level(100 - percent); });
}

int show_picture(const char* file_name) {
    if (screen_back_buffer == nullptr) init_vesa();
    const int slot = image_load_image(file_name);
    image_set_palette(slot);
    const image_slot& s = image_slot_table[static_cast<size_t>(slot)];
    // A full-width picture no taller than the buffer is decoded straight into it.
    if (s.width == SCREEN_WIDTH && s.height <= SCREEN_BUFFER_ROWS) {
        image_decode_to_buffer(slot, screen_back_buffer);
    } else {
        // A picture of another size goes to the top left over black.
        std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
        if (image_decode(slot)) screen_blit(0, 0, s.pixels, 0, 0, s.width, s.height, s.width, -1);
    }
    wait_retrace();
    palette_show_level(0);
    screen_update(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    // Slot -1, because the picture's palette is already in palette_base.
    fade_in(-1, SHOW_PICTURE_FADE_SECONDS);
    return slot;
}
