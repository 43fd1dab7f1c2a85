// The debrief's shot log lines: the golden lines of typical shots, the name tables and the buffer's bound.
#include "control_center/debrief.h"
#include "control_center/pages.h"
#include "control_center/pilot_file.h"
#include "control_center/skp_internal.h"
#include "frame/memstack.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

shot_record shot(float launch, int32_t weapon, uint8_t launcher_side, int32_t launcher_type, int32_t launcher,
                 float mach, float altitude, uint8_t target_side, int32_t target_type, int32_t target, float range,
                 float aspect, float flight, int32_t result, float miss) {
    shot_record s = skp_free_shot();
    s.launch_time = launch;
    s.weapon_type = weapon;
    s.launcher_side = launcher_side;
    s.launcher_type = launcher_type;
    s.launcher_entity = launcher;
    s.launcher_mach = mach;
    s.launcher_altitude = altitude;
    s.target_side = target_side;
    s.target_type = target_type;
    s.target_entity = target;
    s.range = range;
    s.aspect = aspect;
    s.time_of_flight = flight;
    s.result = result;
    s.miss_distance = miss;
    return s;
}

// Formats the shots into a zero-filled buffer of DEBRIEF_SHOT_LOG_SIZE bytes and returns only the
// text before the first zero byte, so the unused tail is dropped and an empty shot list gives "".
std::string log_of(const std::vector<shot_record>& shots) {
    std::string text(DEBRIEF_SHOT_LOG_SIZE, '\0');
    debrief_build_shot_log(text.data(), text.size(), shots);
    return text.c_str();
}

// Each expected line puts every field after a ^t mark with a three-digit number, and the ^f marks
// change with the launcher's and target's sides: side 1 gives ^f05, side 2 gives ^f03, side 3
// gives ^f04, and sides 0 and 7 give ^f02.
TEST(DebriefShotLog, GoldenLines) {
    struct line_case {
        const char* name;
        shot_record s;
        const char* line;
    };
    // Worked numbers: 3725 s shows as 02:05, so whole hours are dropped; a range of 12152.2 shows
    // as 2.00, being divided by 6076.1; an aspect of 1.0 shows as 57.3 and 3.14159 as 180.0, in
    // degrees; an altitude of 850 is padded to "  850"; misses of 10000 and more show as LRG,
    // while 9999 is printed as it is.
    const line_case cases[] = {
        {"the ownship's shot without target, launched at 75 s",
         shot(75.0f, 200, 1, 1, 0, 0.85f, 12000.0f, 0, 0, -1, 0.0f, 0.0f, 3.5f, 8, 1000000.0f),
         " ^t00001:15 ^t044AIM9 ^f05 ^t096F16* ^t1480.85 ^t18412000 ^f02 ^t228NOTGT ^t2800.00 ^t3240.0 ^f02 ^t37600:03 "
         "^t420NOTGT ^t464LRG"},
        {"a fighter's kill of the ownship",
         shot(3725.0f, 202, 2, 103, 5, 1.234f, 850.0f, 1, 1, 0, 12152.2f, 1.0f, 61.0f, 16, 4.6f),
         " ^t00002:05 ^t044AA8 ^f03 ^t096MIG29 ^t1481.23 ^t184  850 ^f05 ^t228F16* ^t2802.00 ^t32457.3 ^f02 ^t37601:01 "
         "^t420KILL ^t4645"},
        {"a wingman's F16 has no star; unknown codes, sides and results",
         shot(0.0f, 999, 7, 1, 3, 0.5f, 100.0f, 3, 456, 40, 6076.1f, 0.0f, 0.0f, 17, 9999.0f),
         " ^t00000:00 ^t044 ^f02 ^t096F16 ^t1480.50 ^t184  100 ^f04 ^t228 ^t2801.00 ^t3240.0 ^f02 ^t37600:00 "
         "^t420UNREC ^t4649999"},
        {"a negative result and a time below zero",
         shot(-5.0f, 207, 1, 1, 0, 0.9f, 5000.0f, 2, 437, 20, 2000.0f, 3.14159f, 12.0f, -1, 10000.0f),
         " ^t00000:00 ^t044MK82 ^f05 ^t096F16* ^t1480.90 ^t184 5000 ^f03 ^t228T62 ^t2800.33 ^t324180.0 ^f02 ^t37600:12 "
         "^t420UNREC ^t464LRG"},
    };
    // The star after F16 appears only when the launcher is entity 0 (the first case), not for
    // entity 3 of the same type.
    for (const auto& c : cases) EXPECT_EQ(log_of({c.s}), c.line) << c.name;
    EXPECT_EQ(log_of({}), "") << "an entry with no shots";
    // With two shots the lines are joined by a single line end, and no line end follows the last.
    EXPECT_EQ(log_of({cases[0].s, cases[1].s}), std::string(cases[0].line) + "\n" + cases[1].line)
        << "lines joined by a line end, none after the last";
}

TEST(DebriefShotLog, TheNameTables) {
    struct name_case {
        int32_t code;
        const char* type;
    };
    const name_case types[] = {{0, "NOTGT"}, {1, "F16"},     {15, "C130"},  {16, ""},      {109, "MIRAG"}, {201, "AIM120"},
                               {211, "B61"}, {303, "ZU23"},  {400, ""},     {406, "SA6"},  {416, ""},      {417, ""},
                               {418, "STANK"}, {455, "SA9"}, {456, ""},     {-1, ""},      {100000, ""}};
    // Codes outside the tables, negative or too large, and gaps inside them such as 16, 400 and
    // 416, all give an empty name.
    for (const auto& c : types) EXPECT_STREQ(debrief_type_name(c.code), c.type) << c.code;
    const char* results[] = {"INFLT", "GIMBL", "MINSP", "RNGR", "MAXT", "MINT",  "FLARE", "HIT",  "NOTGT",
                             "GRND",  "RDRS",  "TONE",  "JAM",  "NOSIG", "ENDM", "CHAFF", "KILL"};
    for (int32_t code = 0; code < 17; ++code) EXPECT_STREQ(debrief_result_name(code), results[code]);
    EXPECT_STREQ(debrief_result_name(17), "UNREC");
    // The text starts as "X" because debrief_object_type_name appends to what the buffer already
    // holds rather than overwriting it.
    char text[16] = "X";
    debrief_object_type_name(text, sizeof text, 1, 0);
    debrief_object_type_name(text, sizeof text, 1, -1);
    debrief_object_type_name(text, sizeof text, 103, 0);
    EXPECT_STREQ(text, "XF16*F16MIG29");
    debrief_object_type_name(text, sizeof text, 201, -1);
    // The 16-byte buffer already holds 13 characters, so only "AI" of AIM120 fits before the
    // terminator.
    EXPECT_STREQ(text, "XF16*F16MIG29AI") << "cut at the text's end";
}

TEST(DebriefShotLog, AHundredShotsOfTheLongestValuesFitTheBuffer) {
    // These are the widest values a flight gives: 3599 s prints as 59:59, and 99.994 nautical
    // miles prints as 99.99, which keeps the range at five characters.
    const shot_record longest = shot(3599.0f, 201, 2, 201, 7, 9.99f, 99999.0f, 1, 201, 9, 99.994f * 6076.1f,
                                     3.1416f, 3599.0f, 13, 9999.0f);
    const std::string line = log_of({longest});
    EXPECT_EQ(line,
              " ^t00059:59 ^t044AIM120 ^f03 ^t096AIM120 ^t1489.99 ^t18499999 ^f05 ^t228AIM120 ^t28099.99 ^t324180.0 ^f02 "
              "^t37659:59 ^t420NOSIG ^t4649999");
    const std::vector<shot_record> shots(SHOT_LOG_MAX, longest);
    const std::string all = log_of(shots);
    // Each of the SHOT_LOG_MAX lines is counted with its line end, and one is subtracted because
    // the last line has none.
    EXPECT_EQ(all.size(), SHOT_LOG_MAX * (line.size() + 1) - 1) << "every line whole";
    EXPECT_LT(all.size(), DEBRIEF_SHOT_LOG_SIZE);

    // Values no flight gives are cut at the buffer's end, never written past it.
    const shot_record absurd = shot(3.0e38f, 201, 2, 201, 7, 3.0e38f, -3.0e38f, 1, 201, 9, 3.0e38f, 3.0e38f, 3.0e38f,
                                    13, -3.0e38f);
    const std::string cut = log_of(std::vector<shot_record>(SHOT_LOG_MAX, absurd));
    EXPECT_EQ(cut.size(), DEBRIEF_SHOT_LOG_SIZE - 1);
}

// The fixture points the page's shot-log box at a local record and clears the pilot file and the
// chosen entry before and after each test, so no test sees another's entries.
struct DebriefBox : sandbox_test {
    gui_text_box_record box{};
    void SetUp() override {
        sandbox_test::SetUp();
        cc_pages.shot_log_text = &box;
        cc_pilot_file = {};
        cc_record_entry = -1;
    }
    void TearDown() override {
        box.text = mfree(box.text);
        cc_pages.shot_log_text = nullptr;
        cc_pilot_file = {};
        cc_record_entry = -1;
        sandbox_test::TearDown();
    }
};

// Entry 1 holds two shots and entry 0 holds none; entry 5 is past both entries. The empty entry
// and the missing entry each leave the box's text null.
TEST_F(DebriefBox, TheSelectedEntrysShotsGoIntoTheShotLogBox) {
    const shot_record s = shot(75.0f, 200, 1, 1, 0, 0.85f, 12000.0f, 0, 0, -1, 0.0f, 0.0f, 3.5f, 8, 1000000.0f);
    cc_pilot_file.entries.push_back({"theater\\tvx.thr", "m1", {}, {}});
    cc_pilot_file.entries.push_back({"theater\\tvx.thr", "m2", {}, {s, s}});
    cc_record_entry = 1;
    debrief_format_shot();
    ASSERT_NE(box.text, nullptr);
    EXPECT_EQ(std::string(box.text), log_of({s, s}));
    cc_record_entry = 0;
    debrief_format_shot();
    EXPECT_EQ(box.text, nullptr) << "an entry without shots empties the box";
    cc_record_entry = 5;
    debrief_format_shot();
    EXPECT_EQ(box.text, nullptr);
}

}  // namespace
