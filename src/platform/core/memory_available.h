// How much memory the process may still take before the system refuses it or ends the process.
#pragma once
#include <cstdint>

namespace tv {

// Bytes the process may still allocate: the least of the system's available memory, the headroom
// under the address-space limit and the headroom under the control group's memory limit; each
// that cannot be read is left out, and with none readable the answer is INT64_MAX.
std::int64_t memoryAvailable();

}  // namespace tv
