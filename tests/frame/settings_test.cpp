// The settings file: its layout, loading a missing, damaged or unreadable file, writing back.
#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/settings.h"
#include "game/startup.h"
#include "platform/platform.h"
#include "support.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Settings = sandbox_test;

// Fills the block with a nonzero byte first, so any field the load leaves untouched would show.
// With no qm_exp.dat in the sandbox folder, the load zeroes the block and then puts the memory
// class it was given (here 2) into detail_level.
TEST_F(Settings, MissingFileGivesZerosAndTheMemoryClass) {
    std::memset(&settings_block, 0x77, sizeof settings_block);
    settings_load(2);
    EXPECT_EQ(settings_block.detail_level, 2);
    EXPECT_EQ(settings_block.mission_kind, 0);
    for (uint8_t option : settings_block.realism_options) EXPECT_EQ(option, 0);
    EXPECT_EQ(settings_block.reserved_setting, 0);
    EXPECT_EQ(settings_block.theater_file_name[0], '\0');
    // The memstack counter is back at zero after the load, so the load keeps no allocation once it
    // returns.
    EXPECT_EQ(mem_current_bytes, 0);
}

// Sets a value in most kinds of field: a float, three strings, a realism byte, device and volume
// bytes, a loadout entry, a calibration record and a double. It then saves, zeroes the block,
// loads with a different memory class and compares byte for byte. reserved_setting is the one set
// field that does not come back.
TEST_F(Settings, WrittenFileReadsBackFieldForField) {
    // As every run writes its settings: after its start read them (here, none).
    settings_load(0);
    // Zeroing the whole block, not just the named fields, gives every byte a known value before
    // the memcmp at the end.
    std::memset(&settings_block, 0, sizeof settings_block);
    settings_block.frame_dt = 0.05f;
    std::strcpy(settings_block.theater_file_name, "theater\\tvx.thr");
    std::strcpy(settings_block.pilot_callsign, "VIPER");
    std::strcpy(settings_block.pilot_name, "JONES");
    settings_block.realism_options[16] = 2;
    settings_block.joystick_kind = 3;
    settings_block.master_volume = 9;
    settings_block.detail_level = 1;
    settings_block.reserved_setting = 77;
    settings_block.loadout_block[8] = {12, 2};
    settings_block.joystick_calibration[2] = {3, 990, 480, 7, 1, 1.5f};
    settings_block.theater_north_offset = 1234567.5;
    settings_block_record saved = settings_block;
    settings_save();
    // 728 bytes is the only length the loader reads: the damage test below refuses every other
    // length. So the save writes the block at exactly that size.
    EXPECT_EQ(read_file(dir.file("qm_exp.dat")).size(), 728u);
    std::memset(&settings_block, 0, sizeof settings_block);
    // Loading with memory class 3 shows that a stored detail level of 1 is kept, not replaced by
    // the class.
    settings_load(3);
    saved.reserved_setting = 0;   // cleared at every load
    EXPECT_EQ(std::memcmp(&settings_block, &saved, sizeof saved), 0);
}

// A stored detail_level of -1 means "use the memory class". The load puts the class it was passed
// (1) in its place, while weather beside it is read as stored.
TEST_F(Settings, StoredDetailLevelMinusOneBecomesTheMemoryClass) {
    settings_block_record s{};
    s.detail_level = -1;
    s.weather = 1;
    // The file is written straight from the record's bytes, so its length is sizeof s. The load
    // accepts it, which ties the record's size to the 728 the loader wants.
    write_file(dir.file("qm_exp.dat"), std::string(reinterpret_cast<char*>(&s), sizeof s));
    settings_load(1);
    EXPECT_EQ(settings_block.detail_level, 1);
    EXPECT_EQ(settings_block.weather, 1);
}

// What a start without a settings file takes, as the bytes the next save writes.
std::string first_start_block(int memory_class) {
    // A bare name: the fixture's current directory is the sandbox folder that dir.file also names.
    // The test at 155 relies on the same thing.
    std::remove("qm_exp.dat");
    // With no file the load leaves zeros plus the memory class. Every fallback to defaults in the
    // tests below must match these bytes exactly.
    settings_load(memory_class);
    return std::string(reinterpret_cast<const char*>(&settings_block), sizeof settings_block);
}

// The installed settings with a value of the player's in every part of the block, so that a
// field read from the wrong place shows.
std::string players_settings() {
    // Starts from the installed file in TORVANE_GAME_DIR and copies at most sizeof s of it. A
    // longer installed file is cut, and a shorter one is zero-filled to a whole record.
    const std::string installed = read_file(std::string(TORVANE_GAME_DIR) + "/qm_exp.dat");
    settings_block_record s{};
    std::memcpy(&s, installed.data(), std::min(installed.size(), sizeof s));
    std::strcpy(s.pilot_callsign, "Anvil");
    std::strcpy(s.pilot_name, "Mira Holt");
    s.mission_kind = 1;
    // Entries below REALISM_SWITCH_COUNT get 1 and the rest get 2. The range test shows both
    // values read back unchanged where they are placed here, so a loaded copy equals the file byte
    // for byte.
    for (int i = 0; i < REALISM_OPTION_COUNT; ++i) s.realism_options[i] = i < REALISM_SWITCH_COUNT ? 1 : 2;
    s.joystick_kind = 2;
    s.cue_volume = 7;
    s.tone_volume = 3;
    s.master_volume = 9;
    // detail_level 1, not -1, so the stored value is read as it is and not swapped for the memory
    // class.
    s.detail_level = 1;
    s.weather = 1;
    s.draw_range_setting = 3;
    s.loadout_changed = 1;
    s.loadout_block[4] = {12, 1};
    s.flight_day = 28;
    s.flight_month = 11;
    s.flight_year = 97;
    s.joystick_calibration[1] = {12, 1000, 511, 8, 1, 1.25f};
    s.throttle_calibration = {3, 40, 600, 1010};
    s.theater_latitude = 0.61;
    s.theater_north_offset = 2500000.0;
    return {reinterpret_cast<const char*>(&s), sizeof s};
}

// The copies of damaged files in the folder, as the disc names them: what a player finds there.
std::set<std::string> kept_copies(const temp_dir& d) {
    // Counts only names that begin with qm_exp and end in .bad, compared case-blind. The original
    // spelling is kept, so a copy in capitals such as QM_EXP1.BAD stays distinct from a lower-case
    // one.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(d.path)) {
        std::string name = entry.path().filename().string();
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // rfind from position 0 can only match at the start, so it is a prefix test. The size
        // check keeps size() - 4 from wrapping before substr.
        if (lower.rfind("qm_exp", 0) == 0 && lower.size() > 4 && lower.substr(lower.size() - 4) == ".bad") names.insert(name);
    }
    return names;
}

// One byte lost or added at every offset, and the file cut at every offset, the empty file among
// them; and a file run on past the block. Each damaged file is made as it is tried: held all at
// once they would leave megabytes of freed blocks behind for the tests that follow.
int for_each_length_damage(const std::string& file,
                           const std::function<void(const std::string& what, const std::string& bytes)>& try_one) {
    // Counts every call so the caller can check the number of damaged files tried against the
    // expected total.
    int count = 0;
    const auto tried = [&](const std::string& what, const std::string& bytes) {
        try_one(what, bytes);
        ++count;
    };
    // For a file of n bytes this makes n one-byte deletions and n cuts. The cut lengths run 0 to
    // n-1, so the empty file is one of them.
    for (size_t at = 0; at < file.size(); ++at) {
        tried("byte " + std::to_string(at) + " deleted", std::string(file).erase(at, 1));
        tried("cut at " + std::to_string(at), file.substr(0, at));
    }
    // Insertion points run from 0 to n inclusive, n+1 of them, each with two byte values. For n =
    // 728 the total with the run-on file is 728*2 + 729*2 + 1 = 2915, the figure checked below.
    for (size_t at = 0; at <= file.size(); ++at)
        for (char inserted : {'\0', '\xA5'})
            tried("byte " + std::to_string(static_cast<uint8_t>(inserted)) + " inserted at " + std::to_string(at),
                  std::string(file).insert(at, 1, inserted));
    tried("100 bytes after the block", file + std::string(100, '\x55'));
    return count;
}

// For every damaged length, three things are checked together. The load reports the file with its
// byte count and sets state damaged. It moves the file to qm_exp.bad intact and leaves no
// qm_exp.dat. The block equals the no-file defaults, which the next save writes. Over some 2900
// files only the failure count and the first failure's description are kept.
TEST_F(Settings, AFileOfAnyOtherLengthIsKeptBesideItAndTheDefaultsUsed) {
    const std::string defaults = first_start_block(2);
    const std::string file = players_settings();
    ASSERT_EQ(file.size(), 728u);
    int failures = 0;
    std::string first_failure;
    const int tried = for_each_length_damage(file, [&](const std::string& what, const std::string& bytes) {
        // Each try starts with no qm_exp.bad, so the copy found afterwards is this file's, kept
        // under the first name.
        std::remove("qm_exp.bad");
        write_file(dir.file("qm_exp.dat"), bytes);
        // Notes are cleared for each file, so exit_report_notes holds only this load's message.
        error_clear_notes();
        settings_load(2);
        const std::string loaded(reinterpret_cast<const char*>(&settings_block), sizeof settings_block);
        const bool said = settings_load_state == settings_file_state::damaged &&
                          exit_report_notes() == "torvane: Settings file of " + std::to_string(bytes.size()) +
                                                     " bytes, not 728, kept as qm_exp.bad and the defaults used: qm_exp.dat\n";
        const bool kept = kept_copies(dir) == std::set<std::string>{"qm_exp.bad"} &&
                          read_file(dir.file("qm_exp.bad")) == bytes && !file_exists(dir.file("qm_exp.dat"));
        // The save runs only after qm_exp.dat was seen to be gone, so the file read next can only
        // be what this save wrote.
        settings_save();
        // Nothing of the damaged file is written back: what a start without one writes.
        const bool written = loaded == defaults && read_file(dir.file("qm_exp.dat")) == defaults;
        if (said && kept && written) return;
        // failures++ == 0 is true only for the first failing file, so only its description is
        // built.
        if (failures++ == 0)
            first_failure = what + (said ? "" : ", not said") + (kept ? "" : ", not kept") + (written ? "" : ", its bytes read");
    });
    EXPECT_EQ(tried, 728 * 2 + 729 * 2 + 1);
    EXPECT_EQ(failures, 0) << "of " << tried << ", the first: " << first_failure;
    // The block's own length is read as it lies.
    write_file(dir.file("qm_exp.dat"), file);
    const std::string last_kept = read_file(dir.file("qm_exp.bad"));
    error_clear_notes();
    settings_load(2);
    EXPECT_EQ(settings_load_state, settings_file_state::read);
    EXPECT_EQ(kept_copies(dir), std::set<std::string>{"qm_exp.bad"});
    EXPECT_EQ(read_file(dir.file("qm_exp.bad")), last_kept);
    EXPECT_EQ(read_file(dir.file("qm_exp.dat")), file);
    EXPECT_EQ(exit_report_notes(), "");
    // The loaded block is the file's bytes exactly, so none of the values players_settings set is
    // clamped on reading.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&settings_block), sizeof settings_block), file);
}

// qm_exp.bad and QM_EXP1.BAD are both taken. The loader treats names case-blind, skips both, and
// keeps the damaged file as qm_exp2.bad: the numbered names come after the bare one.
TEST_F(Settings, AKeptCopyIsNeverWrittenOver) {
    const std::string earlier = "an earlier damaged file";
    write_file(dir.file("qm_exp.bad"), earlier);
    write_file(dir.file("QM_EXP1.BAD"), earlier + ", in capitals");
    // A 500-byte prefix of a good file, the length the message reports.
    const std::string damaged = players_settings().substr(0, 500);
    write_file(dir.file("qm_exp.dat"), damaged);
    error_clear_notes();
    settings_load(2);
    EXPECT_EQ(kept_copies(dir), (std::set<std::string>{"qm_exp.bad", "QM_EXP1.BAD", "qm_exp2.bad"}));
    EXPECT_FALSE(file_exists(dir.file("qm_exp.dat")));
    EXPECT_EQ(read_file(dir.file("qm_exp2.bad")), damaged);
    EXPECT_EQ(read_file(dir.file("qm_exp.bad")), earlier);
    EXPECT_EQ(read_file(dir.file("QM_EXP1.BAD")), earlier + ", in capitals");
    EXPECT_EQ(exit_report_notes(),
              "torvane: Settings file of 500 bytes, not 728, kept as qm_exp2.bad and the defaults used: qm_exp.dat\n");
}

// Takes every name the loader tries: qm_exp.bad and qm_exp1.bad to qm_exp99.bad, 100 in all. Each
// holds its own number, so an overwrite would show.
TEST_F(Settings, ADamagedFileWithNoNameLeftToKeepItUnderStaysAsItIs) {
    write_file(dir.file("qm_exp.bad"), "0");
    for (int n = 1; n < 100; ++n) write_file(dir.file("qm_exp" + std::to_string(n) + ".bad"), std::to_string(n));
    // The defaults are taken before the damaged file is written, because first_start_block removes
    // qm_exp.dat.
    const std::string defaults = first_start_block(2);
    // One byte over the block: 729 bytes, as the message says.
    const std::string damaged = players_settings() + "!";
    write_file(dir.file("qm_exp.dat"), damaged);
    error_clear_notes();
    settings_load(2);
    EXPECT_EQ(settings_load_state, settings_file_state::damaged);
    EXPECT_EQ(kept_copies(dir).size(), 100u);
    // With no free name, the damaged file stays as qm_exp.dat and the block holds the defaults,
    // but state is still damaged.
    EXPECT_EQ(read_file(dir.file("qm_exp.dat")), damaged);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&settings_block), sizeof settings_block), defaults);
    EXPECT_EQ(exit_report_notes(), "torvane: Settings file of 729 bytes, not 728, could not be kept (every name to keep "
                                   "it under is taken): left as it is, the defaults used and not saved: qm_exp.dat\n");
    // The save after such a load writes nothing: qm_exp.dat keeps the damaged bytes and the last
    // numbered copy is untouched.
    settings_save();
    EXPECT_EQ(read_file(dir.file("qm_exp.dat")), damaged);
    EXPECT_EQ(read_file(dir.file("qm_exp99.bad")), "99");
    // The next start that finds a name free keeps it.
    std::remove(dir.file("qm_exp37.bad").c_str());
    settings_load(2);
    EXPECT_EQ(kept_copies(dir).size(), 100u);
    EXPECT_EQ(read_file(dir.file("qm_exp37.bad")), damaged);
    EXPECT_FALSE(file_exists(dir.file("qm_exp.dat")));
}

// Two unreadable cases: a folder named qm_exp.dat, and a file the reader has no permission to
// read. Each time the message carries the system's reason and the defaults are used. The save that
// follows leaves the file as it was and makes no .bad copy.
TEST_F(Settings, AFileThatCannotBeReadIsSaidWithItsReasonAndNeverWrittenOver) {
    const std::string defaults = first_start_block(1);
    // A folder in its place: unreadable to everyone.
    std::filesystem::create_directory(dir.file("qm_exp.dat"));
    write_file(dir.file("qm_exp.dat/inside"), "the player's");
    error_clear_notes();
    settings_load(1);
    EXPECT_EQ(settings_load_state, settings_file_state::unreadable);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&settings_block), sizeof settings_block), defaults);
    EXPECT_EQ(exit_report_notes(),
              "torvane: Could not read settings file (Is a directory): left as it is, the defaults used and not saved: "
              "qm_exp.dat\n");
    settings_save();
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("qm_exp.dat")));
    EXPECT_EQ(read_file(dir.file("qm_exp.dat/inside")), "the player's");
    EXPECT_FALSE(file_exists(dir.file("qm_exp.bad")));
    // Clears the folder so the second case can write a plain file under the same name.
    std::filesystem::remove_all(dir.file("qm_exp.dat"));

    // A file without read permission, read by a user the permission holds for (root reads anything).
    const std::string file = players_settings();
    write_file(dir.file("qm_exp.dat"), file);
    // The folder is opened to all so a child running as another user can reach the file. The file
    // itself gets mode 0200, write but no read for its owner.
    chmod(dir.path.c_str(), 0777);
    chmod(dir.file("qm_exp.dat").c_str(), 0200);
    // Runs in a child so that changing identity does not touch the test process. Root reads any
    // file, so under root the child first drops its groups and takes user and group 65534. If that
    // fails it exits with 3, which the check below reports.
    const child_result r = run_in_child([] {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                               setresuid(65534, 65534, 65534) != 0))
            _exit(3);
        error_clear_notes();
        settings_load(1);
        settings_save();
        // The child passes its load state and notes back through standard output, which the parent
        // reads as r.out.
        std::printf("%d %s", static_cast<int>(settings_load_state), exit_report_notes().c_str());
        // _exit skips the stdio flush, so the text is flushed here or it would be lost.
        std::fflush(stdout);
        _exit(0);
    });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, std::to_string(static_cast<int>(settings_file_state::unreadable)) +
                         " torvane: Could not read settings file (Permission denied): left as it is, the defaults used "
                         "and not saved: qm_exp.dat\n");
    // The child's save wrote nothing: the contents and the 0200 mode are those from before.
    EXPECT_EQ(read_file(dir.file("qm_exp.dat")), file);
    struct stat st {};
    ASSERT_EQ(stat(dir.file("qm_exp.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0200u);
}

// settings_load_state reflects only the current load: damaged for the short file, read after a
// good file replaces it, missing once the file is removed. The earlier damaged load leaves only
// its qm_exp.bad behind.
TEST_F(Settings, AStartAfterAnUnreadableOrDamagedOneReadsItsOwnFile) {
    // Each load says only what it found: a good file after a damaged one is read, and saved.
    write_file(dir.file("qm_exp.dat"), "short");
    settings_load(0);
    ASSERT_EQ(settings_load_state, settings_file_state::damaged);
    const std::string file = players_settings();
    write_file(dir.file("qm_exp.dat"), file);
    settings_load(0);
    EXPECT_EQ(settings_load_state, settings_file_state::read);
    EXPECT_EQ(kept_copies(dir), std::set<std::string>{"qm_exp.bad"});
    EXPECT_EQ(read_file(dir.file("qm_exp.bad")), "short");
    settings_block.cue_volume = 2;
    settings_save();
    settings_block_record written{};
    // Reads the record back from the file to check that the cue_volume changed after loading was
    // saved.
    std::memcpy(&written, read_file(dir.file("qm_exp.dat")).data(), sizeof written);
    EXPECT_EQ(written.cue_volume, 2);
    std::filesystem::remove(dir.file("qm_exp.dat"));
    settings_load(0);
    EXPECT_EQ(settings_load_state, settings_file_state::missing);
}

// Each case writes a record with fields out of range, loads it and checks the values the load puts
// in their place. detail_level starts at 1 in every case, so its -1 rule never applies.
TEST_F(Settings, ValuesOutOfRangeAreReadIntoTheirRange) {
    struct range_case {
        const char* what;
        void (*set)(settings_block_record& s);
        bool (*holds)(const settings_block_record& s);
    };
    constexpr int32_t BIG = INT32_MAX, SMALL = INT32_MIN;
    // As the rows show, volumes outside 0 to 10 read as 5 and detail levels outside 0 to 3 read as
    // 0. An unknown joystick kind or pedals value reads as 0. Loadout counts are clamped
    // (INT32_MAX to 3 here, below zero to 0). Axis and throttle values are held to 0 to 1023, gain
    // to at most 2, and a NaN gain reads as 0.
    const range_case cases[] = {
        {"volumes", [](settings_block_record& s) { s.cue_volume = BIG; s.tone_volume = -1; s.master_volume = 11; },
         [](const settings_block_record& s) { return s.cue_volume == 5 && s.tone_volume == 5 && s.master_volume == 5; }},
        {"volumes at their ends", [](settings_block_record& s) { s.cue_volume = 0; s.tone_volume = 10; s.master_volume = 7; },
         [](const settings_block_record& s) { return s.cue_volume == 0 && s.tone_volume == 10 && s.master_volume == 7; }},
        {"detail above", [](settings_block_record& s) { s.detail_level = 99; }, [](const settings_block_record& s) { return s.detail_level == 0; }},
        {"detail one above", [](settings_block_record& s) { s.detail_level = 4; }, [](const settings_block_record& s) { return s.detail_level == 0; }},
        {"detail at its top", [](settings_block_record& s) { s.detail_level = 3; }, [](const settings_block_record& s) { return s.detail_level == 3; }},
        {"detail just below", [](settings_block_record& s) { s.detail_level = -2; }, [](const settings_block_record& s) { return s.detail_level == 0; }},
        {"detail below", [](settings_block_record& s) { s.detail_level = SMALL; }, [](const settings_block_record& s) { return s.detail_level == 0; }},
        {"device kinds", [](settings_block_record& s) { s.joystick_kind = 200; s.pedals_fitted = 7; s.analog_throttle_fitted = 1; },
         [](const settings_block_record& s) { return s.joystick_kind == 0 && s.pedals_fitted == 0 && s.analog_throttle_fitted == 1; }},
        {"the FCS with WCS stays", [](settings_block_record& s) { s.joystick_kind = 4; }, [](const settings_block_record& s) { return s.joystick_kind == 4; }},
        {"realism bytes",
         [](settings_block_record& s) {
             // As the load treats them, 0xFF in slot 0 reads as 0 and 3 in slot 8 reads as 2. The
             // 1 in slot 7 and the 2 in slot 16 stay.
             s.realism_options[0] = 0xFF;
             s.realism_options[7] = 1;
             s.realism_options[8] = 3;
             s.realism_options[16] = 2;
         },
         [](const settings_block_record& s) {
             return s.realism_options[0] == 0 && s.realism_options[7] == 1 && s.realism_options[8] == 2 && s.realism_options[16] == 2;
         }},
        {"loadout counts", [](settings_block_record& s) { s.loadout_block[0] = {3, BIG}; s.loadout_block[8] = {5, SMALL}; s.loadout_block[4] = {1, 2}; },
         [](const settings_block_record& s) { return s.loadout_block[0].count == 3 && s.loadout_block[8].count == 0 && s.loadout_block[4].count == 2; }},
        {"calibration",
         [](settings_block_record& s) {
             s.joystick_calibration[0] = {SMALL, BIG, -5, 101, 7, NAN};
             s.joystick_calibration[1] = {10, 1000, 500, 5, 2, 9.0f};
             s.throttle_calibration = {BIG, SMALL, 400, 1024};
         },
         [](const settings_block_record& s) {
             const axis_calibration_record& a = s.joystick_calibration[0];
             const axis_calibration_record& b = s.joystick_calibration[1];
             const throttle_calibration_record& t = s.throttle_calibration;
             return a.minimum == 0 && a.maximum == 1023 && a.centre == 0 && a.dead_zone_percent == 0 && a.curve == 0 &&
                    a.gain == 0.0f && b.minimum == 10 && b.maximum == 1000 && b.centre == 500 && b.dead_zone_percent == 5 &&
                    b.curve == 2 && b.gain == 2.0f && t.reference == 1023 && t.idle == 0 && t.detent == 400 && t.full == 1023;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A value-initialised record: every other field is zero, which each field accepts, so only
        // the fields the case sets can change.
        settings_block_record s{};
        s.detail_level = 1;
        c.set(s);
        write_file(dir.file("qm_exp.dat"), std::string(reinterpret_cast<char*>(&s), sizeof s));
        settings_load(2);
        EXPECT_TRUE(c.holds(settings_block));
    }
}

// The clock of a script run starts at 1996-06-15 12:00:00; each row is that many seconds into a
// later day of it, so the date rolls over at the row past midnight.
TEST(ReadClock, WritesTheDateIntoTheSettingsAndReturnsTheSecondsModulo20) {
    virtual_clock();
    constexpr int64_t UNITS = 1800;   // a second
    // Counts the whole days since the clock's start plus one. Every target lies on a later day
    // than now, so each advance below is positive.
    const int64_t day = plat_time_units() / UNITS / 86400 + 1;
    struct clock_case {
        int64_t seconds;   // after 12:00:00 of that day
        int hour, minute, result;
        int days_on;       // the date's day after the day of the run
    };
    // The result is the clock's seconds modulo 20. For example, 3599 s after noon is 12:59:59,
    // giving 19, and 3661 s is 13:01:01, giving 1. 12*3600+62 s is 00:01:02 on the next day,
    // giving 2 with days_on 1.
    const clock_case cases[] = {
        {0, 12, 0, 0, 0},          {1, 12, 0, 1, 0},      {19, 12, 0, 19, 0},         {20, 12, 0, 0, 0},
        {3599, 12, 59, 19, 0},     {3661, 13, 1, 1, 0},   {12 * 3600 - 1, 23, 59, 19, 0}, {12 * 3600 + 62, 0, 1, 2, 1},
    };
    using namespace std::chrono;
    for (const clock_case& c : cases) {
        // The platform clock is moved by a difference, so the advance is the target time minus the
        // current time.
        plat_clock_advance((day * 86400 + c.seconds) * UNITS - plat_time_units());
        // A pattern in every byte makes any extra write show in the memcmp at the end.
        std::memset(&settings_block, 0x5A, sizeof settings_block);
        const settings_block_record before = settings_block;
        // -1 is no valid hour or minute, so the checks prove read_clock set both.
        clock_hour = clock_minute = -1;
        EXPECT_EQ(read_clock(), c.result) << c.seconds;
        // The expected date is the start day moved on by the days passed. chrono's civil calendar
        // handles the month and year ends.
        const year_month_day date{sys_days{1996y / June / 15} + days{day + c.days_on}};
        EXPECT_EQ(settings_block.flight_day, static_cast<int>(static_cast<unsigned>(date.day()))) << c.seconds;
        EXPECT_EQ(settings_block.flight_month, static_cast<int>(static_cast<unsigned>(date.month()))) << c.seconds;
        EXPECT_EQ(settings_block.flight_year, static_cast<int>(date.year())) << c.seconds << ": with the century";
        EXPECT_EQ(clock_hour, c.hour) << c.seconds;
        EXPECT_EQ(clock_minute, c.minute) << c.seconds;
        // Nothing else of the block changes.
        settings_block_record expected = before;
        expected.flight_day = settings_block.flight_day;
        expected.flight_month = settings_block.flight_month;
        expected.flight_year = settings_block.flight_year;
        EXPECT_EQ(std::memcmp(&expected, &settings_block, sizeof expected), 0) << c.seconds;
    }
}

// An index in 0 to count-1 is returned as is, and anything else as 0: with a count of 3, 2 stays
// while 3 and -1 read as 0.
TEST(SettingsIndex, OutOfRangeReadsAsZero) {
    EXPECT_EQ(settings_index(2, 3), 2);
    EXPECT_EQ(settings_index(3, 3), 0);
    EXPECT_EQ(settings_index(-1, 3), 0);
}

}  // namespace
