// Sound on SDL2_mixer: each loaded sound owns one mixer channel, so playing it again restarts it
// while different sounds mix. All state lives in one file-local struct.
#include <SDL.h>
#include <SDL_mixer.h>

#include <vector>

#include "platform/sound.h"
#include "platform/wave_file.h"
#include "platform/whole_file.h"

namespace tv {
namespace {

constexpr Handle FirstSoundHandle = Handle{1} << 41;
constexpr std::int64_t MaxSoundFileBytes = std::int64_t{64} << 20;
constexpr int OutputRate = 44100;
constexpr int OutputChannels = 2;
constexpr int OutputChunkFrames = 1024;  // about 23 ms of latency at 44.1 kHz

struct SoundFacility {
  bool started = false;
  std::vector<Mix_Chunk*> chunks;  // sound k plays on mixer channel k
};

SoundFacility facility;

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

void putId(std::vector<std::uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

// A minimal WAVE file holding just the checked format and samples. SDL_mixer then converts them to
// the output format; it never sees the original file's other chunks or its lengths.
std::vector<std::uint8_t> canonicalWave(const WaveInfo& info) {
  std::vector<std::uint8_t> out;
  out.reserve(44 + info.sampleBytes);
  putId(out, "RIFF");
  put32(out, static_cast<std::uint32_t>(36 + info.sampleBytes));
  putId(out, "WAVE");
  putId(out, "fmt ");
  put32(out, 16);
  put16(out, static_cast<std::uint16_t>(info.format));
  put16(out, info.channels);
  put32(out, info.sampleRate);
  put32(out, info.sampleRate * info.blockAlign);
  put16(out, info.blockAlign);
  put16(out, info.bitsPerSample);
  putId(out, "data");
  put32(out, static_cast<std::uint32_t>(info.sampleBytes));
  out.insert(out.end(), info.samples, info.samples + info.sampleBytes);
  return out;
}

Mix_Chunk* chunkOf(Handle sound) {
  std::int64_t index = sound - FirstSoundHandle;
  if (index < 0 || index >= static_cast<std::int64_t>(facility.chunks.size())) return nullptr;
  return facility.chunks[static_cast<std::size_t>(index)];
}

}  // namespace

bool startAudio() {
  if (facility.started) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(OutputRate, AUDIO_S16SYS, OutputChannels, OutputChunkFrames) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  facility.started = true;
  return true;
}

Handle loadWave(const std::string& path) {
  if (!facility.started) return 0;
  WholeFile file = readWholeFile(path, MaxSoundFileBytes);
  WaveInfo info;
  if (file.problem != FileProblem::None || !parseWave(file.bytes.get(), file.size, info)) return 0;
  std::vector<std::uint8_t> wave = canonicalWave(info);
  SDL_RWops* source = SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size()));
  if (source == nullptr) return 0;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(source, 1);
  if (chunk == nullptr) return 0;
  int channel = static_cast<int>(facility.chunks.size());
  if (Mix_AllocateChannels(-1) <= channel) Mix_AllocateChannels(channel + 8);
  facility.chunks.push_back(chunk);
  return FirstSoundHandle + channel;
}

void playWave(Handle sound) {
  Mix_Chunk* chunk = facility.started ? chunkOf(sound) : nullptr;
  if (chunk == nullptr) return;
  // Playing on the sound's own channel halts what that channel plays, so the sound restarts.
  Mix_PlayChannel(static_cast<int>(sound - FirstSoundHandle), chunk, 0);
}

void stopAudio() {
  if (!facility.started) return;
  Mix_HaltChannel(-1);
  for (Mix_Chunk* chunk : facility.chunks) Mix_FreeChunk(chunk);
  facility.chunks.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  facility.started = false;
}

}  // namespace tv
