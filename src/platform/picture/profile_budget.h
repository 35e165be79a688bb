// What building a colour transform from an embedded ICC profile would cost, counted from the
// profile's bytes before Little CMS is given them: a profile is outside bytes, and one made to
// cost minutes would hold the game that long.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tv {

// The work in the tags a transform may read (the tone curves, the device-to-PCS and PCS-to-device
// tables, their floating-point kinds).
struct ProfileCost {
  // Curve segments and pipeline stages: what every evaluation of the profile walks through, and a
  // transform evaluates it at tens of thousands of points as it is built.
  std::int64_t steps = 0;
  // Curve table entries, sampled curve points and lookup-table grid points: what is read and held.
  std::int64_t points = 0;
};

// Every real camera, screen and printer profile stays far below these (a few dozen steps; a few
// thousand curve entries and lookup tables of 33^3 or 17^4 grid points in each of six tags). At
// the steps' budget a CMYK transform is built in a tenth of a second; at 65,535 segments in each
// of its curves, in a minute.
constexpr std::int64_t MaxProfileSteps = 1024;
constexpr std::int64_t MaxProfilePoints = std::int64_t{1} << 22;

// The cost of the profile's bytes, counting what its header and tags declare; every offset and
// count is bounded by the bytes given. The count stops once either budget is passed.
ProfileCost profileCost(const std::uint8_t* profile, std::size_t size);

// Whether a transform from the profile fits both budgets.
bool profileWithinBudget(const std::uint8_t* profile, std::size_t size);

}  // namespace tv
