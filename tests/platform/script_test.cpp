// Input scripts and the virtual clock: every event kind, refusals, exhaustion and time rules.
#include "platform/internal.h"
#include "platform/platform.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

constexpr int64_t UNITS_PER_TICK = 18;

// Loads the script in a fresh child (the virtual clock starts at 0 there), runs the driver
// and gives back what it printed and how the child ended.
child_result run_script(const std::string& script, const std::function<void()>& driver) {
    // The script is written into a temporary directory and the child loads it from there by its
    // path.
    temp_dir dir;
    std::string path = dir.file("script.txt");
    write_file(path, script);
    return run_in_child([&] {
        real_clock();
        // A refused script prints "refused" and never runs the driver, which is how the load test
        // tells a refusal from a load.
        if (!plat_load_input_script(path.c_str())) {
            std::printf("refused\n");
            return;
        }
        driver();
    });
}

// Brings the virtual clock to the tick and polls, so whatever is due is delivered.
void at_tick(int64_t tick) {
    // Ticks become clock units at 18 a tick, so tick 10 is unit 180; the date test shows 1800
    // units a second, so one tick is 10 ms.
    int64_t target = tick * UNITS_PER_TICK;
    // The clock only moves forward: asking for a tick that has already passed leaves it where it
    // is, so drivers may repeat a tick.
    if (plat_time_units() < target) plat_clock_advance(target - plat_time_units());
    int x, y, b;
    // The mouse read is the poll itself; its values are thrown away, and it is called only so that
    // whatever is due gets delivered.
    plat_mouse_state(&x, &y, &b);
}

// Drains every delivered key word as four hex digits and then prints a bar, so an empty queue
// prints just "|".
void print_words() {
    uint16_t word = 0;
    while (plat_key_get(&word)) std::printf("%04X ", word);
    std::printf("|");
}

TEST(Script, KeysWithTheirPrefixesGiveTheirWords) {
    struct key_case {
        const char* name;
        const char* word;
    };
    // Each key is scripted at tick 10 and read at ticks 9 and 10, so the output always starts with
    // an empty "|"; a key with no word, SCROLLLOCK here, prints "||". Lower-case names and
    // prefixes load the same as upper case.
    const key_case cases[] = {
        {"A", "1E61"},        {"a", "1E61"},          {"SHIFT+A", "1E41"},      {"CTRL+A", "1E01"},
        {"ALT+A", "1E00"},    {"shift+ctrl+F1", "5E00"}, {"SHIFT+F1", "5400"},  {"ALT+F12", "8C00"},
        {"7", "0837"},        {"SHIFT+7", "0826"},    {"ENTER", "1C0D"},        {"KPENTER", "E00D"},
        {"ESC", "011B"},      {"UP", "48E0"},         {"CTRL+LEFT", "73E0"},    {"KP8", "4800"},
        {"PGDN", "51E0"},     {"TAB", "0F09"},        {"GRAVE", "2960"},        {"SCROLLLOCK", ""},
    };
    for (const auto& c : cases) {
        // Each case runs in its own child, so the clock and the key queue start empty every time.
        child_result r = run_script(std::string("10 key ") + c.name + "\n", [] {
            at_tick(9);
            print_words();
            at_tick(10);
            print_words();
        });
        std::string expected = "|";
        if (c.word[0] != '\0') expected.append(c.word).append(" ");
        expected.append("|");
        EXPECT_EQ(r.out, expected) << c.name;
    }
}

TEST(Script, KeyIsReleasedFiveTicksLaterAndHeldKeysRepeat) {
    child_result r = run_script("10 key SHIFT+A\n", [] {
        // Bit 0x02 of the shift flags is set at the press, still set at tick 14, and cleared at
        // tick 15, five ticks later.
        for (int64_t t : {10, 14, 15}) {
            at_tick(t);
            std::printf("%d ", (plat_shift_flags() & 0x02) != 0);
        }
    });
    EXPECT_EQ(r.out, "1 1 0 ");

    // Held from tick 10 to 200: the press, then repeats after 0.5 s at 15 a second.
    r = run_script("10 down A\n200 up A\n300 key B\n", [] {
        int words = 0;
        uint16_t word = 0;
        // Polling every tick up to 250 counts the press at tick 10, then 21 repeats over the 1.4 s
        // from tick 60 to the release at 200: 1 + 1.4 × 15 = 22. The B at tick 300 is never
        // reached.
        for (int64_t t = 0; t <= 250; ++t) {
            at_tick(t);
            while (plat_key_get(&word)) ++words;
        }
        std::printf("%d", words);
    });
    EXPECT_EQ(r.out, "22");
}

TEST(Script, FlushDiscardsWhatWasDelivered) {
    child_result r = run_script("10 key A\n10 key B\n20 key C\n", [] {
        // By tick 12 both words from tick 10 have been delivered, so the flush drops A and B, and
        // C from tick 20 is the only word left.
        at_tick(12);
        plat_key_flush();
        at_tick(20);
        print_words();
    });
    EXPECT_EQ(r.out, "2E63 |");
}

TEST(Script, MouseEvents) {
    const char* script =
        "10 mouse 100 200\n"
        "20 click 300 400\n"
        "40 click 5 6 right\n"
        "60 mousedown 7 8\n"
        "70 mouseup 9 10\n"
        "80 mousedown 1 1 right\n"
        "90 mouseup 2 2 right\n"
        "100 mouse 700 -5\n";
    child_result r = run_script(script, [] {
        // Buttons are a bit mask, left 1 and right 2. Ticks 29 and 30 show that a click holds its
        // button for ten ticks and lifts it at the eleventh. Tick 65 shows that a mousedown holds
        // until its mouseup. The last move is clamped to 639,0.
        for (int64_t t : {10, 20, 29, 30, 40, 50, 60, 65, 70, 80, 90, 100}) {
            at_tick(t);
            int x, y, b;
            plat_mouse_state(&x, &y, &b);
            std::printf("%lld:%d,%d,%d ", static_cast<long long>(t), x, y, b);
        }
    });
    EXPECT_EQ(r.out,
              "10:100,200,0 20:300,400,1 29:300,400,1 30:300,400,0 40:5,6,2 50:5,6,0 60:7,8,1 65:7,8,1 "
              "70:9,10,0 80:1,1,2 90:2,2,0 100:639,0,0 ");
}

// A driver counts presses and releases between reads: a click quicker than the polls is still
// seen pressed and then released, each where it happened, and in the order it happened.
TEST(Script, QuickClicksAreLatchedUntilPolled) {
    struct latch_case {
        const char* what;
        const char* script;     // every event at tick 10
        bool reset;             // a driver reset before the first poll
        const char* polls;      // x,y,buttons of three polls
    };
    // A press and a release in one tick show as the press on the first poll and the release on the
    // next. Later events in the same tick wait their turn, so the second tap only appears on the
    // third poll. Two presses in one tick merge into the mask 3.
    const latch_case cases[] = {
        {"a tap", "10 tap 50 410\n", false, "50,410,1 50,410,0 50,410,0 "},
        {"a right tap", "10 tap 5 6 right\n", false, "5,6,2 5,6,0 5,6,0 "},
        {"two taps in one tick", "10 tap 50 410\n10 tap 60 420\n", false, "50,410,1 50,410,0 60,420,1 "},
        {"down and up in one tick", "10 mousedown 7 8\n10 mouseup 9 10\n", false, "7,8,1 9,10,0 9,10,0 "},
        {"the pointer moves on after a tap", "10 tap 50 410\n10 mouse 300 300\n", false, "50,410,1 50,410,0 300,300,0 "},
        {"two buttons pressed at once are seen at once", "10 mousedown 1 1\n10 mousedown 2 2 right\n", false,
         "2,2,3 2,2,3 2,2,3 "},
        {"a left tap while the right is held", "10 mousedown 1 1 right\n10 tap 3 3\n", false, "3,3,3 3,3,2 3,3,2 "},
        {"a reset forgets what was not read", "10 tap 50 410\n", true, "50,410,0 50,410,0 50,410,0 "},
    };
    for (const auto& c : cases) {
        child_result r = run_script(c.script, [&] {
            // Jumps straight to tick 10 without polling the mouse.
            plat_clock_advance(10 * UNITS_PER_TICK);
            plat_key_available();   // a keyboard poll delivers the events and leaves the mouse unread
            // The reset drops any press that was latched but not yet read, so the tap is never
            // seen.
            if (c.reset) plat_mouse_reset();
            for (int poll = 0; poll < 3; ++poll) {
                int x, y, b;
                plat_mouse_state(&x, &y, &b);
                std::printf("%d,%d,%d ", x, y, b);
            }
        });
        EXPECT_EQ(r.out, c.polls) << c.what;
    }
}

TEST(Script, GamePortAxesAndButtons) {
    child_result r = run_script("10 axis stickx 1\n10 axis throttle 1001\n20 button 3 down\n30 button 3 up\n"
                                "40 axis rudder 500\n40 button 4 down\n",
                                [] {
                                    for (int64_t t : {10, 20, 30, 40}) {
                                        at_tick(t);
                                        int counts[4] = {-1, -1, -1, -1};
                                        // The return value is a mask of the axes that have a
                                        // value. 9 means the stick x and the throttle (bits 1 and
                                        // 8), and 13 adds the rudder (bit 4) once it is set at
                                        // tick 40. An axis without a value reads 0. Button n reads
                                        // as bit n−1, so button 3 gives 4 and button 4 gives 8.
                                        int answered = plat_joystick_read(15, counts);
                                        std::printf("%d:%d,%d,%d,%d,%d,%d ", answered, counts[0], counts[1],
                                                    counts[2], counts[3], plat_joystick_buttons(),
                                                    static_cast<int>(t));
                                    }
                                });
    EXPECT_EQ(r.out, "9:1,0,0,1001,0,10 9:1,0,0,1001,4,20 9:1,0,0,1001,0,30 13:1,0,500,1001,8,40 ");
}

TEST(Script, DumpWritesThePresentedFrameAsAnEightBitBmp) {
    temp_dir out;
    child_result r = run_script("10 dump frame_one\n", [&] {
        // Set inside the child before the dump event is due, and the file lands in that directory.
        setenv("TORVANE_DUMP_DIR", out.path.c_str(), 1);
        uint8_t* memory = plat_display_memory();
        memory[0] = 7;                                       // top left
        memory[(PLAT_SCREEN_H - 1) * PLAT_SCREEN_W] = 9;     // bottom left
        // Components are 6-bit: entry 7 becomes full red and entry 9 full blue.
        uint8_t rgb[6] = {63, 0, 0, 0, 0, 63};
        plat_dac_write(7, 1, rgb);
        plat_dac_write(9, 1, rgb + 3);
        at_tick(10);
    });
    std::string bmp = read_file(out.file("frame_one.bmp"));
    // Pixels start after the 14-byte file header, the 40-byte info header and 256 four-byte
    // palette entries: 14 + 40 + 1024 = 1078, whose low byte 54 is what offset 10 must hold.
    const size_t data = 14 + 40 + 1024;
    ASSERT_EQ(bmp.size(), data + PLAT_SCREEN_W * PLAT_SCREEN_H) << r.out;
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<uint8_t>(bmp[10]), data & 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(bmp[28]), 8);   // bits per pixel
    // Palette entries are blue, green, red: the 6-bit values times 4.
    EXPECT_EQ(static_cast<uint8_t>(bmp[54 + 7 * 4 + 2]), 252);
    EXPECT_EQ(static_cast<uint8_t>(bmp[54 + 9 * 4 + 0]), 252);
    // Rows are stored bottom first.
    EXPECT_EQ(static_cast<uint8_t>(bmp[data]), 9);
    EXPECT_EQ(static_cast<uint8_t>(bmp[data + (PLAT_SCREEN_H - 1) * PLAT_SCREEN_W]), 7);
}

TEST(Script, DumpGoesToTheWorkingDirectoryByDefault) {
    temp_dir out;
    child_result r = run_script("5 dump shot\n", [&] {
        // With the variable unset, the dump goes to the current directory, which is changed to the
        // temporary one only inside the child.
        unsetenv("TORVANE_DUMP_DIR");
        scoped_chdir in(out.path);
        at_tick(5);
    });
    EXPECT_TRUE(file_exists(out.file("shot.bmp"))) << r.out;
}

// The close handler prints the tick and exits the child with code 0, so nothing after the close
// event runs.
void closed() {
    std::printf("closed at %lld\n", static_cast<long long>(plat_ticks()));
    std::fflush(stdout);
    std::exit(0);
}

TEST(Script, CloseRunsTheCloseHandlerWhenDue) {
    child_result r = run_script("30 close\n", [] {
        plat_set_close_handler(closed);
        // The close at tick 30 is not yet due at tick 29.
        at_tick(29);
        std::printf("open ");
        at_tick(30);
        // This is never printed, because the handler exits at tick 30.
        std::printf("still open");
    });
    EXPECT_EQ(r.out, "open closed at 30\n");
    EXPECT_EQ(r.exit_code, 0);
}

TEST(Script, BadScriptsAreRefusedGoodOnesLoad) {
    struct load_case {
        const char* script;
        bool loads;
    };
    // Blank lines, comments and CRLF endings are fine, and events may share a tick, but a time
    // earlier than the line before is refused. A missing or extra argument refuses the script. So
    // do an unknown key, prefix, event, button name or axis name, an axis value outside 1 to 1001,
    // a button outside 1 to 4, and a dump name with a slash.
    const load_case cases[] = {
        {"", true},
        {"\n   \n# a comment\n10 key A\r\n10 key B\n", true},
        {"10 click 1 2 right\n11 mousedown 3 4 right\n12 mouseup 3 4\n", true},
        {"10 tap 1 2\n10 tap 3 4 right\n", true},
        {"10 tap 1\n", false},
        {"10 axis sticky 1001\n10 button 1 down\n10 button 4 up\n10 dump a-b_c.1\n10 close\n", true},
        {"20 key A\n10 key B\n", false},
        {"-1 key A\n", false},
        {"x key A\n", false},
        {"10\n", false},
        {"10 key\n", false},
        {"10 key A B\n", false},
        {"10 key NOSUCHKEY\n", false},
        {"10 key SHIFT+\n", false},
        {"10 key META+A\n", false},
        {"10 jump\n", false},
        {"10 mouse 1\n", false},
        {"10 mouse 1 2 right\n", false},
        {"10 click 1 2 middle\n", false},
        {"10 click a 2\n", false},
        {"10 axis stickx 0\n", false},
        {"10 axis stickx 1002\n", false},
        {"10 axis twist 5\n", false},
        {"10 button 0 down\n", false},
        {"10 button 5 down\n", false},
        {"10 button 1 sideways\n", false},
        {"10 dump ../escape\n", false},
        {"10 dump a/b\n", false},
        {"10 dump\n", false},
        {"10 close now\n", false},
    };
    for (const auto& c : cases) {
        child_result r = run_script(c.script, [] { std::printf("loaded\n"); });
        EXPECT_EQ(r.out, c.loads ? "loaded\n" : "refused\n") << c.script;
    }
}

TEST(Script, ExhaustedWhenABlockingWaitHasNothingLeft) {
    child_result r = run_script("10 key A\n", [] {
        // The first wait returns A's word. The second has no event left, so the child exits with
        // code 2 before "returned" prints. The flush makes sure the first word reaches the output
        // before that exit.
        std::printf("%04X ", plat_key_wait());
        std::fflush(stdout);
        plat_key_wait();
        std::printf("returned");
    });
    EXPECT_EQ(r.out, "1E61 ");
    EXPECT_EQ(r.exit_code, 2);
}

TEST(Script, ExhaustedSixThousandTicksAfterTheLastEvent) {
    // The release five ticks after the key is not an event of the file.
    child_result r = run_script("10 key A\n", [] {
        // The script runs out 6000 ticks after its last event at tick 10. The child is still alive
        // at tick 6010, and one tick more ends it with code 2.
        at_tick(6010);
        std::printf("alive ");
        std::fflush(stdout);
        plat_clock_advance(UNITS_PER_TICK);
        std::printf("still alive");
    });
    EXPECT_EQ(r.out, "alive ");
    EXPECT_EQ(r.exit_code, 2);
}

TEST(Script, ExhaustionIsReportedOnStandardError) {
    temp_dir dir;
    std::string path = dir.file("script.txt");
    write_file(path, "1 key A\n");
    // This is a death test rather than run_script, so the message on standard error can be
    // matched. The loop keeps waiting until exhaustion ends the process.
    EXPECT_EXIT(
        {
            real_clock();
            plat_load_input_script(path.c_str());
            for (;;) plat_key_wait();
        },
        ::testing::ExitedWithCode(2), "input script exhausted");
}

// Counts calls to count_tick, the timer callback started below.
int64_t g_timer_calls = 0;
void count_tick() { ++g_timer_calls; }

TEST(VirtualClock, WaitsPollsAndTheTimerMoveItByTheirRules) {
    // The later events keep the script from running out while the waits are measured.
    child_result r = run_script("500 key A\n1000 key B\n", [] {
        int64_t start = plat_time_units();
        // A retrace wait costs 25 units, a 100 ms delay 180 units (1800 a second), the keyboard
        // and mouse polls with nothing due 2 units between them, and a game-port read none.
        plat_wait_retrace();
        std::printf("retrace %lld ", static_cast<long long>(plat_time_units() - start));
        start = plat_time_units();
        plat_delay_ms(100);
        std::printf("delay %lld ", static_cast<long long>(plat_time_units() - start));
        start = plat_time_units();
        plat_key_available();
        int x, y, b;
        plat_mouse_state(&x, &y, &b);
        std::printf("idle polls %lld ", static_cast<long long>(plat_time_units() - start));
        start = plat_time_units();
        int counts[4];
        plat_joystick_read(15, counts);
        std::printf("port %lld ", static_cast<long long>(plat_time_units() - start));
        // A blocking wait jumps to the next event.
        plat_timer_start(count_tick, 100);
        int64_t ticks_before = plat_ticks();
        uint16_t word = plat_key_wait();
        std::printf("key %04X at %lld ", word, static_cast<long long>(plat_ticks()));
        // The timer callback ran once for each tick the jump to tick 500 covered, so calls minus
        // ticks is 0.
        std::printf("timer %lld", static_cast<long long>(g_timer_calls - (plat_ticks() - ticks_before)));
        plat_timer_stop();
    });
    EXPECT_EQ(r.out, "retrace 25 delay 180 idle polls 2 port 0 key 1E61 at 500 timer 0");
}

TEST(VirtualClock, PassHookBringsEachPassToItsTicks) {
    struct pass_case {
        const char* ticks_per_pass;
        int64_t own_wait_units;
        int64_t expected_step;
    };
    // At 18 units a tick, the default two ticks a pass is 36 units and 5 ticks is 90. A pass whose
    // own waits took 10 units is topped up to 36; one that took 50 keeps its 50.
    const pass_case cases[] = {
        {"", 0, 36},       // two ticks a pass by default
        {"", 10, 36},      // the pass's own waits count toward them
        {"", 50, 50},      // a pass that took longer is not held back
        {"5", 0, 90},
        {"1000", 0, 18000},
    };
    for (const auto& c : cases) {
        child_result r = run_script("100000 key A\n", [&] {
            if (c.ticks_per_pass[0] != '\0')
                setenv("TORVANE_TICKS_PER_PASS", c.ticks_per_pass, 1);
            else
                unsetenv("TORVANE_TICKS_PER_PASS");
            // Makes the hook read the variable again after it was set or unset just above.
            plat_internal::clock_forget_ticks_per_pass();
            // This first call marks where the first pass begins; only the three passes after it
            // are measured.
            plat_pass_hook();
            int64_t previous = plat_time_units();
            for (int pass = 0; pass < 3; ++pass) {
                plat_clock_advance(c.own_wait_units);
                plat_pass_hook();
                std::printf("%lld ", static_cast<long long>(plat_time_units() - previous));
                previous = plat_time_units();
            }
        });
        std::string step = std::to_string(c.expected_step) + " ";
        EXPECT_EQ(r.out, step + step + step) << c.ticks_per_pass << " / " << c.own_wait_units;
    }
}

TEST(VirtualClock, DateStartsAtNoonOnTheFifteenthOfJune1996) {
    child_result r = run_script("5000000 key A\n", [] {
        plat_date_time t{};
        plat_get_date_time(&t);
        std::printf("%04d-%02d-%02d %02d:%02d:%02d ", t.year, t.month, t.day, t.hour, t.minute, t.second);
        // At 1800 units a second this is 12 h 1 min 1 s, which carries noon past midnight into the
        // next day.
        plat_clock_advance((12 * 3600 + 61) * 1800);   // past midnight
        plat_get_date_time(&t);
        std::printf("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    });
    EXPECT_EQ(r.out, "1996-06-15 12:00:00 1996-06-16 00:01:01");
}

}  // namespace
