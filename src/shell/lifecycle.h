// The program's life from start to exit: set-up of the game and the way out.
#pragma once

namespace tv {

// Runs the whole program and ends the process with exit code 0.
[[noreturn]] void runGame();

// Asks for the picture and difficulty, opens the game window with sound, builds the board;
// ends the program instead when the player cancels or the game cannot start.
void setUpGame();

// Stops every platform facility in order and ends the process with exit code 0.
[[noreturn]] void shutDown();

// Tells the player why the game cannot go on, then shuts down.
[[noreturn]] void failAndShutDown(const char* what);

}  // namespace tv
