// Kept only for the tests written before the SDL pieces had a header each: the game window's and
// the attached screen's offers together. Nothing in src/ includes it; tests/ should include
// sdl/game_window.h and sdl/attached_screen.h directly, and then this goes.
#pragma once
#include "platform/sdl/attached_screen.h"
#include "platform/sdl/game_window.h"
