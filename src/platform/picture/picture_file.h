// Reading and decoding one picture file: on the caller's thread, or ahead of time on a thread of
// its own while the player is still choosing. Used by the image facility (jpeg_image.cpp).
#pragma once
#include <atomic>
#include <string>

#include "platform/core/whole_file.h"
#include "platform/image.h"
#include "platform/picture/jpeg_decode.h"

namespace tv {

struct DecodedFile {
  WholeFile file;  // its bytes, kept while only a shrink of the picture is held
  FileIdentity identity;
  RgbPicture picture;
  bool decoded = false;
  std::string error;     // why not, in words for the player
  bool stalled = false;  // the storage stopped answering: asking again would only wait again
};

// The player's words for why the file could not be read: in the player's language for the reasons
// a player meets; the rarer ones, with figures in them, stay English.
std::string fileReason(const WholeFile& file);

// How long storage may go without answering before a read gives up on it.
constexpr std::int64_t StorageStallMs = 10'000;

// Reads and decodes the file at path as decodeImage does, the read followed in progress and the
// decode in decodedPermille (when given; 1000 once it has ended); once stop (when given) is set, it
// ends soon after, undecoded. The shrink made while decoding is density times the size nextSize
// gives on each side: the picture for a screen of that many device pixels to each of its own.
DecodedFile decodeFile(const std::string& path, NextSize nextSize, std::int64_t density = 1,
                       const std::atomic<bool>* stop = nullptr, ReadProgress* progress = nullptr,
                       std::atomic<std::int64_t>* decodedPermille = nullptr);

// Starts decodeFile(path, nextSize, density) on a thread of its own, in place of any decode ahead
// before.
void decodeAhead(const std::string& path, NextSize nextSize, std::int64_t density = 1);

// How far the decode ahead has come: done of total, where total is twice the file's size (0 until
// it is known), the first half its bytes read and the second its decode; true once it has ended,
// or when there is none, so that takeDecodedAhead will not wait.
bool decodeAheadProgress(std::int64_t& done, std::int64_t& total);

// Waits for the decode ahead of path with nextSize and density and hands over what it made, when it decoded
// the picture and path still names the same unchanged file, or when its storage stopped answering
// (then with that failure); false otherwise (any decode ahead is
// dropped all the same), and the caller decodes the file as it is now.
bool takeDecodedAhead(const std::string& path, NextSize nextSize, std::int64_t density, DecodedFile& decoded);

// Stops any decode ahead and drops what it made.
void dropDecodeAhead();

}  // namespace tv
