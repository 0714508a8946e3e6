/*
 * Writes glyphs and attributes into the row's cells. Every writer goes through put or checks the
 * index itself, so a cell before 0 or past the width is dropped silently. putText and putHotText
 * still count dropped cells in the number they return.
 */
#include "toolkit/core/draw_buffer.h"

namespace tk {

void DrawBuffer::fill(int x, char32_t glyph, uint8_t attribute, int count) {
  for (int i = 0; i < count; ++i) put(x + i, glyph, attribute);
}

// The byte is turned into a glyph once, through the chosen code page, and fill then repeats that
// glyph.
void DrawBuffer::fillByte(int x, uint8_t byte, uint8_t attribute, int count, GlyphSet set) {
  fill(x, GlyphOf(byte, set), attribute, count);
}

void DrawBuffer::fillAttribute(int x, uint8_t attribute, int count) {
  for (int i = x; i < x + count; ++i) {
    if (i >= 0 && i < width()) cells_[i].attribute = attribute;
  }
}

void DrawBuffer::put(int x, char32_t glyph, uint8_t attribute) {
  if (x < 0 || x >= width()) return;
  cells_[x] = Cell{glyph, attribute};
}

int DrawBuffer::putText(int x, std::string_view text, uint8_t attribute, GlyphSet set) {
  int written = 0;
  for (char ch : text) {
    put(x + written, GlyphOf(static_cast<uint8_t>(ch), set), attribute);
    ++written;
  }
  return written;
}

int DrawBuffer::putHotText(int x, std::string_view text, uint8_t attribute, uint8_t hot_attribute,
                           GlyphSet set) {
  int written = 0;
  bool hot = false;
  for (char ch : text) {
    // A "~" flips between the two attributes and takes no cell. So "~F~ile" writes four cells with
    // F in hot_attribute and returns 4.
    if (ch == '~') {
      hot = !hot;
      continue;
    }
    put(x + written, GlyphOf(static_cast<uint8_t>(ch), set), hot ? hot_attribute : attribute);
    ++written;
  }
  return written;
}

}  // namespace tk
