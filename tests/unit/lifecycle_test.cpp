// Start-up, the ways out, and shutdown, on the test platform.
#include "shell/lifecycle.h"

#include <gtest/gtest.h>

#include "platform/events.h"
#include "platform/window.h"
#include "test_board.h"

namespace tv {
namespace {

using testing::sendEvent;

// Walks the fake platform's recorded calls in call order and keeps each whose op is in wanted, so
// the result follows the order the calls were made, not the order of wanted; a name listed twice
// in wanted is pushed twice for each matching call.
std::vector<std::string> opsAmong(const std::vector<std::string>& wanted) {
  std::vector<std::string> out;
  for (const fake::Call& c : fake::state().calls)
    for (const std::string& w : wanted)
      if (c.op == w) out.push_back(c.op);
  return out;
}

TEST(GameStateStart, EveryFieldTakesItsInitialValue) {
  // A game that has been played, so that every value below comes from the reset.
  game.hoverCol = game.hoverRow = 3;
  game.phase = Won;
  game.timeFactor = 0.5f;
  game.tileSprites = {7, 8};
  game.tiles.emplace_back();
  // Both selection slots point into tiles, so the checks below also prove that the reset nulls
  // pointers that would otherwise outlive the emptied list.
  game.selection = {&game.tiles.front(), &game.tiles.front()};
  game.swapping = game.rotationTarget = game.tileSize = game.lastMillis = 9;
  resetGameState();

  // Every field expected to be zero is widened to int64 so that one loop checks them all; the name
  // is streamed on failure to say which one kept a value.
  const std::pair<const char*, std::int64_t> fields[] = {
      {"picture", game.picture},
      {"maxCol", game.maxCol},
      {"snapSound", game.snapSound},
      {"gridOffsetY", game.gridOffsetY},
      {"hoverShadeSprite", game.hoverShadeSprite},
      {"mainWindow", game.mainWindow},
      {"backgroundSprite", game.backgroundSprite},
      {"wooshSound", game.wooshSound},
      {"maxRow", game.maxRow},
      {"clickSound", game.clickSound},
      {"lastMillis", game.lastMillis},
      {"looseFrameSprite", game.looseFrameSprite},
      {"gridOffsetX", game.gridOffsetX},
      {"screenOffsetY", game.screenOffsetY},
      {"difficulty", game.difficulty},
      {"swapping", game.swapping},
      {"rotationTarget", game.rotationTarget},
      {"tileSize", game.tileSize},
      {"autoSnap", game.autoSnap},
      {"frameMillis", game.frameMillis},
      {"selectionFrameSprite", game.selectionFrameSprite},
      {"screenOffsetX", game.screenOffsetX},
      {"swapSound", game.swapSound},
      {"successSound", game.successSound},
  };
  for (const auto& [name, value] : fields) EXPECT_EQ(value, 0) << name;
  // -1 is what the hover scan reports when no tile is under the pointer, as the HoverScan cases
  // show, so a fresh game starts hovering nothing.
  EXPECT_EQ(game.hoverCol, -1);
  EXPECT_EQ(game.hoverRow, -1);
  EXPECT_EQ(game.phase, Playing);
  EXPECT_EQ(game.timeFactor, 0.0f);
  // The reset leaves one zero handle in tileSprites, not an empty vector.
  EXPECT_EQ(game.tileSprites, (std::vector<Handle>{0}));
  EXPECT_EQ(game.selection[0], nullptr);
  EXPECT_EQ(game.selection[1], nullptr);
  EXPECT_TRUE(game.tiles.empty());
}

// Each test starts from a reset fake with one 1600 x 1200 picture at the path the file dialog
// hands back, and with an "Easy" choice already queued for the difficulty dialog.
class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    fake::state().pictures["/pictures/picture.jpg"] = {1600, 1200};
    // Control 4 of the first window is the "Easy" choice; it is queued before setUpGame runs, so
    // the dialog takes it as soon as it waits.
    sendEvent(ControlEvent, fake::FirstWindow, 4);  // "Easy" in the difficulty dialog
  }
};

TEST_F(LifecycleTest, CancelledFileDialogEndsAtOnceWithoutAnyWindow) {
  // Cancelled before the preparation had a moment, and after it had made everything ready: either
  // way the game stops at once, waiting for nothing and running nothing more.
  const std::string stops =
      "stopAudio stopKeyboard stopPointer stopScreen stopGraphics stopWindows stopImages\n";
  // isFolder followed by the five sound loads that the browsing preparation makes; the trailing
  // space lets it join the next op in the expected text.
  const std::string loads = "isFolder loadWave loadWave loadWave loadWave loadWave ";
  // idleMoments is how many idle moments the fake grants while the file dialog is open; calls is
  // the pattern the exiting game's output must match.
  struct Case {
    std::int64_t idleMoments;
    std::string calls;
  } cases[] = {
      {0, "calls: runWhenIdle runWhenIdle runWhenIdle askOpenFile fileChosen " + stops},
      {3,
       "calls: runWhenIdle runWhenIdle runWhenIdle askOpenFile prepareWindow startGraphics startGraphics "
       "prepareWindow startAudio " +
           loads + "fileChosen " + stops},
  };
  // TEST_F runs SetUp only once, so each case calls it again to start from a fresh fake with the
  // difficulty choice queued.
  for (const Case& c : cases) {
    SetUp();
    // The cancelled dialog of the test's name is made by emptying fileChoice.
    fake::state().fileChoice = "";
    fake::state().idleMomentsChoosing = c.idleMoments;
    // With 0 idle moments fileChosen follows askOpenFile directly; with 3, the window, graphics,
    // audio and sounds are made ready first. Either way the output ends with the full stop
    // sequence.
    EXPECT_EXIT(setUpGame(), ::testing::ExitedWithCode(0), c.calls);
  }
}

TEST_F(LifecycleTest, SetUpAsksForAJpgThenStartsEverythingInOrder) {
  setUpGame();
  const auto ask = fake::callsOf("askOpenFile");
  ASSERT_EQ(ask.size(), 1u);
  // Dialog text: the title, a blank line, then a description and its patterns separated by a bar.
  EXPECT_EQ(ask[0].text, "Choose a JPG\n\nJPG|*.jpg;*.jpeg;*.jpe;image/jpeg");
  EXPECT_EQ(ask[0].args, std::vector<std::int64_t>{0});
  // makeWindow appears twice: once between prepareImage and startGraphics, and once more before
  // attachScreen.
  EXPECT_EQ(opsAmong({"askOpenFile", "prepareImage", "startGraphics", "makeWindow", "attachScreen",
                      "startKeyboard", "startPointer", "startAudio", "decodeImage"}),
            (std::vector<std::string>{"askOpenFile", "prepareImage", "makeWindow", "startGraphics",
                                      "makeWindow", "attachScreen", "startKeyboard", "startPointer",
                                      "startAudio", "decodeImage"}));
  EXPECT_EQ(fake::callsOf("prepareImage")[0].text, "/pictures/picture.jpg");
  // The second made window is the game window: 1024 x 768 at the origin, with a close box,
  // centred.
  const auto windows = fake::callsOf("makeWindow");
  EXPECT_EQ(windows[1].text, "Tilvara 1.12");
  EXPECT_EQ(windows[1].args, (std::vector<std::int64_t>{0, 0, 1024, 768, CloseBox | CentreOnScreen}));
  // The accelerated screen covers the whole game window, whose handle setUpGame stored in
  // game.mainWindow.
  EXPECT_EQ(fake::callsOf("attachScreen")[0].args,
            (std::vector<std::int64_t>{game.mainWindow, 0, 0, 1024, 768}));
  std::vector<std::string> sounds;
  for (const auto& c : fake::callsOf("loadWave")) sounds.push_back(c.text);
  // The five sounds are loaded in this order; click and success, the first and last, are checked
  // for real handles.
  EXPECT_EQ(sounds, (std::vector<std::string>{"SOUNDS/click.wav", "SOUNDS/snap.wav", "SOUNDS/woosh.wav",
                                              "SOUNDS/swap.wav", "SOUNDS/success.wav"}));
  EXPECT_NE(game.clickSound, 0);
  EXPECT_NE(game.successSound, 0);
  // The 1600 x 1200 picture at "Easy" gives a board of 20 tiles.
  EXPECT_EQ(game.tiles.size(), 20u);
}

// The player's time on the difficulty dialog, where the preparation had no moment in the file dialog
// (the desktop's own dialog is another program's window): the picture was sent decoding as soon as
// it was chosen, and the graphics and sound start while the dialog waits; after the choice they are
// asked for again (done already), and what failed is told only then.
class LifecycleWithIdleDialogTest : public LifecycleTest {
 protected:
  // The base SetUp already queued a difficulty choice; clearing it and queueing three idle moments
  // before a new choice puts those moments ahead of the choice in the queue.
  void SetUp() override {
    LifecycleTest::SetUp();
    fake::state().messages.clear();
    // One idle moment for each preparation job.
    for (int job = 0; job < 3; ++job) sendEvent(fake::IdleMoment);
    sendEvent(ControlEvent, fake::FirstWindow, 4);
  }
};

// startGraphics, prepareWindow and startAudio run during the dialog's idle moments; after the
// choice, disposeWindow, startGraphics, makeWindow and startAudio follow.
TEST_F(LifecycleWithIdleDialogTest, GraphicsTheGameWindowAndSoundStartWhileTheDialogWaits) {
  setUpGame();
  EXPECT_EQ(
      opsAmong({"prepareImage", "startGraphics", "prepareWindow", "startAudio", "makeWindow", "disposeWindow",
                "attachScreen", "decodeImage"}),
      (std::vector<std::string>{"prepareImage", "makeWindow", "prepareWindow", "startGraphics",
                                "startGraphics", "prepareWindow", "startAudio", "disposeWindow",
                                "startGraphics", "makeWindow", "attachScreen", "startAudio", "decodeImage"}));
  // The window made ahead (named in the first job, made in the second) is the one asked for after
  // the choice.
  const fake::Call prepared = fake::callsOf("prepareWindow")[1];
  // Both prepareWindow calls carry the same arguments, and the window made after the choice takes
  // the prepared title and rectangle.
  EXPECT_EQ(fake::callsOf("prepareWindow")[0].args, prepared.args);
  const fake::Call made = fake::callsOf("makeWindow")[1];
  EXPECT_EQ(prepared.text, made.text);
  EXPECT_EQ(prepared.args, (std::vector<std::int64_t>{0, 0, 1024, 768, CloseBox | CentreOnScreen}));
  EXPECT_EQ(made.args, prepared.args);
  EXPECT_EQ(game.tiles.size(), 20u);
  // Five loadWave calls in all: the sounds loaded during the wait are not loaded again.
  EXPECT_EQ(fake::callsOf("loadWave").size(), 5u);
}

// The player browsing in the file dialog: what needs neither the picture nor the difficulty is
// made ready there, the sounds loaded too, and after the choice only asked for (done already).
TEST_F(LifecycleTest, ThePreparationRunsWhileThePlayerBrowsesAndNothingIsDoneTwice) {
  // Run once with a working sound device and once without; SetUp per pass clears the state the
  // previous pass left.
  for (const bool audio : {true, false}) {
    SetUp();
    fake::state().idleMomentsChoosing = 3;
    fake::state().audioWorks = audio;
    setUpGame();
    // With no sound device no wave is loaded, so the expected trace holds no loadWave at all.
    const std::vector<std::string> loads(audio ? 5 : 0, "loadWave");
    std::vector<std::string> expected = {"askOpenFile",   "prepareWindow", "startGraphics",
                                         "startGraphics", "prepareWindow", "startAudio"};
    expected.insert(expected.end(), loads.begin(), loads.end());
    // What follows the choice is the same whether or not sound works.
    for (const char* op : {"fileChosen", "prepareImage", "makeWindow", "disposeWindow", "startGraphics",
                           "makeWindow", "attachScreen", "startAudio", "decodeImage"})
      expected.push_back(op);
    EXPECT_EQ(
        opsAmong({"askOpenFile", "fileChosen", "prepareImage", "startGraphics", "prepareWindow", "startAudio",
                  "loadWave", "makeWindow", "disposeWindow", "attachScreen", "decodeImage"}),
        expected)
        << (audio ? "with" : "without") << " a sound device";
    // A click handle is set only when the device worked.
    EXPECT_EQ(game.clickSound != 0, audio);
    EXPECT_EQ(game.tiles.size(), 20u);
  }
}

// The graphics fail during an idle moment, yet the error is shown only after disposeWindow and the
// second startGraphics, that is, once the choice is made.
TEST_F(LifecycleWithIdleDialogTest, FailuresFoundWhileTheDialogWaitsAreToldAfterTheChoice) {
  fake::state().graphicsWork = false;
  EXPECT_EXIT(setUpGame(), ::testing::ExitedWithCode(0),
              "cannot go on: the accelerated graphics could not be started(.|\n)*calls:.* startGraphics "
              ".*startAudio .*disposeWindow startGraphics showErrorMessage");
  // SetUp is virtual, so this reruns the idle-dialog setup and restores graphicsWork before the
  // picture case.
  SetUp();
  // With no picture known to the fake, decoding fails; the message comes right after decodeImage,
  // past the earlier disposeWindow.
  fake::state().pictures.clear();
  EXPECT_EXIT(
      setUpGame(), ::testing::ExitedWithCode(0),
      "cannot make a puzzle(.|\n)*calls:.* prepareImage .*disposeWindow .*decodeImage showErrorMessage");
}

TEST_F(LifecycleTest, WithoutSoundTheGameSetsUpSilently) {
  fake::state().audioWorks = false;
  setUpGame();
  // No wave is loaded, and every sound handle stays 0, yet the board is still built.
  EXPECT_TRUE(fake::callsOf("loadWave").empty());
  EXPECT_EQ(game.clickSound, 0);
  EXPECT_EQ(game.tiles.size(), 20u);
}

TEST_F(LifecycleTest, GraphicsFailuresEndWithAMessageAndExitCodeZero) {
  struct Case {
    // graphics and screen switch the fake's accelerated graphics and screen on or off.
    bool graphics, screen;
    // Only the window-opening case sets 1; the others pass -1. The game window is the second
    // makeWindow, as SetUpAsks shows.
    std::int64_t windowsBeforeFailure;
    const char* message;
  } cases[] = {
      {false, true, -1, "Tilvara cannot go on: the accelerated graphics could not be started"},
      {true, true, 1, "Tilvara cannot go on: the game window could not be opened"},
      {true, false, -1, "Tilvara cannot go on: the game window's accelerated screen could not be made"},
  };
  for (const Case& c : cases) {
    SetUp();
    fake::state().graphicsWork = c.graphics;
    fake::state().screenWorks = c.screen;
    fake::state().windowsBeforeFailure = c.windowsBeforeFailure;
    // Whatever fails, the message comes first and the trace still ends with stopImages, the last
    // step of the full shutdown.
    EXPECT_EXIT(setUpGame(), ::testing::ExitedWithCode(0),
                std::string(c.message) + "(.|\n)*calls:.* stopImages");
  }
}

TEST_F(LifecycleTest, ADisplayThatCannotShowTheGameIsToldOfBeforeAnyDialog) {
  // The fake reports this shortcoming, and the game prefixes its own "cannot go on" wording.
  fake::state().displayShortcoming = "the display shows only 256 colours.";
  // showErrorMessage is the very first call, so the display is judged before askOpenFile or any
  // window; the escaped dot matches a literal full stop.
  EXPECT_EXIT(
      setUpGame(), ::testing::ExitedWithCode(0),
      "Tilvara cannot go on: the display shows only 256 colours\\.\n"
      "calls: showErrorMessage stopAudio stopKeyboard stopPointer stopScreen stopGraphics stopWindows "
      "stopImages\n");
}

TEST_F(LifecycleTest, ARefusedPictureIsNamedWithItsReasonThenTheGameEnds) {
  // Emptying the fake's pictures makes the chosen path unknown, so decodeImage refuses it with the
  // reason quoted after the path.
  fake::state().pictures.clear();
  EXPECT_EXIT(setUpGame(), ::testing::ExitedWithCode(0),
              "Tilvara cannot make a puzzle of \"/pictures/picture.jpg\": the file does not exist\\.\n"
              "calls:.* decodeImage showErrorMessage stopAudio stopKeyboard stopPointer stopScreen "
              "stopGraphics stopWindows stopImages\n");
}

TEST_F(LifecycleTest, ShutDownStopsTheFacilitiesInOrderAndExitsZero) {
  // Shutdown alone stops audio, keyboard, pointer, screen, graphics, windows and images in that
  // order and exits with 0.
  EXPECT_EXIT(shutDown(), ::testing::ExitedWithCode(0),
              "calls: stopAudio stopKeyboard stopPointer stopScreen stopGraphics stopWindows stopImages\n");
}

TEST_F(LifecycleTest, WithoutADisplayTheGameSaysSoAndExitsZero) {
  // When the platform fails to start, runGame prints "no display" and goes straight from
  // startPlatform into the shutdown sequence.
  fake::state().platformWorks = false;
  EXPECT_EXIT(runGame(), ::testing::ExitedWithCode(0), "no display(.|\n)*calls: startPlatform stopAudio");
}

}  // namespace
}  // namespace tv
