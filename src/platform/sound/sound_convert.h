// Converting a checked WAVE sound to the sound device's sample format.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/sound/wave_file.h"

namespace tv {

// Converts the sound's samples to rate, SDL audio format sdlFormat and channels, into converted.
// False, with converted empty, when the sound breaks the limits of convertedSoundBytes or the
// conversion cannot be made. Works in blocks: beside the result it holds a few hundred KB at most.
bool convertSound(const WaveInfo& info, int rate, std::uint16_t sdlFormat, int channels,
                  std::vector<std::uint8_t>& converted);

}  // namespace tv
