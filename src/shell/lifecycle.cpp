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
#include "platform/text.h"
#include "platform/window.h"
#include "shell/frame_loop.h"
#include "shell/game_constants.h"
#include "shell/game_state.h"
#include "shell/picture_wait.h"
#include "shell/version.h"

namespace tv {
namespace {

constexpr std::int64_t GameWindowStyle = CloseBox | CentreOnScreen;

// The game window is named before the graphics start, so that a dialog made before the next job
// makes it (the difficulty dialog, when the player is quick) is a dialog and not taken for it.
void startGraphicsAhead() {
  prepareWindow(0, 0, ScreenWidth, ScreenHeight, GameTitle, GameWindowStyle);
  startGraphics();
}

void makeGameWindowAhead() {
  if (startGraphics()) prepareWindow(0, 0, ScreenWidth, ScreenHeight, GameTitle, GameWindowStyle);
}

// Whether the five sounds have been loaded (each may have failed); set by loadSounds.
bool soundsLoaded = false;

void loadSounds() {
  const std::string folder = soundFolder();
  game.clickSound = loadWave(folder + "click.wav");
  game.snapSound = loadWave(folder + "snap.wav");
  game.wooshSound = loadWave(folder + "woosh.wav");
  game.swapSound = loadWave(folder + "swap.wav");
  game.successSound = loadWave(folder + "success.wav");
  soundsLoaded = true;
}

void startSoundAhead() {
  if (startAudio()) loadSounds();
}

}  // namespace

std::string soundFolder() { return isFolder("SOUNDS") ? "SOUNDS/" : installedDataFolder() + "/SOUNDS/"; }

void runGame(const CommandLine& line) {
  resetGameState();
  if (!startPlatform()) {
    std::fprintf(stderr, "%s\n",
                 translated(N_("Tilvara needs a graphical desktop: no display could be opened.")));
    shutDown();
  }
  setUpGame(line);
  runFrameLoop();
  shutDown();
}

void setUpGame(const CommandLine& line) {
  // A display the game cannot be shown on is told of before the player chooses anything.
  if (const std::string lack = displayShortcoming(); !lack.empty()) failAndShutDown(lack.c_str());
  // What needs neither the picture nor the difficulty is made ready while the player chooses them:
  // the graphics, the game window (hidden until it is asked for below) and the sound with its
  // sounds, each a job for a moment when the program has nothing to do, from the file dialog's
  // first frame on (the difficulty dialog's when the command line named the picture). Nothing of it
  // shows, is heard or takes the focus, and a cancel leaves what has not run. Failures are told
  // after the choice, where each is asked for again: the platform answers at once with what it
  // found, and a missing sound device is not looked for twice.
  soundsLoaded = false;
  runWhenIdle(startGraphicsAhead);
  runWhenIdle(makeGameWindowAhead);
  runWhenIdle(startSoundAhead);
  // A picture named on the command line (or by the file manager) is taken as if chosen in the
  // dialog: the same checks and refusals follow. The filter shows every JPEG, by its type as well
  // as by any of its names.
  const std::string path = line.pictureGiven
                               ? line.picture
                               : askOpenFile(N_("Choose a JPG"), "", "JPG|*.jpg;*.jpeg;*.jpe;image/jpeg", 0);
  if (path.empty() && !line.pictureGiven) shutDown();
  // The player's time on the difficulty dialog is used: the picture decodes on a second thread.
  prepareBoard(path);
  runDifficultyDialog();

  // Without a window and its screen there is nothing to draw the board on, so the game stops here
  // and says why instead of running blind.
  if (!startGraphics()) failAndShutDown(translated(N_("the accelerated graphics could not be started.")));
  game.mainWindow = makeWindow(0, 0, ScreenWidth, ScreenHeight, GameTitle, GameWindowStyle);
  if (game.mainWindow == 0) failAndShutDown(translated(N_("the game window could not be opened.")));
  if (!attachScreen(game.mainWindow, 0, 0, ScreenWidth, ScreenHeight))
    failAndShutDown(translated(N_("the game window's accelerated screen could not be made.")));
  startKeyboard();
  startPointer();

  if (startAudio() && !soundsLoaded) loadSounds();
  // The window answers while the picture is still being read or decoded.
  waitForPicture();
  const std::string refusal = buildBoard(path);
  if (!refusal.empty()) {
    // TRANSLATORS: the first %s is the picture's file name, the second why it cannot be played.
    showErrorMessage(formatted(translated(N_("Tilvara cannot make a puzzle of \"%s\": %s")), path, refusal));
    shutDown();
  }
}

void failAndShutDown(const char* what) {
  // TRANSLATORS: %s says what failed, as the end of a sentence.
  showErrorMessage(formatted(translated(N_("Tilvara cannot go on: %s")), what));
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
