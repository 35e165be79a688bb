// The two small windows that frame a game, each with its own polling loop over the event queue.
#include "dialogs/dialogs.h"

#include <array>

#include "platform/controls.h"
#include "platform/events.h"
#include "platform/text.h"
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

// Button texts for difficulties 2 to 11; a button's id is its difficulty. The platform shows them,
// like every text of the dialogs, in the player's language.
constexpr std::array<const char*, 10> kDifficultyNames = {
    // TRANSLATORS: the ten difficulty buttons, from 2 x 2 tiles up to 11 x 11. The names are jokes
    // that grow from mocking the easiest (4 tiles, hardly a puzzle) to dreading the hardest; say
    // them as a player would joke in your language rather than word for word.
    N_("Why even play"),
    // TRANSLATORS: difficulty 3 (3 x 3 tiles): said by someone who only plays because they must.
    N_("I hate Puzzles"), N_("Easy"), N_("Medium"), N_("Harder"),
    // TRANSLATORS: difficulty 7: the player daring the game.
    N_("Challenge me"), N_("Master"),
    // TRANSLATORS: difficulty 9: it stops being a game and becomes a chore.
    N_("This is work"),
    // TRANSLATORS: difficulty 10: only someone who enjoys suffering picks it.
    N_("Masochistic"), N_("Impossible")};

}  // namespace

void runDifficultyDialog() {
  Handle window = makeWindow(0, 0, 160, 310, N_("Select Difficulty"), CloseBox | CentreOnScreen);
  // Without its window no event could ever end this dialog's loop.
  if (window == 0) failAndShutDown(translated(N_("the difficulty dialog could not be opened.")));
  setAccessibleName(window, N_("Select Difficulty"));
  for (std::int64_t id = 2; id <= 11; ++id)
    addButton(id, 30, 20 + 25 * (id - 2), 100, 20, kDifficultyNames[id - 2]);
  // TRANSLATORS: check box: a tile that reaches its home cell upright locks there by itself.
  addCheckBox(kAutoSnapBox, 30, 280, 100, 20, N_("AutoSnap"), CheckBoxCentred);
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
    // Screen readers would read the row of asterisks; they say what the window is instead.
    setAccessibleName(window, N_("Congratulations!"));
    addLabel(kCongratsLabel, 45, 10, 200, 20, N_("Congratulations!"));
    // TRANSLATORS: the only button of the window shown when the puzzle is solved; it ends the game.
    // A short cheer, not "OK".
    addButton(kYayButton, 30, 35, 100, 20, N_("Yay"));
    std::int64_t event = NoEvent;
    do {
      event = nextEvent(EventWaitMs);
    } while (eventControl() != kYayButton && event != CloseRequest);
  }
  game.phase = Quit;
}

}  // namespace tv
