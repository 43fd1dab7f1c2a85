// The progress panel and the message box with its alert tune.
#include "frame/panel.h"

#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "platform/platform.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Indexed by panel_sprite. close_progress_panel resets all three to empty records, so a later
// unload sees no pixels and leaves slot 0 alone.
std::array<sprite_record, 3> panel_sprites{};
glyph_strip_font panel_text_style{};
progress_panel_state progress_panel{};
message_box_state message_box{};
// What the progress box covers, grabbed when the panel opens and put back and freed when it
// closes.
uint8_t* panel_background = nullptr;

namespace {

constexpr const char* PANEL_SPRITE_NAMES[3] = {"cd:cockpit\\mfdfnt8.bmp", "cd:bmps\\loadbox.bmp", "cd:bmps\\errorbox.bmp"};
constexpr const char* MESSAGE_BOX_TITLE = "error";
// The bar starts at 234 and runs at most 180 pixels, ending at 413; the ticks mark its start, a
// point near its middle and its end.
constexpr int TICK_X[3] = {234, 323, 413};
constexpr int TICK_TOP = 401, TICK_BOTTOM = 405;
constexpr int BAR_X = 234, BAR_Y = 407, BAR_HEIGHT = 15;
constexpr int VERSION_Y = 363, TITLE_Y = 373;
constexpr int MESSAGE_TITLE_Y = 338, MESSAGE_Y = 348, MESSAGE_SECOND_Y = 358;
constexpr int BUTTON_X0 = 301, BUTTON_X1 = 347, BUTTON_Y0 = 400, BUTTON_Y1 = 419;
constexpr int SPEAKER_SILENT_BELOW = 19;   // 18 Hz and less leave the speaker as it is

void load_sprite(panel_sprite which) {
    sprite_record& s = panel_sprites[which];
    std::snprintf(s.name, sizeof s.name, "%s", PANEL_SPRITE_NAMES[which]);
    sprite_load(&s);
}

// A record that holds no pixels was never loaded: its slot number 0 may be someone else's picture.
void unload_sprite(panel_sprite which) {
    if (panel_sprites[which].pixels != nullptr) image_unload_image(panel_sprites[which].slot, IMAGE_UNLOAD_ALL);
}

// Built from the loaded font picture's height, width and pixels, the fixed 6-pixel glyph width and
// the given key.
void set_text_style(int key) {
    const sprite_record& f = panel_sprites[PANEL_FONT];
    panel_text_style = {PANEL_GLYPH_WIDTH, f.height, f.width, key, f.pixels};
}

// At 6 pixels a glyph, "error" is 30 pixels wide and so starts at 320 - 15 = 305.
int centred_x(const char* text) { return 320 - static_cast<int>(std::strlen(text)) * PANEL_GLYPH_WIDTH / 2; }

void put_background(const uint8_t* background, int y, int width, int height) {
    if (background != nullptr) screen_blit(PANEL_X, y, background, 0, 0, width, height, width, -1);
}

}  // namespace

// Loads all three pictures and saves what lies under the progress box, but draws nothing: the box
// first appears on the first step. Returns the one shared state.
progress_panel_state* open_progress_panel(const char* title, int total_steps) {
    progress_panel.steps_taken = 0;
    for (panel_sprite s : {PANEL_FONT, PANEL_PROGRESS, PANEL_MESSAGE}) load_sprite(s);
    const sprite_record& f = panel_sprites[PANEL_FONT];
    // The font picture's top-left pixel becomes the key, or 0 when the font did not load.
    set_text_style(f.pixels != nullptr ? f.pixels[0] : 0);
    // The title is kept as a copy in capitals: callers pass text they cannot have changed.
    std::snprintf(progress_panel.title, sizeof progress_panel.title, "%s", title != nullptr ? title : "");
    for (char* p = progress_panel.title; *p != '\0'; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    progress_panel.total_steps = total_steps;
    const sprite_record& box = panel_sprites[PANEL_PROGRESS];
    // A buffer left by an earlier open is freed before a new one of width times height bytes is
    // taken.
    panel_background = static_cast<uint8_t*>(mfree(panel_background));
    panel_background = static_cast<uint8_t*>(mmalloc(static_cast<size_t>(box.width) * box.height));
    screen_grab(PANEL_X, PROGRESS_Y, panel_background, 0, 0, box.width, box.height, box.width, -1);
    return &progress_panel;
}

// Does nothing while the progress picture is not loaded. The bar is steps_taken / total_steps of
// 180 pixels, rounded and held to 1..180: 3 of 7 gives 77.1 + 0.5, cut to 77; a total of 0 or less
// shows the full bar.
void step_progress_panel() {
    const sprite_record& box = panel_sprites[PANEL_PROGRESS];
    if (box.pixels == nullptr) return;
    ++progress_panel.steps_taken;
    int bar = PROGRESS_BAR_MAX;
    if (progress_panel.total_steps > 0)
        bar = static_cast<int>(std::trunc(static_cast<double>(progress_panel.steps_taken) /
                                              progress_panel.total_steps * PROGRESS_BAR_MAX + 0.5));
    bar = bar < 1 ? 1 : (bar > PROGRESS_BAR_MAX ? PROGRESS_BAR_MAX : bar);
    // Redrawing the whole picture wipes the last bar and text, so each step draws from scratch.
    screen_blit(PANEL_X, PROGRESS_Y, box.pixels, 0, 0, box.width, box.height, box.width, -1);
    for (int x : TICK_X) screen_fill(x, TICK_TOP, 1, TICK_BOTTOM - TICK_TOP + 1, PROGRESS_COLOUR);
    screen_fill(BAR_X, BAR_Y, bar, BAR_HEIGHT, PROGRESS_COLOUR);
    text_item title{centred_x(progress_panel.title), TITLE_Y, progress_panel.title, nullptr};
    text_item version{centred_x(PANEL_VERSION_LINE), VERSION_Y, PANEL_VERSION_LINE, &title};
    text_list_draw(&version, panel_text_style);
    screen_update(PANEL_X, PROGRESS_Y, box.width, box.height);
}

// Restores only the draw target; the display shows it once a later screen_update covers that area.
void close_progress_panel() {
    const sprite_record& box = panel_sprites[PANEL_PROGRESS];
    put_background(panel_background, PROGRESS_Y, box.width, box.height);
    for (panel_sprite s : {PANEL_FONT, PANEL_PROGRESS, PANEL_MESSAGE}) unload_sprite(s);
    panel_sprites = {};
    panel_background = static_cast<uint8_t*>(mfree(panel_background));
}

// A call while a box is already open is dropped, its text included.
void show_message_box(const char* message, const char* second) {
    if (message_box.open) return;
    message_box.open = 1;
    message_box.armed = 0;
    std::snprintf(message_box.message, sizeof message_box.message, "%s", message != nullptr ? message : "");
    std::snprintf(message_box.second, sizeof message_box.second, "%s", second != nullptr ? second : "");
    // A progress panel may be up and holding these records and the text style: the box takes
    // its own copies of the pictures and gives the panel's back when it has drawn.
    const sprite_record panel_box = panel_sprites[PANEL_MESSAGE];
    const sprite_record panel_font = panel_sprites[PANEL_FONT];
    const glyph_strip_font panel_style = panel_text_style;
    load_sprite(PANEL_MESSAGE);
    load_sprite(PANEL_FONT);
    // Key 0 here, not the font's first pixel as in the progress panel.
    set_text_style(0);
    const sprite_record& box = panel_sprites[PANEL_MESSAGE];
    message_box.width = box.width;
    message_box.height = box.height;
    message_box.background = static_cast<uint8_t*>(mfree(message_box.background));
    message_box.background = static_cast<uint8_t*>(mmalloc(static_cast<size_t>(box.width) * box.height));
    screen_grab(PANEL_X, MESSAGE_BOX_Y, message_box.background, 0, 0, box.width, box.height, box.width, -1);
    screen_blit(PANEL_X, MESSAGE_BOX_Y, box.pixels, 0, 0, box.width, box.height, box.width, -1);
    text_item more{centred_x(message_box.second), MESSAGE_SECOND_Y, message_box.second, nullptr};
    text_item text{centred_x(message_box.message), MESSAGE_Y, message_box.message, message_box.second[0] != '\0' ? &more : nullptr};
    text_item title{centred_x(MESSAGE_BOX_TITLE), MESSAGE_TITLE_Y, MESSAGE_BOX_TITLE, &text};
    text_list_draw(&title, panel_text_style);
    screen_update(PANEL_X, MESSAGE_BOX_Y, box.width, box.height);
    // The drawn box stays on screen; only its pictures go, and the panel's records and text style
    // come back as they were.
    unload_sprite(PANEL_MESSAGE);
    unload_sprite(PANEL_FONT);
    panel_sprites[PANEL_MESSAGE] = panel_box;
    panel_sprites[PANEL_FONT] = panel_font;
    panel_text_style = panel_style;
    play_alert_tune();
}

// Works only while a box is open and the pointer is on the button, 301..347 by 400..419 inclusive:
// a call with left set arms it, and a later call with left clear closes the box, restoring and
// showing what lay under it. The right button is ignored.
void message_box_click(int x, int y, int left, int) {
    if (!message_box.open) return;
    if (x < BUTTON_X0 || x > BUTTON_X1 || y < BUTTON_Y0 || y > BUTTON_Y1) return;
    if (left) {
        message_box.armed = 1;
        return;
    }
    if (!message_box.armed) return;
    message_box.armed = 0;
    message_box.open = 0;
    put_background(message_box.background, MESSAGE_BOX_Y, message_box.width, message_box.height);
    screen_update(PANEL_X, MESSAGE_BOX_Y, message_box.width, message_box.height);
    message_box.background = static_cast<uint8_t*>(mfree(message_box.background));
}

// Blocks for 200 + 100 + 300 + 100 + 50 = 750 ms. A note below 19 Hz makes no speaker call, so at
// the {0, 100} entry the 1033 Hz tone sounds on for another 100 ms.
void play_alert_tune() {
    for (const alert_note& note : alert_tune) {
        if (note.frequency >= SPEAKER_SILENT_BELOW) plat_speaker_tone(note.frequency);
        plat_delay_ms(note.duration);
    }
    plat_speaker_tone(0);
}
