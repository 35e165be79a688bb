// The program's life from start to exit: set-up of the game and the way out.
#pragma once
#include <string>

#include "shell/command_line.h"

namespace tv {

// Runs the whole program, with the picture the command line named if any, and ends the process
// with exit code 0.
[[noreturn]] void runGame(const CommandLine& line = {});

// Asks for the picture (unless the command line named one) and difficulty, opens the game window
// with sound, builds the board; ends the program instead when the player cancels or the game cannot
// start.
void setUpGame(const CommandLine& line = {});

// Where the sounds are read from, ending in '/': SOUNDS/ in the working folder when there is one
// there, otherwise the one installed with the game.
std::string soundFolder();

// Stops every platform facility in order and ends the process with exit code 0.
[[noreturn]] void shutDown();

// Tells the player why the game cannot go on, then shuts down.
[[noreturn]] void failAndShutDown(const char* what);

}  // namespace tv
