// The mask compiler: the ops of typical rows, the bank cuts of both placements, the extents and
// every refusal with its text and number.
#include "frame/memstack.h"
#include "support.h"
#include "view/rle_mask.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using runs = std::vector<std::pair<int, int>>;   // {colour, length}
using ops = std::vector<std::pair<int, int>>;    // {op, count}

// Expands {colour, length} runs left to right into one row of bytes; every row built in this file
// sums its lengths to 640, the width that row_ops and the fault cases compile with.
std::vector<uint8_t> row_of(const runs& r) {
    std::vector<uint8_t> row;
    for (auto [colour, length] : r) row.insert(row.end(), static_cast<size_t>(length), static_cast<uint8_t>(colour));
    return row;
}

// Each test starts with a fresh memory stack and the compiler in element mode; the tests that want
// plain mode call mask_mode_off themselves.
struct MaskCompiler : ::testing::Test {
    fatal_guard guard;
    void SetUp() override {
        init_memstack();
        mask_mode_on();
    }
    // Copies the compiled words out and frees the list right away, so no list outlives the call;
    // callers that don't care about extents still give the compiler a place to write them.
    std::vector<uint16_t> compile(const std::vector<uint8_t>& pixels, int width, int height, mask_extents* extents = nullptr) {
        mask_extents scratch{};
        overlay_command_list list = compile_rle_mask(pixels.data(), 0, width, height, extents ? extents : &scratch);
        std::vector<uint16_t> words(list.words, list.words + list.word_count);
        mfree(list.words);
        return words;
    }
    // The ops of a one-row mask between the header and the row end.
    ops row_ops(const runs& r) {
        // A one-row mask always carries the same six header words and four tail words, so only the
        // pairs between them differ; i + 4 < size stops before the tail, so a whole row of key (12
        // words) yields just the pair {24, 160}.
        const std::vector<uint16_t> w = compile(row_of(r), 640, 1);
        ops out;
        EXPECT_GE(w.size(), 10u);
        EXPECT_EQ(std::vector<uint16_t>(w.begin(), w.begin() + 6), (std::vector<uint16_t>{8, 0, 224, 2, 228, 0x5800}));
        EXPECT_EQ(std::vector<uint16_t>(w.end() - 4, w.end()), (std::vector<uint16_t>{12, 0, 16, 0x0ABB}));
        // Each op is two words, an op number and a count.
        for (size_t i = 6; i + 4 < w.size(); i += 2) out.push_back({w[i], w[i + 1]});
        return out;
    }
};

TEST_F(MaskCompiler, RowsCompileToTheirOps) {
    // Colour 14 is element 5 (op 60), 66 the plain panel (op 4), 160 the head-up display (op 40).
    const struct {
        const char* name;
        runs row;
        ops expected;
    } cases[] = {
        {"a whole row of key", {{0, 640}}, {{24, 160}}},
        {"key from column 1, 10 long", {{66, 1}, {0, 10}, {66, 629}}, {{4, 1}, {0, 3}, {20, 1}, {0, 3}, {4, 629}}},
        {"key from column 2, 6 long", {{66, 2}, {0, 6}, {66, 632}}, {{4, 2}, {0, 6}, {4, 632}}},
        {"key from column 0, 3 long", {{0, 3}, {66, 637}}, {{0, 3}, {4, 637}}},
        {"key from column 4, 13 long", {{66, 4}, {0, 13}, {66, 623}}, {{4, 4}, {20, 3}, {0, 1}, {4, 623}}},
        {"odd element, then the panel that ends the row", {{66, 630}, {14, 5}, {66, 5}}, {{4, 630}, {60, 3}, {4, 4}}},
        {"panel ending at an odd column lends to the element", {{66, 7}, {14, 5}, {66, 628}}, {{4, 6}, {60, 3}, {4, 628}}},
        {"a panel run that borrowing empties", {{14, 5}, {66, 1}, {14, 634}}, {{60, 3}, {60, 317}}},
        {"head-up display glass", {{66, 212}, {160, 218}, {66, 210}}, {{4, 212}, {40, 109}, {4, 210}}},
        {"elements 46 to 48 and 20", {{3, 2}, {5, 2}, {6, 2}, {184, 2}, {66, 632}}, {{232, 1}, {236, 1}, {240, 1}, {120, 1}, {4, 632}}},
    };
    // The counts are in each op's own units: op 0 and op 4 count pixels, op 20 and op 24 four
    // pixels, op 40 and the element ops two. Key from column 1 of length 10 becomes 3 + 4 + 3
    // columns. An element of 5 borrows one pixel from the panel run after it: 6 pixels give {60,
    // 3}, leaving a panel of 4, or none at all when that panel run was 1 long.
    for (const auto& c : cases) EXPECT_EQ(row_ops(c.row), c.expected) << c.name;
}

TEST_F(MaskCompiler, PlainModeMakesEveryOtherColourPanel) {
    // In plain mode every non-zero colour, even 7 (which element mode refuses) and 160, is panel:
    // 4 + 3 + 1 gives {4, 8}, and 632 key gives 158 units of op 20.
    mask_mode_off();
    EXPECT_EQ(row_ops({{66, 4}, {7, 3}, {160, 1}, {0, 632}}), (ops{{4, 8}, {20, 158}}));
}

TEST_F(MaskCompiler, ColourTableIsSortedAndMapsToItsOps) {
    // A strictly ascending colour table also rules out a colour listed twice.
    for (int i = 1; i < MASK_COLOUR_COUNT; ++i) EXPECT_LT(mask_colour_table[i - 1].colour, mask_colour_table[i].colour);
    // Flag 0 shares op 40 with the head-up display glass and flag 50 shares op 4 with the plain
    // panel.
    const std::pair<int, int> flag_ops[] = {{0, 40}, {1, 44}, {45, 220}, {46, 232}, {47, 236}, {48, 240}, {50, 4}};
    for (auto [flag, op] : flag_ops) EXPECT_EQ(mask_flag_op(flag), op) << flag;
}

TEST_F(MaskCompiler, ExtentsOfTheKeyArea) {
    std::vector<uint8_t> pixels(640 * 240, 66);
    mask_extents e{};
    compile(pixels, 640, 240, &e);
    // With no key pixel the extents sit at 640, 480 with zero size.
    EXPECT_EQ((std::vector<int>{e.left, e.top, e.width, e.height}), (std::vector<int>{640, 480, 0, 0})) << "no key pixel";
    for (int y = 10; y < 20; ++y)
        for (int x = 100; x < 300; ++x) pixels[static_cast<size_t>(y * 640 + x)] = 0;
    for (int x = 40; x < 60; ++x) pixels[static_cast<size_t>(15 * 640 + x)] = 0;
    compile(pixels, 640, 240, &e);
    // The two areas join: left 40 from row 15's run, right end 300 from the block, so width 260;
    // rows 10 to 19 give top 10 and height 10.
    EXPECT_EQ((std::vector<int>{e.left, e.top, e.width, e.height}), (std::vector<int>{40, 10, 260, 10}));
}

TEST_F(MaskCompiler, BankCutsOfBothPlacements) {
    const std::vector<uint16_t> w = compile(std::vector<uint8_t>(640 * 240, 0), 640, 240);
    // Where each bank op stands: {op, bank} -> {row, column} reached by the runs before it.
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> cuts;
    int row = 0, column = 0;
    // Op 12 ends a row, and its count is the row just finished, so the next row is n + 1; a cut
    // inside a row is reached by 0 and 20 runs, so the walk counts those as well as the whole-row
    // 24.
    for (size_t i = 6; i + 1 < w.size(); i += 2) {
        const int op = w[i], n = w[i + 1];
        if (op == 0) column += n;
        else if (op == 20) column += 4 * n;
        else if (op == 24) column += 640;
        else if (op == 12) row = n + 1, column = 0;
        else if (op == 8 || op == 224) cuts.push_back({{op, n}, {row, column}});
    }
    // The op 8 cuts fall at bytes 65536 (102 * 640 + 256) and 131072 of the half; the op 224 cuts
    // fall at 43008 and 108544, 65536 apart. Both count on from the banks in the header words, 0
    // and 2.
    const std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> expected = {
        {{224, 3}, {67, 128}}, {{8, 1}, {102, 256}}, {{224, 4}, {169, 384}}, {{8, 2}, {204, 512}}};
    EXPECT_EQ(cuts, expected);
}

TEST_F(MaskCompiler, InsetMaskNeverChangesBank) {
    mask_mode_off();
    std::vector<uint8_t> pixels(64 * 64, 0);
    // Every third byte is 9; as 64 is no multiple of 3, the pattern shifts on each row.
    for (int i = 0; i < 64 * 64; i += 3) pixels[static_cast<size_t>(i)] = 9;
    const std::vector<uint16_t> w = compile(pixels, 64, 64);
    int rows = 0;
    // The walk starts after the header, whose own 8 and 224 words would otherwise count; 64 * 64
    // bytes lie far below one 65536-byte bank, so no cut may appear.
    for (size_t i = 6; i + 1 < w.size(); i += 2) {
        EXPECT_NE(w[i], 8);
        EXPECT_NE(w[i], 224);
        rows += w[i] == 12;
    }
    EXPECT_EQ(rows, 64);
    EXPECT_EQ(w[w.size() - 2], 16);
}

TEST_F(MaskCompiler, FaultsAreFatalWithTheirTexts) {
    const struct {
        const char* name;
        runs row;
        const char* message;
        const char* file_name;
        int number;
    } cases[] = {
        {"colour not in the table", {{66, 10}, {7, 2}, {66, 628}}, "Val not found in table, so invalid colour in mask!", "", 207},
        {"glass at an odd column", {{66, 1}, {160, 2}, {66, 637}}, "Hud starts on 1", "", 299},
        {"glass of odd length", {{160, 3}, {66, 637}}, "Hud runcount of:3", "", 299},
        {"odd element before another element", {{14, 5}, {16, 635}}, "Quo debug error", "Linecount=642, i=0", 299},
        {"odd key run before an element", {{0, 3}, {14, 4}, {66, 633}}, "Odd run not followed by a 3D or panel run",
         "row=0, column=3", 299},
    };
    for (const auto& c : cases) {
        // error_value is reset before each case so that a value from an earlier refusal cannot
        // carry over.
        error_value = 0;
        const fatal_error e = fatal_of([&] { compile(row_of(c.row), 640, 1); });
        EXPECT_EQ(e.message, c.message) << c.name;
        EXPECT_EQ(e.file_name, c.file_name) << c.name;
        EXPECT_EQ(e.number, c.number) << c.name;
    }
    error_value = 0;
    // After the refusal of colour 7, error_value holds that colour.
    fatal_of([&] { compile(row_of({{66, 10}, {7, 2}, {66, 628}}), 640, 1); });
    EXPECT_EQ(error_value, 7) << "the report shows the colour";
}

// A mask fragmented past any fixed scratch size still compiles.
TEST_F(MaskCompiler, FragmentedMaskGrowsTheScratch) {
    std::vector<uint8_t> pixels(640 * 240);
    // Runs of two key pixels and two pixels of colour 14 alternate, giving 76800 runs in the half,
    // each needing its own op.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i / 2) % 2 == 0 ? 0 : 14;
    const std::vector<uint16_t> w = compile(pixels, 640, 240);
    EXPECT_GT(w.size() * 2, 204800u);
}

}  // namespace
