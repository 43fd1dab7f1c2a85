// The multi-function displays: workspaces and pictures, the choice each frame of where the
// displays stand and whether a page must be drawn, the blank faces, and the free text page.
#include "cockpit/mfd.h"

#include "cockpit/bitmap_text.h"
#include "cockpit/mfd_pages.h"
#include "cockpit/rwr_display.h"
#include "frame/draw.h"
#include "frame/error.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "maps/map.h"
#include "view/effects.h"
#include "view/inset.h"
#include "view/overlay.h"
#include "view/view.h"
#include "view/vo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Top-left of the left and right displays in the current view. draw_mfd_page tells the sides apart
// by comparing x with mfd_origin[0].x, so in VIEW_MFD, where both origins are the same, every page
// counts as the left.
std::array<mfd_point, 2> mfd_origin{};
uint8_t mfd_last_view = 0;
std::array<int32_t, 2> mfd_last_page = {MFD_LEFT_START_PAGE, MFD_RIGHT_START_PAGE};
int32_t mfd_last_layout = 0;
// Non-zero means the page being drawn must be painted. Page, layout, panel and record changes set
// it, and the end of each draw_mfd_page clears it.
int32_t mfd_redraw_request = MFD_START_REDRAW;
// The last copy of each record page's display record, compared byte for byte. InitQuo starts at
// index 1, so index 0 is never allocated.
uint8_t* mfd_record_copy[MFD_RECORD_COPY_COUNT] = {};
uint8_t* mfd_background = nullptr;
uint8_t* mfd_map_picture = nullptr;
glyph_strip_font mfd_font_small{}, mfd_font_medium{}, mfd_font_large{};
mfd_page_painter_table mfd_page_painters{draw_radar_mfd, draw_jtids, draw_stores_mfd, draw_nav_mfd, draw_damage_mfd,
                                          draw_tv_mfd, mmd_draw, mmd_draw_large};

namespace {

constexpr int FLIGHT_STATE_RESUME = 1, FLIGHT_STATE_FLYING = 2, FLIGHT_STATE_RESTART = 25;
constexpr int MAP_SIDE = 140;
// The 480-pixel display's first column: the camera image it draws into starts there.
constexpr int LARGE_ORIGIN_X = 80;

mfd_hooks g_hooks{};
// The slots of the pictures loaded at flight start, unloaded by mfd_free_workspaces.
int32_t g_jtids_slots[2] = {-1, -1};

// Where the displays stand in each view that shows them.
struct view_origins {
    uint8_t view;
    mfd_point left, right;
};
constexpr view_origins ORIGINS[3] = {
    {VIEW_COCKPIT, {42, 340}, {456, 340}},
    {VIEW_INSTRUMENT, {42, 100}, {456, 100}},
    {VIEW_MFD, {80, 0}, {80, 0}},
};

// The large face's cut corners: first and last column of rows 0 to 13 and 465 to 479.
struct face_span {
    int16_t x0, x1;
};
constexpr face_span LARGE_TOP_ROWS[14] = {{94, 545}, {92, 548}, {90, 550}, {88, 552}, {87, 553},
                                          {86, 554}, {85, 555}, {84, 556}, {83, 556}, {83, 557},
                                          {82, 557}, {82, 558}, {81, 558}, {81, 558}};
constexpr face_span LARGE_BOTTOM_ROWS[15] = {{81, 559}, {81, 559}, {81, 559}, {82, 558}, {82, 558},
                                             {83, 558}, {83, 557}, {84, 557}, {85, 556}, {86, 555},
                                             {87, 554}, {88, 553}, {89, 551}, {91, 549}, {94, 549}};
constexpr int LARGE_FULL_FIRST_ROW = 14, LARGE_FULL_LAST_ROW = 464;

// Without a flight_state hook, the displays act as in flight.
int32_t current_flight_state() { return g_hooks.flight_state != nullptr ? g_hooks.flight_state() : FLIGHT_STATE_FLYING; }

// A glyph strip from the picture store. The store keeps rows at the picture's own width, which
// is therefore the strip's pitch.
int load_strip(const char* name, int glyph_width, glyph_strip_font* font) {
    // The picture is decoded and then unloaded keeping its pixels, so the font can point at pixels
    // the store still holds. The slot is returned for a later unload.
    const int slot = image_load_image(name);
    image_decode(slot);
    image_unload_image(slot, IMAGE_KEEP_PIXELS);
    *font = {glyph_width, image_get_height(slot), image_get_width(slot), 0, image_get_pixels(slot)};
    return slot;
}

// The page's display record and the copy it is compared with; null when either is missing.
const uint8_t* page_record(int page) {
    switch (page) {
    case MFD_PAGE_RADAR: return reinterpret_cast<const uint8_t*>(display_pointer_table.radar);
    // The JTIDS page is compared against the map record.
    case MFD_PAGE_JTIDS: return reinterpret_cast<const uint8_t*>(display_pointer_table.map);
    case MFD_PAGE_STORES: return reinterpret_cast<const uint8_t*>(display_pointer_table.stores);
    case MFD_PAGE_NAV: return reinterpret_cast<const uint8_t*>(display_pointer_table.nav);
    case MFD_PAGE_DAMAGE: return reinterpret_cast<const uint8_t*>(display_pointer_table.damage);
    default: return nullptr;
    }
}

void paint_record_page(int page, int x, int y, int side, const glyph_strip_font& small_font,
                       const glyph_strip_font& medium_font, const glyph_strip_font& large_font) {
    const uint8_t* record = page_record(page);
    uint8_t* copy = mfd_record_copy[page];
    // With no record or no copy, the request is cleared, so the page reports that nothing was
    // drawn.
    if (record == nullptr || copy == nullptr) {
        mfd_redraw_request = 0;
        return;
    }
    const size_t size = static_cast<size_t>(MFD_RECORD_COPY_SIZE[page]);
    // Any byte difference forces a paint. The copy is refreshed only when painting, so a paint
    // forced by a page or panel change also brings it up to date.
    if (std::memcmp(record, copy, size) != 0) mfd_redraw_request = 1;
    if (mfd_redraw_request == 0) return;
    std::memcpy(copy, record, size);
    clear_mfd_screens(side, MFD_FACE_COLOUR);
    // Layout 1 uses the small displays and steps every font down: radar and JTIDS get small and
    // medium instead of medium and large, and the single-font pages get small instead of large.
    const bool small = cockpit_layout == 1;
    const glyph_strip_font& page_small = small ? small_font : medium_font;
    const glyph_strip_font& page_large = small ? medium_font : large_font;
    const glyph_strip_font& one_font = small ? small_font : large_font;
    const mfd_page_painter_table& p = mfd_page_painters;
    switch (page) {
    case MFD_PAGE_RADAR:
        if (p.radar != nullptr) p.radar(x, y, page_small, page_large);
        break;
    case MFD_PAGE_JTIDS:
        if (p.jtids != nullptr) p.jtids(x, y, page_small, page_large);
        break;
    case MFD_PAGE_STORES:
        if (p.stores != nullptr) p.stores(x, y, one_font);
        break;
    case MFD_PAGE_NAV:
        if (p.nav != nullptr) p.nav(x, y, one_font);
        break;
    // Of the five record pages, only the damage page is left to reach this case.
    default:
        if (p.damage != nullptr) p.damage(x, y, one_font);
        break;
    }
}

// The 480-pixel display draws into camera 0's image, whose first column is the display's.
struct camera_target {
    // Redirects drawing into camera 0's image for as long as this lives. The destructor always
    // puts the saved target and shift back. moved is true only when the redirect took place, which
    // needs both the request and a camera image.
    uint8_t* saved_target = screen_draw_target;
    int32_t saved_shift = screen_draw_shift;
    bool moved = false;
    explicit camera_target(bool move) {
        uint8_t* pixels = camera_pixels_table[0];
        if (!move || pixels == nullptr) return;
        screen_draw_target = pixels;
        screen_draw_shift = LARGE_ORIGIN_X;
        moved = true;
    }
    ~camera_target() {
        screen_draw_target = saved_target;
        screen_draw_shift = saved_shift;
    }
};

void paint_tv_page(int x, int y, int side, const glyph_strip_font& small_font, const glyph_strip_font& large_font) {
    const seeker_record* seeker = display_pointer_table.seeker;
    const bool present = seeker != nullptr && seeker->seeker_kind != 0;
    // With a seeker, the face is cleared to 0 before the redirect, so the clear lands on the
    // screen. Without one, the face-colour clear happens inside the redirect.
    if (present) clear_mfd_screens(side, 0);
    {
        // Only layout 2 at display detail 0 draws the TV page into the camera image.
        const camera_target into_camera(cockpit_layout == 2 && vo_display_detail == 0);
        if (!present) clear_mfd_screens(side, MFD_FACE_COLOUR);
        if (mfd_page_painters.tv != nullptr) mfd_page_painters.tv(x, y, cockpit_layout == 1 ? small_font : large_font);
    }
    // The TV page always reports a draw, so it paints on every call.
    mfd_redraw_request = 1;
}

void paint_map_page(int x, int y) {
    const mfd_page_painter_table& p = mfd_page_painters;
    // The large map is the camera image the panel shows through the display's face, so its cross
    // hairs go there too.
    const camera_target into_camera(cockpit_layout == 2);
    // The map is centred on the first aircraft's east and north. Layout 1 blits the 140-pixel
    // picture at the display. Other layouts pass it to map_large only when the redirect took
    // place.
    if (mfd_map_picture != nullptr && p.map_compose != nullptr && vo_aircraft_count > 0) {
        const entity_position_record& at = vo_position(vo_aircraft[0].entity);
        p.map_compose(mfd_map_picture, at.east, at.north);
        if (cockpit_layout == 1)
            mfd_blit_picture(x, y, 0, 0, MAP_SIDE, mfd_map_picture);
        else if (into_camera.moved && p.map_large != nullptr)
            p.map_large(mfd_map_picture, camera_pixels_table[0]);
    }
    // The cross hairs, four strokes from the edge in to 0.3 and a circle of radius 0.3, are drawn
    // whether or not a map was composed. The page then always reports a draw.
    draw_mfd_line(x, y, 0.0f, -1.0f, 0.0f, -0.3f);
    draw_mfd_line(x, y, 0.0f, 1.0f, 0.0f, 0.3f);
    draw_mfd_line(x, y, -1.0f, 0.0f, -0.3f, 0.0f);
    draw_mfd_line(x, y, 1.0f, 0.0f, 0.3f, 0.0f);
    draw_mfd_circle(x, y, 0.0f, 0.0f, 0.3f);
    mfd_redraw_request = 1;
}

void draw_side(int side, const uint8_t* page, int flag) {
    if (page == nullptr) return;
    const mfd_point& o = mfd_origin[static_cast<size_t>(side)];
    // The side's redraw flag is raised only when draw_mfd_page reports that it painted.
    if (draw_mfd_page(o.x, o.y, *page, mfd_font_small, mfd_font_medium, mfd_font_large) != 0)
        cockpit_redraw_flags[static_cast<size_t>(flag)] = 1;
}

// A new flight, or none, draws both displays afresh from their starting pages.
void forget_drawn_pages() {
    mfd_last_layout = 0;
    mfd_redraw_request = MFD_START_REDRAW;
    mfd_last_page = {MFD_LEFT_START_PAGE, MFD_RIGHT_START_PAGE};
}

}  // namespace

void mfd_set_hooks(const mfd_hooks& hooks) { g_hooks = hooks; }

void mfd_register_draw_hooks() {
    draw_set_hooks({[] { return cockpit_layout; }});
}

// Each call loads the JTIDS symbol strips, opens the RWR display and inset, clears effects and
// forgets the drawn pages. Record copies are allocated on the first call and zeroed on later ones.
void InitQuo() {
    mfd_workspaces_alloc();
    g_jtids_slots[0] = load_strip("cd:cockpit\\jtids.bmp", 15, &jtids_symbol_strip[0]);
    g_jtids_slots[1] = load_strip("cd:cockpit\\bjtids.bmp", 30, &jtids_symbol_strip[1]);
    rwr_display_init();
    inset_open();
    particle_clear_all();
    smoke_reset();
    forget_drawn_pages();
    for (int page = 1; page < MFD_RECORD_COPY_COUNT; ++page) {
        const size_t size = static_cast<size_t>(MFD_RECORD_COPY_SIZE[page]);
        if (mfd_record_copy[page] == nullptr) mfd_record_copy[page] = static_cast<uint8_t*>(cmalloc(size));
        else std::memset(mfd_record_copy[page], 0, size);
    }
    effect_seed_random(EFFECT_SEED);
}

// Undoes InitQuo. With the copies freed, paint_record_page clears its request and paints nothing
// until InitQuo runs again.
void mfd_free_workspaces() {
    mfd_workspaces_free();
    for (int i = 0; i < 2; ++i) {
        if (g_jtids_slots[i] >= 0) image_unload_image(g_jtids_slots[i], IMAGE_UNLOAD_ALL);
        g_jtids_slots[i] = -1;
        jtids_symbol_strip[static_cast<size_t>(i)] = {};
    }
    rwr_display_free();
    inset_close();
    smoke_clear_all();
    forget_drawn_pages();
    for (int page = 1; page < MFD_RECORD_COPY_COUNT; ++page)
        if (mfd_record_copy[page] != nullptr) mfd_record_copy[page] = static_cast<uint8_t*>(mfree(mfd_record_copy[page]));
}

void mfd_load_fonts() {
    load_strip("cd:cockpit\\mfdfnt8.bmp", 6, &mfd_font_small);
    load_strip("cd:cockpit\\mfdfnt10.bmp", 7, &mfd_font_medium);
}

// Must run while view 0's panel is on screen: the background under the left display is grabbed
// here, and clear_mfd_screens later pastes it on both small faces. The map picture and background
// are allocated only once.
void mfd_load_pictures() {
    if (mfd_map_picture == nullptr) mfd_map_picture = static_cast<uint8_t*>(cmalloc(MAP_SIDE * MAP_SIDE));
    mfd_origin = {ORIGINS[0].left, ORIGINS[0].right};
    mfd_last_view = VIEW_COCKPIT;
    mfd_load_fonts();
    if (mfd_background == nullptr) {
        mfd_background = static_cast<uint8_t*>(cmalloc(MFD_SMALL_SIDE * MFD_SMALL_SIDE));
        if (mfd_background == nullptr) raise_fatal("MFD Fatal Error : Unable to allocate memory for MFD\n");
    }
    screen_grab(ORIGINS[0].left.x, ORIGINS[0].left.y, mfd_background, 0, 0, MFD_SMALL_SIDE, MFD_SMALL_SIDE,
                MFD_SMALL_SIDE, -1);
    load_strip("cd:cockpit\\radar.bmp", 15, &radar_symbol_strip[0]);
    load_strip("cd:cockpit\\mfdfnt27.bmp", 18, &mfd_font_large);
    load_strip("cd:cockpit\\bradar.bmp", 30, &radar_symbol_strip[1]);
}

void draw_mfds() {
    const instrument_record* instruments = display_pointer_table.instrument;
    // Nothing is drawn while the instruments are off, with layout 0, or while resuming.
    if (instruments == nullptr || instruments->instruments_on == 0 || cockpit_layout == 0 ||
        current_flight_state() == FLIGHT_STATE_RESUME)
        return;
    // In views without displays, only the view is recorded, so coming back sets the origins again.
    if (vo_view_mode != VIEW_COCKPIT && vo_view_mode != VIEW_INSTRUMENT && vo_view_mode != VIEW_MFD) {
        mfd_last_view = vo_view_mode;
        return;
    }
    if (vo_view_mode != mfd_last_view) {
        // Origins change only when the view does. ORIGINS covers all three views that get past the
        // check above.
        for (const view_origins& o : ORIGINS)
            if (o.view == vo_view_mode) mfd_origin = {o.left, o.right};
        mfd_last_view = vo_view_mode;
    }
    if (vo_view_mode == VIEW_MFD) {
        // Both sides are marked with MFD_FORCED_PAGE, so after leaving this view each side sees a
        // page change and paints, unless its page equals MFD_FORCED_PAGE.
        mfd_last_page = {MFD_FORCED_PAGE, MFD_FORCED_PAGE};
        // As in draw_mfd_view_lamps, a non-zero vo_mfd_side shows the left page.
        const uint8_t* page = vo_mfd_side != 0 ? display_pointer_table.mfd_left_page : display_pointer_table.mfd_right_page;
        if (page == nullptr) return;
        if (draw_mfd_page(mfd_origin[0].x, mfd_origin[0].y, *page, mfd_font_small, mfd_font_medium, mfd_font_large) != 0)
            cockpit_redraw_flags[MFD_LARGE_REDRAW_FLAG] = 1;
        return;
    }
    draw_side(MFD_LEFT, display_pointer_table.mfd_left_page, MFD_LEFT_REDRAW_FLAG);
    draw_side(MFD_RIGHT, display_pointer_table.mfd_right_page, MFD_RIGHT_REDRAW_FLAG);
}

// Returns non-zero when it painted. Drawing is clipped to the face, a square of MFD_SMALL_SIDE in
// layout 1 and MFD_LARGE_SIDE otherwise, and the caller's clip is restored afterwards.
int draw_mfd_page(int x, int y, int page, const glyph_strip_font& small_font, const glyph_strip_font& medium_font,
                  const glyph_strip_font& large_font) {
    // Example: in the cockpit view, x = 42 is the left display and 456 the right.
    int side = x == mfd_origin[0].x ? MFD_LEFT : MFD_RIGHT;
    if (page != mfd_last_page[static_cast<size_t>(side)]) {
        mfd_redraw_request = 1;
        mfd_last_page[static_cast<size_t>(side)] = page;
        mfd_last_layout = cockpit_layout;
    }
    // Layout 2 has one large face, and switching into it forces a paint.
    if (cockpit_layout == 2) {
        side = MFD_LARGE;
        if (mfd_last_layout != 2) mfd_redraw_request = 1;
        mfd_last_layout = 2;
    }
    const screen_rect saved_clip = screen_clip_rect;
    const int size = cockpit_layout == 1 ? MFD_SMALL_SIDE : MFD_LARGE_SIDE;
    screen_clip_rect = {x, x + size - 1, y, y + size - 1};
    if (panel_redrawn_flag != 0) mfd_redraw_request = 1;

    // Outside flight, the data pages paint nothing and report no draw, while the blank and menu
    // pages still clear the face.
    const bool flying = current_flight_state() == FLIGHT_STATE_FLYING;
    switch (page) {
    case MFD_PAGE_BLANK: {
        clear_mfd_screens(side, MFD_FACE_COLOUR);
        const menu_line off{-0.8f, -0.9f, "OFF", nullptr};
        mfd_text(x, y, &off, cockpit_layout == 1 ? small_font : large_font);
        break;
    }
    case MFD_PAGE_RADAR:
    case MFD_PAGE_JTIDS:
    case MFD_PAGE_STORES:
    case MFD_PAGE_NAV:
    case MFD_PAGE_DAMAGE:
        if (flying) paint_record_page(page, x, y, side, small_font, medium_font, large_font);
        else mfd_redraw_request = 0;
        break;
    case MFD_PAGE_TV:
        if (flying) paint_tv_page(x, y, side, small_font, large_font);
        else mfd_redraw_request = 0;
        break;
    case MFD_PAGE_MAP:
        if (flying) paint_map_page(x, y);
        else mfd_redraw_request = 0;
        break;
    case MFD_PAGE_MENU:
        // The menu page only clears the face, and only when a paint is due.
        if (mfd_redraw_request != 0) clear_mfd_screens(side, MFD_FACE_COLOUR);
        break;
    default: break;
    }
    screen_clip_rect = saved_clip;
    const int drew = mfd_redraw_request;
    mfd_redraw_request = 0;
    return drew;
}

// Small faces are restored from the saved panel picture, and colour is ignored. The large face
// fills each row between its cut corners with colour.
void clear_mfd_screens(int side, int colour) {
    if (side == MFD_LEFT || side == MFD_RIGHT) {
        const mfd_point& o = mfd_origin[static_cast<size_t>(side)];
        screen_blit(o.x, o.y, mfd_background, 0, 0, MFD_SMALL_SIDE, MFD_SMALL_SIDE, MFD_SMALL_SIDE, 0);
        return;
    }
    if (side != MFD_LARGE) raise_quo_error("mfd: clear_mfd_screens: out of range value passed", "mfd", 205);
    // Example: row 2 fills columns 90 to 550. Row 470 reads LARGE_BOTTOM_ROWS[470 - 464 - 1] =
    // [5], columns 83 to 558. Rows 14 to 464 run the full width from column 80.
    for (int row = 0; row < MFD_LARGE_SIDE; ++row) {
        if (row < LARGE_FULL_FIRST_ROW)
            draw_hspan(LARGE_TOP_ROWS[row].x0, LARGE_TOP_ROWS[row].x1, row, colour);
        else if (row > LARGE_FULL_LAST_ROW)
            draw_hspan(LARGE_BOTTOM_ROWS[row - LARGE_FULL_LAST_ROW - 1].x0,
                       LARGE_BOTTOM_ROWS[row - LARGE_FULL_LAST_ROW - 1].x1, row, colour);
        else
            draw_hspan(LARGE_ORIGIN_X, LARGE_ORIGIN_X + MFD_LARGE_SIDE - 1, row, colour);
    }
}

void write_mfd_text(const char* text, int side) {
    uint8_t* page = side == MFD_LEFT    ? display_pointer_table.mfd_left_page
                    : side == MFD_RIGHT ? display_pointer_table.mfd_right_page
                                        : nullptr;
    if (side != MFD_LEFT && side != MFD_RIGHT) return;
    // The page switch, the flag and the clear come before the flight-state check, so a resuming or
    // restarting flight still gets a blank text page.
    if (page != nullptr) *page = MFD_PAGE_TEXT;
    cockpit_redraw_flags[static_cast<size_t>(side == MFD_LEFT ? MFD_LEFT_REDRAW_FLAG : MFD_RIGHT_REDRAW_FLAG)] = 1;
    clear_mfd_screens(side, MFD_FACE_COLOUR);
    const int32_t state = current_flight_state();
    if (state == FLIGHT_STATE_RESUME || state == FLIGHT_STATE_RESTART || text == nullptr) return;

    const mfd_point o = mfd_origin[static_cast<size_t>(side)];
    const screen_rect saved_clip = screen_clip_rect;
    screen_clip_rect = {o.x, o.x + MFD_SMALL_SIDE - 1, o.y, o.y + MFD_SMALL_SIDE - 1};
    const size_t length = std::strlen(text);
    size_t at = 0;
    for (int k = 0;; ++k) {
        while (at < length && text[at] == ' ') ++at;
        if (at >= length) break;
        const double v = 0.9 - 0.125 * k;
        const int y = o.y + static_cast<int>(std::trunc((1.0 - v) * MFD_SCALE_SMALL + 0.5));
        // Lines below the display's face would only be clipped away.
        if (y >= o.y + MFD_SMALL_SIDE) break;
        size_t taken = 0, word_end = 0;
        // Takes up to MFD_TEXT_LINE_CHARS characters. word_end remembers the last count after
        // which a space follows.
        while (taken < MFD_TEXT_LINE_CHARS && at + taken < length) {
            ++taken;
            if (text[at + taken] == ' ') word_end = taken;
        }
        // at + taken never passes length, so at the end of the text this reads the terminator.
        const char next = text[at + taken];
        // A line that stopped inside a word ends after the last whole word; a word wider than
        // the line has none and is cut where the line is full.
        if (next != ' ' && next != '\0' && word_end != 0) taken = word_end;
        char line[MFD_TEXT_LINE_CHARS + 1];
        std::memcpy(line, text + at, taken);
        line[taken] = '\0';
        const text_item item{o.x + 6, y, line, nullptr};
        text_list_draw(&item, mfd_font_small);
        at += taken;
    }
    screen_clip_rect = saved_clip;
}
