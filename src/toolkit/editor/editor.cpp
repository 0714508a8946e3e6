/*
 * Runs an editor view over an EditorText model. Mouse, wheel and key events change the model, and
 * update() then sets the scroll bars from it, picks a block or normal cursor for overwrite mode,
 * and redraws. draw() takes lines, selection and scroll position from the model and sets the
 * cursor relative to the scrolled area. Scroll bar broadcasts feed back into the model's scroll
 * position, and syncing_ marks the time the bars are being set so that broadcasts arriving then
 * are ignored.
 */
#include "toolkit/editor/editor.h"

#include "toolkit/core/program.h"

#include <algorithm>

#include "toolkit/core/draw_buffer.h"
#include "toolkit/core/palette.h"
#include "toolkit/core/scroll_bar.h"

namespace tk {

namespace {

constexpr int kTabStop = 8;
constexpr int kWheelLines = 3;

}  // namespace

Editor::Editor(const Rect& bounds, ScrollBar* horizontal, ScrollBar* vertical, size_t capacity)
    : View(bounds), model_(capacity), horizontal_(horizontal), vertical_(vertical) {
  options_ |= option::Selectable | option::FirstClick;
  grow_mode_ = grow::HiX | grow::HiY;
  state_ |= state::CursorVisible;
  model_.setViewSize(size_.x, size_.y);
  updateScrollBars();
}

void Editor::setText(const char* bytes, size_t length) {
  model_.setText(bytes, length);
  update();
}

void Editor::setColourIndexes(uint8_t text, uint8_t selection) {
  palette_ = Palette{text, selection};
  drawView();
}

void Editor::update() {
  updateScrollBars();
  if (model_.overwrite()) {
    blockCursor();
  } else {
    normalCursor();
  }
  // Drawing places the cursor, and the end of the drawing shows it.
  drawView();
}

// Vertical: value is the top line, with a range of 0 to lines minus rows and a page of rows minus
// one; 100 lines in 20 rows give 0..80 with page 19. Horizontal: a range of 0 to widest plus one
// minus columns and a page of half the columns; widest 100 in 60 columns gives 0..41 with page 30.
void Editor::updateScrollBars() {
  syncing_ = true;
  int rows = std::max(size_.y, 1);
  if (vertical_) {
    int lines = static_cast<int>(model_.lineCount());
    vertical_->setParameters(static_cast<int>(model_.topLine()), 0, std::max(lines - rows, 0),
                             std::max(rows - 1, 1), 1);
  }
  if (horizontal_) {
    int columns = std::max(size_.x, 1);
    horizontal_->setParameters(model_.leftColumn(), 0,
                               std::max(model_.widestLine() + 1 - columns, 0),
                               std::max(columns / 2, 1), 1);
  }
  syncing_ = false;
}

// Without a program, the model's clipboard is left unchanged.
void Editor::awaken() {
  if (Program* root = program()) model_.setClipboard(&root->clipboard());
}

void Editor::draw() {
  uint8_t normal = mapColour(editor_colour::Text);
  uint8_t selected = mapColour(editor_colour::Selection);
  size_t selection_start = model_.selectionStart();
  size_t selection_end = model_.selectionEnd();
  int left = model_.leftColumn();
  size_t lines = model_.lineCount();
  DrawBuffer row(size_.x);
  for (int y = 0; y < size_.y; ++y) {
    row.fill(0, U' ', normal, size_.x);
    size_t line = model_.topLine() + static_cast<size_t>(y);
    if (line < lines) {
      size_t pos = model_.lineStart(line);
      size_t end = model_.lineEnd(line);
      int column = 0;
      for (; pos < end && column - left < size_.x; ++pos) {
        unsigned char byte = model_.at(pos);
        // A tab advances to the next multiple of 8, so column 3 goes to 8 and column 8 to 16.
        // Cells left of the scroll column are skipped by starting at max(column, left).
        int next = byte == '\t' ? (column / kTabStop + 1) * kTabStop : column + 1;
        uint8_t attribute = pos >= selection_start && pos < selection_end ? selected : normal;
        for (int cell = std::max(column, left); cell < next && cell - left < size_.x; ++cell) {
          if (byte == '\t') {
            row.put(cell - left, U' ', attribute);
          } else {
            row.fillByte(cell - left, byte, attribute, 1);
          }
        }
        column = next;
      }
      // A selected line break shows as one selected cell behind the line.
      if (pos == end && end < model_.length() && end >= selection_start && end < selection_end &&
          column >= left && column - left < size_.x) {
        row.put(column - left, U' ', selected);
      }
    }
    writeBuffer(0, y, size_.x, 1, row);
  }
  // The cursor is stored relative to the scroll position, so it lies outside the view when the
  // model's cursor is scrolled out of sight.
  cursor_ = {model_.cursorColumn() - left, static_cast<int>(model_.cursorLine() - model_.topLine())};
}

void Editor::trackMouse(Event& event) {
  Point local = makeLocal(event.mouse.where);
  bool extend = (event.mouse.modifiers & modifier::Shift) != 0;
  model_.pointAt(local.x, local.y, extend);
  update();
  while (mouseEvent(event, ev::MouseMove | ev::MouseAuto)) {
    local = makeLocal(event.mouse.where);
    // Beyond an edge the window scrolls a line (or column) per event.
    int row = std::clamp(local.y, -1, size_.y);
    int column = std::clamp(local.x, -1, size_.x);
    model_.pointAt(column, row, true);
    // Clamping lets the row reach one beyond either edge, which extends the selection up or down a
    // line. Scrolling left happens only while the view is scrolled right.
    if (row < 0) model_.move(EditorText::Move::Up, true);
    if (row >= size_.y) model_.move(EditorText::Move::Down, true);
    if (column < 0 && model_.leftColumn() > 0) model_.move(EditorText::Move::Left, true);
    update();
  }
}

void Editor::handleEvent(Event& event) {
  View::handleEvent(event);
  // A double click is tested before the plain press, so it selects a word instead of starting a
  // drag.
  if (event.what == ev::MouseDown && event.mouse.doubleClick) {
    model_.pointAt(makeLocal(event.mouse.where).x, makeLocal(event.mouse.where).y, false);
    model_.selectWord();
    update();
    clearEvent(event);
  } else if (event.what == ev::MouseDown) {
    trackMouse(event);
    clearEvent(event);
  } else if (event.what == ev::MouseWheel && event.mouse.wheel != Wheel::None) {
    int step = event.mouse.wheel == Wheel::Up ? -kWheelLines : kWheelLines;
    // The top line stays between 0 and lines minus rows. With 50 lines in 20 rows and top 29,
    // scrolling down gives 32, which is clamped to 30.
    long top = static_cast<long>(model_.topLine()) + step;
    long highest = std::max(static_cast<long>(model_.lineCount()) - size_.y, 0L);
    model_.scrollTo(model_.leftColumn(), static_cast<size_t>(std::clamp(top, 0L, highest)));
    update();
    clearEvent(event);
  } else if (event.isKey()) {
    uint64_t before = model_.changeCount();
    EditorText::KeyResult result = model_.handleKey(event.key.code, event.key.modifiers);
    // An ignored key stays uncleared for other views. textEdited runs only when the change count
    // moved, so cursor keys do not trigger it.
    if (result == EditorText::KeyResult::Ignored) return;
    clearEvent(event);
    update();
    if (model_.changeCount() != before) textEdited();
  } else if (event.isBroadcast(cm::ScrollBarChanged) && !syncing_ &&
             (event.message.info == vertical_ || event.message.info == horizontal_)) {
    // Only broadcasts from this editor's own bars get here. The scroll position is read from them,
    // and the view is redrawn without setting the bars again.
    int column = horizontal_ ? horizontal_->value() : model_.leftColumn();
    size_t line = vertical_ ? static_cast<size_t>(vertical_->value()) : model_.topLine();
    model_.scrollTo(column, line);
    drawView();
  }
}

void Editor::changeBounds(const Rect& bounds) {
  View::changeBounds(bounds);
  // The bounds change without a redraw, so only the model's view size and the bars follow here.
  model_.setViewSize(size_.x, size_.y);
  updateScrollBars();
}

}  // namespace tk
