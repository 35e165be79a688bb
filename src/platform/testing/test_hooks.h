// What tests and tools may ask of the platform beyond what the game asks: repeatable chance, the
// back buffer read straight from the renderer, and the dialogs as GTK lays them out. The game's build
// cannot see this folder, so the game never includes it.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/handles.h"

namespace tv {

// Makes randomUpTo repeatable from here on (core/clock.cpp).
void seedRandom(std::uint64_t seed);

// The SDL video driver that startGraphics asks for from here on: X11 unless a test asks for one of
// SDL's headless drivers (offscreen, dummy); empty or null means X11 again (sdl/game_window.cpp).
void useVideoDriver(const char* name);

// The colours of a back-buffer rectangle in its device pixels (the screen's pixels times the
// desktop's scale), row by row, as the renderer holds them now (queued drawing included); false
// without a screen or when the rectangle leaves the back buffer (sdl/screen.cpp).
bool readBackBuffer(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                    std::vector<Colour>& colours);

// Waits until the decode started by prepareImage has read and decoded its file once, without
// taking what it made; and how many pictures decodeImage has taken from such decodes, made from
// that first read, so far (picture/picture_file.cpp).
void finishImageAhead();
std::int64_t imagesTakenFromAhead();

// How long a picture's storage may go without answering before its read gives up, in place of
// the ten seconds the game allows; 0 or less gives those back (picture/picture_file.cpp).
void setStorageStallMs(std::int64_t ms);

// How many frames the screen has sent to its window since it was attached: its first black, the
// frames presented that differ from the one before, and those shown again on a repaint
// (sdl/screen.cpp).
std::int64_t framesSent();

// Whether the sound device's thread is held asleep now, as it is while nothing plays
// (sound/mixer.cpp).
bool soundDeviceHeld();

// A rectangle in a dialog window's client area, in GTK's logical pixels.
struct ClientRect {
  std::int64_t x = 0, y = 0, width = 0, height = 0;
};

// A control as GTK has laid it out: its rectangle, the rectangle its text was given, and the size
// its text needs to show whole (the natural width, and the height at the width it was given).
struct ControlLayout {
  ClientRect control;
  ClientRect textRoom;
  std::int64_t textWidth = 0;
  std::int64_t textHeight = 0;
};

// False for an id that belongs to no control (gtk/controls.cpp).
bool controlLayout(std::int64_t id, ControlLayout& layout);

// The client area of a dialog window as laid out now; false for a handle that names no dialog
// (gtk/top_windows.cpp).
bool dialogClientSize(Handle window, std::int64_t& width, std::int64_t& height);

}  // namespace tv
