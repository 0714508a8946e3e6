// Static text: wrapped at word boundaries within its bounds; a CR breaks a
// line, and a ^C (byte 3) at the start of a line centres that line.
#pragma once

#include <string>
#include <vector>

#include "toolkit/core/view.h"

namespace tk {

class StaticText : public View {
 public:
  StaticText(const Rect& bounds, std::string text);

  const std::string& text() const { return text_; }
  // CP850 text; redraws.
  void setText(std::string text);
  void setGlyphs(GlyphSet glyphs) { glyphs_ = glyphs; }

  // The rows the text fills at a width: each row's text and whether it is
  // centred.
  struct Line {
    std::string text;
    bool centred = false;
  };
  static std::vector<Line> Wrap(const std::string& text, int width);

  void draw() override;
  const Palette& palette() const override;

 private:
  std::string text_;
  GlyphSet glyphs_ = GlyphSet::Cp850;
};

// A label: names a control and gives it a hot key. A click or the hot key
// focuses the control; the label lights up while the control has the focus.
class Label : public View {
 public:
  Label(const Rect& bounds, std::string text, View* link);

  View* link() const { return link_; }
  const std::string& text() const { return text_; }

  void draw() override;
  void handleEvent(Event& event) override;
  const Palette& palette() const override;

 private:
  void focusLink();
  std::string text_;
  View* link_;
  bool lit_ = false;
};

}  // namespace tk
