// A scroll bar: arrows at both ends, a page area and a thumb that shows
// the value. A bar one column wide is vertical, otherwise horizontal. Every
// change of the value is broadcast to the owner as cm::ScrollBarChanged.
#pragma once

#include "toolkit/core/view.h"

namespace tk {

enum class ScrollPart : uint8_t { None, ArrowBack, ArrowForward, PageBack, PageForward, Thumb };

class ScrollBar : public View {
 public:
  explicit ScrollBar(const Rect& bounds);

  bool vertical() const { return size_.x == 1; }
  int value() const { return value_; }
  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }
  int pageStep() const { return page_step_; }
  int arrowStep() const { return arrow_step_; }
  // Sets everything at once; the value is kept within minimum..maximum.
  void setParameters(int value, int minimum, int maximum, int page_step, int arrow_step);
  void setValue(int value);
  // Whether the bar reacts to the cursor keys (when it sees them: focused,
  // or in the owner's post-process pass).
  void setKeyboardHandling(bool enabled);

  void draw() override;
  void handleEvent(Event& event) override;
  const Palette& palette() const override;

  // The column (horizontal) or row (vertical) of the thumb.
  int thumbPosition() const;
  // The part of the bar at a position along it.
  ScrollPart partAt(int position) const;

 protected:
  // Called after the value changed; tells the owner.
  virtual void valueChanged();
  // The change a click on `part` makes.
  virtual int stepOf(ScrollPart part) const;

 private:
  int length() const { return vertical() ? size_.y : size_.x; }
  int value_ = 0;
  int minimum_ = 0;
  int maximum_ = 0;
  int page_step_ = 1;
  int arrow_step_ = 1;
  bool keyboard_ = false;
};

}  // namespace tk
