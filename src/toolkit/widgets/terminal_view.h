// A terminal view: a scroller over a text buffer of LF-separated lines
// (CP850, at most 65520 bytes). The buffer is a ring of lines: appending
// past the capacity drops whole lines from the start. A final LF ends the
// last line and starts no new one. TABs show to the next multiple of 8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/widgets/scroller.h"

namespace tk {

inline constexpr size_t kTerminalBufferSize = 65520;

class TerminalView : public Scroller {
 public:
  TerminalView(const Rect& bounds, ScrollBar* horizontal, ScrollBar* vertical,
               size_t capacity = kTerminalBufferSize);

  size_t capacity() const { return capacity_; }
  // Replaces the text (cut at the capacity), sets the limit to the widest
  // line and the line count and scrolls to the top-left corner.
  void setText(std::string_view bytes);
  // Adds text at the end like a terminal: drops whole lines from the start
  // when the buffer would overflow, updates the limit and scrolls so that
  // the last line shows.
  void append(std::string_view bytes);

  const std::string& text() const { return text_; }
  size_t lineCount() const { return line_starts_.size(); }
  // Line `index` without its LF; empty beyond the last line.
  std::string_view line(size_t index) const;
  // The widest line in columns (TABs expanded).
  int widestLine() const;

  void draw() override;

 private:
  void indexLines();

  size_t capacity_;
  std::string text_;
  std::vector<size_t> line_starts_;
};

}  // namespace tk
