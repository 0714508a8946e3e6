/*
 * Holds terminal output in one string with an index of line starts, and draws it through the
 * scroller. setText and append both rebuild the index, reset the scroller's limit to the widest
 * line and the line count, and then scroll. The index must be current before line, lineCount or
 * widestLine are used. Appending past the capacity removes whole lines from the front.
 */
#include "toolkit/widgets/terminal_view.h"

#include <algorithm>

#include "toolkit/core/draw_buffer.h"

namespace tk {
namespace {

constexpr int kTerminalTabStop = 8;

int Width(std::string_view line) {
  int column = 0;
  // A tab advances to the next multiple of 8: from column 3 or 7 it reaches 8, and from 8 it
  // reaches 16.
  for (char c : line) column = c == '\t' ? (column / kTerminalTabStop + 1) * kTerminalTabStop : column + 1;
  return column;
}

}  // namespace

TerminalView::TerminalView(const Rect& bounds, ScrollBar* horizontal, ScrollBar* vertical,
                           size_t capacity)
    : Scroller(bounds, horizontal, vertical), capacity_(std::min(capacity, kTerminalBufferSize)) {}

void TerminalView::indexLines() {
  line_starts_.clear();
  size_t start = 0;
  while (start < text_.size()) {
    line_starts_.push_back(start);
    size_t end = text_.find('\n', start);
    // Text after the last LF forms a line. Text that ends in LF starts no further line, and empty
    // text has no lines at all.
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void TerminalView::setText(std::string_view bytes) {
  text_.assign(bytes.substr(0, capacity_));
  indexLines();
  setLimit(widestLine(), static_cast<int>(lineCount()));
  scrollTo(0, 0);
  drawView();
}

void TerminalView::append(std::string_view bytes) {
  if (bytes.size() >= capacity_) {
    // Only the end of the new text fits; keep it from a line start on.
    bytes = bytes.substr(bytes.size() - capacity_);
    size_t cut = bytes.find('\n');
    bytes = cut == std::string_view::npos ? std::string_view{} : bytes.substr(cut + 1);
    text_.clear();
  } else if (text_.size() + bytes.size() > capacity_) {
    size_t need = text_.size() + bytes.size() - capacity_;
    // Searching from need - 1 finds the first LF whose removal frees at least need bytes. For
    // example, with 10 bytes to free and an LF at index 12, 13 bytes are erased. With no LF, all
    // the old text goes.
    size_t cut = text_.find('\n', need - 1);
    text_.erase(0, cut == std::string::npos ? text_.size() : cut + 1);
  }
  text_.append(bytes);
  indexLines();
  int lines = static_cast<int>(lineCount());
  setLimit(widestLine(), lines);
  // Puts the last line on the bottom row. scrollTo clamps, so a short text stays at the top.
  scrollTo(delta().x, lines - size_.y);
  drawView();
}

std::string_view TerminalView::line(size_t index) const {
  // Rows below the text, as draw asks for them, get an empty line.
  if (index >= line_starts_.size()) return {};
  size_t start = line_starts_[index];
  size_t end = text_.find('\n', start);
  if (end == std::string::npos) end = text_.size();
  return std::string_view(text_).substr(start, end - start);
}

int TerminalView::widestLine() const {
  int widest = 0;
  // Every line is rescanned, so each append costs time in proportion to the whole buffer.
  for (size_t i = 0; i < lineCount(); ++i) widest = std::max(widest, Width(line(i)));
  return widest;
}

void TerminalView::draw() {
  uint8_t normal = mapColour(1);
  Point scrolled = delta();
  for (int y = 0; y < size_.y; ++y) {
    DrawBuffer row(size_.x);
    row.fill(0, U' ', normal, size_.x);
    std::string_view text = line(static_cast<size_t>(scrolled.y + y));
    int column = 0;
    for (char c : text) {
      unsigned char byte = static_cast<unsigned char>(c);
      int next = byte == '\t' ? (column / kTerminalTabStop + 1) * kTerminalTabStop : column + 1;
      // Tabs draw nothing, so their cells keep the blank fill. Characters left of the horizontal
      // offset are skipped.
      if (byte != '\t' && column >= scrolled.x && column - scrolled.x < size_.x) {
        row.fillByte(column - scrolled.x, byte, normal, 1);
      }
      column = next;
      // The loop stops once the next column lies past the right edge.
      if (column - scrolled.x >= size_.x) break;
    }
    writeBuffer(0, y, size_.x, 1, row);
  }
}

}  // namespace tk
