// The raise entry points, the exit report's texts and codes, the open-file check and sqrt.
#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "sound/snd.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

struct raise_case {
    const char* name;
    void (*raise)(const char*, const char*, int32_t);
    // Picks the field in the error record the raise fills with its number; the plain raise has
    // none.
    int32_t error_state_record::*word;   // null: no class word
};

const raise_case RAISES[] = {
    {"dorun", raise_dorun_error, &error_state_record::Dorun},
    {"vesk", raise_vesk_error, &error_state_record::Vesk},
    {"halvik", raise_halvik_error, &error_state_record::Halvik},
    {"brosk", raise_brosk_error, &error_state_record::Brosk},
    {"quo", raise_quo_error, &error_state_record::Quo},
    {"plain", raise_error_code, nullptr},
};

TEST(Raise, EachEntryPointRecordsMessageFileNumberAndItsClass) {
    for (const auto& c : RAISES) {
        // A fresh guard per case, under which a raise throws fatal_error instead of ending the
        // process, as the catch below relies on.
        fatal_guard guard;
        try {
            c.raise("something broke", "cd:bmps\\x.bmp", 42);
            // Reached only if the raise came back instead of throwing.
            FAIL() << c.name << " returned";
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, "something broke") << c.name;
            EXPECT_EQ(e.file_name, "cd:bmps\\x.bmp") << c.name;
            EXPECT_EQ(e.number, 42) << c.name;
        }
        for (const auto& other : RAISES) {
            if (other.word == nullptr) continue;
            // Only the raiser's own class word holds 42; every other word is 0.
            EXPECT_EQ(error_state.*other.word, other.word == c.word ? 42 : 0) << c.name << " / " << other.name;
        }
    }
}

TEST(Raise, FatalLeavesTheNumberAtZeroAndCutsLongMessages) {
    fatal_guard guard;
    std::string longer(400, 'x');
    try {
        raise_fatal(longer.c_str());
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.number, 0);
        // Cut to fit the message buffer with its terminator: 400 characters become
        // ERROR_MESSAGE_SIZE − 1.
        EXPECT_EQ(e.message.size(), static_cast<size_t>(ERROR_MESSAGE_SIZE - 1));
    }
}

TEST(Raise, ExitWithCodeIsNumberOneWithTheCode) {
    fatal_guard guard;
    try {
        exit_with_code(3);
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.number, ERR_EXIT);
        // The code passed in travels with the error, apart from its number.
        EXPECT_EQ(e.exit_code, 3);
    }
}

struct report_case {
    int32_t number;
    const char* message;
    const char* file;
    // Put in error_value before the raise; only some texts print it, as numbers 7 and 18 do.
    int32_t value;
    const char* expected;
    int exit_code;
};

// The plain report: one text per number, and the code the process ends with.
const report_case REPORTS[] = {
    {0, "FILE IO ERROR [OS]. Could not open main mission file, x.mis", "", 0,
     "FILE IO ERROR [OS]. Could not open main mission file, x.mis\n", 1},
    {2, "", "", 0, "Zero File Length\n", 1},
    {3, "", "hd:pilots\\a.plt", 0, "File Not Found\nFile Name - pilots\\a.plt\n", 1},
    {3, "", "", 0, "File Not Found\n", 1},
    {7, "", "", 1234, "Insufficient Low Memory\n1234 More Bytes Required!\n", 1},
    {9, "", "", 0, "Insufficient Hard Disc Space\n", 1},
    {11, "", "", 0, "Renderware Error, 0.\n", 1},
    {12, "", "", 5, "Renderware Failed to open, 5.\n", 1},
    {15, "", "cd:fmv\\x.bmp", 0, "Error in BMP file (fmv\\x.bmp)\n", 1},
    {16, "", "", 0, "Error in Picture\n", 1},
    {17, "", "", 0, "VESA call 0 not return 'VESA' id string\n", 1},
    {18, "", "", 7,
     "VESA SuperVGA BIOS - GET SuperVGA INFORMATION failed! (VESA CALL 0x4f00)\nreturned 7.\n", 1},
    {21, "", "", 0, "There appears to be an Error in your BIOS, Please Correct\n", 1},
    {101, "", "cd:models\\f16.rwx", 0, "Failed to load clump, models\\f16.rwx\n", 1},
    {109, "", "", 0, "No Music Hardware\n", 1},
    {111, "", "", 0, "Torvane v1.02d\n\n", 0},
    {201, "", "", 0, "No Theater Files Found in Theaters Directory!\n", 1},
    {210, "a message", "", 0, "a message\n", 1},
    {100, "Attempt to free an unrecorded malloc", "", 0, "Abnormal exit!\nerror number 100\n", 1},
    {20, "", "", 0, "Abnormal exit!\nerror number 20\n", 1},
    {6, "", "", 0, "Abnormal exit!\nerror number 6\n", 1},
    // Names from data files reach the terminal as text: control characters escaped.
    {0, "FILE IO ERROR [AC]. Could not open air base file, a\x1b[2Jb", "", 0,
     "FILE IO ERROR [AC]. Could not open air base file, a\\x1b[2Jb\n", 1},
    {15, "", "cd:fmv\\x\x07\r.bmp", 0, "Error in BMP file (fmv\\x\\x07\\x0d.bmp)\n", 1},
};

TEST(ExitReport, PlainTextsAndCodesByNumber) {
    for (const auto& c : REPORTS) {
        // With no guard the raise ends the process, so it runs in a child whose standard output
        // and exit code are taken.
        child_result r = run_in_child([&] {
            error_reset_state();
            // With the flag at 0 only the plain report is printed.
            verbose_report_flag = 0;
            error_value = c.value;
            raise_error_code(c.message, c.file, c.number);
        });
        EXPECT_EQ(r.out, c.expected) << "number " << c.number;
        EXPECT_EQ(r.exit_code, c.exit_code) << "number " << c.number;
    }
}

struct line_case {
    int32_t number;
    const char* message;
    const char* file;
    const char* expected;
};

// The player's line on standard error: the message on one line, and the file when the message
// does not name it.
const line_case LINES[] = {
    {100, "terrain - damaged .GRP file", "cd:theater\\tvx\\tvx.grp",
     "torvane: terrain - damaged .GRP file: theater\\tvx\\tvx.grp"},
    {0, "Failure in reading font data\n", "cd:bmps/euro.dat", "torvane: Failure in reading font data: bmps/euro.dat"},
    {0, "FILE IO ERROR [OS]. Could not open ownship mission file, theater\\x.own", "",
     "torvane: FILE IO ERROR [OS]. Could not open ownship mission file, theater\\x.own"},
    {3, "image file not found", "fmv\\a.bmp", "torvane: image file not found: fmv\\a.bmp"},
    {101, "render - scripts\\a.rwx: not found", "a.rwx", "torvane: render - scripts\\a.rwx: not found"},
    {6, "You have less than 8 meg!\nYou have no chance of running this!!", "",
     "torvane: You have less than 8 meg! You have no chance of running this!!"},
    {3, "", "hd:pilots\\a.plt", "torvane: pilots\\a.plt"},
    {0, "FILE IO ERROR [BKP]. Could not open VM database file, x\x1b]0;owned\x07\n.vmd", "",
     "torvane: FILE IO ERROR [BKP]. Could not open VM database file, x\\x1b]0;owned\\x07 .vmd"},
    {100, "group - model name too long", "t\x1b[31m.grp", "torvane: group - model name too long: t\\x1b[31m.grp"},
    {18, "", "", ""},
    {ERR_HELP, "", "", ""},
};

TEST(ExitReport, PlayerLineNamesTheFileOnOneEscapedLine) {
    for (const auto& c : LINES) {
        error_reset_state();
        error_state.error_number = c.number;
        std::snprintf(error_state.message, sizeof error_state.message, "%s", c.message);
        std::snprintf(error_state.file_name, sizeof error_state.file_name, "%s", c.file);
        // The file is appended only when the flag is set, and the flag follows whether any file
        // text was given.
        error_state.has_file_name = c.file[0] != '\0';
        EXPECT_EQ(exit_report_line(), c.expected) << c.message;
    }
    error_reset_state();
    for (int code : {0, 3}) {
        // An orderly exit prints no player's line, whatever its code.
        error_state.error_number = ERR_EXIT;
        error_state.exit_code = code;
        EXPECT_EQ(exit_report_line(), "") << code;
    }
    error_reset_state();
}

TEST(ExitReport, OrderlyExitsPrintOnlyForCodeZero) {
    for (int code : {0, 3, 10, 11, 40, 41}) {
        child_result r = run_in_child([&] { exit_with_code(code); });
        // Only code 0 prints the farewell; no code writes to standard error, and each code becomes
        // the process's own.
        EXPECT_EQ(r.out, code == 0 ? "Have A Nice Day\n" : "") << code;
        EXPECT_EQ(r.err, "") << code;
        EXPECT_EQ(r.exit_code, code);
    }
}

TEST(ExitReport, VerbosePartComesFirstInItsOrder) {
    child_result r = run_in_child([] {
        error_reset_state();
        verbose_report_flag = 1;
        // The tracked allocator starts here, so the 100 bytes from mmalloc show as both the peak
        // and the current amount.
        init_memstack();
        void* held = mmalloc(100);
        (void)held;
        error_value = 255;
        error_state.Quo = 204;
        raise_dorun_error("group - 528 no camera in use!", "cd:theater\\tvx\\x.grp", 100);
    });
    // The line of 76 dashes printed between the verbose part and the plain report.
    std::string dashes(76, '-');
    std::string expected =
        "group - 528 no camera in use!\n"
        "File Name - theater\\tvx\\x.grp\n"
        "Dorun Error - 100.\n"
        "Quo Error - 204.\n"
        "Max mem called by kx code     - 100.\n"
        "Current mem called by kx code - 100.\n"
        "Music Driver :- None\n"
        "Value - 255 - 0xff\n\n"
        "\nerrno = ";
    // Only the start and the end are compared, because the text after "errno = " depends on the
    // platform's library.
    ASSERT_EQ(r.out.substr(0, expected.size()), expected);
    std::string tail = "\nTorvane v1.02d\nThe Message Below this line is what will appear in the final version\n" +
                       dashes + "\nAbnormal exit!\nerror number 100\n";
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    EXPECT_EQ(r.exit_code, 1);
}

TEST(ExitReport, TheMusicDriverIsTheOneTheSoundLayerHandsDown) {
    const struct {
        int32_t device;
        bool handed_down;
        const char* line;
    } cases[] = {
        {16, false, "Music Driver :- None\n"},   // before the sound layer starts
        {16, true, "Music Driver :- SB MIX\n"},
        {1, true, "Music Driver :- PC Speaker\n"},
        {0, true, "Music Driver :- None\n"},
    };
    for (const auto& c : cases) {
        child_result r = run_in_child([&] {
            error_reset_state();
            // Earlier hooks are cleared first, so without a registration the report has no driver
            // name and prints None.
            error_set_report_hooks({});
            // Once the sound layer hands its hooks down, device 16 is named "SB MIX", 1 "PC
            // Speaker" and 0 still None.
            if (c.handed_down) snd_register_report_hooks();
            sound_device = c.device;
            verbose_report_flag = 1;
            raise_dorun_error("msg", nullptr, 100);
        });
        EXPECT_NE(r.out.find(c.line), std::string::npos) << c.device << " " << c.handed_down << "\n" << r.out;
    }
}

TEST(ExitReport, VerboseClassWordsInTheirOrderAndTheErrorCodeOfTheRaise) {
    child_result r = run_in_child([] {
        error_reset_state();
        verbose_report_flag = 1;
        init_memstack();
        error_state.Quo = 5;
        error_state.Brosk = 4;
        error_state.Halvik = 3;
        // The words are set out of order; the report prints Vesk, Dorun, Halvik, Brosk, Quo
        // whatever order they were set in.
        error_state.Vesk = 1;
        // The library's error code as the failing call left it, not what the report's own
        // work leaves behind.
        errno = 2;
        // errno is set just before the raise, and the report must print 2, so it reads errno
        // before its own calls can change it.
        raise_dorun_error("msg", nullptr, 100);
    });
    std::string expected =
        "msg\n"
        "Vesk Error - 1.\n"
        "Dorun Error - 100.\n"
        "Halvik Error - 3.\n"
        "Brosk Error - 4.\n"
        "Quo Error - 5.\n"
        "Music Driver :- None\n"
        "Value - 0 - 0x0\n\n"
        "\nerrno = 2\n";
    EXPECT_EQ(r.out.substr(0, expected.size()), expected);
}

TEST(ExitReport, FileOpenFailureOfAModuleIsOnlyItsMessageWithoutTheFlag) {
    child_result plain = run_in_child([] {
        verbose_report_flag = 0;
        raise_fatal("FILE IO ERROR [SE]. Could not open main mission file, a.mis");
    });
    // Without the flag a fatal error's plain report is its message alone; standard error gets the
    // player's line with the prefix.
    EXPECT_EQ(plain.out, "FILE IO ERROR [SE]. Could not open main mission file, a.mis\n");
    EXPECT_EQ(plain.err, "torvane: FILE IO ERROR [SE]. Could not open main mission file, a.mis\n");
    EXPECT_EQ(plain.exit_code, 1);
}

TEST(ExitReport, VerboseFatalErrorShowsItsMessageOnce) {
    child_result r = run_in_child([] {
        error_reset_state();
        verbose_report_flag = 1;
        init_memstack();
        raise_fatal("FILE IO ERROR [SE]. Could not open main mission file, a.mis");
    });
    const std::string message = "FILE IO ERROR [SE]. Could not open main mission file, a.mis\n";
    EXPECT_EQ(r.out.substr(0, message.size()), message);
    // The message is printed once at the top and not again in the plain part.
    EXPECT_EQ(r.out.find(message, 1), std::string::npos) << r.out;
    const std::string tail = "The Message Below this line is what will appear in the final version\n" + std::string(76, '-') + "\n";
    ASSERT_GE(r.out.size(), tail.size());
    // Output ends at the dash line, so the plain text after it, which for number 0 is the message
    // itself, is left out.
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    EXPECT_EQ(r.exit_code, 1);
}

TEST(CheckFilesClosed, NothingOpenIsFine) {
    fatal_guard guard;
    // Closes any file an earlier test left open, so only this test's files are counted.
    file_close_all();
    EXPECT_NO_THROW(check_files_closed());
}

TEST(CheckFilesClosed, TwoLeftOpenAreClosedAndFatalWithTheirCount) {
    temp_dir dir;
    scoped_chdir in(dir.path);
    write_file(dir.file("a.txt"), "a");
    write_file(dir.file("b.txt"), "b");
    fatal_guard guard;
    ASSERT_NE(file_open("a.txt", "rb"), nullptr);
    // Opened by a prefixed, upper-case name, so file_open has to resolve it to b.txt.
    ASSERT_NE(file_open("hd:B.TXT", "rb"), nullptr);
    try {
        check_files_closed();
        FAIL();
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.number, 100);
        EXPECT_EQ(e.message, "not all files closed!");
        // The number of files still open goes into error_value; the raise is of the Dorun class,
        // so its word holds 100.
        EXPECT_EQ(error_value, 2);
        EXPECT_EQ(error_state.Dorun, 100);
    }
    // The check closes the files it found before raising.
    EXPECT_EQ(file_open_count(), 0);
}

TEST(MathErrorHook, SqrtOfNegativeIsRootOfMagnitudeAndNaNIsZero) {
    EXPECT_DOUBLE_EQ(math_sqrt(-4.0), 2.0);
    EXPECT_DOUBLE_EQ(math_sqrt(9.0), 3.0);
    // A NaN gives 0, not NaN.
    EXPECT_DOUBLE_EQ(math_sqrt(std::nan("")), 0.0);
    EXPECT_FLOAT_EQ(math_sqrtf(-2.25f), 1.5f);
    math_exception_record sqrt_error{MATH_DOMAIN_ERROR, "sqrt", -16.0, 0.0, 0.0};
    // The hook handles a sqrt domain error by returning 1 and putting the root of the magnitude,
    // here 4, in retval.
    EXPECT_EQ(math_error_hook(&sqrt_error), 1);
    EXPECT_DOUBLE_EQ(sqrt_error.retval, 4.0);
    math_exception_record log_error{MATH_DOMAIN_ERROR, "log", -1.0, 0.0, 0.0};
    // Domain errors from any function other than sqrt are not handled, and 0 is returned.
    EXPECT_EQ(math_error_hook(&log_error), 0);
    math_exception_record positive{MATH_DOMAIN_ERROR, "sqrt", 4.0, 0.0, 7.0};
    EXPECT_EQ(math_error_hook(&positive), 1);
    // A non-negative argument is still handled, but retval is set to 0, replacing the 7 that was
    // there.
    EXPECT_DOUBLE_EQ(positive.retval, 0.0);
    math_exception_record other_type{3, "sqrt", -1.0, 0.0, 0.0};
    // An error of another type is not handled, even for sqrt.
    EXPECT_EQ(math_error_hook(&other_type), 0);
}

}  // namespace
