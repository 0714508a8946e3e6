/*
 * Sizes and paints one pull-down box of the menu bar. SizeFor derives the frame size from the
 * widest item text and key text. The box keeps a pointer to the caller's item vector, so that
 * vector must outlive the box. Its highlight index is moved by step and setHighlighted, which
 * redraw at once. Row 0 and the last row are frame, and row r shows item r-1, the mapping that
 * itemAtRow inverts.
 */
#include <algorithm>

#include "toolkit/core/menu_bar.h"
#include "toolkit/core/text.h"

namespace tk {

MenuBox::MenuBox(const Rect& bounds, const std::vector<MenuItem>& items)
    : View(bounds), items_(&items) {
  state_ |= state::Shadow;
}

Point MenuBox::SizeFor(const std::vector<MenuItem>& items) {
  int text_width = 0;
  int key_width = 0;
  for (const MenuItem& item : items) {
    text_width = std::max(text_width, HotTextWidth(item.text));
    // A submenu item reserves one column for the arrow that draw puts at width-3; other items
    // reserve their key text length.
    int key = item.hasSubmenu ? 1 : static_cast<int>(item.keyText.size());
    key_width = std::max(key_width, key);
  }
  // Left frame and space, the text, a two-column gap plus the key column only if some item has
  // one, then space and right frame: text width 8 with key "Alt-F3" gives 2+8+2+6+2 = 20 columns;
  // the height adds the top and bottom frame rows.
  int width = 2 + text_width + (key_width > 0 ? 2 + key_width : 0) + 2;
  return {width, static_cast<int>(items.size()) + 2};
}

void MenuBox::setHighlighted(int index) {
  // Skips the redraw when the highlight does not change.
  if (index == highlighted_) return;
  highlighted_ = index;
  drawView();
}

int MenuBox::itemAtRow(int row) const {
  // Row 0 is the top frame, so row 3 means item 2; frame rows and separators give -1.
  int index = row - 1;
  if (index < 0 || index >= static_cast<int>(items_->size())) return -1;
  return (*items_)[index].separator ? -1 : index;
}

void MenuBox::step(int direction) {
  int count = static_cast<int>(items_->size());
  if (count == 0) return;
  int index = highlighted_;
  // At most count tries, so a box holding only separators keeps its highlight unchanged.
  for (int tries = 0; tries < count; ++tries) {
    // With no highlight, down starts at the first item and up at the last; otherwise it wraps:
    // count 5, index 4, direction +1 gives 0, and index 0, direction -1 gives (0-1+5)%5 = 4.
    index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
    if (!(*items_)[index].separator) {
      setHighlighted(index);
      return;
    }
  }
}

void MenuBox::draw() {
  int width = size_.x;
  uint8_t normal = mapColour(menu_colour::Normal);
  DrawBuffer row(width);
  // One buffer is refilled for every row.
  row.fill(0, U'─', normal, width);
  row.put(0, U'┌', normal);
  row.put(width - 1, U'┐', normal);
  writeCells(0, 0, row.data(), width);
  for (int i = 0; i < static_cast<int>(items_->size()); ++i) {
    const MenuItem& item = (*items_)[i];
    if (item.separator) {
      row.fill(0, U'─', normal, width);
      row.put(0, U'├', normal);
      row.put(width - 1, U'┤', normal);
    } else {
      bool selected = i == highlighted_;
      bool enabled = item.enabled(*this);
      int text = selected ? (enabled ? menu_colour::Selected : menu_colour::SelectedDisabled)
                          : (enabled ? menu_colour::Normal : menu_colour::Disabled);
      int hot = selected ? menu_colour::SelectedHotKey : menu_colour::HotKey;
      uint8_t attribute = mapColour(text);
      row.fill(0, U' ', attribute, width);
      row.put(0, U'│', normal);
      row.put(width - 1, U'│', normal);
      // A disabled item draws its hot key in the text attribute, so no hot key stands out.
      row.putHotText(2, item.text, attribute, enabled ? mapColour(hot) : attribute, item.glyphs);
      if (item.hasSubmenu) {
        row.put(width - 3, U'►', attribute);
      } else if (!item.keyText.empty()) {
        // Right-aligns the key text one space before the right frame: width 20 and "Alt-F3" start
        // at column 12.
        row.putText(width - 2 - static_cast<int>(item.keyText.size()), item.keyText, attribute);
      }
    }
    writeCells(0, i + 1, row.data(), width);
  }
  row.fill(0, U'─', normal, width);
  row.put(0, U'└', normal);
  row.put(width - 1, U'┘', normal);
  writeCells(0, size_.y - 1, row.data(), width);
}

}  // namespace tk
