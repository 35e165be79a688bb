// Keyboard and pointer of the SDL game window.
#include "platform/input.h"

#include <SDL.h>

#include <array>

#include "platform/sdl/game_window.h"

namespace tv {
namespace {

struct InputState {
  bool keyboardStarted = false;
  std::array<bool, SDL_NUM_SCANCODES> down{};  // the last successful snapshot; all up after a failure
  bool escapeDown = false;                     // some key the layout calls Escape, in that snapshot
};
InputState input;

// The keyboard's own scan codes (the PC's set 1) for the main block and F1 to F10.
constexpr SDL_Scancode ScanCodes[] = {
    SDL_SCANCODE_UNKNOWN,    SDL_SCANCODE_ESCAPE, SDL_SCANCODE_1,           SDL_SCANCODE_2,
    SDL_SCANCODE_3,          SDL_SCANCODE_4,      SDL_SCANCODE_5,           SDL_SCANCODE_6,
    SDL_SCANCODE_7,          SDL_SCANCODE_8,      SDL_SCANCODE_9,           SDL_SCANCODE_0,
    SDL_SCANCODE_MINUS,      SDL_SCANCODE_EQUALS, SDL_SCANCODE_BACKSPACE,   SDL_SCANCODE_TAB,
    SDL_SCANCODE_Q,          SDL_SCANCODE_W,      SDL_SCANCODE_E,           SDL_SCANCODE_R,
    SDL_SCANCODE_T,          SDL_SCANCODE_Y,      SDL_SCANCODE_U,           SDL_SCANCODE_I,
    SDL_SCANCODE_O,          SDL_SCANCODE_P,      SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET,
    SDL_SCANCODE_RETURN,     SDL_SCANCODE_LCTRL,  SDL_SCANCODE_A,           SDL_SCANCODE_S,
    SDL_SCANCODE_D,          SDL_SCANCODE_F,      SDL_SCANCODE_G,           SDL_SCANCODE_H,
    SDL_SCANCODE_J,          SDL_SCANCODE_K,      SDL_SCANCODE_L,           SDL_SCANCODE_SEMICOLON,
    SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_GRAVE,  SDL_SCANCODE_LSHIFT,      SDL_SCANCODE_BACKSLASH,
    SDL_SCANCODE_Z,          SDL_SCANCODE_X,      SDL_SCANCODE_C,           SDL_SCANCODE_V,
    SDL_SCANCODE_B,          SDL_SCANCODE_N,      SDL_SCANCODE_M,           SDL_SCANCODE_COMMA,
    SDL_SCANCODE_PERIOD,     SDL_SCANCODE_SLASH,  SDL_SCANCODE_RSHIFT,      SDL_SCANCODE_KP_MULTIPLY,
    SDL_SCANCODE_LALT,       SDL_SCANCODE_SPACE,  SDL_SCANCODE_CAPSLOCK,    SDL_SCANCODE_F1,
    SDL_SCANCODE_F2,         SDL_SCANCODE_F3,     SDL_SCANCODE_F4,          SDL_SCANCODE_F5,
    SDL_SCANCODE_F6,         SDL_SCANCODE_F7,     SDL_SCANCODE_F8,          SDL_SCANCODE_F9,
    SDL_SCANCODE_F10,
};

bool pointerInside(Handle window, int& x, int& y) {
  SDL_Window* game = sdl::gameWindow();
  if (!game || window != sdlWindowHandle()) return false;
  return sdl::pointerInClient(x, y);
}

}  // namespace

std::int64_t startKeyboard() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  input.keyboardStarted = true;
  return 1;
}

void stopKeyboard() {
  input.keyboardStarted = false;
  input.down.fill(false);
}

std::int64_t readKeyboard() {
  input.down.fill(false);
  input.escapeDown = false;
  SDL_Window* game = sdl::gameWindow();
  if (!input.keyboardStarted || !game || SDL_GetKeyboardFocus() != game) return 0;
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  for (int i = 0; i < count && i < SDL_NUM_SCANCODES; ++i) {
    input.down[i] = keys[i] != 0;
    // Escape is whichever key the player's layout gives that name (Caps Lock with caps:escape, and
    // not the key in Escape's place once the layout swaps it away); SDL keeps the layout's map.
    if (input.down[i] && SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(i)) == SDLK_ESCAPE)
      input.escapeDown = true;
  }
  return 1;
}

std::int64_t isKeyDown(std::int64_t scanCode) {
  if (scanCode <= 0 || scanCode >= static_cast<std::int64_t>(std::size(ScanCodes))) return 0;
  if (ScanCodes[scanCode] == SDL_SCANCODE_ESCAPE) return input.escapeDown ? 1 : 0;
  return input.down[ScanCodes[scanCode]] ? 1 : 0;
}

std::int64_t startPointer() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  return 1;
}

void stopPointer() {}

std::int64_t pointerX(Handle window) {
  int x = 0;
  int y = 0;
  return pointerInside(window, x, y) ? x : -1;
}

std::int64_t pointerY(Handle window) {
  int x = 0;
  int y = 0;
  return pointerInside(window, x, y) ? y : -1;
}

}  // namespace tv
