// The trace's slot list: comma-separated world slots 0 to 170, nothing else.
#include "platform/internal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TraceSlots, ListsParseOrAreRefused) {
    const struct {
        const char* text;
        bool ok;
        std::vector<int> slots;
    } cases[] = {
        {nullptr, true, {}},
        {"", true, {}},
        {"0", true, {0}},
        {"0,1,170", true, {0, 1, 170}},
        {"5,5,007", true, {5, 5, 7}},
        {"171", false, {}},
        {"1000000000000", false, {}},
        {"-1", false, {}},
        {"1,", false, {}},
        {",1", false, {}},
        {"1,,2", false, {}},
        {" 1", false, {}},
        {"1 ", false, {}},
        {"1;2", false, {}},
        {"0x10", false, {}},
    };
    for (const auto& c : cases) {
        int slots[8];
        int count = -1;
        bool ok = plat_internal::trace_slots_parse(c.text, slots, 8, &count);
        EXPECT_EQ(ok, c.ok) << (c.text ? c.text : "(unset)");
        if (ok) {
            EXPECT_EQ(std::vector<int>(slots, slots + count), c.slots) << c.text;
        }
    }
    // A list longer than the room kept for it is refused, never written past.
    int room[2];
    int count = 0;
    EXPECT_FALSE(plat_internal::trace_slots_parse("1,2,3", room, 2, &count));
}

}  // namespace
