// The name of the game's message catalogue, which the translations are opened and looked up under.
#pragma once

namespace tv {

constexpr const char* TextDomain = "tilvara";

}  // namespace tv
