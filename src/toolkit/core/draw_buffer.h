// A row of cells that a view composes before it writes it to the screen.
#pragma once

#include <string_view>
#include <vector>

#include "codepage/codepage.h"
#include "toolkit/terminal/terminal.h"

namespace tk {

class DrawBuffer {
 public:
  explicit DrawBuffer(int width) : cells_(width > 0 ? width : 0) {}

  int width() const { return static_cast<int>(cells_.size()); }
  const Cell* data() const { return cells_.data(); }
  Cell& operator[](int x) { return cells_[x]; }
  const Cell& operator[](int x) const { return cells_[x]; }

  // Fills `count` cells from x with a glyph and an attribute.
  void fill(int x, char32_t glyph, uint8_t attribute, int count);
  // Fills with the glyph of a CP850 (or CP437) byte.
  void fillByte(int x, uint8_t byte, uint8_t attribute, int count, GlyphSet set = GlyphSet::Cp850);
  // Sets only the attribute of `count` cells.
  void fillAttribute(int x, uint8_t attribute, int count);
  void put(int x, char32_t glyph, uint8_t attribute);
  // Writes a byte text; returns the number of cells written.
  int putText(int x, std::string_view text, uint8_t attribute, GlyphSet set = GlyphSet::Cp850);
  // Writes a text with "~" marks: the marked letters in `hot_attribute`.
  int putHotText(int x, std::string_view text, uint8_t attribute, uint8_t hot_attribute,
                 GlyphSet set = GlyphSet::Cp850);

 private:
  std::vector<Cell> cells_;
};

}  // namespace tk
