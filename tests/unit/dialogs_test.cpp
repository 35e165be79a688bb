// The difficulty and completion dialogs driven by scripted events.
#include "dialogs/dialogs.h"

#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/events.h"
#include "platform/window.h"
#include "test_board.h"

namespace tv {
namespace {

using testing::sendEvent;

// The dialog gets the first window handle the fake hands out, so events addressed to it reach the
// dialog; any other handle serves as the game window.
constexpr Handle kDialog = fake::FirstWindow;
constexpr Handle kGameWindow = 0x4242;

class DifficultyDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
};

TEST_F(DifficultyDialogTest, EveryButtonGivesItsOwnDifficultyWithAutoSnapOn) {
  // Buttons 2 to 11 each end the dialog with their own id as the difficulty, and the window is
  // disposed exactly once.
  for (std::int64_t id = 2; id <= 11; ++id) {
    fake::reset();
    sendEvent(ControlEvent, kDialog, id);
    runDifficultyDialog();
    EXPECT_EQ(game.difficulty, id);
    EXPECT_EQ(game.autoSnap, 1);
    EXPECT_EQ(fake::callsOf("disposeWindow").size(), 1u);
  }
}

TEST_F(DifficultyDialogTest, ControlsStandWhereThePlayerExpectsThem) {
  sendEvent(ControlEvent, kDialog, 5);
  runDifficultyDialog();
  const auto windows = fake::callsOf("makeWindow");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].text, "Select Difficulty");
  // The arguments are x, y, width, height and flags.
  EXPECT_EQ(windows[0].args, (std::vector<std::int64_t>{0, 0, 160, 310, CloseBox | CentreOnScreen}));
  const char* names[] = {"Why even play", "I hate Puzzles", "Easy",         "Medium",      "Harder",
                         "Challenge me",  "Master",         "This is work", "Masochistic", "Impossible"};
  const auto buttons = fake::callsOf("button");
  ASSERT_EQ(buttons.size(), 10u);
  for (std::int64_t id = 2; id <= 11; ++id) {
    // Buttons stack 25 px apart from y 20, so button 11 sits at 245 and the check box at 280 stays
    // below it.
    EXPECT_EQ(buttons[id - 2].args, (std::vector<std::int64_t>{id, 30, 20 + 25 * (id - 2), 100, 20, 0}));
    EXPECT_EQ(buttons[id - 2].text, names[id - 2]);
  }
  const auto boxes = fake::callsOf("checkBox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].args, (std::vector<std::int64_t>{12, 30, 280, 100, 20, CheckBoxCentred}));
  EXPECT_EQ(boxes[0].text, "AutoSnap");
}

TEST_F(DifficultyDialogTest, TogglingAutoSnapNeverEndsTheDialogAndItsLastStateCounts) {
  struct Case {
    int toggles;
    std::int64_t autoSnap;
  } cases[] = {{1, 0}, {2, 1}, {5, 0}};
  for (const Case& c : cases) {
    fake::reset();
    for (int i = 0; i < c.toggles; ++i) {
      sendEvent(ControlEvent, kDialog, 12);
      sendEvent(0);  // a message between clicks keeps identical clicks from merging
    }
    sendEvent(ControlEvent, kDialog, 11);
    runDifficultyDialog();
    EXPECT_EQ(game.difficulty, 11);
    EXPECT_EQ(game.autoSnap, c.autoSnap) << c.toggles;
  }
}

// Only a press on a difficulty button ends the dialog; moves, activations and releases are read
// and ignored.
TEST_F(DifficultyDialogTest, QuietPassesAndOtherEventsKeepItOpen) {
  sendEvent(0);
  sendEvent(WindowMoved, kDialog);
  sendEvent(WindowActivated, kDialog);
  sendEvent(LeftRelease, kDialog);
  sendEvent(ControlEvent, kDialog, 3);
  runDifficultyDialog();
  EXPECT_EQ(game.difficulty, 3);
  // Empty passes (time-outs) in between do not end it either: the script ran dry only at the end.
  EXPECT_GE(fake::callsOf("nextEvent").size(), 9u);
}

// Press 4 is handled; press 9, still waiting, goes with the removed window, so the queue is empty
// afterwards.
TEST_F(DifficultyDialogTest, ASecondPressWaitingInTheQueueIsDiscardedWithTheWindow) {
  sendEvent(ControlEvent, kDialog, 4);
  sendEvent(ControlEvent, kDialog, 9);
  // Both messages reach the queue before the first is read.
  nextEvent(16);
  // Each fetch takes one scripted message, and each message queues its event.
  nextEvent(16);
  runDifficultyDialog();
  EXPECT_EQ(game.difficulty, 4);
  EXPECT_EQ(nextEvent(16), NoEvent);
}

// std::exit(3) is reached only if the dialog returns, so exit code 0 proves the close request
// ended the program itself.
TEST_F(DifficultyDialogTest, CloseRequestEndsTheProgramWithExitCodeZero) {
  EXPECT_EXIT(
      {
        sendEvent(CloseRequest, kDialog);
        runDifficultyDialog();
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(DifficultyDialogTest, NoWindowMeansAMessageAndExitCodeZero) {
  // With window creation failing, the dialog prints its message and exits with 0.
  fake::state().windowsWork = false;
  EXPECT_EXIT(runDifficultyDialog(), ::testing::ExitedWithCode(0), "difficulty dialog could not be opened");
}

class CompletionDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
};

TEST_F(CompletionDialogTest, ShowsCongratulationsCentredOverTheGameWindow) {
  sendEvent(ControlEvent, kDialog, 1);
  runCompletionDialog();
  const auto windows = fake::callsOf("makeWindow");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].text, "* * * * * * * * * * * * * * * * * * * * *");
  // The title is 21 stars with single spaces between them.
  EXPECT_EQ(windows[0].text.size(), 41u);
  EXPECT_EQ(windows[0].args, (std::vector<std::int64_t>{0, 0, 180, 70, CentreOnActiveWindow}));
  EXPECT_EQ(fake::callsOf("focusWindow").size(), 1u);
  EXPECT_EQ(fake::callsOf("label")[0].args, (std::vector<std::int64_t>{0, 45, 10, 200, 20, 0}));
  EXPECT_EQ(fake::callsOf("label")[0].text, "Congratulations!");
  EXPECT_EQ(fake::callsOf("button")[0].args, (std::vector<std::int64_t>{1, 30, 35, 100, 20, 0}));
  EXPECT_EQ(fake::callsOf("button")[0].text, "Yay");
}

TEST_F(CompletionDialogTest, EndsOnYayOrAnyCloseRequestAndLeavesItsWindowOpen) {
  struct Case {
    fake::Message ending;
  } cases[] = {{{ControlEvent, kDialog, 1}}, {{CloseRequest, kGameWindow, 0}}, {{CloseRequest, kDialog, 0}}};
  for (const Case& c : cases) {
    fake::reset();
    sendEvent(LeftRelease, kGameWindow);  // clicks on the game window are taken and dropped
    sendEvent(RightRelease, kGameWindow);
    sendEvent(0);
    fake::state().messages.push_back(c.ending);
    runCompletionDialog();
    EXPECT_EQ(game.phase, Quit);
    // Every scripted message was consumed, and the window is left open.
    EXPECT_TRUE(fake::state().messages.empty());
    EXPECT_TRUE(fake::callsOf("disposeWindow").empty());
  }
}

}  // namespace
}  // namespace tv
