// Large pixel buffers: every byte asked for is there and writable, mapped ones start on a 2 MB
// boundary, and sizes no machine has are refused rather than rounded into small buffers.
#include "platform/core/large_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace tv {
namespace {

TEST(LargeBuffer, GivesEveryByteAskedForOnEitherSideOfTheThresholds) {
  const std::size_t sizes[] = {1,
                               MappedFrom - 1,
                               MappedFrom,
                               HugePage / 4 * 3 - 1,
                               HugePage / 4 * 3,
                               1024 * 640 * 3,  // a fitted picture, just under 2 MB
                               HugePage,
                               1024 * 640 * 4,  // a background sprite
                               3 * HugePage + 5};
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    EXPECT_GE(mappedSize(size), size);
    LargeBytes buffer = largeBytes(size);
    ASSERT_NE(buffer, nullptr);
    if (size >= MappedFrom) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.get()) % HugePage, 0u);
    }
    std::memset(buffer.get(), 0xA5, size);
    EXPECT_EQ(buffer[0], 0xA5);
    EXPECT_EQ(buffer[size - 1], 0xA5);
  }
}

TEST(LargeBuffer, SizesThatWouldWrapWhenRoundedAreRefused) {
  EXPECT_EQ(allocateLarge(SIZE_MAX), nullptr);
  EXPECT_EQ(allocateLarge(SIZE_MAX - HugePage / 2), nullptr);
  freeLarge(nullptr, SIZE_MAX);  // nothing to free, nothing happens
}

}  // namespace
}  // namespace tv
