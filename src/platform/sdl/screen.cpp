// The 2D screen in the game window: what both ways a frame takes share. The screen is attached with
// the renderer and render path chosen for it (renderer_choice.cpp), and then a frame goes one way:
// its fills and sprite draws are recorded (frame_record.cpp) and drawn through that path
// (atlas_path.cpp or compositor_path.cpp, each with its own back buffer) at presenting. A resting
// board redraws the very frame on screen every refresh, and that one is neither drawn nor sent
// again; the display's pace is frame_pacing.cpp's. Each frame sent
// is bracketed on the window's frame counter (x11/frame_counter.cpp), so that a compositing window
// manager shows it whole.
#include "platform/screen.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/drawing.h"
#include "platform/sdl/attached_screen.h"
#include "platform/sdl/frame_pacing.h"
#include "platform/sdl/frame_record.h"
#include "platform/sdl/game_window.h"
#include "platform/sdl/pixels.h"
#include "platform/sdl/renderer_choice.h"
#include "platform/sdl/sprite_store.h"
#include "platform/sdl/window_placement.h"
#include "platform/testing/test_hooks.h"
#include "platform/x11/frame_counter.h"

namespace tv {
namespace {

struct ScreenState {
  SDL_Renderer* renderer = nullptr;
  const sdl::RenderPath* path = nullptr;  // the one way this screen's frames take
  SDL_Rect place{0, 0, 0, 0};             // where the back buffer shows in the window's client area
  int scale = 1;                          // device pixels of the back buffer per screen pixel
  std::int64_t longestSprite = 0;
  std::int64_t framesSent = 0;
};
ScreenState screen;

// A frame that changes more than this share of the screen (1 / PartOfAFrame) is drawn whole: its
// changes are spread too widely for a part to save much.
constexpr std::int64_t PartOfAFrame = 2;

// The window shows black around the back buffer.
void showBackBuffer() {
  ++screen.framesSent;
  frameBegins();
  screen.path->show(sdl::toDevice(screen.place));
  frameEnds();
}

// Shows the back buffer at the display's pace, as a frame presented.
void sendFrame() {
  sdl::waitToSend();
  showBackBuffer();
  sdl::frameSent();
}

}  // namespace

namespace sdl {

SDL_Renderer* screenRenderer() { return screen.renderer; }
std::int64_t screenWidth() { return screen.place.w; }
std::int64_t screenHeight() { return screen.place.h; }
std::int64_t screenScale() { return screen.scale; }
const RenderPath* screenPath() { return screen.path; }
const char* screenPathName() { return screen.path ? screen.path->name : ""; }
std::int64_t longestSpriteSide() { return screen.longestSprite; }

void drawPending() {
  if (screen.path) drawRecorded(*screen.path);
}

std::uint32_t* backBufferPixels() {
  if (!screen.path) return nullptr;
  drawRecorded(*screen.path);
  return screen.path->pixels();
}

void backBufferWritten() {
  backBufferTouched();
  if (screen.path) screen.path->pixelsWritten();
}

void presentAgain() {
  if (!screen.path) return;
  drawRecorded(*screen.path);
  showBackBuffer();
}

void screenRefitted() {
  if (!screen.path) return;
  screen.path->showShrunk(showsShrunk());
  presentAgain();
}

}  // namespace sdl

bool attachScreen(Handle window, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
  // The screen made with the window ahead of time (prepareWindow), which may have been fitted to
  // the window manager's real frame when it was shown.
  if (screen.renderer && sdlOwnsWindow(window) && screen.place.x == x && screen.place.y == y &&
      screen.place.w == width && screen.place.h == height) {
    screen.path->showShrunk(sdl::showsShrunk());
    return true;
  }
  if (screen.renderer || !sdlOwnsWindow(window) || width <= 0 || height <= 0 || width > sdl::MaxSide ||
      height > sdl::MaxSide || x < -sdl::MaxSide || y < -sdl::MaxSide || x > sdl::MaxSide ||
      y > sdl::MaxSide) {
    return false;
  }
  // The back buffer holds the window's device pixels, so that at a desktop scale the picture shows
  // its own detail; a window shown smaller than that shrinks it as a whole.
  const int scale = sdl::plannedScale();
  if (width * scale > sdl::MaxSide || height * scale > sdl::MaxSide) return false;
  SDL_Window* gameWindow = sdl::gameWindow();
  const sdl::ScreenRenderer made = sdl::makeScreenRenderer(gameWindow);
  if (!made.renderer) return false;
  sdl::startPacing(made.renderer, gameWindow);
  if (!made.path->attach(made.renderer, gameWindow, static_cast<int>(width) * scale,
                         static_cast<int>(height) * scale, sdl::showsShrunk())) {
    SDL_DestroyRenderer(made.renderer);
    return false;
  }
  screen.renderer = made.renderer;
  screen.path = made.path;
  screen.place = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                  static_cast<int>(height)};
  screen.scale = scale;
  screen.longestSprite = sdl::maxTextureSide(made.renderer);
  screen.path->fill(sdl::Opaque | sdl::pixelOf(Black));
  // A board's sprites take about three screens of pixels: its tiles, its background and the tiles'
  // turned copies. Made ready here, with the window made ahead, they cost the board nothing.
  sdl::prepareSpriteMemory(3 * static_cast<std::size_t>(width * scale) *
                           static_cast<std::size_t>(height * scale) * sizeof(std::uint32_t));
  // A software rasteriser compiles its copy to the window now, and the memory of a composed frame's
  // way to the window is touched now, not in the first frame of the board; a window made ahead and
  // not shown yet shows none of it (the X server paints it black until its first frame).
  showBackBuffer();
  return true;
}

void stopScreen() {
  if (!screen.renderer) return;
  endDrawing();
  sdl::forgetSprites();
  screen.path->detach();
  SDL_DestroyRenderer(screen.renderer);
  sdl::forgetFrames();
  screen = ScreenState{};
}

void fillScreen(Colour colour) {
  if (screen.renderer) sdl::recordDraw({.fills = true, .fill = sdl::Opaque | sdl::pixelOf(colour)});
}

std::int64_t presentFrame() {
  if (!screen.renderer) return 0;
  // A frame whose calls, from a fill onwards, are those of the frame on screen shows that frame
  // again: it stays on screen, and the frame only keeps the display's pace.
  if (sdl::frameRepeatsLast()) {
    sdl::endFrame(false);
    sdl::unsentFrame();
    return 1;
  }
  // At a desktop scale a frame that changes a part of the last one (a slide, a turn) is drawn and
  // sent only there: a whole frame is four or nine times the pixels, most of them unchanged. At
  // scale 1 a whole frame costs little, and frames go as they always have.
  SDL_Rect changed{0, 0, 0, 0};
  const std::int64_t pixels = screen.place.w * screen.scale * screen.place.h * screen.scale;
  const bool part = screen.scale > 1 && sdl::changedArea(changed) &&
                    static_cast<std::int64_t>(changed.w) * changed.h < pixels / PartOfAFrame;
  screen.path->limitTo(part ? &changed : nullptr);
  sdl::drawRecorded(*screen.path);
  sendFrame();
  sdl::endFrame(true);
  sdl::firstFrameShown();
  return 1;
}

std::int64_t framesSent() { return screen.framesSent; }

bool readBackBuffer(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                    std::vector<Colour>& colours) {
  if (!screen.renderer || x < 0 || y < 0 || width <= 0 || height <= 0 ||
      width > screen.place.w * screen.scale - x || height > screen.place.h * screen.scale - y) {
    return false;
  }
  sdl::drawRecorded(*screen.path);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
  const SDL_Rect rect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                      static_cast<int>(height)};
  if (!screen.path->read(rect, pixels.data())) return false;
  colours.resize(pixels.size());
  std::transform(pixels.begin(), pixels.end(), colours.begin(), sdl::colourOf);
  return true;
}

}  // namespace tv
