// The remembered window size and place: what a damaged or hand-edited file turns into.
#include <gtest/gtest.h>

#include "shell/window_geometry.hpp"
#include "temp_home.hpp"

using orbisk::shell::loadWindowGeometry;
using orbisk::shell::parseWindowGeometry;
using orbisk::shell::saveWindowGeometry;
using orbisk::shell::WindowGeometry;
using orbisk::shell::windowGeometryText;

TEST(WindowGeometry, ReadsWhatItWroteAndRefusesOrClampsTheRest) {
    WindowGeometry kept{1300, 800, 40, 60, true};
    // The minimum of 1024 by 720 lies below the kept 1300 by 800, so clamping can't alter the
    // values compared below.
    auto read = parseWindowGeometry(windowGeometryText(kept), 1024, 720);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 1300);
    EXPECT_EQ(read->height, 800);
    EXPECT_EQ(read->x, 40);
    EXPECT_EQ(read->y, 60);
    EXPECT_TRUE(read->maximized);

    // These give no geometry at all instead of a repaired one. Size matters too: a width of
    // 99999999 is refused outright, while the height of 20000 further down is only cut back.
    for (const char* broken : {"", "not json", "[]", "{\"width\": 800}", "{\"width\": \"800\", \"height\": 600}",
                               "{\"width\": 0, \"height\": 600}", "{\"width\": 99999999, \"height\": 600}"}) {
        EXPECT_FALSE(parseWindowGeometry(broken, 1024, 720)) << broken;
    }
    // Too small for the editor: grown to the smallest size; half a position: placed by the window manager.
    auto small = parseWindowGeometry(R"({"width": 300, "height": 20000, "x": 5})", 1024, 720);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 1024);
    // The upper bound applies per side: 20000 comes down to 16384 while the width goes up.
    EXPECT_EQ(small->height, 16384);
    EXPECT_FALSE(small->x);
    EXPECT_FALSE(small->maximized);
}

class WindowGeometryFile : public orbisk::testing::TempHome {};

TEST_F(WindowGeometryFile, KeptInTheDataFolderBetweenRuns) {
    // Has to run before the save, since it expects an empty result while no file has been written.
    EXPECT_FALSE(loadWindowGeometry(1024, 720));
    saveWindowGeometry(WindowGeometry{1200, 760, std::nullopt, std::nullopt, false});
    EXPECT_TRUE(std::filesystem::exists(home / ".local" / "share" / "app.orbisk.studio" / "window.json"));
    auto read = loadWindowGeometry(1024, 720);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 1200);
    // An unset position must survive the file as unset, not come back as 0.
    EXPECT_FALSE(read->x);
}
