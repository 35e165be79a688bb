// A dialog window on a private X server reports each kind of window event the window system tells
// it of, naming itself where eventControl names windows.
#include <cstdint>

#include "platform/controls.h"
#include "platform/events.h"
#include "platform/window.h"
#include "windows_on_x_fixture.h"

namespace tv::test {
namespace {

using DialogEventsTest = OnXServerTest;

// Takes events until one of the kind comes (true) or the windows fall quiet; eventControl then
// belongs to it.
bool eventArrives(std::int64_t kind) {
  for (int quiet = 0, i = 0; quiet < 3 && i < 200; ++i) {
    const std::int64_t got = nextEvent(50);
    if (got == kind) return true;
    quiet = got == NoEvent ? quiet + 1 : 0;
  }
  return false;
}

// A dialog window reports each kind the window system tells it of as an event of its own, naming
// itself where eventControl names windows. Done here as another client would: there is no window
// manager on this server, so the requests take effect at once.
TEST_F(DialogEventsTest, ADialogWindowReportsEveryKindOfWindowEvent) {
  const Handle dialog = makeWindow(0, 0, 160, 310, "Busy dialog", CloseBox | CentreOnScreen);
  const Handle other = makeWindow(0, 0, 100, 100, "Other dialog", CentreOnScreen);
  ASSERT_NE(dialog, 0);
  ASSERT_NE(other, 0);
  drainSystemMessages();
  const Window dialogX = topLevelTitled("Busy dialog");
  const Window otherX = topLevelTitled("Other dialog");
  ASSERT_NE(dialogX, 0u);

  XSetInputFocus(sender_, dialogX, RevertToParent, CurrentTime);
  XSync(sender_, False);
  EXPECT_TRUE(eventArrives(WindowActivated));
  XSetInputFocus(sender_, otherX, RevertToParent, CurrentTime);
  XSync(sender_, False);
  EXPECT_TRUE(eventArrives(WindowDeactivated));
  EXPECT_EQ(eventControl(), 0);

  XMoveWindow(sender_, dialogX, 40, 50);
  XSync(sender_, False);
  ASSERT_TRUE(eventArrives(WindowMoved));
  EXPECT_EQ(eventControl(), dialog);

  XResizeWindow(sender_, dialogX, 200, 320);
  XSync(sender_, False);
  EXPECT_TRUE(eventArrives(WindowResized));

  XClearArea(sender_, dialogX, 0, 0, 0, 0, True);  // the server asks the window to repaint
  XSync(sender_, False);
  EXPECT_TRUE(eventArrives(WindowRedrawn));
  disposeWindow(dialog);
  disposeWindow(other);
}

// A dialog is shown whole: not when it is made, while its controls are still being given to it and
// even when it is asked for the focus then, but when the program next waits for events.
TEST_F(DialogEventsTest, ADialogIsShownWithItsControlsWhenTheProgramNextWaits) {
  const Handle dialog = makeWindow(0, 0, 160, 310, "Whole dialog", CloseBox | CentreOnScreen);
  ASSERT_NE(dialog, 0);
  const Window dialogX = topLevelTitled("Whole dialog");
  ASSERT_NE(dialogX, 0u);
  const auto mapState = [dialogX] {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(sender_, dialogX, &attributes) != 0 ? attributes.map_state : -1;
  };
  addButton(2, 30, 20, 100, 20, "Easy");
  focusWindow(dialog);
  addCheckBox(12, 30, 280, 100, 20, "AutoSnap", CheckBoxCentred);
  XSync(sender_, False);
  EXPECT_EQ(mapState(), IsUnmapped);

  for (int i = 0; i < 40 && mapState() != IsViewable; ++i) nextEvent(50);
  EXPECT_EQ(mapState(), IsViewable);
  disposeWindow(dialog);
}

}  // namespace
}  // namespace tv::test
