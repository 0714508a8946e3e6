// Reading colours back from the in-memory terminal.
#pragma once

#include <cstdint>
#include <vector>

#include "support/memory_terminal.h"

namespace tk::testing {

// Attributes of columns [x, x + width) of a row.
inline std::vector<uint8_t> Attributes(const MemoryTerminal& terminal, int x, int y, int width) {
  std::vector<uint8_t> all = terminal.rowAttributes(y);
  return std::vector<uint8_t>(all.begin() + x, all.begin() + x + width);
}

}  // namespace tk::testing
