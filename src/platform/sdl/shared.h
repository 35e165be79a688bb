// What the SDL pieces of the platform share: the game window, the screen's batched drawing and
// back-buffer copy, the frames' recorded calls, the choice of renderer and the sprites' pixels. Used only by
// src/platform/sdl/*.cpp.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/handles.h"

namespace tv::sdl {

// The longest side of any window, screen or sprite made here: what common renderers take as the
// side of one texture.
constexpr int MaxSide = 16384;

// The fewest bits per pixel of a display the game window's screen is made on: fewer show too few
// colours for a photograph (gtk/system.cpp tells the player so before the dialogs).
constexpr int MinColourDepth = 15;

// --- The game window (game_window.cpp) ---

// The game window, or nullptr while there is none.
SDL_Window* gameWindow();

// SDL's id of the game window, 0 while there is none.
std::uint32_t gameWindowId();

// True once startGraphics has started SDL's video.
bool videoStarted();

// True when the game window's frames are to be drawn by SDL's software renderer from the start,
// as startGraphics found OpenGL on this display rasterising in software; the window is then made
// without OpenGL.
bool drawsInSoftware();

// True when (x, y), in device pixels, lies in the game window's client area.
bool insideClient(int x, int y);

// Puts back the ordinary pointer over the game window, which shows the busy one from its opening
// until its first frame is presented or a message is shown over it.
void endBusyPointer();

// The game window's first frame is on screen: the busy pointer ends, and the X server stops
// painting the window black where it shows.
void firstFrameShown();

// The desktop's scale lives with the game window: the screen is shown this many times as large in
// device pixels (or fewer, where the work area is too small), and the pointer maps back. toDevice
// turns a client-area rectangle of the game's screen into the window's device pixels (unchanged at
// scale 1 or without a window).
SDL_Rect toDevice(const SDL_Rect& logical);

// True when the window shows the screen smaller than its own pixels (a screen too small for it).
bool showsShrunk();

// The pointer in the game window's client area in the screen's pixels; false when it is outside.
bool pointerInClient(int& x, int& y);

// True when SDL runs on one of its headless video drivers (offscreen, dummy), as the tests do.
bool headlessVideo();

// --- The screen (screen.cpp) ---

// The screen's renderer, drawing into the back buffer; nullptr while no screen is attached.
SDL_Renderer* screenRenderer();
std::int64_t screenWidth();
std::int64_t screenHeight();

// True when frames are composed on the CPU in backBufferPixels(), shown at presenting; sprites then
// draw there themselves and need no textures.
bool composing();

// Fills the whole back buffer with 0xFFRRGGBB now; on the compositor's path the first draw after
// it writes the fill.
void fillBackBuffer(std::uint32_t pixel);

// Queues one textured quad into the back buffer; consecutive quads of one texture are drawn together.
void drawQuad(SDL_Texture* texture, const SDL_Vertex (&corners)[4]);

// Draws the queued quads now: before anything else touches the back buffer or a texture in use.
void flushQuads();

// The back buffer as 0xAARRGGBB rows of screenWidth() pixels, the recorded calls drawn and read
// back from the renderer when it was drawn into since the last read; nullptr without a screen.
// Writers call backBufferWritten.
std::uint32_t* backBufferPixels();

// The composed back buffer for the compositor while it draws a recorded call that is about to
// cover the rectangle whole: a fill still pending is then written only around it.
std::uint32_t* backBufferPixelsAround(const SDL_Rect& covered);

// Puts the pixels of backBufferPixels() into the renderer's back buffer.
void backBufferWritten();

// Shows the back buffer again, as when the system asks the window to repaint.
void presentAgain();

// --- The frames' calls (frame_record.cpp) ---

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
  float cosine = 1;  // the sprite's angle at the call
  float sine = 0;
  bool keyed = false;
  bool operator==(const DrawCall&) const = default;
};

// Keeps a call of the frame being drawn; it is drawn at presenting, or before then when something
// reads or writes the back buffer or changes a sprite's pixels (drawRecorded).
void recordDraw(const DrawCall& call);

// Draws the calls recorded and not yet drawn, in order: before anything reads or writes the back
// buffer, and before a sprite's pixels or key colour change.
void drawRecorded();

// Marks the back buffer as written outside the recorded calls (a drawing pass), so that the next
// frame is sent whatever its calls.
void backBufferTouched();

// True when the frame being drawn shows nothing new: the back buffer holds the frame last sent,
// untouched, and the frame's calls, from a fill onwards, are that frame's.
bool frameRepeatsLast();

// Ends the frame being drawn: when it was sent its calls are those of the frame on screen, else
// they are dropped.
void endFrame(bool sent);

// Forgets both frames' calls; called when the screen goes.
void forgetFrames();

// --- The renderer (renderer_choice.cpp) ---

// The renderer for the game window's screen: the accelerated one, OpenGL first, or SDL's software
// renderer where OpenGL rasterises in software; nullptr when none can be made.
SDL_Renderer* makeScreenRenderer(SDL_Window* window);

// True when the renderer draws on the CPU: SDL's software renderer, or OpenGL on Mesa's software
// rasterisers unless a render driver was chosen by hint, so the GPU path can be run on any machine.
bool rasterisesInSoftware(SDL_Renderer* renderer);

// --- Sprites (sprites.cpp) ---

// A sprite's own pixels, 0x00RRGGBB rows of width pixels.
struct SpritePixels {
  std::uint32_t* pixels = nullptr;
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// The pixels of the sprite named by the handle or fixed number; false when it names none.
bool spritePixels(Handle sprite, SpritePixels& out);

// Makes the drawn sprite show its changed pixels, with transparency recomputed from its key colour.
void spritePixelsWritten(Handle sprite);

// Draws one recorded sprite call now, on whichever path the screen takes (sprites.cpp).
void drawSpriteCall(const DrawCall& call);

// Releases every sprite and texture; called before the renderer goes.
void releaseSprites();

}  // namespace tv::sdl
