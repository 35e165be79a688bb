// Windows, controls, the file dialog and the event fetch when no display can be opened: every call
// fails quietly, so the program can say why and end instead of crashing or hanging.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/controls.h"
#include "platform/core/event_queue.h"
#include "platform/events.h"
#include "platform/file_dialog.h"
#include "platform/sdl/game_window.h"
#include "platform/system.h"
#include "platform/window.h"

namespace tv {
namespace {

// Hides the display variables for the test's length, restoring them afterwards.
class NoDisplay {
 public:
  NoDisplay() : x11_(take("DISPLAY")), wayland_(take("WAYLAND_DISPLAY")) {}
  ~NoDisplay() {
    restore("DISPLAY", x11_);
    restore("WAYLAND_DISPLAY", wayland_);
  }

 private:
  static std::optional<std::string> take(const char* name) {
    const char* value = std::getenv(name);
    std::optional<std::string> saved = value ? std::optional<std::string>(value) : std::nullopt;
    unsetenv(name);
    return saved;
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
  }
  std::optional<std::string> x11_, wayland_;
};

TEST(WindowsWithoutDisplay, EveryCallFailsQuietly) {
  NoDisplay noDisplay;
  resetEventQueue();
  ASSERT_FALSE(startPlatform());

  // Only a dialog window is asked for here; with graphics started the SDL side would make one.
  ASSERT_FALSE(sdlWantsWindow());
  EXPECT_EQ(makeWindow(0, 0, 160, 310, "Select Difficulty", CloseBox | CentreOnScreen), 0);
  EXPECT_EQ(addButton(2, 30, 20, 100, 20, "Why even play"), 0);
  EXPECT_EQ(addLabel(0, 45, 10, 200, 20, "Congratulations!"), 0);
  EXPECT_EQ(addCheckBox(12, 30, 280, 100, 20, "AutoSnap", CheckBoxCentred), 0);
  setChecked(12, 1);
  EXPECT_EQ(isChecked(12), 0);
  EXPECT_EQ(askOpenFile("Choose a JPG", "", "JPG|*.jpg", 0), "");

  EXPECT_EQ(nextEvent(16), NoEvent);
  EXPECT_EQ(eventControl(), 0);
  disposeWindow(0x10000);
  focusWindow(0x10000);
  showErrorMessage("shown on standard error only");
  stopWindows();
}

TEST(WindowsWithoutDisplay, QueuedEventsStillComeOutWhenTheSystemHasNone) {
  NoDisplay noDisplay;
  resetEventQueue();
  queueEvent({CloseRequest, 0x10000, 0, 0});
  EXPECT_EQ(nextEvent(16), CloseRequest);
  EXPECT_EQ(eventControl(), 0x10000);
  EXPECT_EQ(nextEvent(16), NoEvent);
  resetEventQueue();
}

}  // namespace
}  // namespace tv
