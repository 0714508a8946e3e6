// The manual viewer's text: the file's bytes turned once into the LF-separated
// lines the terminal view shows, wrapped to the screen when the file has
// CR line ends, together with the scroll limits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmo {

struct ManualText {
  std::string text;  // every line ends with LF (unless cut by the capacity)
  int width = 0;     // the horizontal scroll limit
  int lines = 0;     // the vertical scroll limit
};

// The terminal view's buffer takes no more than this.
inline constexpr size_t kManualViewCapacity = 65520;
// The width an LF-only file is given: it is shown as it is.
inline constexpr int kUnwrappedManualWidth = 78;

// The buffer size the file asks for: its size plus 8 for each TAB (a TAB
// becomes eight blanks), at most 65530 and at most what the view takes.
size_t ManualCapacity(std::string_view file_bytes);

// Converts the file for a screen `screen_width` columns wide. A file with a
// CR anywhere is wrapped at screen_width - 2; its TABs become 8 blanks and
// a form feed at a line start a blank. A file without CR (LF line ends only)
// is taken as it is.
ManualText ConvertManual(std::string_view file_bytes, int screen_width);

}  // namespace velmo
