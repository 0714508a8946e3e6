// Check boxes: one row per item ("[X] text"), the marks held as the bits of
// a 32-bit value (item 0 is bit 0). Space or a click toggles an item, the
// cursor keys move between items, Alt plus an item's hot key (or the plain
// letter when nothing else takes it) focuses the boxes and toggles it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/core/view.h"

namespace tk {

class CheckBoxes : public View {
 public:
  CheckBoxes(const Rect& bounds, std::vector<std::string> items);

  uint32_t value() const { return value_; }
  void setValue(uint32_t value);
  bool marked(int item) const { return item >= 0 && item < 32 && ((value_ >> item) & 1) != 0; }
  void toggle(int item);
  int focusedItem() const { return focused_item_; }
  void setFocusedItem(int item);
  const std::vector<std::string>& items() const { return items_; }

  void draw() override;
  void handleEvent(Event& event) override;
  void setState(uint16_t flags, bool enable) override;
  const Palette& palette() const override;
  size_t dataSize() const override { return 1; }
  void loadData(const DataRecord& record, size_t& position) override;
  void storeData(DataRecord& record, size_t& position) const override;

 private:
  std::vector<std::string> items_;
  uint32_t value_ = 0;
  int focused_item_ = 0;
};

}  // namespace tk
