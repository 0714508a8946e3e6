/*
 * Draws the desktop's patterned background. On the Next and Prev commands it cycles through the
 * selectable windows. When its bounds change, it stretches the background and pushes each window
 * back inside.
 */
#include "toolkit/core/desktop.h"

#include <algorithm>

#include "toolkit/core/window.h"

namespace tk {

Background::Background(const Rect& bounds, char32_t pattern) : View(bounds), pattern_(pattern) {
  grow_mode_ = grow::HiX | grow::HiY;
}

void Background::draw() {
  DrawBuffer row(size_.x);
  // One row filled with the pattern is written to every line of the view.
  row.fill(0, pattern_, mapColour(1), size_.x);
  writeBuffer(0, 0, size_.x, size_.y, row);
}

const Palette& Background::palette() const {
  static const Palette palette{app_colour::Desktop};
  return palette;
}

Desktop::Desktop(const Rect& bounds) : Group(bounds) {
  options_ |= option::Selectable;
  background_ = new Background(extent(), U'░');
  insert(background_);
}

void Desktop::cycleWindows(bool backwards) {
  std::vector<View*> windows;
  for (View* view : subviews_) {
    // Only views other than the background that are selectable, visible and not disabled take
    // part; with fewer than two of them nothing changes.
    if (view != background_ && (view->options() & option::Selectable) && view->visible() &&
        !view->getState(state::Disabled)) {
      windows.push_back(view);
    }
  }
  if (windows.size() < 2) return;
  if (backwards) {
    // The front window goes behind all others, next to the background.
    View* front = windows.back();
    auto position = std::find(subviews_.begin(), subviews_.end(), front);
    subviews_.erase(position);
    subviews_.insert(subviews_.begin() + 1, front);
    windows.pop_back();
    // After the former front window has moved back, the one that stood second from the front is
    // selected, and the whole desktop is redrawn for the new order.
    windows.back()->select();
    drawView();
  } else {
    // The rearmost window comes to the front.
    windows.front()->select();
  }
}

void Desktop::handleEvent(Event& event) {
  Group::handleEvent(event);
  if (event.isCommand(cm::Next) || event.isCommand(cm::Prev)) {
    cycleWindows(event.message.command == cm::Prev);
    clearEvent(event);
  }
}

void Desktop::changeBounds(const Rect& bounds) {
  Group::changeBounds(bounds);
  background_->changeBounds(extent());
  for (View* view : subviews_) {
    if (view == background_) continue;
    Rect r = view->bounds();
    // For example, on a desktop 80 wide a window 30 wide at x 60 gets min(60, 50) = 50 and moves
    // left by 10, while a window wider than the desktop gets a negative limit and goes to x 0.
    int x = std::max(0, std::min(r.a.x, size_.x - r.width()));
    int y = std::max(0, std::min(r.a.y, size_.y - r.height()));
    // Only the position changes and the size is kept, and a window that already fits is left
    // untouched.
    if (x != r.a.x || y != r.a.y) view->changeBounds(r.move(x - r.a.x, y - r.a.y));
  }
}

}  // namespace tk
