// Short sounds from RIFF WAVE files, mixed in the background. Implemented in sound/mixer.cpp, with
// sound/wave_file.cpp reading the files and sound/sound_convert.cpp converting them for the device.
#pragma once
#include <string>

#include "platform/handles.h"

namespace tv {

// Starts sound output; false when no sound device can be used. A device found missing is not looked
// for again (false at once) until stopAudio.
bool startAudio();

// Loads an uncompressed RIFF WAVE file; 0 when it cannot be opened or is not such a file.
Handle loadWave(const std::string& path);

// Plays the sound once from its beginning, restarting it if it still plays; 0 does nothing.
void playWave(Handle sound);

// Stops playback and releases every sound.
void stopAudio();

}  // namespace tv
