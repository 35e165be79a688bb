// Where the game window goes: its client area at the desktop's scale, fitted with the window
// manager's frame into the work area (the whole screen shown smaller where it would not fit), the
// frame centred, and the mapping between the screen's pixels and the window's device pixels.
#include "platform/sdl/window_placement.h"

#include <algorithm>

namespace tv::sdl {
namespace {

struct Placement {
  int width = 0;  // client size in the game's own pixels: the screen
  int height = 0;
  int scale = 1;  // the desktop's device pixels per logical pixel, for the frame and placement
  // Client size in device pixels: width and height times scale, or less where the screen's work
  // area cannot hold that, keeping the screen's proportions.
  int deviceW = 0;
  int deviceH = 0;
  // What placing the window when it is shown needs of its making: the screen and work area, its
  // corner, whether the window manager's real frame may move it, and the unshrunk device size.
  SDL_Rect screen{0, 0, 0, 0};
  SDL_Rect area{0, 0, 0, 0};
  bool placeAgain = false;
  bool shrunk = false;
  SDL_Point corner{0, 0};
  int fullW = 0;
  int fullH = 0;
};
Placement placement;

// Logical from device pixels, rounding down also left of and above the screen's origin.
long toLogical(long device) {
  long quotient = device / placement.scale;
  return quotient * placement.scale > device ? quotient - 1 : quotient;
}

// The largest client area, in the screen's proportions, whose frame fits the room; the asked size
// where it fits already.
void fitClient(const SDL_Rect& room, const FrameExtents& frame, int& w, int& h) {
  long width = w, height = h;
  fitClientArea(room.w, room.h, frame, placement.width, placement.height, width, height);
  w = static_cast<int>(width);
  h = static_cast<int>(height);
}

// Where the outer frame's corner goes: centred on the screen, or centred in the work area when the
// window had to shrink to fit it.
SDL_Point centredCorner(bool shrunk, const FrameExtents& extents) {
  const SDL_Rect& area = shrunk ? placement.area : placement.screen;
  return {static_cast<int>(centredStart(area.x, area.w, placement.deviceW + extents.left + extents.right)),
          static_cast<int>(centredStart(area.y, area.h, placement.deviceH + extents.top + extents.bottom))};
}

}  // namespace

SDL_Rect planPlacement(int width, int height, int scale, const WindowRoom& room, bool centred,
                       bool askWorkArea) {
  placement = Placement{};
  placement.width = width;
  placement.height = height;
  placement.scale = scale;
  // SDL knows only device pixels (on X11 it does no scaling of its own).
  placement.deviceW = width * scale;
  placement.deviceH = height * scale;
  placement.fullW = placement.deviceW;
  placement.fullH = placement.deviceH;
  SDL_Rect& screen = placement.screen;
  SDL_GetDisplayBounds(0, &screen);
  // What the window may cover whole: the screen less the desktop's panels, as the window manager
  // gives it (_NET_WORKAREA), unless the caller says.
  SDL_Rect& area = placement.area;
  area = {static_cast<int>(room.x), static_cast<int>(room.y), static_cast<int>(room.width),
          static_cast<int>(room.height)};
  if ((area.w <= 0 || area.h <= 0) && askWorkArea) {
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) area = screen;
  }
  const int x = centred ? screen.x + (screen.w - std::min(screen.w, placement.deviceW)) / 2
                        : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  const int y = centred ? screen.y + (screen.h - std::min(screen.h, placement.deviceH)) / 2
                        : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  return {x, y, placement.deviceW, placement.deviceH};
}

void placeHidden(SDL_Window* window, Display* display, Window xWindow, const FrameExtents& extents,
                 bool centred) {
  // A board partly off the screen could not be finished: a window too large for the work area
  // shows the whole screen smaller.
  fitClient(placement.area, extents, placement.deviceW, placement.deviceH);
  const bool shrunk = placement.deviceW < placement.fullW;
  if (shrunk) SDL_SetWindowSize(window, placement.deviceW, placement.deviceH);
  const SDL_Point corner = centredCorner(shrunk, extents);
  if (centred || shrunk) {
    if (display) {
      // With the default north-west gravity the window manager puts the frame's corner here.
      XMoveWindow(display, xWindow, corner.x, corner.y);
      XSync(display, False);
    } else {
      SDL_SetWindowPosition(window, corner.x, corner.y);
    }
  }
  placement.placeAgain = display && (centred || shrunk);
  placement.shrunk = shrunk;
  placement.corner = corner;
}

void placeShown(SDL_Window* window, Display* display, Window xWindow) {
  if (!placement.placeAgain) return;
  // The frame the window manager really gave, which one that did not answer early tells only now.
  FrameExtents extents;
  if (!waitForFrameExtents(display, xWindow, extents, false)) return;
  // With that frame the window may not fit the work area after all.
  bool shrunk = placement.shrunk;
  int fitW = placement.fullW;
  int fitH = placement.fullH;
  fitClient(placement.area, extents, fitW, fitH);
  if (fitW < placement.deviceW || fitH < placement.deviceH) {
    placement.deviceW = fitW;
    placement.deviceH = fitH;
    shrunk = true;
    SDL_SetWindowSize(window, fitW, fitH);
  }
  const SDL_Point framed = centredCorner(shrunk, extents);
  // The corner moves with the frame's real size; placeMappedFrame makes up only for a window
  // manager that put the client where the frame was asked to go.
  if (framed.x != placement.corner.x || framed.y != placement.corner.y)
    XMoveWindow(display, xWindow, framed.x, framed.y);
  placeMappedFrame(display, xWindow, framed.x, framed.y, extents);
}

bool placeAgain(SDL_Window* window, Display* display, Window xWindow, const ScreenRect& screen,
                const ScreenRect& area) {
  if (placement.width <= 0 || placement.height <= 0 || !display) return false;
  auto rect = [](const ScreenRect& r) {
    return SDL_Rect{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                    static_cast<int>(r.height)};
  };
  placement.screen = rect(screen);
  placement.area = area.width > 0 && area.height > 0 ? rect(area) : placement.screen;
  FrameExtents extents;
  if (!readFrameExtents(display, xWindow, extents)) extents = FrameExtents{};
  // From the unshrunk size, so that a screen with room again shows the window at 1:1.
  int fitW = placement.fullW;
  int fitH = placement.fullH;
  fitClient(placement.area, extents, fitW, fitH);
  const bool resized = fitW != placement.deviceW || fitH != placement.deviceH;
  placement.deviceW = fitW;
  placement.deviceH = fitH;
  placement.shrunk = fitW < placement.fullW || fitH < placement.fullH;
  if (resized) SDL_SetWindowSize(window, fitW, fitH);
  int left = 0;
  int top = 0;
  if (!clientOrigin(display, xWindow, left, top)) return resized;
  const SDL_Rect& room = placement.area;
  const bool inside = left - extents.left >= room.x && top - extents.top >= room.y &&
                      left + fitW + extents.right <= room.x + room.w &&
                      top + fitH + extents.bottom <= room.y + room.h;
  if (!resized && inside) return false;
  const SDL_Point corner = centredCorner(placement.shrunk, extents);
  placement.corner = corner;
  XMoveWindow(display, xWindow, corner.x, corner.y);
  XSync(display, False);
  placeMappedFrame(display, xWindow, corner.x, corner.y, extents);
  return true;
}

void forgetPlacement() { placement = Placement{}; }

SDL_Rect toDevice(const SDL_Rect& logical) {
  if (placement.width <= 0 || placement.height <= 0) return logical;
  // Edges are mapped, not sizes, so that neighbouring rectangles stay neighbours.
  auto across = [](long v) { return static_cast<int>(v * placement.deviceW / placement.width); };
  auto down = [](long v) { return static_cast<int>(v * placement.deviceH / placement.height); };
  const int left = across(logical.x);
  const int top = down(logical.y);
  return {left, top, across(static_cast<long>(logical.x) + logical.w) - left,
          down(static_cast<long>(logical.y) + logical.h) - top};
}

bool showsShrunk() { return placement.deviceW < placement.fullW || placement.deviceH < placement.fullH; }

int plannedScale() { return placement.width > 0 ? placement.scale : 1; }

bool insideClient(int x, int y) { return x >= 0 && y >= 0 && x < placement.deviceW && y < placement.deviceH; }

bool screenPixelAt(int deviceX, int deviceY, int& x, int& y) {
  if (!insideClient(deviceX, deviceY)) return false;
  // The screen pixel under the device pixel's centre, at any scale.
  x = static_cast<int>((2L * deviceX + 1) * placement.width / (2L * placement.deviceW));
  y = static_cast<int>((2L * deviceY + 1) * placement.height / (2L * placement.deviceH));
  return true;
}

void logicalFrame(int left, int top, const FrameExtents& extents, std::int64_t& x, std::int64_t& y,
                  std::int64_t& width, std::int64_t& height) {
  x = toLogical(left - extents.left);
  y = toLogical(top - extents.top);
  width = toLogical(placement.deviceW + extents.left + extents.right);
  height = toLogical(placement.deviceH + extents.top + extents.bottom);
}

}  // namespace tv::sdl
