// 2D drawing passes on the back buffer or on a sprite: boxes and pasted images. Implemented in
// sdl/drawing.cpp.
#pragma once
#include <cstdint>

#include "platform/handles.h"

namespace tv {

// Drawing target that names the screen's back buffer (sprites are named by their handles).
constexpr Handle BackBuffer = -1;

// Starts a drawing pass on BackBuffer or a sprite; false when drawing cannot start (skip endDrawing).
bool beginDrawing(Handle target);

// Ends the pass; on a sprite also recomputes its transparency from its key colour.
void endDrawing();

// On: later drawBox calls of the pass draw only the one-pixel outline. Off: they fill.
void setDrawOutlined(bool on);

// A box of width x height at (x, y), clipped to the target; negative sizes on sprites span backwards.
void drawBox(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height, Colour colour);

// Copies the whole image unscaled to (x, y) of the drawing target, replacing its pixels.
void pasteImage(Handle image, std::int64_t x, std::int64_t y);

}  // namespace tv
