/*
 * Shows one help topic at a time in a scrolling view inside a fixed-size modal window. HelpViewer
 * points lines_ at either the current topic's lines in the file or its own one-line no-help text,
 * and selected_ indexes that topic's cross-references. showTopic resets both, together with the
 * scroll limits and position. Keys and mouse clicks move the selection or follow it, which calls
 * showTopic with the reference's target. HelpWindow owns the HelpFile, and the viewer holds only a
 * reference to the window's copy.
 */
#include "toolkit/help/help_window.h"

#include <algorithm>

#include "codepage/codepage.h"
#include "toolkit/core/draw_buffer.h"
#include "toolkit/core/palette.h"
#include "toolkit/core/scroll_bar.h"

namespace tk {

namespace {

// Wide enough for the 76 columns of a help line, a blank on either side and
// the frame.
constexpr int kWindowWidth = 80;
constexpr int kWindowHeight = 18;
const std::vector<HelpCrossReference> kNoReferences;

}  // namespace

std::string NoHelpText() { return Cp850FromUtf8(" Zu diesem Thema ist keine Hilfe verfügbar."); }

HelpViewer::HelpViewer(const Rect& bounds, ScrollBar* horizontal, ScrollBar* vertical,
                       const HelpFile& file, uint32_t context)
    : Scroller(bounds, horizontal, vertical), file_(file), no_help_lines_{NoHelpText()} {
  lines_ = &no_help_lines_;
  // A file that failed to load, or a context without a topic, gives -1 and so the no-help text.
  showTopic(file_.ok() ? file_.topicOfContext(context) : -1);
}

const std::vector<HelpCrossReference>& HelpViewer::references() const {
  // topic_ is -1 while the no-help text is shown, and that text has no references.
  const HelpTopic* topic = topic_ >= 0 ? file_.topic(static_cast<size_t>(topic_)) : nullptr;
  return topic ? topic->references : kNoReferences;
}

void HelpViewer::showTopic(int topic) {
  const HelpTopic* found = topic >= 0 ? file_.topic(static_cast<size_t>(topic)) : nullptr;
  topic_ = found ? topic : -1;
  lines_ = found ? &found->lines : &no_help_lines_;
  // Every topic change selects the first reference, or none when the topic has no references.
  selected_ = references().empty() ? -1 : 0;
  int widest = 0;
  for (const std::string& line : *lines_) widest = std::max(widest, static_cast<int>(line.size()));
  // One blank column on the left (the text starts at column 1).
  setLimit(widest + 1, static_cast<int>(lines_->size()));
  scrollTo(0, 0);
  drawView();
}

void HelpViewer::selectReference(int index) {
  int count = static_cast<int>(references().size());
  if (count == 0) return;
  // The index wraps both ways: with 3 references, -1 becomes 2 and 3 becomes 0, so Tab and
  // Shift-Tab cycle through them.
  selected_ = ((index % count) + count) % count;
  scrollToReference();
  drawView();
}

void HelpViewer::scrollToReference() {
  if (selected_ < 0) return;
  const HelpCrossReference& reference = references()[static_cast<size_t>(selected_)];
  Point scrolled = delta();
  int line = reference.line;
  if (line < scrolled.y) scrolled.y = line;
  if (line >= scrolled.y + size_.y) scrolled.y = line - size_.y + 1;
  // Text is drawn from view column 1. A reference at byte column 4 with length 5 covers view
  // columns 5 to 9, and last is the exclusive end, 10.
  int first = reference.column + 1;
  int last = first + reference.length;
  if (first < scrolled.x) scrolled.x = first;
  if (last > scrolled.x + size_.x) scrolled.x = last - size_.x;
  scrollTo(scrolled.x, scrolled.y);
}

void HelpViewer::followReference() {
  if (selected_ < 0) return;
  showTopic(references()[static_cast<size_t>(selected_)].target);
}

int HelpViewer::referenceAt(Point local) const {
  int line = local.y + delta().y;
  // One is subtracted for the blank column before the text, so the column compares directly with
  // HelpCrossReference.column.
  int column = local.x + delta().x - 1;
  const auto& all = references();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].line == line && column >= all[i].column && column < all[i].column + all[i].length) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void HelpViewer::draw() {
  uint8_t text = mapColour(help_colour::Text);
  uint8_t reference = mapColour(help_colour::Reference);
  uint8_t selected = mapColour(help_colour::SelectedReference);
  Point scrolled = delta();
  const auto& all = references();
  DrawBuffer row(size_.x);
  for (int y = 0; y < size_.y; ++y) {
    row.fill(0, U' ', text, size_.x);
    size_t index = static_cast<size_t>(scrolled.y + y);
    if (index < lines_->size()) {
      // The whole line is composed at column 1 and then shifted by the
      // horizontal scroll position.
      const std::string& line = (*lines_)[index];
      int width = static_cast<int>(line.size()) + 1;
      DrawBuffer whole(width);
      whole.fill(0, U' ', text, width);
      whole.putText(1, line, text);
      for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].line != index) continue;
        whole.fillAttribute(1 + all[i].column, static_cast<int>(i) == selected_ ? selected : reference,
                            all[i].length);
      }
      // Cells past the end of the line keep the blank fill of row.
      for (int x = 0; x < size_.x && scrolled.x + x < width; ++x) row[x] = whole[scrolled.x + x];
    }
    writeBuffer(0, y, size_.x, 1, row);
  }
}

void HelpViewer::handleEvent(Event& event) {
  // The scroller handles its keys first. Only Tab, Shift-Tab and Enter are consumed here, and
  // other keys return uncleared.
  Scroller::handleEvent(event);
  if (event.isKey()) {
    switch (event.key.code) {
      case key::Tab:
        selectReference(selected_ + 1);
        break;
      case key::ShiftTab:
        selectReference(selected_ - 1);
        break;
      case key::Enter:
        followReference();
        break;
      default:
        return;
    }
    clearEvent(event);
  } else if (event.what == ev::MouseDown) {
    int index = referenceAt(makeLocal(event.mouse.where));
    if (index >= 0) {
      selectReference(index);
      if (event.mouse.doubleClick) followReference();
    }
    // Mouse presses are consumed even when they hit no reference.
    clearEvent(event);
  }
}

const Palette& HelpViewer::palette() const {
  // Text, cross-reference and selected cross-reference of the help window.
  static const Palette kPalette{window_colour::Text, window_colour::SelectedText,
                                window_colour::Reserved};
  return kPalette;
}

HelpWindow::HelpWindow(HelpFile file, uint32_t context)
    : Window(Rect(0, 0, kWindowWidth, kWindowHeight), Cp850FromUtf8("Hilfe"), kNoWindowNumber),
      file_(std::move(file)) {
  options_ |= option::Centred;
  setScheme(WindowScheme::Help);
  setFlags(window_flag::Move | window_flag::Close);
  // Help lines are at most 76 columns wide and fit beside the margins, so
  // only a vertical scroll bar is needed.
  ScrollBar* vertical = standardScrollBar(true);
  vertical->setKeyboardHandling(true);
  // The viewer fills the frame's interior, 78 by 16 cells for the 80 by 18 window.
  Rect inside = extent();
  inside.grow(-1, -1);
  viewer_ = new HelpViewer(inside, nullptr, vertical, file_, context);
  insert(viewer_);
}

void HelpWindow::handleEvent(Event& event) {
  // Esc is taken before Window::handleEvent sees it, so it always closes the help window.
  if (event.isKey() && event.key.code == key::Esc) {
    clearEvent(event);
    close();
    return;
  }
  Window::handleEvent(event);
}

}  // namespace tk
