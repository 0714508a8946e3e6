/*
 * Keeps an integer value within minimum..maximum and shows it as a thumb placed in proportion on
 * the track between two arrow cells. setParameters is the one place the value changes: it clamps,
 * redraws when the value or range moved, then calls valueChanged, which broadcasts to the owner.
 * handleEvent turns clicks, drags, wheel turns and keys into setValue calls, and partAt hit-tests
 * with the same thumbPosition mapping that draw uses.
 */
#include "toolkit/core/scroll_bar.h"

#include <algorithm>

#include "toolkit/core/group.h"
#include "toolkit/core/palette.h"

namespace tk {

// vertical() reads size_, which View's constructor has already set from bounds, so the grow mode
// follows the shape given here.
ScrollBar::ScrollBar(const Rect& bounds) : View(bounds) {
  if (vertical()) {
    grow_mode_ = grow::LoX | grow::HiX | grow::HiY;
  } else {
    grow_mode_ = grow::LoY | grow::HiX | grow::HiY;
  }
}

void ScrollBar::setParameters(int value, int minimum, int maximum, int page_step, int arrow_step) {
  // A reversed range collapses to minimum, and the value is clamped into it: setParameters(150, 0,
  // 100, …) stores 100. Changing only the steps neither redraws nor notifies.
  maximum = std::max(minimum, maximum);
  value = std::clamp(value, minimum, maximum);
  bool value_changed = value != value_;
  bool any_changed = value_changed || minimum != minimum_ || maximum != maximum_;
  value_ = value;
  minimum_ = minimum;
  maximum_ = maximum;
  page_step_ = page_step;
  arrow_step_ = arrow_step;
  if (any_changed) drawView();
  // Notification comes after every field is stored and the bar redrawn, so a listener reading the
  // bar sees the new state.
  if (value_changed) valueChanged();
}

void ScrollBar::setValue(int value) {
  setParameters(value, minimum_, maximum_, page_step_, arrow_step_);
}

void ScrollBar::setKeyboardHandling(bool enabled) {
  keyboard_ = enabled;
  if (enabled) {
    options_ |= option::PostProcess;
  } else {
    options_ &= static_cast<uint16_t>(~option::PostProcess);
  }
}

int ScrollBar::thumbPosition() const {
  int track = length() - 2;
  // The thumb sits on cells 1..track. With minimum 0, maximum 100, value 50 and length 12 (track
  // 10): 1 + (50*9 + 50)/100 = 6, the added span/2 rounding to nearest. An empty range or a track
  // of one cell or less pins it at 1.
  if (track <= 1 || maximum_ == minimum_) return 1;
  long long span = maximum_ - minimum_;
  long long offset = value_ - minimum_;
  return 1 + static_cast<int>((offset * (track - 1) + span / 2) / span);
}

ScrollPart ScrollBar::partAt(int position) const {
  int end = length() - 1;
  if (position < 0 || position > end) return ScrollPart::None;
  if (position == 0) return ScrollPart::ArrowBack;
  // The end cells are tested before the thumb, so on a bar of length 2, where thumbPosition
  // returns 1, that cell still reads as the forward arrow.
  if (position == end) return ScrollPart::ArrowForward;
  int thumb = thumbPosition();
  if (position == thumb) return ScrollPart::Thumb;
  return position < thumb ? ScrollPart::PageBack : ScrollPart::PageForward;
}

void ScrollBar::draw() {
  int n = length();
  if (n <= 0) return;
  DrawBuffer line(n);
  uint8_t page = mapColour(scroll_bar_colour::Page);
  uint8_t arrows = mapColour(scroll_bar_colour::Arrows);
  line.fill(0, U'▒', page, n);
  line.put(0, vertical() ? U'▲' : U'◄', arrows);
  line.put(n - 1, vertical() ? U'▼' : U'►', arrows);
  // Bars of two cells or fewer have no track, so no thumb is drawn over the arrows.
  if (n > 2) line.put(thumbPosition(), U'■', mapColour(scroll_bar_colour::Thumb));
  if (vertical()) {
    for (int y = 0; y < n; ++y) writeCells(0, y, line.data() + y, 1);
  } else {
    writeCells(0, 0, line.data(), n);
  }
}

const Palette& ScrollBar::palette() const {
  static const Palette palette{window_colour::ScrollBarPage, window_colour::ScrollBarControls,
                               window_colour::ScrollBarControls};
  return palette;
}

void ScrollBar::valueChanged() {
  if (owner_) Message(owner_, ev::Broadcast, cm::ScrollBarChanged, this);
}

int ScrollBar::stepOf(ScrollPart part) const {
  switch (part) {
    case ScrollPart::ArrowBack: return -arrow_step_;
    case ScrollPart::ArrowForward: return arrow_step_;
    case ScrollPart::PageBack: return -page_step_;
    case ScrollPart::PageForward: return page_step_;
    default: return 0;
  }
}

void ScrollBar::handleEvent(Event& event) {
  if (event.what == ev::MouseDown) {
    if (owner_) Message(owner_, ev::Broadcast, cm::ScrollBarClicked, this);
    auto along = [this](const Event& e) {
      Point p = makeLocal(e.mouse.where);
      return vertical() ? p.y : p.x;
    };
    ScrollPart part = partAt(along(event));
    if (part == ScrollPart::Thumb) {
      int track = length() - 2;
      // Dragging inverts thumbPosition: in the 12-cell example, the pointer at cell 6 gives (5*100
      // + 4)/9 = 56. Positions are clamped to 1..track, so dragging onto or past an arrow gives
      // minimum or maximum.
      while (mouseEvent(event, ev::MouseMove | ev::MouseAuto)) {
        int position = std::clamp(along(event), 1, std::max(1, track));
        if (track > 1) {
          long long span = maximum_ - minimum_;
          setValue(minimum_ + static_cast<int>(((position - 1) * span + (track - 1) / 2) / (track - 1)));
        }
      }
    } else if (part != ScrollPart::None) {
      setValue(value_ + stepOf(part));
      // Holding the button repeats the step while the mouse stays on the part.
      while (mouseEvent(event, ev::MouseAuto)) {
        // The repeat stops once the part under the pointer changes; when paging, that happens as
        // the thumb reaches the pointer, because that cell then reads as Thumb.
        if (partAt(along(event)) == part) setValue(value_ + stepOf(part));
      }
    }
    clearEvent(event);
  } else if (event.what == ev::MouseWheel) {
    int step = std::max(1, arrow_step_);
    setValue(value_ + (event.mouse.wheel == Wheel::Up ? -step : step));
    clearEvent(event);
  } else if (event.isKey() && keyboard_ && visible()) {
    int target = value_;
    KeyCode code = event.key.code;
    // Keys the bar does not handle return with the event untouched, so it travels on; targets past
    // either end are clamped by setValue.
    if (vertical()) {
      if (code == key::Up) target -= arrow_step_;
      else if (code == key::Down) target += arrow_step_;
      else if (code == key::PgUp) target -= page_step_;
      else if (code == key::PgDn) target += page_step_;
      else if (code == key::CtrlPgUp) target = minimum_;
      else if (code == key::CtrlPgDn) target = maximum_;
      else return;
    } else {
      if (code == key::Left) target -= arrow_step_;
      else if (code == key::Right) target += arrow_step_;
      else if (code == key::CtrlLeft) target -= page_step_;
      else if (code == key::CtrlRight) target += page_step_;
      else if (code == key::Home) target = minimum_;
      else if (code == key::End) target = maximum_;
      else return;
    }
    setValue(target);
    clearEvent(event);
  }
}

}  // namespace tk
