/*
 * Keeps a view's scroll offset (delta) and its two scroll bars in step in both directions. Changes
 * to the offset push values into the bars, and ScrollBarChanged broadcasts from the bars pull
 * values back. The offset is clamped to 0 through limit minus size, so a view larger than its area
 * stays at 0. The syncing flag makes any bar broadcast that arrives while updateBars is setting
 * the bars be ignored.
 */
#include "toolkit/widgets/scroller.h"

#include <algorithm>

#include "toolkit/core/scroll_bar.h"

namespace tk {
namespace {
constexpr int kScrollerWheelLines = 3;
}  // namespace

Scroller::Scroller(const Rect& bounds, ScrollBar* horizontal, ScrollBar* vertical)
    : View(bounds), horizontal_(horizontal), vertical_(vertical) {
  options_ |= option::Selectable;
  grow_mode_ = grow::HiX | grow::HiY;
}

void Scroller::setLimit(int x, int y) {
  limit_ = {std::max(x, 0), std::max(y, 0)};
  // Shrinking the limit can leave the offset past the end. For example, with a limit of 50 rows
  // and 20 visible, a delta of 40 becomes 30.
  delta_.x = std::clamp(delta_.x, 0, std::max(limit_.x - size_.x, 0));
  delta_.y = std::clamp(delta_.y, 0, std::max(limit_.y - size_.y, 0));
  updateBars();
  drawView();
}

void Scroller::scrollTo(int x, int y) {
  Point wanted{std::clamp(x, 0, std::max(limit_.x - size_.x, 0)),
               std::clamp(y, 0, std::max(limit_.y - size_.y, 0))};
  // An unchanged offset skips the bar update and the redraw, so wheel turns at either end cost
  // nothing.
  if (wanted == delta_) return;
  delta_ = wanted;
  updateBars();
  drawView();
}

void Scroller::updateBars() {
  syncing_ = true;
  if (horizontal_) {
    // The page step is one less than the visible size, so a page keeps one row or column of
    // overlap, and it is at least 1 for a one-cell view.
    horizontal_->setParameters(delta_.x, 0, limit_.x - size_.x, std::max(size_.x - 1, 1), 1);
  }
  if (vertical_) {
    vertical_->setParameters(delta_.y, 0, limit_.y - size_.y, std::max(size_.y - 1, 1), 1);
  }
  syncing_ = false;
}

void Scroller::takeDeltaFromBars() {
  Point wanted = delta_;
  if (horizontal_) wanted.x = horizontal_->value();
  if (vertical_) wanted.y = vertical_->value();
  if (wanted == delta_) return;
  delta_ = wanted;
  drawView();
}

void Scroller::handleEvent(Event& event) {
  View::handleEvent(event);
  if (event.isBroadcast(cm::ScrollBarChanged) &&
      (event.message.info == horizontal_ || event.message.info == vertical_)) {
    // This is ignored while updateBars runs, so the bars' reports of values just set do not loop
    // back into the offset.
    if (!syncing_) takeDeltaFromBars();
  } else if (event.what == ev::MouseWheel && event.mouse.wheel != Wheel::None) {
    // Each wheel notch moves three rows, and scrollTo clamps at the top and bottom.
    int step = event.mouse.wheel == Wheel::Up ? -kScrollerWheelLines : kScrollerWheelLines;
    scrollTo(delta_.x, delta_.y + step);
    clearEvent(event);
  }
}

void Scroller::changeBounds(const Rect& bounds) {
  View::changeBounds(bounds);
  // A larger view leaves less to scroll, so the offset is clamped again before the bars learn the
  // new sizes.
  delta_.x = std::clamp(delta_.x, 0, std::max(limit_.x - size_.x, 0));
  delta_.y = std::clamp(delta_.y, 0, std::max(limit_.y - size_.y, 0));
  updateBars();
}

const Palette& Scroller::palette() const {
  static const Palette kPalette{window_colour::Text, window_colour::SelectedText};
  return kPalette;
}

}  // namespace tk
