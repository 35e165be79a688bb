// Sound conversion on SDL's audio streams. The size of the result is worked out and bounded before
// anything is converted, so no sound, however made, reaches a length that overflows inside a library;
// the samples go through in blocks, so no intermediate copy of the whole sound is ever made.
#include "platform/sound/sound_convert.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace tv {
namespace {

constexpr std::size_t BlockFrames = 4096;

struct StreamFree {
  void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};

float finite(double value) {
  if (!std::isfinite(value)) return 0.0f;
  return static_cast<float>(value < -1.0 ? -1.0 : value > 1.0 ? 1.0 : value);
}

// One sample of one channel as a float in [-1, 1]. Integer samples are left-justified in their
// container, so reading the whole container as a signed number scales every bit depth alike.
float sampleAt(const WaveInfo& info, const std::uint8_t* p) {
  if (info.format == SampleFormat::FloatPcm) {
    if (info.containerBytes == 8) {
      double value;
      std::memcpy(&value, p, sizeof value);
      return finite(value);
    }
    float value;
    std::memcpy(&value, p, sizeof value);
    return finite(value);
  }
  if (info.containerBytes == 1) return (static_cast<int>(p[0]) - 128) / 128.0f;
  std::uint32_t bits = 0;
  for (int i = 0; i < info.containerBytes; ++i)
    bits |= static_cast<std::uint32_t>(p[i]) << (32 - 8 * info.containerBytes + 8 * i);
  return static_cast<float>(static_cast<std::int32_t>(bits) / 2147483648.0);
}

// Moves what the stream has ready to the end of converted; false past the limit.
bool drain(SDL_AudioStream* stream, std::vector<std::uint8_t>& converted, std::size_t limit) {
  for (int ready = SDL_AudioStreamAvailable(stream); ready > 0; ready = SDL_AudioStreamAvailable(stream)) {
    const std::size_t start = converted.size();
    if (static_cast<std::size_t>(ready) > limit - start) return false;
    converted.resize(start + static_cast<std::size_t>(ready));
    const int got = SDL_AudioStreamGet(stream, converted.data() + start, ready);
    if (got <= 0) return false;
    converted.resize(start + static_cast<std::size_t>(got));
  }
  return true;
}

bool convertInto(const WaveInfo& info, int rate, std::uint16_t sdlFormat, int channels,
                 std::vector<std::uint8_t>& converted) {
  const OutputFormat out{rate, channels, SDL_AUDIO_BITSIZE(sdlFormat) / 8};
  const std::int64_t planned = convertedSoundBytes(info, out);
  if (planned == 0) return false;
  std::unique_ptr<SDL_AudioStream, StreamFree> stream(SDL_NewAudioStream(
      AUDIO_F32SYS, info.channels, static_cast<int>(info.sampleRate), sdlFormat, channels, rate));
  if (!stream) return false;
  // SDL's stream holds back the last few hundred input frames of a resampled sound even when
  // flushed, so a tenth of a second of silence pushes them out and the result is cut to length.
  const std::size_t frameBytes = static_cast<std::size_t>(out.channels * out.bytesPerSample);
  const std::size_t limit =
      static_cast<std::size_t>(planned) + (static_cast<std::size_t>(rate) / 5 + 16) * frameBytes;
  converted.reserve(limit);
  std::vector<float> block(BlockFrames * info.channels);
  const std::size_t frames = info.sampleBytes / info.blockAlign;
  const std::size_t silence = info.sampleRate / 10 + 1;
  for (std::size_t first = 0; first < frames + silence; first += BlockFrames) {
    const std::size_t count = std::min(frames + silence - first, BlockFrames);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t frame = first + i;
      for (std::size_t c = 0; c < info.channels; ++c)
        block[i * info.channels + c] =
            frame < frames ? sampleAt(info, info.samples + frame * info.blockAlign + c * info.containerBytes)
                           : 0.0f;
    }
    if (SDL_AudioStreamPut(stream.get(), block.data(),
                           static_cast<int>(count * info.channels * sizeof(float))) != 0)
      return false;
    if (!drain(stream.get(), converted, limit)) return false;
  }
  if (SDL_AudioStreamFlush(stream.get()) != 0 || !drain(stream.get(), converted, limit)) return false;
  converted.resize(
      std::min(converted.size() - converted.size() % frameBytes, static_cast<std::size_t>(planned)));
  return !converted.empty();
}

}  // namespace

bool convertSound(const WaveInfo& info, int rate, std::uint16_t sdlFormat, int channels,
                  std::vector<std::uint8_t>& converted) {
  converted.clear();
  if (convertInto(info, rate, sdlFormat, channels, converted)) return true;
  std::vector<std::uint8_t>().swap(converted);
  return false;
}

}  // namespace tv
