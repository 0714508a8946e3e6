// The free memory as the journal reports and checks it.
#pragma once

#include <cstdint>

namespace velmo {

// The system's available memory (MemAvailable of /proc/meminfo) plus the
// heap's free bytes.
uint64_t FreeMemory();

using FreeMemorySource = uint64_t (*)();

}  // namespace velmo
