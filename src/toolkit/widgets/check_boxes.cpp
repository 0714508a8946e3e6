/*
 * Check boxes: the marks are bits of value_, and focused_item_ picks the highlighted row and the
 * cursor row. Keys are handled while focused, and hot keys also in post-processing. Mouse toggling
 * needs a press and release on the same row. The value takes one data slot.
 */
#include "toolkit/widgets/check_boxes.h"

#include <algorithm>

#include "toolkit/core/group.h"
#include "toolkit/core/palette.h"
#include "toolkit/core/text.h"

namespace tk {

CheckBoxes::CheckBoxes(const Rect& bounds, std::vector<std::string> items)
    : View(bounds), items_(std::move(items)) {
  options_ |= option::Selectable | option::FirstClick | option::PreProcess | option::PostProcess;
  state_ |= state::CursorVisible;
  // Column 2 is the mark inside "[X]", which starts at column 1.
  setCursor(2, 0);
}

const Palette& CheckBoxes::palette() const {
  static const Palette palette{dialog_colour::ClusterNormal, dialog_colour::ClusterFocused,
                               dialog_colour::ClusterHotKey};
  return palette;
}

void CheckBoxes::setValue(uint32_t value) {
  value_ = value;
  drawView();
}

void CheckBoxes::toggle(int item) {
  // Only the first 32 items can be marked; later ones are ignored.
  if (item < 0 || item >= static_cast<int>(items_.size()) || item >= 32) return;
  value_ ^= (1u << item);
  drawView();
}

void CheckBoxes::setFocusedItem(int item) {
  if (items_.empty()) return;
  focused_item_ = std::clamp(item, 0, static_cast<int>(items_.size()) - 1);
  setCursor(2, focused_item_);
  drawView();
}

void CheckBoxes::draw() {
  uint8_t normal = mapColour(cluster_colour::Normal);
  uint8_t lit = mapColour(cluster_colour::Focused);
  uint8_t hot = mapColour(cluster_colour::HotKey);
  for (int y = 0; y < size_.y; ++y) {
    DrawBuffer row(size_.x);
    uint8_t attribute = (focused() && y == focused_item_) ? lit : normal;
    row.fill(0, U' ', normal, size_.x);
    if (y < static_cast<int>(items_.size())) {
      // Rows past the last item stay blank in the normal colour.
      row.fill(0, U' ', attribute, size_.x);
      row.putText(1, marked(y) ? "[X]" : "[ ]", attribute);
      row.putHotText(5, items_[y], attribute, hot);
    }
    writeCells(0, y, row.data(), size_.x);
  }
  setCursor(2, focused_item_);
}

void CheckBoxes::setState(uint16_t flags, bool enable) {
  View::setState(flags, enable);
  if (flags & state::Focused) drawView();
}

void CheckBoxes::handleEvent(Event& event) {
  int count = static_cast<int>(items_.size());
  if (event.what == ev::MouseDown) {
    int item = makeLocal(event.mouse.where).y;
    if (item >= 0 && item < count) {
      setFocusedItem(item);
      while (mouseEvent(event, ev::MouseMove | ev::MouseAuto)) {
      }
      if (event.what == ev::MouseUp && containsMouse(event) &&
          makeLocal(event.mouse.where).y == item) {
        toggle(item);
      }
    }
    clearEvent(event);
  } else if (event.isKey()) {
    KeyCode code = event.key.code;
    bool in_focus = focused() && owner_ && owner_->phase() == Phase::Focused;
    if (in_focus && count > 0) {
      if (code == key::Up || code == key::Down) {
        // Up adds count - 1 modulo count, so with 3 items Up from item 0 wraps to 2.
        setFocusedItem((focused_item_ + (code == key::Up ? count - 1 : 1)) % count);
        clearEvent(event);
        return;
      }
      if (CharOf(code) == ' ') {
        toggle(focused_item_);
        clearEvent(event);
        return;
      }
    }
    bool letters = focused() || (owner_ && owner_->phase() == Phase::PostProcess);
    for (int i = 0; i < count; ++i) {
      if (KeyMatchesHotKey(code, HotKeyOf(items_[i]), letters)) {
        // Selecting first gives the boxes focus before the item is focused and toggled.
        select();
        setFocusedItem(i);
        toggle(i);
        clearEvent(event);
        return;
      }
    }
  }
}

void CheckBoxes::loadData(const DataRecord& record, size_t& position) {
  // One slot holds the whole bit set.
  value_ = record.number(position);
  ++position;
  drawView();
}

void CheckBoxes::storeData(DataRecord& record, size_t& position) const {
  record.set(position, value_);
  ++position;
}

}  // namespace tk
