/*
 * Implements a multi-column list view whose state is the item vector, the focused index focused_
 * and the first shown index top_. Items fill each column top to bottom, so item top_ + column *
 * rows + y sits in row y of that column, and draw, itemAt and itemOrigin all rely on this layout.
 * Focus changes go through focusItem, which clamps the index, adjusts top_, pushes the value to
 * the optional scroll bar and redraws. The scroll bar reports back by broadcast, and
 * ScrollBarChanged is ignored while syncing_ is set during updateScrollBar.
 */
#include "toolkit/widgets/list_box.h"

#include <algorithm>

#include "toolkit/core/group.h"
#include "toolkit/core/palette.h"
#include "toolkit/core/scroll_bar.h"

namespace tk {

namespace {

// The mouse wheel moves the focus by this many items per event.
constexpr int kWheelStep = 3;
// This divider is drawn in the last cell of every column except the last.
constexpr char32_t kDivider = U'\u2502';

// A shared empty string that itemText can return by reference for indices outside the list.
const std::string kNoText;

}  // namespace

ListBox::ListBox(const Rect& bounds, int columns, ScrollBar* scroll_bar)
    : View(bounds), columns_(std::max(columns, 1)), scroll_bar_(scroll_bar) {
  options_ |= option::Selectable | option::FirstClick;
  updateScrollBar();
}

void ListBox::setItems(std::vector<std::string> items, int focused) {
  items_ = std::move(items);
  focused_ = -1;  // forces the update below
  top_ = 0;
  focusItem(focused);
}

const std::string& ListBox::itemText(int index) const {
  return index >= 0 && index < itemCount() ? items_[index] : kNoText;
}

void ListBox::focusItem(int index) {
  // With no items, focused_ becomes 0 rather than -1; otherwise the index is clamped, so 12 in a
  // 5-item list becomes 4.
  focused_ = items_.empty() ? 0 : std::clamp(index, 0, itemCount() - 1);
  keepFocusedVisible();
  updateScrollBar();
  drawView();
}

// This is the integer width of one column, at least 1; in draw the last column also takes the
// remainder.
int ListBox::columnWidth() const { return std::max(size_.x / columns_, 1); }

void ListBox::keepFocusedVisible() {
  // At least one row, so the modulo and division below stay defined in a zero-height view.
  int rows = std::max(size_.y, 1);
  if (columns_ == 1) {
    if (focused_ < top_) top_ = focused_;
    // With one column, the list scrolls the minimum amount so the focused item becomes the first
    // or last row.
    if (focused_ >= top_ + rows) top_ = focused_ - rows + 1;
  } else {
    // Several columns scroll by whole rows of the first column, so that an
    // item keeps its row when it moves to another column.
    if (focused_ < top_) top_ = focused_ - focused_ % rows;
    if (focused_ >= top_ + itemsPerScreen()) {
      // Moving past the screen puts the focused item's row in the last column: with 3 rows and 2
      // columns, focus 7 gives top_ = 7 - 1 - 3 = 3, so the columns hold 3..5 and 6..8.
      top_ = focused_ - focused_ % rows - rows * (columns_ - 1);
    }
  }
  // Short lists can drive the formula negative, so top_ is clamped at 0.
  top_ = std::max(top_, 0);
}

void ListBox::updateScrollBar() {
  if (!scroll_bar_) return;
  syncing_ = true;
  // The scroll bar gets the focused index, the bounds 0 and count - 1 (0 for an empty list), a
  // screenful less one (at least 1) and 1.
  scroll_bar_->setParameters(focused_, 0, std::max(itemCount() - 1, 0),
                             std::max(itemsPerScreen() - 1, 1), 1);
  syncing_ = false;
}

Point ListBox::itemOrigin(int index) const {
  int rows = std::max(size_.y, 1);
  int offset = index - top_;
  // The column is offset / rows times the column width, and the row is offset % rows: with 4 rows,
  // index top_ + 6 sits at (width, 2).
  return {offset / rows * columnWidth(), offset % rows};
}

Point ListBox::focusedTextOrigin() const {
  Point origin = itemOrigin(focused_);
  return {origin.x + 1, origin.y};
}

void ListBox::setCursorInFocusedItem(int columns) {
  Point origin = focusedTextOrigin();
  setCursor(origin.x + columns, origin.y);
}

int ListBox::itemAt(Point local) const {
  // Points outside the view give -1; an x beyond the last full column counts as the last column,
  // which is wider.
  if (!extent().contains(local)) return -1;
  int column = std::min(local.x / columnWidth(), columns_ - 1);
  int index = top_ + column * size_.y + local.y;
  // Empty cells past the last item also give -1.
  return index < itemCount() ? index : -1;
}

void ListBox::draw() {
  // Normal colours are active while the box is active or focused; the focused item uses the
  // Focused colour only while the box itself has the focus.
  bool active = getState(state::Active) || focused();
  uint8_t normal = mapColour(active ? list_box_colour::Active : list_box_colour::Inactive);
  uint8_t highlighted = mapColour(focused() ? list_box_colour::Focused : list_box_colour::Active);
  uint8_t divider = mapColour(list_box_colour::Divider);
  int width = columnWidth();
  for (int y = 0; y < size_.y; ++y) {
    DrawBuffer row(size_.x);
    row.fill(0, U' ', normal, size_.x);
    for (int column = 0; column < columns_; ++column) {
      int left = column * width;
      // The last column runs to the right edge, absorbing the remainder of size_.x / columns_.
      int right = column == columns_ - 1 ? size_.x : left + width;
      bool has_divider = column < columns_ - 1;
      int text_end = has_divider ? right - 1 : right;
      int index = top_ + column * size_.y + y;
      if (index < itemCount()) {
        uint8_t attribute = index == focused_ ? highlighted : normal;
        row.fill(left, U' ', attribute, text_end - left);
        std::string_view text = items_[index];
        // The text starts one cell in and is cut to fit before the divider.
        int room = text_end - left - 1;
        if (room > 0) row.putText(left + 1, text.substr(0, static_cast<size_t>(room)), attribute);
      }
      if (has_divider) row.put(right - 1, kDivider, divider);
    }
    writeBuffer(0, y, size_.x, 1, row);
  }
  cursor_ = focusedTextOrigin();
}

void ListBox::handleEvent(Event& event) {
  View::handleEvent(event);
  if (event.what == ev::MouseDown) {
    int index = itemAt(makeLocal(event.mouse.where));
    // A double click on an item focuses and chooses it, while a single click only focuses it.
    if (event.mouse.doubleClick && index >= 0) {
      focusItem(index);
      selectItem(index);
      clearEvent(event);
      return;
    }
    if (index >= 0) focusItem(index);
    // Dragging follows the mouse; beyond the top or bottom edge the list
    // scrolls one item per event.
    while (mouseEvent(event, ev::MouseMove | ev::MouseAuto)) {
      Point local = makeLocal(event.mouse.where);
      if (local.y < 0) {
        focusItem(focused_ - 1);
      } else if (local.y >= size_.y) {
        focusItem(focused_ + 1);
      } else {
        int under = itemAt(local);
        if (under >= 0) focusItem(under);
      }
    }
    clearEvent(event);
  } else if (event.what == ev::MouseWheel) {
    if (event.mouse.wheel == Wheel::Up) focusItem(focused_ - kWheelStep);
    if (event.mouse.wheel == Wheel::Down) focusItem(focused_ + kWheelStep);
    clearEvent(event);
  } else if (event.isKey()) {
    int target = focused_;
    int rows = std::max(size_.y, 1);
    switch (event.key.code) {
      case key::Up: target = focused_ - 1; break;
      case key::Down: target = focused_ + 1; break;
      case key::Left:
        // In a single-column list, Left and Right are left unhandled so the owner can use them.
        if (columns_ == 1) return;
        target = focused_ - rows;
        break;
      case key::Right:
        if (columns_ == 1) return;
        target = focused_ + rows;
        break;
      case key::PgUp: target = focused_ - itemsPerScreen(); break;
      case key::PgDn: target = focused_ + itemsPerScreen(); break;
      case key::Home:
      case key::CtrlPgUp: target = 0; break;
      case key::End:
      case key::CtrlPgDn: target = itemCount() - 1; break;
      case key::Enter:
        // Enter on an empty list is consumed without choosing anything.
        if (!items_.empty()) selectItem(focused_);
        clearEvent(event);
        return;
      default:
        return;
    }
    focusItem(target);
    clearEvent(event);
  } else if (event.isBroadcast() && scroll_bar_ && event.message.info == scroll_bar_) {
    // Moving the scroll bar focuses its value, except while updateScrollBar is setting that value
    // itself.
    if (event.message.command == cm::ScrollBarChanged && !syncing_) {
      focusItem(scroll_bar_->value());
    } else if (event.message.command == cm::ScrollBarClicked) {
      select();
    }
  }
}

void ListBox::setState(uint16_t flags, bool enable) {
  View::setState(flags, enable);
  if (flags & (state::Selected | state::Active | state::Focused)) drawView();
}

void ListBox::changeBounds(const Rect& bounds) {
  View::changeBounds(bounds);
  // A resize changes the rows and the column width, so top_ and the scroll bar's screenful are
  // recomputed.
  keepFocusedVisible();
  updateScrollBar();
}

const Palette& ListBox::palette() const {
  // Into the dialog colours: normal, normal inactive, focused, selected,
  // divider.
  static const Palette kPalette{dialog_colour::ListNormal, dialog_colour::ListNormal,
                                dialog_colour::ListFocused, dialog_colour::ListSelected,
                                dialog_colour::ListDivider};
  return kPalette;
}

void ListBox::selectItem(int /*index*/) {
  // Without an owner, choosing does nothing; the index is not sent, only this list box as info.
  if (owner_) Message(owner_, ev::Broadcast, cm::ListItemSelected, this);
}

void ListBox::loadData(const DataRecord& record, size_t& position) {
  // Reads one ListData field; setItems clamps its focused index to the list.
  ListData data = record.list(position++);
  setItems(std::move(data.items), data.focused);
}

void ListBox::storeData(DataRecord& record, size_t& position) const {
  // Stores a copy of the items together with the focused index.
  record.set(position++, ListData{items_, focused_});
}

}  // namespace tk
