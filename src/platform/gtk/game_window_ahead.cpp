// The game window's side of makeWindow: made when it is asked for, or ahead of time and hidden
// (prepareWindow), so that the choice that asks for it only has to show it.
#include <string>
#include <utility>

#include "platform/gtk/shared.h"
#include "platform/screen.h"
#include "platform/sdl/game_window.h"
#include "platform/window.h"

namespace tv {
namespace {

// The game window made ahead and hidden (0 when making it failed), and the makeWindow arguments it
// was asked for: from then on only a makeWindow with them makes the game window, and any other (the
// difficulty dialog, shown while the game window waits hidden) a dialog window.
struct WindowAhead {
  bool named = false;
  Handle handle = 0;
  std::int64_t x = 0, y = 0, width = 0, height = 0;
  std::string title;
  std::int64_t style = 0;
  bool madeFor(std::int64_t x_, std::int64_t y_, std::int64_t width_, std::int64_t height_,
               const std::string& title_, std::int64_t style_) const {
    return x == x_ && y == y_ && width == width_ && height == height_ && title == title_ && style == style_;
  }
};
WindowAhead ahead;

}  // namespace

void prepareWindow(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                   const std::string& title, std::int64_t style) {
  if (ahead.handle != 0 || width <= 0 || height <= 0 || width > G_MAXSHORT || height > G_MAXSHORT) return;
  ahead = {true, 0, x, y, width, height, title, style};
  if (!sdlWantsWindow()) return;
  const Handle handle = newWindowHandle();
  if (!sdlMakeWindow(handle, width, height, title, style, desktopScale(), {}, false)) return;
  if (!attachScreen(handle, 0, 0, width, height)) {
    sdlDisposeWindow(handle);
    return;
  }
  ahead.handle = handle;
}

bool gameWindowWanted(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                      const std::string& title, std::int64_t style) {
  if (ahead.named && !ahead.madeFor(x, y, width, height, title, style)) return false;
  return sdlWantsWindow() || (ahead.handle != 0 && sdlOwnsWindow(ahead.handle));
}

Handle makeGameWindow(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                      const std::string& title, std::int64_t style) {
  if (const WindowAhead made = std::exchange(ahead, WindowAhead{}); made.handle != 0) {
    if (made.madeFor(x, y, width, height, title, style) && sdlShowWindow(made.handle)) {
      holdControlsIn(made.handle);
      return made.handle;
    }
    sdlDisposeWindow(made.handle);
  }
  if (!sdlWantsWindow()) return 0;
  const Handle handle = newWindowHandle();
  if (!sdlMakeWindow(handle, width, height, title, style, desktopScale())) return 0;
  holdControlsIn(handle);
  return handle;
}

}  // namespace tv
