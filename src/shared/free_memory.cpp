/*
 * Adds the system's MemAvailable figure from /proc/meminfo, in bytes, to the free bytes malloc
 * holds; without that file or line, only the heap figure remains.
 */
#include "shared/free_memory.h"

#include <malloc.h>

#include <fstream>
#include <string>

namespace velmo {
namespace {

uint64_t AvailableSystemMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  uint64_t kilobytes = 0;
  std::string unit;
  while (meminfo >> name >> kilobytes) {
    std::getline(meminfo, unit);
    if (name == "MemAvailable:") return kilobytes * 1024;
  }
  return 0;
}

}  // namespace

uint64_t FreeMemory() {
  struct mallinfo2 heap = mallinfo2();
  return AvailableSystemMemory() + heap.fordblks;
}

}  // namespace velmo
