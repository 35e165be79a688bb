// Rescaling 8-bit RGB pictures. Shrinking, which every photograph's fit to the screen is, uses exact
// area weights: rows first, summed in integers as they stream past, then columns on the few summed
// rows in single precision, red, green and blue side by side in one vector; so the large source is
// read once, in order. Enlarging stays with stb_image_resize's triangle filter.
#include "platform/picture/image_rescale.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

#include "platform/core/cpu_features.h"
#include "platform/picture/exif_orientation.h"

namespace tv {
namespace {

// Where one new pixel's box falls along an axis of `size` source cells shrunk to `newSize`. Lengths
// are counted in units of 1/newSize of a source cell, so that every weight is a whole number: a
// source cell is newSize units long, a new pixel's box `size` units. The box covers cells first to
// last, the first and the last possibly in part; the cells between are covered whole.
struct AxisBox {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::uint32_t firstWeight = 0;
  std::uint32_t lastWeight = 0;
};

std::vector<AxisBox> spansOf(std::int64_t size, std::int64_t newSize) {
  std::vector<AxisBox> spans(static_cast<std::size_t>(newSize));
  for (std::int64_t j = 0; j < newSize; ++j) {
    const std::int64_t begin = j * size;
    const std::int64_t end = begin + size;
    AxisBox& span = spans[static_cast<std::size_t>(j)];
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

// The same boxes as taps of one fixed count for every new pixel, the unused ones weighing 0: a
// loop of fixed length runs without the branch mispredictions of boxes of changing length.
struct Taps {
  std::int64_t count = 1;
  std::vector<std::int64_t> first;  // per new pixel, its first source cell
  std::vector<float> weights;       // count per new pixel
};

Taps tapsOf(std::int64_t size, std::int64_t newSize) {
  const std::vector<AxisBox> spans = spansOf(size, newSize);
  Taps taps;
  for (const AxisBox& span : spans) taps.count = std::max(taps.count, span.last - span.first + 1);
  taps.first.resize(spans.size());
  taps.weights.assign(spans.size() * static_cast<std::size_t>(taps.count), 0);
  for (std::size_t j = 0; j < spans.size(); ++j) {
    const AxisBox& span = spans[j];
    float* w = taps.weights.data() + j * static_cast<std::size_t>(taps.count);
    taps.first[j] = span.first;
    w[0] = static_cast<float>(span.firstWeight);
    for (std::int64_t t = 1; t < span.last - span.first; ++t) w[t] = static_cast<float>(newSize);
    if (span.last > span.first) w[span.last - span.first] = static_cast<float>(span.lastWeight);
  }
  return taps;
}

// The whole rows of a new row's box, rows first to end - 1, summed column by column. Sixteen bits
// hold up to 257 rows of 255, which covers any fit of a picture to the screen, at half the work.
template <typename Sum, typename RowAt>
bool sumRows(Sum* __restrict sums, RowAt& rowAt, std::int64_t rowBytes, std::int64_t first,
             std::int64_t end) {
  if (first >= end) return true;
  const std::uint8_t* __restrict row = rowAt(first);
  if (row == nullptr) return false;
  for (std::int64_t k = 0; k < rowBytes; ++k) sums[k] = row[k];
  for (std::int64_t y = first + 1; y < end; ++y) {
    row = rowAt(y);
    if (row == nullptr) return false;
    for (std::int64_t k = 0; k < rowBytes; ++k) sums[k] = static_cast<Sum>(sums[k] + row[k]);
  }
  return true;
}

// The weighted sum of a new row: the whole rows times their full weight, plus the two part rows.
// Weights of 16 bits let the vectoriser use 16-bit multiplies with 32-bit results.
template <typename Sum, typename Weight>
void weighRows(float* __restrict weighed, const Sum* __restrict sums, bool anyWhole,
               const std::uint8_t* __restrict first, const std::uint8_t* __restrict last, Weight fullWeight,
               Weight firstWeight, Weight lastWeight, std::int64_t count) {
  if (anyWhole) {
    for (std::int64_t k = 0; k < count; ++k)
      weighed[k] =
          static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(sums[k] * fullWeight) +
                                                       static_cast<std::uint32_t>(first[k] * firstWeight) +
                                                       static_cast<std::uint32_t>(last[k] * lastWeight)));
  } else {
    for (std::int64_t k = 0; k < count; ++k)
      weighed[k] =
          static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(first[k] * firstWeight) +
                                                       static_cast<std::uint32_t>(last[k] * lastWeight)));
  }
}

// Rows are asked of rowAt box by box: the whole rows of a box, then its first and last row, so the
// rows asked for never reach back further than the current box. Built for AVX2 too, with
// everything it calls inlined: the wider vectors more than halve the time.
template <typename Sum, typename RowAt>
TV_ALSO_FOR_AVX2 __attribute__((flatten)) bool shrink(RowAt& rowAt, std::int64_t width, std::int64_t height,
                                                      std::uint8_t* to, std::int64_t newWidth,
                                                      std::int64_t newHeight,
                                                      const std::vector<AxisBox>& rows, Sum* sums,
                                                      float* weighed, int orientation) {
  const Taps columns = tapsOf(width, newWidth);
  const std::int64_t rowBytes = width * 3;
  // Every new pixel's weights add up to height x width; its value is the weighted sum over that.
  using Lanes = float __attribute__((vector_size(16)));
  const float inverse = 1.0f / (static_cast<float>(width) * static_cast<float>(height));

  for (std::int64_t r = 0; r < newHeight; ++r) {
    const AxisBox& span = rows[static_cast<std::size_t>(r)];
    if (!sumRows(sums, rowAt, rowBytes, span.first + 1, span.last)) return false;
    const bool anyWhole = span.last > span.first + 1;
    const std::uint8_t* firstRow = rowAt(span.first);
    const std::uint8_t* lastRow = rowAt(span.last);
    if (firstRow == nullptr || lastRow == nullptr) return false;
    if (newHeight <= UINT16_MAX && span.firstWeight <= UINT16_MAX) {
      weighRows(weighed, sums, anyWhole, firstRow, lastRow, static_cast<std::uint16_t>(newHeight),
                static_cast<std::uint16_t>(span.firstWeight), static_cast<std::uint16_t>(span.lastWeight),
                rowBytes);
    } else {
      weighRows(weighed, sums, anyWhole, firstRow, lastRow, static_cast<std::uint32_t>(newHeight),
                span.firstWeight, span.lastWeight, rowBytes);
    }

    // Each new row goes where the orientation stands it: a row, mirrored or not, or a column.
    const RowPlacement place = uprightRow(orientation, r, newWidth, newHeight);
    std::uint8_t* out = to + place.first * 3;
    const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(place.step) * 3;
    // Red, green and blue of one source column go through the four lanes together (the fourth,
    // the next column's red, is ignored).
    for (std::int64_t j = 0; j < newWidth; ++j) {
      const float* p = weighed + columns.first[static_cast<std::size_t>(j)] * 3;
      const float* w = columns.weights.data() + j * columns.count;
      Lanes sum = {0, 0, 0, 0};
      for (std::int64_t t = 0; t < columns.count; ++t, p += 3) {
        Lanes column;
        std::memcpy(&column, p, sizeof column);
        sum += column * w[t];
      }
      sum = sum * inverse + 0.5f;
      out[0] = static_cast<std::uint8_t>(sum[0]);
      out[1] = static_cast<std::uint8_t>(sum[1]);
      out[2] = static_cast<std::uint8_t>(sum[2]);
      out += step;
    }
  }
  return true;
}

// The integer shrink for rows from any source; the caller has checked integerShrinkApplies.
template <typename RowAt>
bool shrinkRows(RowAt& rowAt, std::int64_t width, std::int64_t height, std::uint8_t* to,
                std::int64_t newWidth, std::int64_t newHeight, int orientation = 1) {
  if (width * height == 1) {
    const std::uint8_t* only = rowAt(0);
    if (only == nullptr) return false;
    std::copy(only, only + 3, to);
    return true;
  }
  const std::vector<AxisBox> rows = spansOf(height, newHeight);
  std::int64_t mostWhole = 0;
  for (const AxisBox& span : rows) mostWhole = std::max(mostWhole, span.last - span.first - 1);
  const std::size_t count = static_cast<std::size_t>(width * 3);
  // The weighed row is followed by zeros that the last new pixels' unused taps read.
  const std::size_t padding = static_cast<std::size_t>(width / newWidth + 2) * 3;
  std::unique_ptr<float[]> weighed(new (std::nothrow) float[count + padding]());
  if (!weighed) return false;
  if (mostWhole <= 257) {
    std::unique_ptr<std::uint16_t[]> sums(new (std::nothrow) std::uint16_t[count]);
    return sums && shrink(rowAt, width, height, to, newWidth, newHeight, rows, sums.get(), weighed.get(),
                          orientation);
  }
  std::unique_ptr<std::uint32_t[]> sums(new (std::nothrow) std::uint32_t[count]);
  return sums &&
         shrink(rowAt, width, height, to, newWidth, newHeight, rows, sums.get(), weighed.get(), orientation);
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

bool integerShrinkApplies(std::int64_t width, std::int64_t height, std::int64_t newWidth,
                          std::int64_t newHeight) {
  // A column's weighed sum, at most 255 x height, must stay within a signed 32-bit integer.
  return newWidth > 0 && newHeight > 0 && newWidth <= width && newHeight <= height &&
         height < (std::int64_t{1} << 23);
}

std::int64_t shrinkRowWindow(std::int64_t height, std::int64_t newHeight) {
  std::int64_t most = 1;
  for (const AxisBox& span : spansOf(height, newHeight)) most = std::max(most, span.last - span.first + 1);
  return most;
}

bool rescaleRgb(const std::uint8_t* from, std::int64_t width, std::int64_t height, std::uint8_t* to,
                std::int64_t newWidth, std::int64_t newHeight) {
  if (width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0) return false;
  if (!integerShrinkApplies(width, height, newWidth, newHeight))
    return rescaleRgbFloat(from, width, height, to, newWidth, newHeight);
  const std::int64_t rowBytes = width * 3;
  auto rowAt = [from, rowBytes](std::int64_t y) { return from + y * rowBytes; };
  return shrinkRows(rowAt, width, height, to, newWidth, newHeight);
}

bool shrinkRgbRows(const RowSource& rows, std::int64_t width, std::int64_t height, std::uint8_t* to,
                   std::int64_t newWidth, std::int64_t newHeight, int orientation) {
  if (width <= 0 || height <= 0 || !integerShrinkApplies(width, height, newWidth, newHeight)) return false;
  return shrinkRows(rows, width, height, to, newWidth, newHeight, orientation);
}

}  // namespace tv
