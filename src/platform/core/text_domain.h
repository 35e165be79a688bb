// The name of the game's message catalogue, which the translations are opened and looked up under,
// and the switch that keeps them English.
#pragma once

namespace tv {

constexpr const char* TextDomain = "tilvara";

// From now on every text stays English and the catalogue is never opened: for a player whose
// catalogue was found damaged.
void keepToEnglish();

}  // namespace tv
