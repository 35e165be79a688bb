// The wait for the picture before the board, on the test platform: its ways out, its progress bar,
// and a stalled read's reason told.
#include "shell/picture_wait.h"

#include <gtest/gtest.h>

#include "platform/events.h"
#include "shell/lifecycle.h"
#include "test_board.h"

namespace tv {
namespace {

using testing::sendEvent;

constexpr const char* kShutdownTrail =
    "stopAudio stopKeyboard stopPointer stopScreen stopGraphics stopWindows stopImages\n";

class PictureWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    // A picture that goes on loading for as long as any test here waits.
    for (int step = 0; step < 100; ++step) fake::state().loadingScript.emplace_back(step * 1000, 115'000);
  }
};

// Escape and the close box end the game at the turn of the wait after the one that took the message, with the
// windows gone before the decode is stopped, and with nothing drawn, played or asked of the board meanwhile.
TEST_F(PictureWaitTest, EscapeAndTheCloseBoxEndTheGameAtOnce) {
  const struct {
    const char* name;
    std::int64_t message;
    std::string trail;
  } cases[] = {
      {"Escape", fake::EscapePress,
       "calls: imageProgress readKeyboard takeMessage nextEvent imageProgress readKeyboard "},
      {"close box", CloseRequest,
       "calls: imageProgress readKeyboard takeMessage nextEvent imageProgress readKeyboard nextEvent "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    sendEvent(c.message);
    EXPECT_EXIT(waitForPicture(), ::testing::ExitedWithCode(0), c.trail + kShutdownTrail);
  }
}

// Before 0.3 s the window is left as it is; from then on every turn draws the bar and presents
// it, until the picture has loaded. No sprite is drawn, no sound played, the pointer never read.
TEST_F(PictureWaitTest, ProgressIsShownFromAThirdOfASecondUntilThePictureHasLoaded) {
  fake::state().loadingScript = {
      {0, 0}, {4096, 115'000}, {8192, 115'000}, {57'500, 115'000}, {115'000, 115'000}};
  fake::state().millisScript = {1000, 1000, 1150, 1299, 1300, 1450};
  waitForPicture();
  EXPECT_EQ(fake::callsOf("imageProgress").size(), 6u);
  EXPECT_EQ(fake::callsOf("presentFrame").size(), 2u);
  std::vector<std::vector<std::int64_t>> boxes;
  for (const fake::Call& c : fake::callsOf("drawBox")) boxes.push_back(c.args);
  const std::vector<std::int64_t> outline{312, 372, 400, 24, 0xC0C0C0};
  EXPECT_EQ(boxes, (std::vector<std::vector<std::int64_t>>{
                       outline, {314, 374, 198, 20, 0xC0C0C0}, outline, {314, 374, 396, 20, 0xC0C0C0}}));
  for (const char* op : {"drawSprite", "drawSpriteKeyed", "playWave", "decodeImage"})
    EXPECT_TRUE(fake::callsOf(op).empty()) << op;
  EXPECT_EQ(fake::state().pointerReads, 0);
}

TEST(PictureProgressBar, FillsInProportionWithinItsOutline) {
  const struct {
    std::int64_t done, total, filled;
  } cases[] = {{0, 0, 0},
               {500, 0, 0},
               {0, 115'000, 0},
               {1, 396, 1},
               {57'500, 115'000, 198},
               {115'000, 115'000, 396},
               {200'000, 115'000, 396},
               {std::int64_t{3} << 40, std::int64_t{4} << 40, 297}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.done << " of " << c.total);
    fake::reset();
    drawPictureProgress(c.done, c.total);
    const auto boxes = fake::callsOf("drawBox");
    ASSERT_EQ(boxes.size(), c.filled > 0 ? 2u : 1u);
    EXPECT_EQ(boxes[0].args, (std::vector<std::int64_t>{312, 372, 400, 24, 0xC0C0C0}));
    if (c.filled > 0) {
      EXPECT_EQ(boxes[1].args, (std::vector<std::int64_t>{314, 374, c.filled, 20, 0xC0C0C0}));
    }
    EXPECT_EQ(fake::callsOf("fillScreen").size(), 1u);
  }
}

// A read the storage stopped answering ends the wait; its reason reaches the player in the
// refusal, and the game ends there.
TEST_F(PictureWaitTest, AStalledReadIsRefusedWithItsReason) {
  fake::state().loadingScript = {{49'152, 115'000}, {49'152, 115'000}};
  fake::state().imageError = "the storage it is on stopped answering after 48 KB of 113 KB.";
  sendEvent(ControlEvent, fake::FirstWindow, 4);  // "Easy" in the difficulty dialog
  EXPECT_EXIT(setUpGame(), ::testing::ExitedWithCode(0),
              "Tilvara cannot make a puzzle of \"/pictures/picture.jpg\": the storage it is on stopped "
              "answering after 48 KB of 113 KB\\.");
}

}  // namespace
}  // namespace tv
