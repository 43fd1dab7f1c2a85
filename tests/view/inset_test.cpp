// The target inset: where it lands, the ring, range bar, closure cursor, candidate symbols and the
// selection box on camera 2's picture, the views and states that draw nothing, and the two
// pictures of the generated game.
#include "frame/image.h"
#include "frame/memstack.h"
#include "sim/te.h"
#include "support.h"
#include "view/inset.h"
#include "view/rle_mask.h"
#include "view/view.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// The picture is square with N pixels a side; the expectations below, such as row 63, 64 rows
// painted and pixel 4095 as the last one, hold only when N is 64.
constexpr int N = INSET_SIDE;
// Background of every test picture: a pixel still equal to SCENE was not touched by the drawing,
// so the value must differ from INSET_COLOUR, from the fill 1 of camera 0 and from each symbol
// value 50 + column.
constexpr uint8_t SCENE = 7;
// Candidate bearings are in radians: 0 is ahead, PI / 2 right, PI behind and -PI / 2 left.
constexpr float PI = std::numbers::pi_v<float>;

// Each symbol of the fixture sheet is filled with 50 + its column, its top left pixel transparent.
uint8_t symbol_value(int column) { return static_cast<uint8_t>(50 + column); }

// Each test draws into a 64 by 64 picture of SCENE, using the 40 by 7 sheet built here and a
// target record. SetUp points the inset globals at these fixture members, and TearDown clears them
// again before the vectors are destroyed.
struct Inset : ::testing::Test {
    fatal_guard guard;
    // Row-major, 40 wide; the columns between the symbols stay 0.
    std::vector<uint8_t> sheet = std::vector<uint8_t>(40 * 7, 0);
    std::vector<uint8_t> picture = std::vector<uint8_t>(N * N, SCENE);
    target_view_record target{};

    void SetUp() override {
        init_memstack();
        // Symbols start at columns 1, 9, 17, 25 and 33. The pixel where r + c == 0 is each
        // symbol's top-left corner, left 0 so it draws as transparent.
        for (int s : {1, 9, 17, 25, 33})
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 7; ++c) sheet[static_cast<size_t>(r * 40 + s + c)] = r + c == 0 ? 0 : symbol_value(s);
        inset_symbol_sheet = {};
        inset_symbol_sheet.width = 40;
        inset_symbol_sheet.height = 7;
        inset_symbol_sheet.pixels = sheet.data();
        // An empty mask draws no ring, so only the bar, the cursor, the symbols and the box reach
        // the picture unless a test compiles a mask.
        inset_mask = {};
        // An active target in the head-up display view at detail 0 with end reason 0 is the one
        // combination of the row table in DrawsOnlyWhenActiveInTheTwoViews that draws at (288,
        // 208).
        target.arrow_shown = 1;
        target.closure = -1.0f;   // the cursor in rows 0 to 6
        vo_view_mode = VIEW_HUD;
        vo_display_detail = 0;
        // Clearing te_block sets te_end_reason to 0; reason 3 stops inset_draw.
        te_block = {};
    }
    void TearDown() override {
        inset_symbol_sheet = {};
        // The words come from compile_rle_mask or inset_open. The static list of MaskPaintsTheRing
        // is unhooked before its test ends, so it never reaches mfree.
        if (inset_mask.words != nullptr) mfree(inset_mask.words);
        inset_mask = {};
        // DrawsOnlyWhenActiveInTheTwoViews points these tables at its own vectors, so they are
        // reset after every test.
        display_pointer_table = {};
        camera_pixels_table = {};
    }
    uint8_t at(int x, int y) const { return picture[static_cast<size_t>(y * N + x)]; }
    // Fields are filled in struct order as picked, kind, bearing and 0. The count grows to cover
    // slot i and is never lowered here.
    void candidate(int i, float bearing, uint8_t kind, uint8_t picked) {
        target.candidates[i] = {picked, kind, bearing, 0};
        target.candidate_count = std::max(target.candidate_count, i + 1);
    }
    // Column 7 onward leaves out the range bar and the cursor in columns 0 to 6, so only the ring
    // and the selection box are counted.
    int colour_count(int from_column) const {
        int n = 0;
        for (int y = 0; y < N; ++y)
            for (int x = from_column; x < N; ++x) n += at(x, y) == INSET_COLOUR;
        return n;
    }
};

// The rows fit x = 288 + 320·x clamped to 1..575 and y = 208 − 240·y clamped to 1..lowest. For
// example, (0.25, -0.5) gives 288 + 80 = 368 and 208 + 120 = 328, and the cockpit's centre 208 is
// held at the lowest allowed row, 160.
TEST_F(Inset, Position) {
    struct row {
        const char* name;
        float x, y;
        int lowest;
        int want_x, want_y;
    };
    // A NaN lands on the low clamp of both axes, giving (1, 1).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const row rows[] = {
        {"centre, head-up display view", 0, 0, 414, 288, 208},
        {"centre, cockpit view: held above the panel", 0, 0, 160, 288, 160},
        {"far left", -1, 0, 414, 1, 208},
        {"far right", 1, 0, 414, 575, 208},
        {"top", 0, 1, 414, 288, 1},
        {"bottom", 0, -1, 414, 288, 414},
        {"far beyond the corner", 1e30f, -1e30f, 414, 575, 414},
        {"far beyond the other corner", -1e30f, 1e30f, 160, 1, 1},
        {"not a number", nan, nan, 414, 1, 1},
        {"a little right of centre and low", 0.25f, -0.5f, 414, 368, 328},
    };
    for (const row& r : rows) {
        const inset_place p = inset_position(r.x, r.y, r.lowest);
        EXPECT_EQ(p.x, r.want_x) << r.name;
        EXPECT_EQ(p.y, r.want_y) << r.name;
    }
}

TEST_F(Inset, WindowTopByView) {
    // Indexed by view mode; only the first two modes have a window top, and -1 means the view has
    // none.
    const int want[VO_VIEW_COUNT] = {240, 0, -1, -1, -1, -1, -1, -1, -1, -1};
    for (int v = 0; v < VO_VIEW_COUNT; ++v) {
        vo_view_mode = static_cast<uint8_t>(v);
        EXPECT_EQ(inset_window_top(), want[v]) << "view " << v;
    }
}

// Column 4 is the bar, painted up from the bottom for fraction·64 rows, clamped to 0..64; for
// example, 0.26 gives 16.64, which becomes 16 rows. Columns 0 to 3 mark the bar's head row and the
// fixed ticks at rows 16, 32 and 48.
TEST_F(Inset, RangeBarAndTicks) {
    struct row {
        float fraction;
        int rows_painted;   // column 4 from row 63 upwards
    };
    for (const row& r : {row{1.0f, 64}, row{0.5f, 32}, row{0.26f, 16}, row{0.0f, 0}, row{-3.0f, 0}, row{7.0f, 64}}) {
        picture.assign(N * N, SCENE);
        target.range_fraction = r.fraction;
        target.closure = 1.0f;   // the cursor in rows 57 to 63, columns 0 to 6
        inset_frame(picture.data(), target);
        // Rows 57 to 63 are left out because the cursor covers them at closure 1.
        for (int y = 0; y < 57; ++y) {
            EXPECT_EQ(at(4, y) == INSET_COLOUR, y >= N - r.rows_painted) << r.fraction << " row " << y;
            const bool head = r.rows_painted > 0 && y == N - r.rows_painted;
            const bool tick = y == 16 || y == 32 || y == 48;
            for (int c = 0; c < 4; ++c) EXPECT_EQ(at(c, y) == INSET_COLOUR, head || tick) << r.fraction << " row " << y;
            EXPECT_EQ(at(5, y), SCENE);
        }
    }
}

TEST_F(Inset, ClosureCursor) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct row {
        float closure;
        int cursor_row;
    };
    // The rows fit a top row of 28 + 32·closure clamped to 0..57: 0.5 gives 44, -0.5 gives 12, and
    // 1 would give 60 but is held at 57. A NaN goes to row 0.
    for (const row& r : {row{0.0f, 28}, row{1.0f, 57}, row{-1.0f, 0}, row{0.5f, 44}, row{-0.5f, 12}, row{40.0f, 57},
                         row{-40.0f, 0}, row{nan, 0}}) {
        picture.assign(N * N, SCENE);
        target.closure = r.closure;
        inset_frame(picture.data(), target);
        for (int y = 0; y < N; ++y)
            EXPECT_EQ(at(6, y) == symbol_value(INSET_CURSOR_COLUMN), y >= r.cursor_row && y < r.cursor_row + 7)
                << r.closure << " row " << y;
        // The sheet's transparent pixel leaves the picture as it was.
        EXPECT_NE(at(0, r.cursor_row), symbol_value(INSET_CURSOR_COLUMN)) << r.closure;
    }
}

// The rows fit a symbol top-left of (32 + 24·sin b, 28 − 24·cos b), a ring of radius 24 about (32,
// 28). The kind picks the sheet column through inset_kind_column.
TEST_F(Inset, CandidatesOnTheRing) {
    struct row {
        const char* name;
        float bearing;
        uint8_t kind;
        int x, y;
    };
    const row rows[] = {
        {"ahead, kind 0", 0.0f, 0, 32, 4},
        {"right, kind 1", PI / 2, 1, 56, 28},
        {"behind, kind 2", PI, 2, 32, 52},
        {"left, kind 3", -PI / 2, 3, 8, 28},
    };
    for (const row& r : rows) {
        picture.assign(N * N, SCENE);
        target.candidate_count = 0;
        candidate(0, r.bearing, r.kind, 0);
        inset_frame(picture.data(), target);
        const uint8_t want = symbol_value(inset_kind_column[r.kind]);
        EXPECT_EQ(at(r.x, r.y), SCENE) << r.name;   // the transparent corner
        // On row 0, dx starts at 1 to skip the transparent corner; on every other row it starts at
        // 0.
        for (int dy = 0; dy < 7; ++dy)
            for (int dx = 1 - (dy > 0); dx < 7; ++dx) ASSERT_EQ(at(r.x + dx, r.y + dy), want) << r.name << " " << dx << "," << dy;
        EXPECT_EQ(at(r.x + 7, r.y + 1), SCENE) << r.name;
        EXPECT_EQ(at(r.x + 1, r.y + 7), SCENE) << r.name;
        EXPECT_EQ(colour_count(7), 0) << r.name << ": no box without a selection";
    }
}

TEST_F(Inset, SelectionBoxGoesToTheLastPicked) {
    candidate(0, PI / 2, 1, 1);   // picked, but a later one is too
    candidate(1, 0.0f, 0, 0);
    candidate(2, PI, 2, 1);
    inset_frame(picture.data(), target);
    // The box round the candidate at (32, 52): rows 50 and 59 over columns 31 to 38, columns 30
    // and 39 over rows 50 to 59.
    for (int y = 0; y < N; ++y)
        for (int x = 7; x < N; ++x) {
            const bool row_edge = (y == 50 || y == 59) && x >= 31 && x <= 38;
            const bool column_edge = (x == 30 || x == 39) && y >= 50 && y <= 59;
            EXPECT_EQ(at(x, y) == INSET_COLOUR, row_edge || column_edge) << x << "," << y;
        }
    // (33, 53) is one pixel inside the symbol at (32, 52), past its transparent corner; the same
    // offset is used at (57, 29) and (33, 5).
    EXPECT_EQ(at(33, 53), symbol_value(inset_kind_column[2]));
    EXPECT_EQ(at(57, 29), symbol_value(inset_kind_column[1])) << "the earlier pick is drawn as a candidate";
    EXPECT_EQ(at(33, 5), symbol_value(inset_kind_column[0]));
}

// Every slot sits ahead at (32, 4) except two. A count of 50 is held to the slots that exist, so
// candidate 0 still draws at the right, and a negative count draws none.
TEST_F(Inset, CandidateCountAndKindOutOfRange) {
    for (int i = 0; i < TARGET_VIEW_CANDIDATES_MAX; ++i) candidate(i, 0.0f, 0, 0);
    target.candidates[0].bearing = PI / 2;   // (56, 28)
    // iff_side is the kind field that candidate() fills.
    target.candidates[1].iff_side = 9;       // no such symbol
    target.candidates[1].bearing = PI;
    target.candidate_count = 50;
    inset_frame(picture.data(), target);
    EXPECT_EQ(at(57, 29), symbol_value(inset_kind_column[0]));
    EXPECT_EQ(at(33, 53), SCENE) << "a kind without a symbol shows nothing";

    picture.assign(N * N, SCENE);
    target.candidate_count = -4;
    inset_frame(picture.data(), target);
    EXPECT_EQ(at(57, 29), SCENE);
    EXPECT_EQ(at(33, 5), SCENE);
}

TEST_F(Inset, MaskPaintsTheRingAndStaysInsideThePicture) {
    std::vector<uint8_t> ring(N * N, 0);
    for (int x = 20; x < 30; ++x) ring[static_cast<size_t>(10 * N + x)] = 5;
    for (int y = 40; y < 44; ++y) ring[static_cast<size_t>(y * N + 61)] = 9;
    mask_mode_off();
    inset_mask = compile_rle_mask(ring.data(), 0, N, N, nullptr);
    target.closure = 1.0f;
    inset_frame(picture.data(), target);
    // The cursor at closure 1 lies in rows 57 to 63 of columns 0 to 6, so this region shows only
    // the mask. Any nonzero ring value, 5 or 9, paints INSET_COLOUR.
    for (int y = 0; y < 57; ++y)
        for (int x = 7; x < N; ++x) EXPECT_EQ(at(x, y) == INSET_COLOUR, ring[static_cast<size_t>(y * N + x)] != 0) << x << "," << y;

    // A list whose runs reach past the picture paints up to its last pixel and no further.
    mfree(inset_mask.words);
    // The expectations show the 3D run leaving the first 4000 pixels as they were and the panel
    // runs painting on from there. The painting stops at pixel N·N − 1 even though the runs ask
    // for 65000 pixels.
    static uint16_t long_run[] = {OP_3D_RUN, 4000, OP_PANEL_RUN, 5000, OP_PANEL_RUN, 60000, OP_END, OVERLAY_END_MARK};
    inset_mask = {long_run, 8};
    // The 256 bytes past the picture detect any write beyond N·N.
    std::vector<uint8_t> guarded(N * N + 256, SCENE);
    inset_frame(guarded.data(), target);
    inset_mask = {};
    EXPECT_EQ(guarded[4095], INSET_COLOUR);
    EXPECT_EQ(guarded[3999], SCENE);
    for (size_t i = N * N; i < guarded.size(); ++i) ASSERT_EQ(guarded[i], SCENE) << i;
}

// inset_draw draws the target into camera 2's picture, then copies its N·N pixels to camera 0 at
// the inset position. Filling camera 0 with 1 makes every copied pixel countable.
TEST_F(Inset, DrawsOnlyWhenActiveInTheTwoViews) {
    std::vector<uint8_t> main(static_cast<size_t>(CAMERA0_WIDTH) * CAMERA0_HEIGHT, 1);
    camera_pixels_table[0] = main.data();
    camera_pixels_table[2] = picture.data();
    display_pointer_table.target_view = &target;
    target.closure = 1.0f;
    const auto main_at = [&](int x, int y) { return main[static_cast<size_t>(y * CAMERA0_WIDTH + x)]; };

    struct row {
        const char* name;
        uint8_t view, shown, detail, end;
        int x, y;   // -1: nothing drawn
    };
    const row rows[] = {
        {"head-up display view", VIEW_HUD, 1, 0, 0, 288, 208},
        {"cockpit view", VIEW_COCKPIT, 1, 0, 0, 288, 160},
        {"inactive", VIEW_HUD, 0, 0, 0, -1, -1},
        {"doubled across", VIEW_HUD, 1, 1, 0, -1, -1},
        {"doubled down", VIEW_HUD, 1, 2, 0, -1, -1},
        {"mission ending", VIEW_HUD, 1, 0, 3, -1, -1},
        {"instruments", VIEW_INSTRUMENT, 1, 0, 0, -1, -1},
        {"large display", VIEW_MFD, 1, 0, 0, -1, -1},
        {"chase", VIEW_CHASE, 1, 0, 0, -1, -1},
        {"weapon", VIEW_WEAPON, 1, 0, 0, -1, -1},
        {"recon", VIEW_RECON, 1, 0, 0, -1, -1},
    };
    for (const row& r : rows) {
        main.assign(main.size(), 1);
        picture.assign(N * N, SCENE);
        vo_view_mode = r.view;
        target.arrow_shown = r.shown;
        vo_display_detail = r.detail;
        te_block.te_end_reason = r.end;
        inset_draw();
        int copied = 0;
        for (uint8_t p : main) copied += p != 1;
        if (r.x < 0) {
            EXPECT_EQ(copied, 0) << r.name;
            EXPECT_EQ(picture[100], SCENE) << r.name << ": camera 2's picture left alone";
            continue;
        }
        EXPECT_EQ(copied, N * N) << r.name;
        EXPECT_EQ(main_at(r.x + 20, r.y + 20), SCENE) << r.name;
        // At closure 1 the cursor sits low, so row 48 of columns 0 to 3 shows the tick. The checks
        // at x − 1 and x + 64 confirm that nothing is copied outside the square.
        EXPECT_EQ(main_at(r.x + 1, r.y + 48), INSET_COLOUR) << r.name << ": the tick at row 48";
        EXPECT_EQ(main_at(r.x, r.y + 16), INSET_COLOUR) << r.name;
        EXPECT_EQ(main_at(r.x - 1, r.y + 16), 1) << r.name;
        EXPECT_EQ(main_at(r.x + 64, r.y + 20), 1) << r.name;
    }
    // TearDown does not reset the detail, so it is put back here.
    vo_display_detail = 0;
}

TEST(InsetPictures, OpenLoadsTheSheetAndRingAndCloseReleasesThem) {
    // inset_open reads its pictures from the generated game's directory.
    scoped_chdir in(TORVANE_GAME_DIR);
    fatal_guard guard;
    init_memstack();
    // The slot table is reset both before and after, so the slot freed by inset_close can be
    // checked on its own.
    image_reset_slots();
    inset_open();
    ASSERT_NE(inset_symbol_sheet.pixels, nullptr);
    EXPECT_GE(inset_symbol_sheet.width, 40);
    EXPECT_GE(inset_symbol_sheet.height, 7);
    // Every symbol has ink, and nothing lies between the symbols.
    for (int s : {1, 9, 17, 25, 33}) {
        int ink = 0;
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c) ink += inset_symbol_sheet.pixels[r * inset_symbol_sheet.width + s + c] != 0;
        EXPECT_GT(ink, 6) << "symbol at column " << s;
        // The column just left of each symbol is 0, so no ink lies between symbols.
        for (int r = 0; r < 7; ++r) EXPECT_EQ(inset_symbol_sheet.pixels[r * inset_symbol_sheet.width + s - 1], 0);
    }
    ASSERT_NE(inset_mask.words, nullptr);

    // The ring paints a thin band: the middle and the corners show the target.
    target_view_record target{};
    std::vector<uint8_t> picture(N * N, SCENE);
    // With a zeroed target, the count and range are 0 and the cursor takes rows 28 to 34 of
    // columns 0 to 6. The middle (36, 32) and the top-right corner, pixel 63, should show the
    // scene.
    inset_frame(picture.data(), target);
    int ring = 0;
    for (uint8_t p : picture) ring += p == INSET_COLOUR;
    EXPECT_GT(ring, 150);
    EXPECT_LT(ring, 800);
    EXPECT_EQ(picture[32 * N + 36], SCENE);
    EXPECT_EQ(picture[63], SCENE);

    // The slot is read first because inset_close clears the sheet.
    const int slot = inset_symbol_sheet.slot;
    inset_close();
    EXPECT_EQ(image_slot_table[static_cast<size_t>(slot)].pixels, nullptr);
    EXPECT_EQ(inset_symbol_sheet.pixels, nullptr);
    EXPECT_EQ(inset_mask.words, nullptr);
    image_reset_slots();
}

}  // namespace
