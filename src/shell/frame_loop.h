// The per-frame loop: draw the board, present it, read the keyboard, play, time the frame.
#pragma once

namespace tv {

// Runs frames until Escape is held or phase is Quit at the end of a frame.
void runFrameLoop();

// Draws one frame of the board into the back buffer: clear, background, tiles and their overlays.
void drawBoard();

// The frame's last step, its timing: timeFactor from the previous frame's time, then this frame's
// time.
void measureFrameTime();

}  // namespace tv
