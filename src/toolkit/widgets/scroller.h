// A scroller: a view onto a larger area whose top-left corner (the delta)
// follows a horizontal and a vertical scroll bar. The limit is the size of
// the area; the bars run from 0 to limit minus the view's size. The bars
// are the owner's (a window's standard scroll bars); when they handle the
// keyboard, the cursor keys scroll.
#pragma once

#include "toolkit/core/view.h"

namespace tk {

class ScrollBar;

class Scroller : public View {
 public:
  // Either bar may be null; they are not owned.
  Scroller(const Rect& bounds, ScrollBar* horizontal, ScrollBar* vertical);

  Point delta() const { return delta_; }
  Point limit() const { return limit_; }
  // The size of the whole area in columns and rows.
  void setLimit(int x, int y);
  // Scrolls so that (x, y) of the area is the top-left corner (kept within
  // the limit) and redraws.
  void scrollTo(int x, int y);
  ScrollBar* horizontalBar() const { return horizontal_; }
  ScrollBar* verticalBar() const { return vertical_; }

  void handleEvent(Event& event) override;
  void changeBounds(const Rect& bounds) override;
  // Normal text and selected text of the owning window.
  const Palette& palette() const override;

 private:
  void updateBars();
  void takeDeltaFromBars();

  ScrollBar* horizontal_;
  ScrollBar* vertical_;
  Point delta_;
  Point limit_;
  bool syncing_ = false;
};

}  // namespace tk
