// Whether a text reads as itself in the glyph-strip fonts, what it reads instead, and a player's
// own text put in a form that does.
#include "frame/glyph_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

TEST(GlyphText, WhichCharactersDrawAsThemselves) {
    const struct {
        int character;
        bool itself;
        const char* drawn;
    } cases[] = {
        {'A', true, "A"},   {'z', true, "Z"},          // a letter in either case shows its capital
        {'0', true, "0"},   {'9', true, "9"},   {' ', true, " "},
        {'-', true, "-"},   {'.', true, "."},   {'\'', true, "'"},  {'\\', true, "\\"}, {':', true, ":"},
        {'<', true, "<"},   {'>', true, ">"},   {'+', true, "+"},   {'?', true, "?"},   {'!', true, "!"},
        {'_', false, "<"},                      // shares the cell of "<"
        {7, false, "\\"},                       // shares the cell of "\"
        {'@', false, "\u00B0"},                 // the display fonts' degree ring
        {13, false, "|"},                       // a line end
        {'/', false, " "},  {',', false, " "},  {'$', false, " "},  {'(', false, " "},  {'"', false, " "},
        {'\t', false, " "}, {0x7F, false, " "}, {0xE9, false, " "}, {0xFF, false, " "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(glyph_draws_itself(c.character), c.itself) << c.character;
        EXPECT_EQ(glyph_text_as_drawn(std::string(1, static_cast<char>(c.character))), c.drawn) << c.character;
    }
}

// Over every byte: the check holds exactly where the text as drawn is the character itself.
TEST(GlyphText, TheCheckAndTheDrawingAgreeOnEveryByte) {
    int itself = 0;
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const std::string capital(1, static_cast<char>(b < 128 ? std::toupper(b) : b));
        EXPECT_EQ(glyph_draws_itself(b), glyph_text_as_drawn(one) == capital) << b;
        EXPECT_EQ(glyph_text_faithful(one), glyph_draws_itself(b)) << b;
        itself += glyph_draws_itself(b) ? 1 : 0;
    }
    // The blank, 10 digits, 26 letters twice, and - . ' \ : < > + ? !
    EXPECT_EQ(itself, 1 + 10 + 52 + 10);
}

TEST(GlyphText, WholeTexts) {
    EXPECT_FALSE(glyph_text_faithful("QM_EXP.DAT IS DAMAGED!"));
    EXPECT_EQ(glyph_text_as_drawn("QM_EXP.DAT IS DAMAGED!"), "QM<EXP.DAT IS DAMAGED!");
    EXPECT_TRUE(glyph_text_faithful("SETTINGS FILE IS DAMAGED!"));
    EXPECT_TRUE(glyph_text_faithful("Failed to load Audio Cues"));
    EXPECT_EQ(glyph_text_as_drawn("Failed to load Audio Cues"), "FAILED TO LOAD AUDIO CUES");
    EXPECT_FALSE(glyph_text_faithful("INPUT/OUTPUT ERROR"));
    EXPECT_EQ(glyph_text_as_drawn("INPUT/OUTPUT ERROR"), "INPUT OUTPUT ERROR");
    EXPECT_TRUE(glyph_text_faithful(""));
    EXPECT_FALSE(glyph_text_faithful(std::string("A\0B", 3)));
}

TEST(GlyphText, APlayersOwnText) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Mira Holt", "Mira Holt"},            // kept as typed: the font shows the capitals
        {"O'Hara-Smith Jr.", "O'Hara-Smith Jr."},
        {"Mira_Holt", "Mira?Holt"},
        {"Tom\xC3\xA1s", "Tom?s"},             // one UTF-8 character, one sign
        {"\xE2\x82\xAC 5", "? 5"},             // three bytes
        {"\xF0\x9F\x98\x80!", "?!"},           // four
        {"a\xFF" "b", "a?b"},                  // a byte of no character
        {"a\xC3", "a?"},                       // a character cut short
        {"a\xC3" "b", "a?b"},
        {"\xC0\xAF", "??"},                    // an overlong form is no character
        {"x@y", "x?y"},
        {"(Ace) #1, $5", "?Ace? ?1? ?5"},
        {"line\rend", "line?end"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(glyph_text_of_players(c.text), c.shown) << c.text;
        EXPECT_TRUE(glyph_text_faithful(glyph_text_of_players(c.text))) << c.text;
    }
}

// Over every text of one and two bytes: what comes out reads as itself, keeps each character that
// did in its place, and is never longer than what went in.
TEST(GlyphText, APlayersOwnTextAlwaysReadsAsItself) {
    int failures = 0;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            const std::string text{static_cast<char>(a), static_cast<char>(b)};
            const std::string shown = glyph_text_of_players(text);
            bool ok = glyph_text_faithful(shown) && !shown.empty() && shown.size() <= text.size();
            if (ok && shown.size() == 2)
                for (size_t i = 0; i < 2; ++i)
                    ok = ok && shown[i] == (glyph_draws_itself(static_cast<unsigned char>(text[i])) ? text[i] : '?');
            // Two bytes become one sign only as one UTF-8 character.
            if (ok && shown.size() == 1) ok = shown == "?" && a >= 0xC2 && a <= 0xDF && (b & 0xC0) == 0x80;
            if (!ok && failures++ < 5) ADD_FAILURE() << a << " " << b << " gave \"" << shown << "\"";
        }
    EXPECT_EQ(failures, 0);
}

}  // namespace
