// Where the game window goes and how its client area maps to the screen's pixels
// (window_placement.cpp): its size at the desktop's scale, fitted into the work area with the
// window manager's frame, centred, and the screen shown in device pixels. Used by the SDL pieces.
#pragma once
#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdint>

#include "platform/sdl/game_window.h"
#include "platform/x11/screen_watch.h"
#include "platform/x11/window_manager.h"

namespace tv::sdl {

// Plans a client area showing a width x height screen at the scale (device pixels per screen
// pixel) in the room (the work area where `askWorkArea` and the room is empty, else the screen);
// returns where SDL is to make the window and its device size.
SDL_Rect planPlacement(int width, int height, int scale, const WindowRoom& room, bool centred,
                       bool askWorkArea);

// Fits the window made hidden into the room with the frame the window manager announced, shrinking
// it where it would not fit, and puts the frame's corner at its place; `display` is nullptr off X11.
void placeHidden(SDL_Window* window, Display* display, Window xWindow, const FrameExtents& extents,
                 bool centred);

// Places the window just shown again with the frame the window manager really gave it, where the
// planned place depended on the frame.
void placeShown(SDL_Window* window, Display* display, Window xWindow);

// Fits the shown window again, as placeHidden did, to the screen and work area as they are now, with
// the frame it has: the whole screen shown smaller where the window would not fit, at 1:1 where it
// does again, and the frame centred when its size changed or it no longer lies inside the work area.
// True when the window's size or place changed.
bool placeAgain(SDL_Window* window, Display* display, Window xWindow, const ScreenRect& screen,
                const ScreenRect& area);

// Forgets the plan; called when the window goes.
void forgetPlacement();

// A client-area rectangle of the screen in the window's device pixels (unchanged without a plan).
SDL_Rect toDevice(const SDL_Rect& logical);

// True when the window shows the screen smaller than its own pixels (a screen too small for it).
bool showsShrunk();

// The desktop's device pixels per screen pixel the window was planned at; 1 without a plan.
int plannedScale();

// True when (x, y), in device pixels, lies in the client area.
bool insideClient(int x, int y);

// The screen pixel under the device pixel (x, y) of the client area; false when it lies outside.
bool screenPixelAt(int deviceX, int deviceY, int& x, int& y);

// The outer frame in logical pixels from the client area's corner in device pixels and the frame.
void logicalFrame(int left, int top, const FrameExtents& extents, std::int64_t& x, std::int64_t& y,
                  std::int64_t& width, std::int64_t& height);

}  // namespace tv::sdl
