// Reading of the program's text files: a line ends at CR, and an LF right
// behind the CR belongs to that line end; an LF on its own is an ordinary
// character; Ctrl-Z ends the file. A line longer than `max_length` is cut
// and the rest of it skipped. Written lines end with CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::store {

inline constexpr size_t kMaxTextLine = 255;

std::vector<std::string> SplitTextLines(std::string_view content, size_t max_length = kMaxTextLine);

}  // namespace velmo::store
