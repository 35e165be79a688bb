// The difficulty dialog before play and the completion dialog after it.
#pragma once

namespace tv {

// Sets difficulty (2 to 11) and autoSnap from the player's choice; closing the dialog ends the program.
void runDifficultyDialog();

// Shows "Congratulations!" until "Yay" or a close request, then sets phase to Quit.
void runCompletionDialog();

}  // namespace tv
