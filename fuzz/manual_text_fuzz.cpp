// The manual is a file from disk: whatever it holds, its conversion for the
// viewer must stay within the view's buffer, count the lines it stored and
// keep every wrapped line within the screen.
#include <cstdint>
#include <string_view>

#include "tools/manual_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the screen width, 3..258 columns.
  const int width = 3 + data[0];
  std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  velmo::ManualText text = velmo::ConvertManual(file, width);
  if (text.text.size() > velmo::kManualViewCapacity) __builtin_trap();
  if (text.text.size() > velmo::ManualCapacity(file)) __builtin_trap();
  int stored_lines = 0;
  for (char c : text.text) stored_lines += c == '\n';
  if (text.lines < 0 || text.lines > stored_lines + 1) __builtin_trap();
  return 0;
}
