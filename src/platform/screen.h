// The accelerated 2D screen in the game window: back buffer, sprites, 2D drawing, keyboard and pointer.
#pragma once
#include <cstdint>

#include "handles.h"

namespace tv {

// Drawing target that names the screen's back buffer (sprites are named by their handles).
constexpr Handle BackBuffer = -1;

// Pass as the slot of copyToSprite to ask for a new sprite.
constexpr std::int64_t NewSprite = -1;

// Starts the accelerated graphics facility; false when no video device can be used.
bool startGraphics();

// Attaches the one width x height screen at (x, y) of the window's client area; false on failure.
bool attachScreen(Handle window, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height);

// Releases the screen and every sprite, then the graphics facility.
void stopScreen();
void stopGraphics();

// Fills the whole back buffer; nothing when no screen is open.
void fillScreen(Colour colour);

// Shows the back buffer, in step with the display; non-zero when shown.
std::int64_t presentFrame();

// A new width x height sprite, all black with key colour black; 0 on failure.
Handle newSprite(std::int64_t width, std::int64_t height);

// Copies a back-buffer rectangle into a new sprite (slot NewSprite: returns its handle) or into the
// fixed sprite number slot (returns non-zero on success). 0 when the rectangle leaves the screen.
Handle copyToSprite(std::int64_t slot, std::int64_t x, std::int64_t y, std::int64_t width,
                    std::int64_t height);

// Pixels of exactly this colour are left out by drawSpriteKeyed.
void setSpriteKeyColour(Handle sprite, Colour colour);

// Draws the sprite opaque at (x, y), turned by its angle about its centre; non-zero when drawn.
std::int64_t drawSprite(Handle sprite, std::int64_t x, std::int64_t y);

// Like drawSprite, leaving out key-colour pixels and blending the rest with intensity / 255.
std::int64_t drawSpriteKeyed(Handle sprite, std::int64_t x, std::int64_t y, std::int64_t intensity);

// Replaces the sprite's angle: degrees clockwise about its centre, nearest-neighbour.
void setSpriteAngle(Handle sprite, float degrees);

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

// Keyboard input for the game window; read with readKeyboard and isKeyDown.
std::int64_t startKeyboard();
void stopKeyboard();

// Snapshot of every key; 0 (every key up) while the game window is not in the foreground.
std::int64_t readKeyboard();

// Non-zero when the scan code was down in the last successful snapshot; 1 is Escape.
std::int64_t isKeyDown(std::int64_t scanCode);

// The pointer facility; the position itself comes from pointerX and pointerY.
std::int64_t startPointer();
void stopPointer();

}  // namespace tv
