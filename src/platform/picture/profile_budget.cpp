// The cost of an ICC profile's transform: a bounds-checked walk of its tag table and of the curves
// and lookup tables of the tags a transform reads. The walk only counts; Little CMS still decides
// whether the profile can be used.
#include "platform/picture/profile_budget.h"

#include <algorithm>
#include <iterator>

namespace tv {
namespace {

constexpr std::uint32_t signature(const char (&name)[5]) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(name[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(name[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(name[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(name[3]));
}

constexpr std::uint64_t HeaderSize = 128;
constexpr std::uint64_t TagEntrySize = 12;
// A lookup table's grid has at most 16 dimensions in any of the ICC's table types.
constexpr int GridBytes = 16;

// The profile's bytes and what has been counted so far. Its integers are big-endian, and a read
// past the end gives 0, which counts nothing and names no further structure.
struct Walk {
  const std::uint8_t* bytes;
  std::uint64_t size;
  ProfileCost cost;

  bool over() const { return cost.steps > MaxProfileSteps || cost.points > MaxProfilePoints; }
  bool has(std::uint64_t at, std::uint64_t length) const { return at <= size && length <= size - at; }
  std::uint32_t read(std::uint64_t at, int length) const {
    if (!has(at, static_cast<std::uint64_t>(length))) return 0;
    std::uint32_t value = 0;
    for (int i = 0; i < length; ++i) value = (value << 8) | bytes[at + static_cast<std::uint64_t>(i)];
    return value;
  }
  std::uint32_t u8(std::uint64_t at) const { return read(at, 1); }
  std::uint32_t u16(std::uint64_t at) const { return read(at, 2); }
  std::uint32_t u32(std::uint64_t at) const { return read(at, 4); }
  void addPoints(std::uint64_t count) {
    cost.points += static_cast<std::int64_t>(std::min<std::uint64_t>(count, MaxProfilePoints + 1));
  }
};

std::uint64_t paddedTo4(std::uint64_t length) { return (length + 3) / 4 * 4; }

// One tone curve ('curv' or 'para'); its length, padded as curves follow each other in a curve set,
// or 0 when there is no curve there.
std::uint64_t walkCurve(Walk& walk, std::uint64_t at) {
  const std::uint32_t type = walk.u32(at);
  if (type == signature("curv")) {
    const std::uint64_t entries = walk.u32(at + 8);
    walk.cost.steps += 1;
    walk.addPoints(entries);
    return paddedTo4(12 + 2 * entries);
  }
  if (type == signature("para")) {
    constexpr std::uint64_t Parameters[] = {1, 3, 4, 5, 7};
    const std::uint32_t function = walk.u16(at + 8);
    if (function >= std::size(Parameters)) return 0;
    walk.cost.steps += 1;
    return 12 + 4 * Parameters[function];
  }
  return 0;
}

void walkCurveSet(Walk& walk, std::uint64_t at, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count && !walk.over(); ++i) {
    const std::uint64_t length = walkCurve(walk, at);
    if (length == 0) return;
    at += length;
  }
}

// A lookup table's grid: the product of its points on each of its input dimensions.
void walkGrid(Walk& walk, std::uint64_t at, std::uint32_t inputs) {
  std::uint64_t points = 1;
  for (std::uint32_t i = 0; i < std::min<std::uint32_t>(inputs, GridBytes); ++i)
    points = std::min<std::uint64_t>(points * walk.u8(at + i), MaxProfilePoints + 1);
  walk.cost.steps += 1;
  walk.addPoints(points);
}

// 'mft1' and 'mft2': input curves, a grid, output curves; a lut8's curves have 256 entries each.
void walkLut(Walk& walk, std::uint64_t at, bool sixteenBit) {
  const std::uint32_t inputs = walk.u8(at + 8);
  const std::uint32_t outputs = walk.u8(at + 9);
  const std::uint64_t inputEntries = sixteenBit ? walk.u16(at + 48) : 256;
  const std::uint64_t outputEntries = sixteenBit ? walk.u16(at + 50) : 256;
  walk.cost.steps += inputs + outputs + 1;
  walk.addPoints(inputs * inputEntries + outputs * outputEntries);
  std::uint64_t grid = 1;
  for (std::uint32_t i = 0; i < inputs && grid <= MaxProfilePoints; ++i) grid *= walk.u8(at + 10);
  walk.addPoints(grid);
}

// 'mAB ' and 'mBA ': up to three curve sets, a matrix and a grid, each at an offset of its own
// (0 for none). A curve set has a curve for each channel on its side of the grid.
void walkLutAToB(Walk& walk, std::uint64_t at, bool aToB) {
  const std::uint32_t inputs = walk.u8(at + 8);
  const std::uint32_t outputs = walk.u8(at + 9);
  const std::uint32_t bCurves = walk.u32(at + 12);
  const std::uint32_t matrix = walk.u32(at + 16);
  const std::uint32_t mCurves = walk.u32(at + 20);
  const std::uint32_t grid = walk.u32(at + 24);
  const std::uint32_t aCurves = walk.u32(at + 28);
  const std::uint32_t gridSide = aToB ? outputs : inputs;
  if (bCurves != 0) walkCurveSet(walk, at + bCurves, gridSide);
  if (mCurves != 0) walkCurveSet(walk, at + mCurves, gridSide);
  if (aCurves != 0) walkCurveSet(walk, at + aCurves, aToB ? inputs : outputs);
  if (matrix != 0) walk.cost.steps += 1;
  if (grid != 0) walkGrid(walk, at + grid, inputs);
}

// A segmented curve ('curf'): its break points, then each segment, a formula ('parf') or samples
// ('samf'). Finding a point's segment walks the segments one by one at every evaluation.
void walkSegmentedCurve(Walk& walk, std::uint64_t at) {
  if (walk.u32(at) != signature("curf")) return;
  const std::uint32_t segments = walk.u16(at + 8);
  walk.cost.steps += segments;
  if (segments == 0 || walk.over()) return;
  std::uint64_t segment = at + 12 + 4 * std::uint64_t{segments - 1};
  for (std::uint32_t i = 0; i < segments && !walk.over(); ++i) {
    const std::uint32_t type = walk.u32(segment);
    if (type == signature("parf")) {
      constexpr std::uint64_t Parameters[] = {4, 5, 5};
      const std::uint32_t function = walk.u16(segment + 8);
      if (function >= std::size(Parameters)) return;
      segment += 12 + 4 * Parameters[function];
    } else if (type == signature("samf")) {
      const std::uint64_t samples = walk.u32(segment + 8);
      walk.addPoints(samples);
      segment += 12 + 4 * samples;
    } else {
      return;
    }
  }
}

// 'mpet': a chain of processing elements, each at an offset in the tag's position table; curve
// sets ('cvst') hold segmented curves at offsets from the element's start, grids ('clut') float
// tables. Each element is a step of every evaluation.
void walkElements(Walk& walk, std::uint64_t at) {
  const std::uint32_t elements = walk.u32(at + 12);
  for (std::uint32_t i = 0; i < elements && !walk.over(); ++i) {
    const std::uint64_t position = at + 16 + 8 * std::uint64_t{i};
    if (!walk.has(position, 8)) return;
    const std::uint64_t element = at + walk.u32(position);
    walk.cost.steps += 1;
    const std::uint32_t type = walk.u32(element);
    if (type == signature("cvst")) {
      const std::uint32_t curves = walk.u16(element + 8);
      for (std::uint32_t c = 0; c < curves && !walk.over(); ++c) {
        const std::uint64_t curvePosition = element + 12 + 8 * std::uint64_t{c};
        if (!walk.has(curvePosition, 8)) return;
        walkSegmentedCurve(walk, element + walk.u32(curvePosition));
      }
    } else if (type == signature("clut")) {
      walkGrid(walk, element + 12, walk.u16(element + 8));
    }
  }
}

void walkTag(Walk& walk, std::uint64_t at) {
  const std::uint32_t type = walk.u32(at);
  if (type == signature("curv") || type == signature("para"))
    walkCurve(walk, at);
  else if (type == signature("mft1") || type == signature("mft2"))
    walkLut(walk, at, type == signature("mft2"));
  else if (type == signature("mAB ") || type == signature("mBA "))
    walkLutAToB(walk, at, type == signature("mAB "));
  else if (type == signature("mpet"))
    walkElements(walk, at);
}

// The tags a transform from the profile may read: the tone curves of a matrix-and-curves profile,
// the tables of each rendering intent either way, and their floating-point kinds.
bool isTransformTag(std::uint32_t tag) {
  constexpr std::uint32_t Tags[] = {
      signature("rTRC"), signature("gTRC"), signature("bTRC"), signature("kTRC"), signature("A2B0"),
      signature("A2B1"), signature("A2B2"), signature("B2A0"), signature("B2A1"), signature("B2A2"),
      signature("D2B0"), signature("D2B1"), signature("D2B2"), signature("D2B3"), signature("B2D0"),
      signature("B2D1"), signature("B2D2"), signature("B2D3")};
  return std::find(std::begin(Tags), std::end(Tags), tag) != std::end(Tags);
}

}  // namespace

ProfileCost profileCost(const std::uint8_t* profile, std::size_t size) {
  if (profile == nullptr) return {};
  Walk walk{profile, size, {}};
  const std::uint32_t tags = walk.u32(HeaderSize);
  for (std::uint32_t i = 0; i < tags && !walk.over(); ++i) {
    const std::uint64_t entry = HeaderSize + 4 + TagEntrySize * i;
    if (!walk.has(entry, TagEntrySize)) break;
    const std::uint64_t offset = walk.u32(entry + 4);
    // A tag outside the profile is never read.
    if (!isTransformTag(walk.u32(entry)) || !walk.has(offset, walk.u32(entry + 8))) continue;
    walkTag(walk, offset);
  }
  return walk.cost;
}

bool profileWithinBudget(const std::uint8_t* profile, std::size_t size) {
  const ProfileCost cost = profileCost(profile, size);
  return cost.steps <= MaxProfileSteps && cost.points <= MaxProfilePoints;
}

}  // namespace tv
