// The dialogs at the desktop's text sizes, on a private X server: at 96 dpi and larger, every label
// shows whole in its control, and the controls keep the standard layout's order and proportions.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/core/event_queue.h"
#include "platform/system.h"
#include "platform/testing/test_hooks.h"
#include "platform/window.h"
#include "private_display.h"

namespace tv {
namespace {

// The dialogs' controls as the game places them at the standard text size.
struct Placed {
  std::int64_t id, x, y, width, height;
  const char* text;
  bool label;
};

const std::vector<Placed> DifficultyControls = {
    {2, 30, 20, 100, 20, "Why even play", false}, {3, 30, 45, 100, 20, "I hate Puzzles", false},
    {4, 30, 70, 100, 20, "Easy", false},          {5, 30, 95, 100, 20, "Medium", false},
    {6, 30, 120, 100, 20, "Harder", false},       {7, 30, 145, 100, 20, "Challenge me", false},
    {8, 30, 170, 100, 20, "Master", false},       {9, 30, 195, 100, 20, "This is work", false},
    {10, 30, 220, 100, 20, "Masochistic", false}, {11, 30, 245, 100, 20, "Impossible", false},
    {12, 30, 280, 100, 20, "AutoSnap", false}};
const std::vector<Placed> CompletionControls = {{0, 45, 10, 200, 20, "Congratulations!", true},
                                                {1, 30, 35, 100, 20, "Yay", false}};

// A private Xvfb for the process, told its display number through a pipe, with GTK started on it.
// Started with -terminate, it ends by itself when the process's connections close. Run in one
// process with the other suites (CTest runs each test alone), GTK may already be on another
// private display; the tests then run there and this server is stopped, as no one connected.
class DialogTextSizeTest : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    if (!display_.start("1280x1024x24")) return;
    unsetenv("GDK_SCALE");
    gtkStarted_ = startPlatform();
    onOwnDisplay_ = gtkStarted_ && display_.name == gdk_display_get_name(gdk_display_get_default());
  }

  static void TearDownTestSuite() { display_.stopUnused(onOwnDisplay_); }

  void SetUp() override {
    if (!test::PrivateDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(gtkStarted_) << "GTK could not start on a private Xvfb";
    resetEventQueue();
    // What the desktop's Xft/DPI gives GTK through XSETTINGS, in 1024ths of a dot per inch.
    g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", GetParam() * 1024, nullptr);
    layOut();  // the styles take the new size in the main loop, as at a desktop's change
  }

  static void layOut() { ASSERT_TRUE(test::fallQuiet()) << "the dialog never fell quiet"; }

  double scale() const { return GetParam() / 96.0; }

  // Every control at its standard rectangle grown by the text's scale, to within a pixel of
  // rounding, in the standard order; its text whole inside the part of it the window shows.
  void checkControls(Handle window, std::int64_t width, std::int64_t height,
                     const std::vector<Placed>& placed) {
    std::int64_t clientWidth = 0, clientHeight = 0;
    ASSERT_TRUE(dialogClientSize(window, clientWidth, clientHeight));
    EXPECT_NEAR(clientWidth, width * scale(), 0.5);
    EXPECT_NEAR(clientHeight, height * scale(), 0.5);
    std::int64_t previousBottom = 0;
    for (const Placed& p : placed) {
      SCOPED_TRACE(p.text);
      ControlLayout got;
      ASSERT_TRUE(controlLayout(p.id, got));
      EXPECT_NEAR(got.control.x, p.x * scale(), 1);
      EXPECT_NEAR(got.control.y, p.y * scale(), 1);
      EXPECT_NEAR(got.control.width, p.width * scale(), 1);
      EXPECT_NEAR(got.control.height, p.height * scale(), 1);
      if (!p.label) {
        EXPECT_GE(got.control.y, previousBottom) << "overlaps the control above it";
        previousBottom = got.control.y + got.control.height;
      }
      const std::int64_t shownRight = std::min(got.textRoom.x + got.textRoom.width, clientWidth);
      EXPECT_LE(got.textWidth, shownRight - got.textRoom.x) << "the text is cut at the right";
      EXPECT_LE(got.textHeight, got.textRoom.height) << "the text is cut at the bottom";
    }
  }

  static inline test::PrivateDisplay display_;
  static inline bool gtkStarted_ = false;
  static inline bool onOwnDisplay_ = false;
};

TEST_P(DialogTextSizeTest, EveryLabelIsWholeAndTheLayoutKeepsItsProportions) {
  {
    SCOPED_TRACE("difficulty dialog");
    const Handle dialog = makeWindow(0, 0, 160, 310, "Select Difficulty", CloseBox | CentreOnScreen);
    ASSERT_NE(dialog, 0);
    for (const Placed& p : DifficultyControls) {
      if (p.id == 12)
        addCheckBox(p.id, p.x, p.y, p.width, p.height, p.text, CheckBoxCentred);
      else
        addButton(p.id, p.x, p.y, p.width, p.height, p.text);
    }
    setChecked(12, 1);
    layOut();
    checkControls(dialog, 160, 310, DifficultyControls);
    // The gaps between the buttons stay the standard layout's 5 pixels, grown alike.
    for (std::int64_t id = 2; id < 11; ++id) {
      ControlLayout upper, lower;
      ASSERT_TRUE(controlLayout(id, upper));
      ASSERT_TRUE(controlLayout(id + 1, lower));
      EXPECT_NEAR(lower.control.y - (upper.control.y + upper.control.height), 5 * scale(), 1)
          << "under " << id;
    }
    disposeWindow(dialog);
  }
  {
    SCOPED_TRACE("completion dialog");
    const Handle dialog = makeWindow(0, 0, 180, 70, "* * *", CentreOnActiveWindow);
    ASSERT_NE(dialog, 0);
    addLabel(0, 45, 10, 200, 20, "Congratulations!");
    addButton(1, 30, 35, 100, 20, "Yay");
    layOut();
    checkControls(dialog, 180, 70, CompletionControls);
    disposeWindow(dialog);
  }
}

INSTANTIATE_TEST_SUITE_P(Dpi, DialogTextSizeTest, ::testing::Values(96, 120, 144, 192),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace
}  // namespace tv
