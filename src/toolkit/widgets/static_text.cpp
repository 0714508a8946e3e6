/*
 * Draws wrapped static text and labels. Wrap splits the text into rows: CR, LF or CR LF ends a
 * row, a ^C turns on centring until the next line break, and a full row breaks after its last
 * blank. draw rewraps at the view's width on every paint and blanks the rows below the text. A
 * label moves the focus to its linked view on a click or its hot key, and it lights up while that
 * view has the focus.
 */
#include "toolkit/widgets/static_text.h"

#include "toolkit/core/group.h"
#include "toolkit/core/text.h"

namespace tk {
namespace {

constexpr char kCentre = 3;

}  // namespace

StaticText::StaticText(const Rect& bounds, std::string text) : View(bounds), text_(std::move(text)) {}

void StaticText::setText(std::string text) {
  text_ = std::move(text);
  drawView();
}

const Palette& StaticText::palette() const {
  static const Palette palette{dialog_colour::StaticText};
  return palette;
}

std::vector<StaticText::Line> StaticText::Wrap(const std::string& text, int width) {
  std::vector<Line> lines;
  // A zero or negative width yields no rows, so draw shows only blanks.
  if (width <= 0) return lines;
  size_t n = text.size();
  size_t pos = 0;
  // A ^C centres its line and the lines it wraps into, up to the next CR.
  bool centred = false;
  while (pos < n) {
    Line line;
    if (text[pos] == kCentre) {
      centred = true;
      ++pos;
    }
    line.centred = centred;
    size_t end = pos;
    while (end < n && text[end] != '\r' && text[end] != '\n' && end - pos < static_cast<size_t>(width)) ++end;
    size_t line_end = end;
    size_t next = end;
    if (end < n && (text[end] == '\r' || text[end] == '\n')) {
      centred = false;
      next = end + 1;
      // CR LF counts as a single break, and a lone CR or LF also ends the row.
      if (text[end] == '\r' && next < n && text[next] == '\n') ++next;
    } else if (end < n) {
      // The line is full: break after the last blank that fits, if any.
      if (text[end] == ' ') {
        next = end + 1;
      } else {
        size_t blank = end;
        while (blank > pos && text[blank] != ' ') --blank;
        // A word longer than the row has no blank to break at, so it is cut at the width.
        if (blank > pos) {
          line_end = blank;
          next = blank + 1;
        }
      }
    }
    line.text = text.substr(pos, line_end - pos);
    lines.push_back(std::move(line));
    pos = next;
  }
  return lines;
}

void StaticText::draw() {
  uint8_t attribute = mapColour(1);
  std::vector<Line> lines = Wrap(text_, size_.x);
  for (int y = 0; y < size_.y; ++y) {
    DrawBuffer row(size_.x);
    row.fill(0, U' ', attribute, size_.x);
    if (y < static_cast<int>(lines.size())) {
      const Line& line = lines[y];
      // Halving with integers puts an odd spare column on the right. For example, 5 characters in
      // 10 columns start at column 2.
      int x = line.centred ? (size_.x - static_cast<int>(line.text.size())) / 2 : 0;
      row.putText(x < 0 ? 0 : x, line.text, attribute, glyphs_);
    }
    writeCells(0, y, row.data(), size_.x);
  }
}

// --- label ---------------------------------------------------------------------------

Label::Label(const Rect& bounds, std::string text, View* link)
    : View(bounds), text_(std::move(text)), link_(link) {
  // The label sees keys in both the pre- and post-processing phases, and it passes the owner's
  // phase on to the hot-key match.
  options_ |= option::PreProcess | option::PostProcess;
}

const Palette& Label::palette() const {
  static const Palette palette{dialog_colour::LabelNormal, dialog_colour::LabelLit,
                               dialog_colour::LabelHotKey};
  return palette;
}

void Label::draw() {
  // The lit state is recomputed on each draw, so it follows the link even without a focus
  // broadcast.
  lit_ = link_ && link_->focused();
  uint8_t attribute = mapColour(lit_ ? 2 : 1);
  DrawBuffer row(size_.x);
  row.fill(0, U' ', attribute, size_.x);
  // The text starts at column 1, and colour 3 marks the hot-key character.
  row.putHotText(1, text_, attribute, mapColour(3));
  writeBuffer(0, 0, size_.x, size_.y, row);
}

void Label::focusLink() {
  // Only a selectable link takes the focus; a null or unselectable link leaves the click without
  // effect.
  if (link_ && (link_->options() & option::Selectable)) link_->select();
}

void Label::handleEvent(Event& event) {
  if (event.what == ev::MouseDown) {
    focusLink();
    clearEvent(event);
  } else if (event.isKey()) {
    uint8_t hot = HotKeyOf(text_);
    bool post = owner_ && owner_->phase() == Phase::PostProcess;
    if (KeyMatchesHotKey(event.key.code, hot, post)) {
      focusLink();
      clearEvent(event);
    }
  } else if (event.isBroadcast(cm::ReceivedFocus) || event.isBroadcast(cm::ReleasedFocus)) {
    bool lit = link_ && link_->focused();
    // Every focus change in the group arrives here, so the label redraws only when its own state
    // flips.
    if (lit != lit_) {
      lit_ = lit;
      drawView();
    }
  }
}

}  // namespace tk
