// The wait for the chosen picture between the game window's opening and the board: the window
// answers, and a slow read shows how far it has come.
#pragma once
#include <cstdint>

namespace tv {

// How long the window stays plain before the progress is shown, and the progress bar's size.
constexpr std::int64_t ProgressAfterMs = 300;
constexpr std::int64_t ProgressBarWidth = 400;
constexpr std::int64_t ProgressBarHeight = 24;

// Handles the game window until the picture's decode has ended, drawing its progress once it has
// taken ProgressAfterMs; Escape or a close request ends the program there. No board is drawn, no
// tile input taken and no sound played.
void waitForPicture();

// Draws the progress bar for done of total into the back buffer, centred on the screen; an empty
// bar while total is 0.
void drawPictureProgress(std::int64_t done, std::int64_t total);

}  // namespace tv
