/*
 * Estimates free memory as the system's MemAvailable figure plus the free heap blocks that
 * mallinfo2 reports.
 */
#include "windows/free_memory.h"

#include <malloc.h>

#include <cstdio>
#include <cstring>

namespace velmo {
namespace {

uint64_t SystemAvailableBytes() {
  std::FILE* file = std::fopen("/proc/meminfo", "r");
  if (!file) return 0;
  char line[256];
  uint64_t kilobytes = 0;
  while (std::fgets(line, sizeof line, file)) {
    unsigned long long value = 0;
    if (std::sscanf(line, "MemAvailable: %llu kB", &value) == 1) {
      kilobytes = value;
      break;
    }
  }
  std::fclose(file);
  // MemAvailable is given in kB, so 100 becomes 102400 bytes; a missing file or line leaves 0.
  return kilobytes * 1024;
}

}  // namespace

uint64_t FreeMemory() {
  struct mallinfo2 heap = mallinfo2();
  return SystemAvailableBytes() + heap.fordblks;
}

}  // namespace velmo
