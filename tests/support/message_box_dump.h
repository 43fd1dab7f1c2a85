// The Control Center's message box as a dump shows it: the box drawn here for a text, on the
// generated pictures, and compared with its place on the dumped screen.
#pragma once

#include "frame/glyph_text.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/panel.h"
#include "frame/screen.h"
#include "screen_dump.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The rows of the message box's place on a screen of 640 by 480.
inline std::vector<uint8_t> message_box_place(const uint8_t* screen, int width, int height) {
    std::vector<uint8_t> box;
    for (int y = MESSAGE_BOX_Y; y < MESSAGE_BOX_Y + height; ++y)
        for (int x = PANEL_X; x < PANEL_X + width; ++x) box.push_back(screen[y * SCREEN_WIDTH + x]);
    return box;
}

struct drawn_box {
    int width, height;
    std::vector<uint8_t> pixels;
};

// The message box the program shows for `text`, and `second` below it when given, drawn here on
// the generated pictures.
inline drawn_box drawn_message_box(const char* text, const char* second = nullptr) {
    virtual_clock();
    scoped_chdir in{TORVANE_GAME_DIR};
    fatal_guard guard;
    init_memstack();
    image_reset_slots();
    init_vesa();
    message_box = {};
    show_message_box(text, second);
    drawn_box box{message_box.width, message_box.height,
                  message_box_place(screen_back_buffer, message_box.width, message_box.height)};
    mfree(message_box.background);
    message_box = {};
    image_reset_slots();
    return box;
}

// Whether a dump shows the message box with `text`, and only `second` below it (no second line
// when none is given). A text the box's font would draw as another ("QM_EXP.DAT" as "QM<EXP.DAT")
// is never what the player is shown, even where the pixels agree.
inline bool dump_shows_message(const std::string& bmp, const char* text, const char* second = nullptr) {
    for (const char* line : {text, second}) {
        if (line == nullptr || glyph_text_faithful(line)) continue;
        ADD_FAILURE() << "\"" << line << "\" reads \"" << glyph_text_as_drawn(line) << "\" in the box";
        return false;
    }
    const screen_dump dump = read_screen_dump(bmp);
    const drawn_box box = drawn_message_box(text, second);
    return dump.ok && box.width * box.height > 0 && message_box_place(dump.px.data(), box.width, box.height) == box.pixels;
}
