// What the game's sprite calls (sprites.cpp) offer the other SDL pieces: the drawing passes write a
// sprite's pixels in place and say so here.
#pragma once
#include "platform/handles.h"

namespace tv::sdl {

// Makes the sprite show its changed pixels, with transparency recomputed from its key colour.
void spritePixelsWritten(Handle sprite);

}  // namespace tv::sdl
