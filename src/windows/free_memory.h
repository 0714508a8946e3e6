// The free memory as the program judges it before opening another window:
// what the system still has available plus the free blocks of the heap.
#pragma once

#include <cstdint>

namespace velmo {

// Bytes; 0 when the system does not tell.
uint64_t FreeMemory();

}  // namespace velmo
