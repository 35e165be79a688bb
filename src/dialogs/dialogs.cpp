// The two small windows that frame a game, each with its own polling loop over the event queue.
#include "dialogs/dialogs.h"

#include <array>

#include "platform/controls.h"
#include "platform/events.h"
#include "platform/window.h"
#include "shell/game_constants.h"
#include "shell/game_state.h"
#include "shell/lifecycle.h"

namespace tv {
namespace {

constexpr std::int64_t kAutoSnapBox = 12;
constexpr std::int64_t kCongratsLabel = 0;
constexpr std::int64_t kYayButton = 1;
constexpr const char* kCompletionTitle = "* * * * * * * * * * * * * * * * * * * * *";

// Button texts for difficulties 2 to 11; a button's id is its difficulty.
constexpr std::array<const char*, 10> kDifficultyNames = {
    "Why even play", "I hate Puzzles", "Easy",         "Medium",      "Harder",
    "Challenge me",  "Master",         "This is work", "Masochistic", "Impossible"};

}  // namespace

void runDifficultyDialog() {
  Handle window = makeWindow(0, 0, 160, 310, "Select Difficulty", CloseBox | CentreOnScreen);
  // Without its window no event could ever end this dialog's loop.
  if (window == 0) failAndShutDown("the difficulty dialog could not be opened.");
  for (std::int64_t id = 2; id <= 11; ++id)
    addButton(id, 30, 20 + 25 * (id - 2), 100, 20, kDifficultyNames[id - 2]);
  addCheckBox(kAutoSnapBox, 30, 280, 100, 20, "AutoSnap", CheckBoxCentred);
  setChecked(kAutoSnapBox, 1);

  std::int64_t event = NoEvent;
  do {
    event = nextEvent(EventWaitMs);
    game.difficulty = eventControl();
  } while (!(game.difficulty >= 2 && game.difficulty <= 11) && event != CloseRequest);

  game.autoSnap = isChecked(kAutoSnapBox);
  disposeWindow(window);
  if (event == CloseRequest) shutDown();
}

void runCompletionDialog() {
  Handle window = makeWindow(0, 0, 180, 70, kCompletionTitle, CentreOnActiveWindow);
  // A dialog that cannot be shown could never be answered: the game ends as after "Yay".
  if (window != 0) {
    focusWindow(window);
    addLabel(kCongratsLabel, 45, 10, 200, 20, "Congratulations!");
    addButton(kYayButton, 30, 35, 100, 20, "Yay");
    std::int64_t event = NoEvent;
    do {
      event = nextEvent(EventWaitMs);
    } while (eventControl() != kYayButton && event != CloseRequest);
  }
  game.phase = Quit;
}

}  // namespace tv
