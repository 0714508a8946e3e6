// The desktop: the area between menu bar and status line that holds the
// windows, over a background pattern.
#pragma once

#include "toolkit/core/group.h"

namespace tk {

class Window;

// Fills its area with one glyph in the desktop colour.
class Background : public View {
 public:
  Background(const Rect& bounds, char32_t pattern);
  void draw() override;
  const Palette& palette() const override;

 private:
  char32_t pattern_;
};

class Desktop : public Group {
 public:
  explicit Desktop(const Rect& bounds);

  Background* background() const { return background_; }
  // Brings the next (F6) or previous (Shift-F6) window to the front.
  void cycleWindows(bool backwards);

  void handleEvent(Event& event) override;
  // Follows the screen: the background fills the new size, and windows that
  // would fall outside are moved back into view.
  void changeBounds(const Rect& bounds) override;

 private:
  Background* background_;
};

}  // namespace tk
