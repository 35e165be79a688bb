// Rescaling 8-bit RGB pictures. Shrinking, which every photograph's fit to the screen is, uses exact
// integer area weights: rows first, summed as they stream past, then columns on the few summed rows,
// so the large source is read once, in order. Enlarging stays with stb_image_resize's triangle filter.
#include "platform/image_rescale.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

namespace tv {
namespace {

// Where one new pixel's box falls along an axis of `size` source cells shrunk to `newSize`. Lengths
// are counted in units of 1/newSize of a source cell, so that every weight is a whole number: a
// source cell is newSize units long, a new pixel's box `size` units. The box covers cells first to
// last, the first and the last possibly in part; the cells between are covered whole.
struct Span {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::uint32_t firstWeight = 0;
  std::uint32_t lastWeight = 0;
};

std::vector<Span> spansOf(std::int64_t size, std::int64_t newSize) {
  std::vector<Span> spans(static_cast<std::size_t>(newSize));
  for (std::int64_t j = 0; j < newSize; ++j) {
    const std::int64_t begin = j * size;
    const std::int64_t end = begin + size;
    Span& span = spans[static_cast<std::size_t>(j)];
    span.first = begin / newSize;
    span.last = (end - 1) / newSize;
    if (span.first == span.last) {
      span.firstWeight = static_cast<std::uint32_t>(size);
    } else {
      span.firstWeight = static_cast<std::uint32_t>((span.first + 1) * newSize - begin);
      span.lastWeight = static_cast<std::uint32_t>(end - span.last * newSize);
    }
  }
  return spans;
}

// n / d rounded down, by one multiplication: exact while n * d < 2^64 (Granlund and Montgomery).
// n / d rounded down, by one multiplication: exact while n * d < 2^64 (Granlund and Montgomery).
// The divisor is 2 or more.
struct Divider {
  std::uint64_t reciprocal;
  explicit Divider(std::uint64_t divisor) : reciprocal(UINT64_MAX / divisor + 1) {}
  std::uint64_t operator()(std::uint64_t n) const {
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(n) * reciprocal) >> 64);
  }
};

// The whole rows of a new row's box, rows first to end - 1, summed column by column. Sixteen bits
// hold up to 257 rows of 255, which covers any fit of a picture to the screen, at half the work.
template <typename Sum>
void sumRows(Sum* __restrict sums, const std::uint8_t* from, std::int64_t rowBytes, std::int64_t first,
             std::int64_t end) {
  if (first >= end) return;
  const std::uint8_t* __restrict row = from + first * rowBytes;
  for (std::int64_t k = 0; k < rowBytes; ++k) sums[k] = row[k];
  for (std::int64_t y = first + 1; y < end; ++y) {
    row = from + y * rowBytes;
    for (std::int64_t k = 0; k < rowBytes; ++k) sums[k] = static_cast<Sum>(sums[k] + row[k]);
  }
}

// The weighted sum of a new row: the whole rows times their full weight, plus the two part rows.
// Weights of 16 bits let the vectoriser use 16-bit multiplies with 32-bit results.
template <typename Sum, typename Weight>
void weighRows(std::uint32_t* __restrict weighed, const Sum* __restrict sums, bool anyWhole,
               const std::uint8_t* __restrict first, const std::uint8_t* __restrict last, Weight fullWeight,
               Weight firstWeight, Weight lastWeight, std::int64_t count) {
  if (anyWhole) {
    for (std::int64_t k = 0; k < count; ++k)
      weighed[k] = static_cast<std::uint32_t>(sums[k] * fullWeight) +
                   static_cast<std::uint32_t>(first[k] * firstWeight) +
                   static_cast<std::uint32_t>(last[k] * lastWeight);
  } else {
    for (std::int64_t k = 0; k < count; ++k)
      weighed[k] = static_cast<std::uint32_t>(first[k] * firstWeight) +
                   static_cast<std::uint32_t>(last[k] * lastWeight);
  }
}

template <typename Sum>
void shrink(const std::uint8_t* from, std::int64_t width, std::int64_t height, std::uint8_t* to,
            std::int64_t newWidth, std::int64_t newHeight, const std::vector<Span>& rows, Sum* sums,
            std::uint32_t* weighed) {
  const std::vector<Span> columns = spansOf(width, newWidth);
  const std::int64_t rowBytes = width * 3;
  // Every new pixel's weights add up to height x width; its value is the weighted sum over that.
  const std::uint64_t total = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  const Divider divide(total);
  const std::uint64_t half = total / 2;
  const std::uint64_t fullColumn = static_cast<std::uint64_t>(newWidth);

  for (std::int64_t r = 0; r < newHeight; ++r) {
    const Span& span = rows[static_cast<std::size_t>(r)];
    sumRows(sums, from, rowBytes, span.first + 1, span.last);
    const bool anyWhole = span.last > span.first + 1;
    const std::uint8_t* firstRow = from + span.first * rowBytes;
    const std::uint8_t* lastRow = from + span.last * rowBytes;
    if (newHeight <= UINT16_MAX && span.firstWeight <= UINT16_MAX) {
      weighRows(weighed, sums, anyWhole, firstRow, lastRow, static_cast<std::uint16_t>(newHeight),
                static_cast<std::uint16_t>(span.firstWeight), static_cast<std::uint16_t>(span.lastWeight),
                rowBytes);
    } else {
      weighRows(weighed, sums, anyWhole, firstRow, lastRow, static_cast<std::uint32_t>(newHeight),
                span.firstWeight, span.lastWeight, rowBytes);
    }

    std::uint8_t* out = to + r * newWidth * 3;
    for (const Span& c : columns) {
      std::uint64_t red = 0, green = 0, blue = 0;
      for (std::int64_t x = c.first + 1; x < c.last; ++x) {
        red += weighed[x * 3];
        green += weighed[x * 3 + 1];
        blue += weighed[x * 3 + 2];
      }
      const std::uint32_t* first = weighed + c.first * 3;
      const std::uint32_t* last = weighed + c.last * 3;
      red =
          red * fullColumn + std::uint64_t{first[0]} * c.firstWeight + std::uint64_t{last[0]} * c.lastWeight;
      green = green * fullColumn + std::uint64_t{first[1]} * c.firstWeight +
              std::uint64_t{last[1]} * c.lastWeight;
      blue =
          blue * fullColumn + std::uint64_t{first[2]} * c.firstWeight + std::uint64_t{last[2]} * c.lastWeight;
      *out++ = static_cast<std::uint8_t>(divide(red + half));
      *out++ = static_cast<std::uint8_t>(divide(green + half));
      *out++ = static_cast<std::uint8_t>(divide(blue + half));
    }
  }
}

}  // namespace

bool rescaleRgbFloat(const std::uint8_t* from, std::int64_t width, std::int64_t height, std::uint8_t* to,
                     std::int64_t newWidth, std::int64_t newHeight) {
  if (width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0) return false;
  // Values are averaged as stored, without gamma decoding.
  auto filterFor = [](std::int64_t size, std::int64_t newSize) {
    return newSize > size ? STBIR_FILTER_TRIANGLE : STBIR_FILTER_BOX;
  };
  return stbir_resize(from, static_cast<int>(width), static_cast<int>(height), static_cast<int>(width * 3),
                      to, static_cast<int>(newWidth), static_cast<int>(newHeight),
                      static_cast<int>(newWidth * 3), STBIR_TYPE_UINT8, 3, STBIR_ALPHA_CHANNEL_NONE, 0,
                      STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, filterFor(width, newWidth),
                      filterFor(height, newHeight), STBIR_COLORSPACE_LINEAR, nullptr) != 0;
}

bool rescaleRgb(const std::uint8_t* from, std::int64_t width, std::int64_t height, std::uint8_t* to,
                std::int64_t newWidth, std::int64_t newHeight) {
  if (width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0) return false;
  // The integer path needs 255 x height (a column sum) within 32 bits and 256 x (width x height)^2
  // within 64 (the division), which every picture up to the decoder's limit meets.
  const bool shrinks = newWidth <= width && newHeight <= height;
  const bool fits = height < (std::int64_t{1} << 24) && width * height < (std::int64_t{1} << 28);
  if (!shrinks || !fits) return rescaleRgbFloat(from, width, height, to, newWidth, newHeight);
  if (width * height == 1) {
    std::copy(from, from + 3, to);
    return true;
  }
  const std::vector<Span> rows = spansOf(height, newHeight);
  std::int64_t mostWhole = 0;
  for (const Span& span : rows) mostWhole = std::max(mostWhole, span.last - span.first - 1);
  const std::size_t count = static_cast<std::size_t>(width * 3);
  std::unique_ptr<std::uint32_t[]> weighed(new (std::nothrow) std::uint32_t[count]);
  if (!weighed) return false;
  if (mostWhole <= 257) {
    std::unique_ptr<std::uint16_t[]> sums(new (std::nothrow) std::uint16_t[count]);
    if (!sums) return false;
    shrink(from, width, height, to, newWidth, newHeight, rows, sums.get(), weighed.get());
  } else {
    std::unique_ptr<std::uint32_t[]> sums(new (std::nothrow) std::uint32_t[count]);
    if (!sums) return false;
    shrink(from, width, height, to, newWidth, newHeight, rows, sums.get(), weighed.get());
  }
  return true;
}

}  // namespace tv
