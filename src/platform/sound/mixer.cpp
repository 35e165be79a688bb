// Sound on SDL2_mixer: each loaded sound owns one mixer channel, so playing it again restarts it
// while different sounds mix. All state lives in one file-local struct.
#include <SDL.h>
#include <SDL_mixer.h>

#include <utility>
#include <vector>

#include "platform/core/whole_file.h"
#include "platform/sound.h"
#include "platform/sound/sound_convert.h"
#include "platform/sound/wave_file.h"

namespace tv {
namespace {

constexpr Handle FirstSoundHandle = Handle{1} << 41;
constexpr std::int64_t MaxSoundFileBytes = std::int64_t{32} << 20;  // 30 s of 96 kHz stereo 24-bit fits
constexpr int OutputRate = 44100;
constexpr int OutputChannels = 2;
constexpr int OutputChunkFrames = 1024;  // about 23 ms of latency at 44.1 kHz

// A sound converted to the device's format; the chunk plays straight from samples.
struct LoadedSound {
  Mix_Chunk* chunk = nullptr;
  std::vector<std::uint8_t> samples;
};

struct SoundFacility {
  bool started = false;
  std::vector<LoadedSound> sounds;  // sound k plays on mixer channel k
};

SoundFacility facility;

Mix_Chunk* chunkOf(Handle sound) {
  std::int64_t index = sound - FirstSoundHandle;
  if (index < 0 || index >= static_cast<std::int64_t>(facility.sounds.size())) return nullptr;
  return facility.sounds[static_cast<std::size_t>(index)].chunk;
}

}  // namespace

// A sound device found missing stays missing until sound is stopped: looking again takes as long
// (a sound server that does not answer, drivers tried one by one) and finds the same.
namespace {
bool deviceMissing = false;
}  // namespace

bool startAudio() {
  if (facility.started) return true;
  if (deviceMissing) return false;
  deviceMissing = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(OutputRate, AUDIO_S16SYS, OutputChannels, OutputChunkFrames) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  deviceMissing = false;
  facility.started = true;
  return true;
}

Handle loadWave(const std::string& path) {
  if (!facility.started) return 0;
  WholeFile file = readWholeFile(path, MaxSoundFileBytes);
  WaveInfo info;
  if (file.problem != FileProblem::None || !parseWave(file.bytes.get(), file.size, info)) return 0;
  // SDL_mixer is handed samples already in the device's format, converted by our own bounded
  // conversion: its own conversion overflows on extreme rates and lengths.
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0) return 0;
  LoadedSound sound;
  if (!convertSound(info, rate, format, channels, sound.samples)) return 0;
  sound.chunk = Mix_QuickLoad_RAW(sound.samples.data(), static_cast<Uint32>(sound.samples.size()));
  if (sound.chunk == nullptr) return 0;
  int channel = static_cast<int>(facility.sounds.size());
  if (Mix_AllocateChannels(-1) <= channel) Mix_AllocateChannels(channel + 8);
  facility.sounds.push_back(std::move(sound));
  return FirstSoundHandle + channel;
}

void playWave(Handle sound) {
  Mix_Chunk* chunk = facility.started ? chunkOf(sound) : nullptr;
  if (chunk == nullptr) return;
  // Playing on the sound's own channel halts what that channel plays, so the sound restarts.
  Mix_PlayChannel(static_cast<int>(sound - FirstSoundHandle), chunk, 0);
}

void stopAudio() {
  deviceMissing = false;
  if (!facility.started) return;
  Mix_HaltChannel(-1);
  // The chunks do not own their samples, which go with the sounds after the chunks.
  for (LoadedSound& sound : facility.sounds) Mix_FreeChunk(sound.chunk);
  facility.sounds.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  facility.started = false;
}

}  // namespace tv
