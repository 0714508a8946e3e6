// Windows: a framed group on the desktop with a title, a close icon, an
// optional number (Alt+digit selects it) and a shadow. Moved by dragging the
// title row, sized by dragging the lower right corner, zoomed by F5, moved
// and sized from the keyboard by Ctrl-F5, closed by Alt-F3 or the icon.
#pragma once

#include <string>

#include "toolkit/core/group.h"

namespace tk {

class ScrollBar;
class Window;

namespace window_flag {
inline constexpr uint8_t Move = 0x01;
inline constexpr uint8_t Grow = 0x02;
inline constexpr uint8_t Close = 0x04;
inline constexpr uint8_t Zoom = 0x08;
inline constexpr uint8_t All = Move | Grow | Close | Zoom;
}  // namespace window_flag

// A window without a number shows none in its frame.
inline constexpr int kNoWindowNumber = 0;

// The frame: border, title, icons and number; it turns clicks on the title
// row and the corner into moves, sizes, zooms and closes of its window.
class Frame : public View {
 public:
  explicit Frame(const Rect& bounds);
  void draw() override;
  void handleEvent(Event& event) override;

 private:
  Window* window() const;
};

class Window : public Group {
 public:
  Window(const Rect& bounds, std::string title, int number,
         WindowScheme scheme = WindowScheme::Blue);

  const std::string& title() const { return title_; }
  // CP850 text; redraws the frame.
  void setTitle(std::string title);
  // The glyph set the title is drawn with.
  GlyphSet titleGlyphs() const { return title_glyphs_; }
  void setTitleGlyphs(GlyphSet glyphs) { title_glyphs_ = glyphs; }
  int number() const { return number_; }
  uint8_t flags() const { return flags_; }
  void setFlags(uint8_t flags) { flags_ = flags; }
  WindowScheme scheme() const { return scheme_; }
  void setScheme(WindowScheme scheme) { scheme_ = scheme; }
  Frame* frame() const { return frame_; }
  bool zoomed() const;

  // Closes the window when valid(cm::Close) agrees: takes it off the desktop
  // and deletes it once the current event is done. A modal window ends with
  // cancel instead.
  virtual void close();
  // Toggles between the whole desktop and the size before.
  virtual void zoom();
  // A scroll bar along the right (vertical) or bottom edge of the frame
  // that follows the window's size.
  ScrollBar* standardScrollBar(bool vertical);

  void handleEvent(Event& event) override;
  void setState(uint16_t flags, bool enable) override;
  const Palette& palette() const override;
  void sizeLimits(Point& minimum, Point& maximum) const override;

 private:
  std::string title_;
  GlyphSet title_glyphs_ = GlyphSet::Cp850;
  int number_;
  uint8_t flags_ = window_flag::All;
  WindowScheme scheme_;
  Frame* frame_;
  Rect zoom_saved_;
};

}  // namespace tk
