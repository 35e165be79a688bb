// The calls of the frame being drawn and of the frame last sent (frame_record.cpp): a frame's fills
// and sprite draws are kept as plain records and drawn through the screen's render path later.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/handles.h"

namespace tv::sdl {

struct RenderPath;

// One drawing call of a frame, kept as it was made: a frame whose calls are those of the frame
// last shown, from a fill onwards, shows nothing new and is neither drawn nor sent again.
struct DrawCall {
  bool fills = false;      // a fill of the whole back buffer with `fill`, else a sprite drawn
  std::uint32_t fill = 0;  // 0xFFRRGGBB
  Handle sprite = 0;
  std::uint64_t version = 0;  // the sprite's pixels and key colour as they were (Sprite::version)
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t intensity = 0;
  std::int64_t width = 0;  // the sprite's size, in device pixels
  std::int64_t height = 0;
  float cosine = 1;  // the sprite's angle at the call
  float sine = 0;
  bool keyed = false;
  bool operator==(const DrawCall&) const = default;
};

// Keeps a call of the frame being drawn, made while a screen is attached; it is drawn at
// presenting, or before then when something reads or writes the back buffer or changes a sprite.
void recordDraw(const DrawCall& call);

// Draws the calls recorded and not yet drawn, in order, through the path: before anything reads or
// writes the back buffer, and before a sprite's pixels or key colour change.
void drawRecorded(const RenderPath& path);

// Marks the back buffer as written outside the recorded calls (a drawing pass), so that the next
// frame is sent whatever its calls.
void backBufferTouched();

// Where the frame being drawn can differ from the frame last sent, in device pixels of the back
// buffer: the places, old and new, of the calls by which the two differ. False when the whole frame
// is to be drawn: part of it is drawn already, the back buffer does not hold the last frame
// untouched, the fills differ, or the changes cover much of it.
bool changedArea(SDL_Rect& area);

// True when the frame being drawn shows nothing new: the back buffer holds the frame last sent,
// untouched, and the frame's calls, from a fill onwards, are that frame's.
bool frameRepeatsLast();

// Ends the frame being drawn: when it was sent its calls are those of the frame on screen, else
// they are dropped.
void endFrame(bool sent);

// Forgets both frames' calls; called when the screen goes.
void forgetFrames();

}  // namespace tv::sdl
