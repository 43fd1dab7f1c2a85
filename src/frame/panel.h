// The progress panel and the message box: small framed panels over the screen, text in the cockpit font.
#pragma once

#include "frame/glyph_text.h"
#include "frame/sprite.h"

#include <array>
#include <cstdint>

constexpr int PANEL_X = 224;
constexpr int PROGRESS_Y = 357;
constexpr int MESSAGE_BOX_Y = 328;
constexpr int PROGRESS_BAR_MAX = 180;
constexpr int PROGRESS_COLOUR = 224;
constexpr int PANEL_GLYPH_WIDTH = 6;
constexpr int PANEL_TITLE_SIZE = 64;
constexpr int MESSAGE_SIZE = 128;
// The glyphs a line of the message box holds inside its frame (its picture is 192 pixels wide).
constexpr int MESSAGE_LINE_GLYPHS = 30;
constexpr const char* PANEL_VERSION_LINE = "Torvane v1.02d\n";

enum panel_sprite : int { PANEL_FONT = 0, PANEL_PROGRESS = 1, PANEL_MESSAGE = 2 };

struct alert_note {
    int16_t frequency;   // Hz
    int16_t duration;    // ms
};
constexpr std::array<alert_note, 5> alert_tune{{{760, 200}, {639, 100}, {1033, 300}, {0, 100}, {760, 50}}};

struct progress_panel_state {
    int32_t steps_taken;
    int32_t total_steps;
    char title[PANEL_TITLE_SIZE];
};

struct message_box_state {
    uint8_t open;
    uint8_t armed;
    int32_t width, height;   // of the box picture, for putting the background back
    char message[MESSAGE_SIZE];
    char second[MESSAGE_SIZE];   // the line below it, empty for none
    // What lay under the box. Its own buffer, so that a box shown while the progress panel is
    // up leaves the panel's saved background alone.
    uint8_t* background;
};

extern std::array<sprite_record, 3> panel_sprites;
extern glyph_strip_font panel_text_style;
extern progress_panel_state progress_panel;
extern message_box_state message_box;
extern uint8_t* panel_background;

progress_panel_state* open_progress_panel(const char* title, int total_steps);
void step_progress_panel();
void close_progress_panel();
// The forms that name the panel; there is only ever one.
inline void step_progress_panel(progress_panel_state*) { step_progress_panel(); }
inline void close_progress_panel(progress_panel_state*) { close_progress_panel(); }

// The box with its message and, when `second` is given, a second line below it (what the first
// names, in words the player can act on); each is cut to the box's message size.
void show_message_box(const char* message, const char* second = nullptr);
void message_box_click(int x, int y, int left, int right);
void play_alert_tune();
