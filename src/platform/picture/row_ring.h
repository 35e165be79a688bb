// Rows on their way from a producer (the JPEG decoder, on the calling thread) to one consumer (the
// shrink, on a thread of its own) through a ring of slots; used only inside the platform layer.
//
// Row y lives in slot y % slots. The producer may write row y once the consumer can no longer ask
// for the row that held that slot before: the consumer never asks further back than window - 1
// rows below the highest row it has asked for, so the producer runs up to slots - window rows
// ahead and both work at once.
//
// Contract: one producer thread calls roomFor(y), writes slot(y), then published(y + 1), for
// y = 0, 1, ... in order, or stop() when it cannot produce the next row (a failed decode). One consumer
// thread calls rowFor(y) with y never below (highest asked) - window + 1, and finish() when it wants no more
// rows. slots must exceed window + 2 * Batch, so that neither side can wait for a row the other
// has not told it of.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/core/cpu_features.h"

namespace tv {

struct RowRing {
  static constexpr std::int32_t Stopped = -1;      // in decoded: no more rows will come
  static constexpr std::int32_t Done = INT32_MAX;  // in asked: the consumer wants no more rows
  // Each side wakes the other once a batch of rows, not for every row: a wake-up costs more than
  // the work on a row of a small picture.
  static constexpr std::int32_t Batch = 16;

  std::atomic<std::int32_t> decoded{0};  // rows in the ring so far
  std::atomic<std::int32_t> asked{0};    // the highest row the consumer asked for, plus one
  std::uint8_t* ring = nullptr;
  std::int64_t slots = 0;
  std::int64_t window = 0;
  std::int64_t rowBytes = 0;
  std::int64_t height = 0;
  // How many times the consumer looks for a row before it sleeps. The consumer keeps ahead of
  // most decodes, so it waits for nearly every batch: watching for about as long as a batch takes
  // to decode costs less than falling asleep and being woken. With one processor, watching would
  // only keep the producer from running, so it sleeps at once.
  int watchLooks = defaultWatchLooks();

  static int defaultWatchLooks() {
    // Read from the system once, not at every decode.
    static const int looks = std::thread::hardware_concurrency() > 1 ? 2000 : 0;
    return looks;
  }

  std::uint8_t* slot(std::int64_t y) const { return ring + (y % slots) * rowBytes; }

  // The consumer's side: row y once it is written, nullptr when the producer stopped first.
  const std::uint8_t* rowFor(std::int64_t y) {
    const auto wanted = static_cast<std::int32_t>(y + 1);
    if (wanted > asked.load(std::memory_order_relaxed)) {
      asked.store(wanted, std::memory_order_release);
      if (wanted % Batch == 0) asked.notify_one();
    }
    std::int32_t have = 0;
    for (int look = 0; look < watchLooks && (have = decoded.load(std::memory_order_acquire)) <= y; ++look) {
      if (have == Stopped) return nullptr;
      spinPause();
    }
    while ((have = decoded.load(std::memory_order_acquire)) <= y) {
      if (have == Stopped) return nullptr;
      decoded.wait(have, std::memory_order_acquire);
    }
    return slot(y);
  }

  // The producer's side: waits until row y may be written; false when the consumer wants no more.
  bool roomFor(std::int64_t y) {
    for (;;) {
      const std::int32_t seen = asked.load(std::memory_order_acquire);
      if (seen == Done) return false;
      if (y < std::int64_t{seen} - window + slots) return true;
      asked.wait(seen, std::memory_order_acquire);
    }
  }

  // The producer has written rows 0 to rows - 1.
  void published(std::int64_t rows) {
    decoded.store(static_cast<std::int32_t>(rows), std::memory_order_release);
    if (rows % Batch == 0 || rows == height) decoded.notify_one();
  }

  // The producer will write no more rows: every later rowFor gives nullptr, even for rows already
  // written, as the consumer's work is lost anyway.
  void stop() {
    decoded.store(Stopped, std::memory_order_release);
    decoded.notify_one();
  }

  // The consumer will ask for no more rows.
  void finish() {
    asked.store(Done, std::memory_order_release);
    asked.notify_one();
  }
};

}  // namespace tv
