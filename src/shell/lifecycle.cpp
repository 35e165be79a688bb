// Start-up, set-up and shutdown of the game.
#include "shell/lifecycle.h"

#include <cstdio>
#include <string>

#include "board/board.h"
#include "dialogs/dialogs.h"
#include "platform/events.h"
#include "platform/file_dialog.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/window.h"
#include "shell/frame_loop.h"
#include "shell/game_constants.h"
#include "shell/game_state.h"
#include "shell/version.h"

namespace tv {
namespace {

constexpr std::int64_t GameWindowStyle = CloseBox | CentreOnScreen;

void makeGameWindowAhead() {
  if (startGraphics()) prepareWindow(0, 0, ScreenWidth, ScreenHeight, GameTitle, GameWindowStyle);
}

void loadSounds() {
  game.clickSound = loadWave("SOUNDS/click.wav");
  game.snapSound = loadWave("SOUNDS/snap.wav");
  game.wooshSound = loadWave("SOUNDS/woosh.wav");
  game.swapSound = loadWave("SOUNDS/swap.wav");
  game.successSound = loadWave("SOUNDS/success.wav");
}

}  // namespace

void runGame() {
  resetGameState();
  if (!startPlatform()) {
    std::fputs("Tilvara needs a graphical desktop: no display could be opened.\n", stderr);
    shutDown();
  }
  setUpGame();
  runFrameLoop();
  shutDown();
}

void setUpGame() {
  // A display the game cannot be shown on is told of before the player chooses anything.
  if (const std::string lack = displayShortcoming(); !lack.empty()) failAndShutDown(lack.c_str());
  const std::string path = askOpenFile("Choose a JPG", "", "JPG|*.jpg", 0);
  if (path.empty()) shutDown();
  // The player's time on the difficulty dialog is used: the picture decodes on a second thread, and
  // the graphics, the game window (hidden until it is asked for below) and the sound start whenever
  // the dialog waits. Their failures are still told after the choice, where each is asked for again.
  prepareBoard(path);
  runWhenIdle([] { startGraphics(); });
  runWhenIdle(makeGameWindowAhead);
  runWhenIdle([] { startAudio(); });
  runDifficultyDialog();

  // Without a window and its screen there is nothing to draw the board on, so the game stops here
  // and says why instead of running blind.
  if (!startGraphics()) failAndShutDown("the accelerated graphics could not be started.");
  game.mainWindow = makeWindow(0, 0, ScreenWidth, ScreenHeight, GameTitle, GameWindowStyle);
  if (game.mainWindow == 0) failAndShutDown("the game window could not be opened.");
  if (!attachScreen(game.mainWindow, 0, 0, ScreenWidth, ScreenHeight))
    failAndShutDown("the game window's accelerated screen could not be made.");
  startKeyboard();
  startPointer();

  if (startAudio()) loadSounds();
  const std::string refusal = buildBoard(path);
  if (!refusal.empty()) {
    showErrorMessage("Tilvara cannot make a puzzle of \"" + path + "\": " + refusal);
    shutDown();
  }
}

void failAndShutDown(const char* what) {
  showErrorMessage(std::string("Tilvara cannot go on: ") + what);
  shutDown();
}

void shutDown() {
  stopAudio();
  stopKeyboard();
  stopPointer();
  stopScreen();
  stopGraphics();
  stopWindows();
  stopImages();
  endProcess();
}

}  // namespace tv
