// Pictures shown by many gadgets take one slot of the picture store while any gadget holds them.
#include "cc_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace cc_test;

struct PictureSharing : gui_fixture {
    void SetUp() override {
        gui_fixture::SetUp();
        write_bmp(dir.file("bmps/one.bmp"), 16, 8, 40);
        write_bmp(dir.file("bmps/two.bmp"), 16, 8, 41);
    }
};

TEST_F(PictureSharing, OneFileTakesOneSlotUntilItsLastHolderLetsGo) {
    ASSERT_EQ(image_slots_in_use(), 0);
    gui_button_record a, b, c;
    for (gui_button_record* button : {&a, &b, &c}) gui_init_button(button);
    gui_button_add_picture(&a, "cd:bmps/one.bmp");
    gui_button_add_picture(&b, "cd:bmps/one.bmp");
    // Names are matched as the file system matches them: without regard to case.
    gui_button_first_picture(&c, "cd:bmps/ONE.bmp");
    gui_button_add_picture(&c, "cd:bmps/two.bmp");
    EXPECT_EQ(image_slots_in_use(), 2);
    EXPECT_EQ(a.pictures[0], b.pictures[0]);
    EXPECT_EQ(a.pictures[0], c.pictures[0]);
    EXPECT_NE(c.pictures[1], c.pictures[0]);
    EXPECT_EQ(gui_picture_holds[static_cast<size_t>(a.pictures[0])], 3);
    EXPECT_NE(image_get_pixels(a.pictures[0]), nullptr) << "decoded once for all";

    const int shared = a.pictures[0];
    gui_button_free_pictures(&a);
    gui_button_free_pictures(&c);
    EXPECT_EQ(image_slots_in_use(), 1) << "the second picture went with its only holder";
    EXPECT_EQ(image_get_width(shared), 16) << "still held by the second button";
    gui_button_free_pictures(&b);
    EXPECT_EQ(image_slots_in_use(), 0);
    EXPECT_EQ(image_peak_slots, 2);

    // A slot freed with its last holder is not found by name any more: the file is read again.
    gui_button_add_picture(&a, "cd:bmps/two.bmp");
    EXPECT_EQ(gui_picture_holds[static_cast<size_t>(a.pictures[0])], 1);
    gui_button_free_pictures(&a);
    EXPECT_EQ(image_slots_in_use(), 0);
}

TEST_F(PictureSharing, HoldsOnAFamilySlotKeepItForTheFamily) {
    const int family = gui_load_shared_picture("cd:bmps/one.bmp");
    gui_button_record holder;
    gui_init_button(&holder);
    gui_button_add_shared_picture(&holder, gui_hold_picture(family));
    gui_button_first_picture(&holder, "cd:bmps/one.bmp");   // a holder already showing keeps its picture
    EXPECT_EQ(holder.picture_count, 1);
    gui_button_free_pictures(&holder);
    EXPECT_EQ(image_get_width(family), 16) << "the family still holds it";
    gui_release_picture(family);
    EXPECT_EQ(image_slots_in_use(), 0);
}

TEST_F(PictureSharing, PicturesLoadedOutsideTheCountAreUnloadedOnRelease) {
    const int plain = image_load_image("cd:bmps/one.bmp");
    EXPECT_EQ(gui_load_shared_picture("cd:bmps/one.bmp") == plain, false) << "a slot nobody holds is not shared";
    EXPECT_EQ(image_slots_in_use(), 2);
    gui_release_picture(plain);
    EXPECT_EQ(image_slots_in_use(), 1);
    // More pictures than a button holds: the extra ones give their hold back.
    gui_button_record b;
    gui_init_button(&b);
    for (int i = 0; i < GUI_BUTTON_PICTURES + 2; ++i) gui_button_add_picture(&b, "cd:bmps/two.bmp");
    EXPECT_EQ(b.picture_count, GUI_BUTTON_PICTURES);
    EXPECT_EQ(gui_picture_holds[static_cast<size_t>(b.pictures[0])], GUI_BUTTON_PICTURES);
    gui_button_free_pictures(&b);
    EXPECT_EQ(image_slots_in_use(), 1);
}

}  // namespace
