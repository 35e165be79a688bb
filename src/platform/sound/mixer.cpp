// Sound on SDL2_mixer: each loaded sound owns one mixer channel, so playing it again restarts it
// while different sounds mix; while nothing plays, the device's thread sleeps. All state lives in
// file-local structs.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/whole_file.h"
#include "platform/sound.h"
#include "platform/sound/sound_convert.h"
#include "platform/sound/wave_file.h"
#include "platform/testing/test_hooks.h"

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
  // A sound device found missing stays missing until sound is stopped: looking again takes as long
  // (a sound server that does not answer, drivers tried one by one) and finds the same.
  bool deviceMissing = false;
  std::vector<LoadedSound> sounds;  // sound k plays on mixer channel k
};

SoundFacility facility;

Mix_Chunk* chunkOf(Handle sound) {
  std::int64_t index = sound - FirstSoundHandle;
  if (index < 0 || index >= static_cast<std::int64_t>(facility.sounds.size())) return nullptr;
  return facility.sounds[static_cast<std::size_t>(index)].chunk;
}

// SDL's device thread mixes and writes a buffer every 23 ms whether anything plays or not, paused
// or not. Once a buffer it has just mixed is silent and no channel plays, the mixer's last step
// (its post-mix hook) holds the thread there, and with it SDL's lock on the device, until this
// thread next calls into the mixer: a held buffer of silence costs nothing to hear, and a sound
// asked for starts on a channel before playWave returns and is mixed into the very next buffer,
// as when the device never slept. SDL's disk driver is a recording of the output in real time, so
// it keeps its silences and is never held.
struct DeviceRest {
  std::mutex lock;
  std::condition_variable wake;
  int callers = 0;        // calls of this thread into the mixer under way; the device stays awake
  bool stopping = false;  // the device is being closed: it must not be held again
  bool hooked = false;    // the hook is set on the open device (or deliberately not, on disk)
  bool held = false;      // the device's thread is held now
  std::uint8_t silence = 0;
};
DeviceRest rest;

// Runs on the device's thread at the end of each buffer, SDL's device lock held.
void SDLCALL holdWhileSilent(void*, Uint8* stream, int length) {
  if (Mix_Playing(-1) != 0) return;
  if (std::any_of(stream, stream + length, [](Uint8 b) { return b != rest.silence; })) return;
  std::unique_lock hold(rest.lock);
  rest.held = true;
  rest.wake.wait(hold, [] { return rest.callers > 0 || rest.stopping; });
  rest.held = false;
}

// Keeps the device awake for the length of one call into the mixer: a call that takes SDL's
// device lock would otherwise wait for ever on a held thread.
class Awake {
 public:
  Awake() {
    {
      std::lock_guard guard(rest.lock);
      ++rest.callers;
    }
    rest.wake.notify_all();
  }
  ~Awake() {
    std::lock_guard guard(rest.lock);
    --rest.callers;
  }
  Awake(const Awake&) = delete;
  Awake& operator=(const Awake&) = delete;
};

// Sets the hook once the device is open; the caller keeps the device awake.
void restWhenSilent() {
  if (rest.hooked || !facility.started) return;
  rest.hooked = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver != nullptr && std::strcmp(driver, "disk") == 0) return;
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0) return;
  rest.silence = (format == AUDIO_U8 || format == AUDIO_U16LSB || format == AUDIO_U16MSB) ? 0x80 : 0;
  Mix_SetPostMix(holdWhileSilent, nullptr);
}

}  // namespace

bool soundDeviceHeld() {
  std::lock_guard guard(rest.lock);
  return rest.held;
}

bool startAudio() {
  if (facility.started) return true;
  if (facility.deviceMissing) return false;
  facility.deviceMissing = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(OutputRate, AUDIO_S16SYS, OutputChannels, OutputChunkFrames) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  facility.deviceMissing = false;
  facility.started = true;
  return true;
}

Handle loadWave(const std::string& path) {
  if (!facility.started) return 0;
  Awake awake;
  restWhenSilent();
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
  Awake awake;
  restWhenSilent();
  // Playing on the sound's own channel halts what that channel plays, so the sound restarts.
  Mix_PlayChannel(static_cast<int>(sound - FirstSoundHandle), chunk, 0);
}

void stopAudio() {
  facility.deviceMissing = false;
  if (!facility.started) return;
  {
    std::lock_guard guard(rest.lock);
    rest.stopping = true;
  }
  rest.wake.notify_all();
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  // The chunks do not own their samples, which go with the sounds after the chunks.
  for (LoadedSound& sound : facility.sounds) Mix_FreeChunk(sound.chunk);
  facility.sounds.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  facility.started = false;
  std::lock_guard guard(rest.lock);
  rest.stopping = false;
  rest.hooked = false;
}

}  // namespace tv
