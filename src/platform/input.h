// The keyboard and the pointer of the game window. Implemented in sdl/input.cpp.
#pragma once
#include <cstdint>

#include "platform/handles.h"

namespace tv {

// Keyboard input for the game window; read with readKeyboard and isKeyDown.
std::int64_t startKeyboard();
void stopKeyboard();

// Snapshot of every key; 0 (every key up) while the game window is not in the foreground.
std::int64_t readKeyboard();

// Non-zero when the scan code was down in the last successful snapshot. 1 is Escape: whichever key
// the keyboard layout calls Escape, wherever it lies.
std::int64_t isKeyDown(std::int64_t scanCode);

// The pointer facility; the position itself comes from pointerX and pointerY.
std::int64_t startPointer();
void stopPointer();

// The pointer's position in the window's client area as it is at the moment of the call, or -1
// when it is outside the client area on either axis.
std::int64_t pointerX(Handle window);
std::int64_t pointerY(Handle window);

}  // namespace tv
