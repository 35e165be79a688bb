// The ring between the decoder and the shrink, on two threads: a ring barely larger than it must
// be, a consumer slower than the producer (and the other way round), each side stopping early, and
// the consumer sleeping at once as on a machine with one processor. Each row carries its number in
// every byte, so a row overwritten before the consumer was done with it shows; the ThreadSanitizer
// build runs these too.
#include "platform/picture/row_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace tv {
namespace {

struct RingCase {
  const char* name;
  int watchLooks;           // 0: the consumer sleeps at once, as with one processor
  bool slowConsumer;        // else the producer is the slow one
  std::int64_t consumerTo;  // the consumer finishes after this many rows
  std::int64_t producerTo;  // the producer stops after this many rows
};

constexpr std::int64_t Height = 600;
constexpr std::int64_t Window = 5;
constexpr std::int64_t RowBytes = 16;

void pause(bool slow, std::int64_t y) {
  if (slow && y % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
}

class RowRingTest : public ::testing::TestWithParam<RingCase> {};

TEST_P(RowRingTest, EveryRowArrivesWholeAndBothSidesStop) {
  const RingCase& c = GetParam();
  std::vector<std::uint8_t> slots((Window + 2 * RowRing::Batch + 1) * RowBytes);
  RowRing ring;
  ring.ring = slots.data();
  ring.slots = static_cast<std::int64_t>(slots.size()) / RowBytes;
  ring.window = Window;
  ring.rowBytes = RowBytes;
  ring.height = Height;
  ring.watchLooks = c.watchLooks;

  std::int64_t rowsSeen = 0;
  std::int64_t wrongRows = 0;
  bool endedEarly = false;
  // Asks each row as the shrink does: the rows of a window sliding down the picture, newest last.
  std::thread consumer([&] {
    for (std::int64_t y = 0; y < c.consumerTo && !endedEarly; ++y) {
      for (std::int64_t back = std::min(y, Window - 1); back >= 0; --back) {
        const std::uint8_t* row = ring.rowFor(y - back);
        if (row == nullptr) {
          endedEarly = true;
          break;
        }
        for (std::int64_t i = 0; i < RowBytes; ++i)
          if (row[i] != static_cast<std::uint8_t>(y - back)) {
            ++wrongRows;
            break;
          }
      }
      if (!endedEarly) ++rowsSeen;
      pause(c.slowConsumer, y);
    }
    ring.finish();
  });

  std::int64_t written = 0;
  for (std::int64_t y = 0; y < Height; ++y) {
    if (y == c.producerTo) {
      ring.stop();
      break;
    }
    if (!ring.roomFor(y)) break;
    std::fill_n(ring.slot(y), RowBytes, static_cast<std::uint8_t>(y));
    ring.published(y + 1);
    ++written;
    pause(!c.slowConsumer, y);
  }
  consumer.join();

  EXPECT_EQ(wrongRows, 0);
  EXPECT_EQ(endedEarly, c.producerTo < c.consumerTo);
  // A stop ends the consumer's rows at once, those already written included: the decode failed.
  if (endedEarly) {
    EXPECT_LE(rowsSeen, c.producerTo);
  } else {
    EXPECT_EQ(rowsSeen, c.consumerTo);
  }
  // The producer runs no further ahead than the ring allows.
  EXPECT_LE(written, std::min(c.producerTo, c.consumerTo - Window + ring.slots));
}

INSTANTIATE_TEST_SUITE_P(Rings, RowRingTest,
                         ::testing::Values(RingCase{"SlowConsumer", 2000, true, Height, Height},
                                           RingCase{"SlowProducer", 2000, false, Height, Height},
                                           RingCase{"OneProcessorSlowConsumer", 0, true, Height, Height},
                                           RingCase{"OneProcessorSlowProducer", 0, false, Height, Height},
                                           RingCase{"ConsumerFinishesEarly", 2000, true, 100, Height},
                                           RingCase{"ProducerStopsEarly", 0, false, Height, 333}),
                         [](const ::testing::TestParamInfo<RingCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tv
