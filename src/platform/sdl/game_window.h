// What the SDL game window (game_window.cpp) offers the rest of the platform layer: the window
// facility's and GTK's calls on it, and below, in tv::sdl, what the other SDL pieces ask of it.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/handles.h"

struct SDL_Window;

namespace tv {

// The desktop's scale, known before the game window is made: pictures decoded from now on are made
// for a window at that scale, as sdlMakeWindow will make it.
void sdlExpectScale(std::int64_t scale);

// True while graphics are started and no game window exists yet: the next window made is SDL's.
bool sdlWantsWindow();

// A rectangle of the screen in device pixels that a window, frame included, must fit into.
struct WindowRoom {
  std::int64_t x = 0, y = 0, width = 0, height = 0;
};

// Makes the SDL game window under the given handle with the exact client size, title and style.
// At a desktop scale above 1 (up to 4) the client area is that many times larger in device pixels,
// and so are the screen's back buffer, its sprites and the pictures decoded from then on, each
// drawn at that many times its place: the screen shows at the device pixels' own detail while
// sizes, places, frames and the pointer stay in logical pixels.
// Where the window and its frame would not fit the room (by default the screen less its panels),
// the client area takes the largest size that does in the same proportions, centred in the room,
// and shows the screen scaled down smoothly; the pointer maps back to the screen's pixels.
// Made without show, the window stays hidden until sdlShowWindow, as long as it likes.
bool sdlMakeWindow(Handle handle, std::int64_t width, std::int64_t height, const std::string& title,
                   std::int64_t style, std::int64_t scale = 1, const WindowRoom& room = {}, bool show = true);

// Shows the game window made hidden, at its place, and brings it in front; false when there is no
// such window.
bool sdlShowWindow(Handle handle);

// True while the game window is made but not shown.
bool sdlWindowHidden();

// The game window's handle; 0 while there is none. The SDL side is the one record of the game window.
Handle sdlWindowHandle();

// True when the handle names the SDL game window.
bool sdlOwnsWindow(Handle handle);
void sdlDisposeWindow(Handle handle);
void sdlFocusWindow(Handle handle);

// Outer frame of the game window in logical screen pixels, as GTK gives its own; false when there is none.
bool sdlWindowFrame(Handle handle, std::int64_t& x, std::int64_t& y, std::int64_t& width,
                    std::int64_t& height);

// The game window's X11 window and the X server time of the player's latest press in it
// (_NET_WM_USER_TIME, which SDL keeps up to date; 0 before any); false when it is not on X11.
bool sdlX11Window(std::uint64_t& window, std::uint32_t& userTime);

// True when the game window has the input focus.
bool sdlWindowActive(Handle handle);

// The descriptors the event wait polls for the game window: SDL's connection, the pointer watch's
// and the screen watch's, -1 for those it lacks (all of them while there is no window).
using GameWindowFds = std::array<int, 3>;
GameWindowFds sdlConnectionFds();

// Tells what the event wait found readable, in the order of sdlConnectionFds; true when it may be
// a message of the game window, for sdlTakeOneMessage. Between such news a connection is read only
// when something is queued on it already, or when a request sent on it since may have brought
// events in with its reply: a resting game makes no system call but the wait.
bool sdlConnectionsReadable(const std::array<bool, 3>& readable);

// Takes one message of the game window from the system, queueing the game event it means;
// false when none was waiting.
bool sdlTakeOneMessage();

namespace sdl {

// The fewest bits per pixel of a display the game window's screen is made on: fewer show too few
// colours for a photograph (gtk/system.cpp tells the player so before the dialogs).
constexpr int MinColourDepth = 15;

// Puts back the ordinary pointer over the game window, which shows the busy one from its opening
// until its first frame is presented or a message is shown over it.
void endBusyPointer();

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

// True when SDL runs on one of its headless video drivers (offscreen, dummy), as the tests do.
bool headlessVideo();

// The game window's first frame is on screen: the busy pointer ends, and the X server stops
// painting the window black where it shows.
void firstFrameShown();

// True when the screen's size or work area may have changed under the shown game window since it
// was last fitted (a monitor unplugged, a mode set, a panel added); the change is kept for
// refitToScreen.
bool screenChanged();

// Fits the shown game window again after a change that screenChanged heard, as it was fitted when
// made, and shows its frame at the new size; false when none was heard.
bool refitToScreen();

// The pointer in the game window's client area in the screen's pixels; false when it is outside.
bool pointerInClient(int& x, int& y);

// Whether SDL's connection may hold something for its pump: what the event wait found, what is
// queued already, the events a reply may have brought in, and now and then regardless, since SDL's
// pump also delivers what it keeps back by time (focus changes, the screensaver's reset).
bool clientMayHaveNews();

// SDL has pumped its connection: what the wait found there is read.
void clientPumped();

}  // namespace sdl
}  // namespace tv
