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
// before. Once the picture is wanted (decodeAheadProgress or takeDecodedFile), that thread looks at
// the file once more, watched as its read was, and reads it again when the path names another file
// or a changed one by now (a few times at most; then the last read is taken). A read that failed
// is not made again: its failure is the answer.
void decodeAhead(const std::string& path, NextSize nextSize, std::int64_t density = 1);

// How far the decode ahead has come: done of total, where total is twice the file's size (0 until
// it is known), the first half its bytes read and the second its decode; true once it has ended,
// its file looked at once more, or when there is none, so that takeDecodedFile will not wait.
// Tells the decode ahead that its picture is wanted.
bool decodeAheadProgress(std::int64_t& done, std::int64_t& total);

// What decodeFile(path, nextSize, density) makes, from the decode ahead when it was started for
// these, waited for; otherwise from one started now and waited for. The caller only waits: the
// storage is touched by other threads, under the stall watch.
DecodedFile takeDecodedFile(const std::string& path, NextSize nextSize, std::int64_t density);

// Stops any decode ahead and drops what it made.
void dropDecodeAhead();

}  // namespace tv
