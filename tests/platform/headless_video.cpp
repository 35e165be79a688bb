// The platform tests run the game window on the SDL video driver that CTest names in
// SDL_VIDEODRIVER (one of SDL's headless drivers); the game itself always asks for X11.
#include <cstdlib>

#include "platform/testing/test_hooks.h"

namespace {

[[maybe_unused]] const bool driverChosen = (tv::useVideoDriver(std::getenv("SDL_VIDEODRIVER")), true);

}  // namespace
