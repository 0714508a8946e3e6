// A list box over a list of texts (CP850): one or more columns of items,
// filled top to bottom and then left to right, one focused item, a linked
// vertical scroll bar whose value is the focused index.
//
// Keys: Up and Down move by one item, Left and Right by one column (when
// there are several), PgUp and PgDn by a screenful, Home and End (and
// Ctrl-PgUp, Ctrl-PgDn) to the first and the last item; Enter chooses the
// focused item. A click focuses an item, dragging follows the mouse, a
// double click chooses; the wheel moves the focus by three items.
//
// Derived list boxes take over keys by overriding handleEvent and pass on
// what they do not handle; they choose by overriding selectItem.
#pragma once

#include <string>
#include <vector>

#include "toolkit/core/view.h"

namespace tk {

class ScrollBar;

class ListBox : public View {
 public:
  // `scroll_bar` may be null; it is not owned.
  ListBox(const Rect& bounds, int columns, ScrollBar* scroll_bar);

  // Replaces the items and focuses `focused` (kept within the list).
  void setItems(std::vector<std::string> items, int focused = 0);
  const std::vector<std::string>& items() const { return items_; }
  int itemCount() const { return static_cast<int>(items_.size()); }
  // The text of an item; empty for an index outside the list.
  const std::string& itemText(int index) const;

  int focusedIndex() const { return focused_; }
  // Focuses an item (kept within the list), scrolls it into view, moves
  // the scroll bar and redraws.
  void focusItem(int index);
  int topIndex() const { return top_; }
  int columns() const { return columns_; }
  ScrollBar* scrollBar() const { return scroll_bar_; }

  // Where the focused item's text begins, in the view's own coordinates:
  // one column right of its column's left edge. Draw puts the cursor here.
  Point focusedTextOrigin() const;
  // Puts the cursor `columns` to the right of that place (a type-ahead list
  // shows how much of the item has been matched).
  void setCursorInFocusedItem(int columns);
  // The item at a place of the view, or -1.
  int itemAt(Point local) const;

  void draw() override;
  void handleEvent(Event& event) override;
  void setState(uint16_t flags, bool enable) override;
  void changeBounds(const Rect& bounds) override;
  const Palette& palette() const override;

  // Data: one ListData field (the texts and the focused index).
  size_t dataSize() const override { return 1; }
  void loadData(const DataRecord& record, size_t& position) override;
  void storeData(DataRecord& record, size_t& position) const override;

 protected:
  // Enter or a double click on an item. The list box itself tells its owner
  // with the broadcast cm::ListItemSelected (info: this list box).
  virtual void selectItem(int index);

 private:
  int columnWidth() const;
  int itemsPerScreen() const { return size_.y * columns_; }
  void keepFocusedVisible();
  void updateScrollBar();
  Point itemOrigin(int index) const;

  std::vector<std::string> items_;
  int columns_;
  int focused_ = 0;
  int top_ = 0;
  ScrollBar* scroll_bar_;
  bool syncing_ = false;
};

}  // namespace tk
