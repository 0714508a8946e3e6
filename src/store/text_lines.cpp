/*
 * Splits content into lines by scanning to the next CR or Ctrl-Z, copying each line cut to
 * max_length, and then stepping over a CR and an LF right behind it; a final CR yields no empty
 * line.
 */
#include "store/text_lines.h"

namespace velmo::store {

std::vector<std::string> SplitTextLines(std::string_view content, size_t max_length) {
  constexpr char kCarriageReturn = '\r';
  constexpr char kLineFeed = '\n';
  constexpr char kEndOfFile = '\x1A';
  std::vector<std::string> lines;
  size_t position = 0;
  while (position < content.size() && content[position] != kEndOfFile) {
    size_t end = position;
    while (end < content.size() && content[end] != kCarriageReturn && content[end] != kEndOfFile) {
      ++end;
    }
    // For example, "ab\r\ncd" with max_length 1 gives "a" and "c", because the scan still ran to
    // the CR and so skipped the cut tail.
    lines.emplace_back(content.substr(position, std::min(end - position, max_length)));
    position = end;
    if (position < content.size() && content[position] == kCarriageReturn) {
      ++position;
      if (position < content.size() && content[position] == kLineFeed) ++position;
    }
  }
  return lines;
}

}  // namespace velmo::store
