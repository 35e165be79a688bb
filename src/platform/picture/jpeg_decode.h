// The JPEG decoder over bytes already in memory; used by the image facility and by fuzzing.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/large_buffer.h"

namespace tv {

// A picture's size is bounded by what decoding it needs from memory (checked against what is free),
// not by its pixels: a large picture is shrunk as it decodes and never exists whole. What bounds a
// header's claim is its file: every 8 x 8 block of every component takes at least one bit of the
// coded data, so a header that claims more blocks than its file has bits is refused before
// anything is decoded.
constexpr std::int64_t BlocksPerFileByte = 8;

// The most scans a picture may have, and how many times its scans together may cover the whole
// picture. libjpeg decodes every scan of a progressive file, and a file may repeat scans without end;
// cameras and encoders write about ten scans that cover the picture about five times.
constexpr int MaxScans = 100;
constexpr int MaxScanPasses = 24;

// A decoded picture: tightly packed 8-bit RGB rows, top to bottom; the full upright size of the
// picture in the file is fullWidth x fullHeight, which the pixels have unless they are a shrink.
struct RgbPicture {
  std::int64_t width = 0;
  std::int64_t height = 0;
  LargeBytes pixels;
  std::int64_t fullWidth = 0;
  std::int64_t fullHeight = 0;
};

// Given a picture's full upright size, the size to shrink it to while it decodes.
using ShrinkChoice = std::function<void(std::int64_t width, std::int64_t height, std::int64_t& newWidth,
                                        std::int64_t& newHeight)>;

// Decodes a whole JPEG file at full size and stands it upright as its EXIF orientation says.
// False with a short reason for the player (a clause such as "the picture is damaged (...).", to follow the
// file's name) when the bytes are no JPEG, the decoder stops, the picture is too large, has too many
// scans or is of a kind libjpeg does not decode, or when decoding it would take more than
// memoryBudget bytes (estimated from the header before anything large is allocated).
// When shrink is given and asks for a size that rescaleRgb makes with its integer shrink, the rows
// go straight into that shrink as they decode and only the shrunk picture is kept: the same pixels
// as decoding and then rescaling (for a picture stored turned or mirrored, which is shrunk as stored
// and then stood upright, within one level per channel), without the full picture in memory.
// Otherwise the picture comes out at full size. Once stop (when given) is set, the decode ends soon
// after, as a failure. permille (when given) follows how far the decode has come, in thousandths;
// it only grows.
bool decodeJpeg(const std::uint8_t* bytes, std::size_t size, RgbPicture& picture, std::string& reason,
                std::int64_t memoryBudget, const ShrinkChoice& shrink = {},
                const std::atomic<bool>* stop = nullptr, std::atomic<std::int64_t>* permille = nullptr);

}  // namespace tv
