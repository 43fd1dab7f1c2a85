// The main mission file as the simulation modules read it.
#include "sim/bkp.h"
#include "sim/mission_file.h"
#include "world_fixture.h"

namespace {

using MissionFile = world_fixture;

// bkp_init keeps the time line's hours, minutes and seconds as seconds into the day, so "6 30 0"
// is 6×3600 + 30×60 = 23400, and missing fields read 0, so "2" is 7200. Large values wrap without
// overflowing. 2147483647 hours is 7 modulo 24, and with 30 minutes that gives 27000. -2147483648
// minutes is 1312 modulo 1440, which is 78720 s.
TEST_F(MissionFile, StartTimeAndDatabaseName) {
    struct row {
        const char* name;
        std::string text;
        float start;
    };
    std::string over_long(300, 'x');
    const row table[] = {
        {"CR LF", mission_fixture_text("6 30 0", "cd:w.vmd"), 23400.0f},
        {"LF alone", mission_fixture_text("6 30 0", "cd:w.vmd", "\n"), 23400.0f},
        {"seconds", mission_fixture_text("0 0 17", "cd:w.vmd"), 17.0f},
        {"missing values read 0", mission_fixture_text("2", "cd:w.vmd"), 7200.0f},
        // A start beyond a day, or before one, is that time of its own day.
        {"25 hours", mission_fixture_text("25 0 0", "cd:w.vmd"), 3600.0f},
        {"24 hours", mission_fixture_text("24 0 0", "cd:w.vmd"), 0.0f},
        {"the largest int of hours", mission_fixture_text("2147483647 30 0", "cd:w.vmd"), 27000.0f},
        {"past the largest long", mission_fixture_text("99999999999999999999 0 0", "cd:w.vmd"), 28800.0f},
        {"one hour before the day", mission_fixture_text("-1 0 0", "cd:w.vmd"), 82800.0f},
        {"the most negative int of minutes", mission_fixture_text("0 -2147483648 0", "cd:w.vmd"), 78720.0f},
        {"# before line 5", "T\r\nT\r\n#\r\na\r\nb\r\nc\r\nd\r\ncd:w.vmd\r\n6 30 0\r\n", 0.0f},
        {"over-long title counts as one line", over_long + "\r\nT\r\nc\r\nf\r\n1 0 0\r\n#\r\na\r\nb\r\nc\r\nd\r\ncd:w.vmd\r\n",
         3600.0f},
    };
    // The database named in every row is written once, so only mission.mis changes between rows.
    write("w.vmd", vm_database_bytes({}));
    for (const auto& r : table) {
        write("mission.mis", r.text);
        // bkp_init rereads mission.mis on each call, so mission_start_time reflects only this
        // row's text.
        bkp_init();
        EXPECT_FLOAT_EQ(mission_start_time, r.start) << r.name;
    }
}

TEST_F(MissionFile, HashLineMustStandAlone) {
    // " #" and "# " are not the line: the file then has no "#" line at all.
    for (const char* hash : {" #", "# ", "#x"}) {
        std::string text = mission_fixture_text("6 30 0", "cd:w.vmd");
        // find returns the "\r\n" ahead of the hash line. Adding 2 lands on the "#", and replace
        // swaps that one character for the variant.
        text.replace(text.find("\r\n#\r\n") + 2, 1, hash);
        write("mission.mis", text);
        try {
            bkp_init();
            // Getting here means bkp_init accepted a file without a lone "#" line.
            ADD_FAILURE() << hash;
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, "FILE IO ERROR [BKP]. No # line in main mission file, mission.mis") << hash;
        }
    }
}

// file_name looks up each name by its MISSION_ constant, from the lines after "#". A fresh reader
// per lookup shows that no lookup depends on an earlier one.
TEST_F(MissionFile, ReadersFindTheirNames) {
    write("mission.mis", mission_fixture_text("6 30 0", "cd:w.vmd"));
    const std::pair<int, const char*> names[] = {{MISSION_OWNSHIP_FILE, "cd:m.own"},  {MISSION_AIRCRAFT_FILE, "cd:m.acm"},
                                                 {MISSION_SURFACE_FILE, "cd:m.sem"},  {MISSION_AIR_BASE_FILE, "cd:m.abf"},
                                                 {MISSION_VM_DATABASE_FILE, "cd:w.vmd"}, {MISSION_BMP1, "b1.bmp"},
                                                 {MISSION_RWB3, "r3"}};
    for (const auto& [n, expected] : names) {
        mission_file_reader file("OS");
        EXPECT_EQ(file.file_name(n), expected);
    }
}

// The bracketed tag in every message is the one given to the reader, so each fault names the
// module that read the file.
TEST_F(MissionFile, BadFilesEndWithTheModulesMessage) {
    struct row {
        const char* name;
        std::string text;
        const char* message;
    };
    // This name has 130 characters, more than the reader accepts for a file name.
    const std::string long_name(130, 'n');
    const row table[] = {
        {"no # line", "A\r\nT\r\nc\r\n", "FILE IO ERROR [SE]. No # line in main mission file, mission.mis"},
        {"names cut short", "A\r\n#\r\ncd:m.own\r\n", "FILE IO ERROR [SE]. Missing file name in main mission file, mission.mis"},
        {"name too long", "A\r\n#\r\na\r\nb\r\n" + long_name + "\r\n",
         "FILE IO ERROR [SE]. File name too long in main mission file, mission.mis"},
    };
    for (const auto& r : table) {
        write("mission.mis", r.text);
        try {
            mission_file_reader file("SE");
            // The try covers both construction and the lookup, since either may end in the
            // fatal_error checked below.
            file.file_name(MISSION_SURFACE_FILE);
            ADD_FAILURE() << r.name;
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, r.message) << r.name;
        }
    }
}

// No mission.mis is written here, so construction fails for each tag and each message carries its
// own tag.
TEST_F(MissionFile, MissingFileNamesTheModule) {
    for (const char* tag : {"BKP", "VO", "OS", "AC", "SE"}) {
        try {
            mission_file_reader file(tag);
            ADD_FAILURE() << tag;
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, std::string("FILE IO ERROR [") + tag + "]. Could not open main mission file, mission.mis");
        }
    }
}

// The file has a 200-character line, a line ended by a bare LF, and a line ended by CR LF.
TEST_F(MissionFile, LinesAreCountedAsTheFileHasThem) {
    write("mission.mis", std::string(200, 'a') + "\r\nsecond\nthird\r\n");
    mission_file_reader file("VO");
    char line[MISSION_LINE_SIZE];
    ASSERT_TRUE(file.next(line));
    // The cut line keeps MISSION_LINE_SIZE - 2 characters and last_line_cut reports the cut. The
    // next call gives "second", so the rest of the long line is skipped, not returned as a line of
    // its own.
    EXPECT_EQ(std::strlen(line), static_cast<size_t>(MISSION_LINE_SIZE - 2));
    EXPECT_TRUE(file.last_line_cut());
    ASSERT_TRUE(file.next(line));
    EXPECT_STREQ(line, "second");
    EXPECT_FALSE(file.last_line_cut());
    ASSERT_TRUE(file.next(line));
    EXPECT_STREQ(line, "third");
    // line_number counts the file's lines, three here, one for each call that returned a line.
    EXPECT_EQ(file.line_number(), 3);
    // At the end of the file next returns false.
    EXPECT_FALSE(file.next(line));
}

}  // namespace
