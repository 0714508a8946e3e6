/*
 * Implements a single-line text field whose shared state is text_, cursor_position_,
 * first_visible_ and the selection range [selection_start_, selection_end_) with its anchor_, and
 * every editing path keeps these in step. Mouse and key events enter through handleEvent.
 * handleKey edits the text or moves the cursor, and handleEvent then calls scrollToCursor and
 * drawView so first_visible_ follows the cursor. draw renders text columns 1 to width-2 starting
 * at first_visible_, leaving the first and last cells for scroll arrows. An optional validator
 * vets typed characters and backspaces, and valid checks the whole text.
 */
#include "toolkit/widgets/input_line.h"

#include <algorithm>

#include "toolkit/core/palette.h"
#include "toolkit/core/program.h"

namespace tk {

namespace {

// Only the space separates words, so Ctrl-Left and Ctrl-Right jump over runs of any other bytes,
// punctuation included.
bool IsWordCharacter(char ch) { return ch != ' '; }

}  // namespace

// A negative max_length is raised to 0, so every later resize and length check works with a
// non-negative limit.
InputLine::InputLine(const Rect& bounds, int max_length, std::unique_ptr<Validator> validator)
    : View(bounds), max_length_(std::max(0, max_length)), validator_(std::move(validator)) {
  options_ |= option::Selectable | option::FirstClick;
  state_ |= state::CursorVisible;
}

const Palette& InputLine::palette() const {
  // The three entries are the dialog colours for normal text, selected text and the scroll arrows,
  // looked up through mapColour in draw.
  static const Palette palette{dialog_colour::InputNormal, dialog_colour::InputSelected,
                               dialog_colour::InputArrows};
  return palette;
}

void InputLine::setText(std::string text) {
  // Text longer than the limit is cut: "abcdef" with a limit of 4 becomes "abcd".
  if (static_cast<int>(text.size()) > max_length_) text.resize(max_length_);
  text_ = std::move(text);
  // This is reset before selectAll so scrolling is recomputed from the start; the cursor ends at
  // the text's end, so a long text scrolls to show its last characters.
  first_visible_ = 0;
  selectAll(true);
}

void InputLine::selectAll(bool enable) {
  int length = static_cast<int>(text_.size());
  selection_start_ = 0;
  // Enabling selects [0, length) with the cursor after the last byte, and disabling leaves an
  // empty selection with the cursor at 0. anchor_ stays 0, so a Shift move after select-all
  // extends from the start.
  selection_end_ = enable ? length : 0;
  cursor_position_ = enable ? length : 0;
  anchor_ = 0;
  scrollToCursor();
  drawView();
}

void InputLine::scrollToCursor() {
  // This is the number of text columns between the two arrow cells, at least 1 even in a very
  // narrow field.
  int visible = std::max(1, size_.x - 2);
  if (cursor_position_ < first_visible_) first_visible_ = cursor_position_;
  // This scrolls just far enough to put the cursor in the last text column: a width of 10 gives 8
  // columns, so cursor 12 sets first_visible_ to 5 and the cursor lands in column 8.
  if (cursor_position_ >= first_visible_ + visible) first_visible_ = cursor_position_ - visible + 1;
  first_visible_ = std::max(0, first_visible_);
  // The screen column is shifted right by one for the left arrow cell.
  setCursor(cursor_position_ - first_visible_ + 1, 0);
}

void InputLine::draw() {
  int width = size_.x;
  if (width <= 0) return;
  uint8_t normal = mapColour(input_line_colour::Normal);
  uint8_t selected = mapColour(input_line_colour::Selected);
  uint8_t arrows = mapColour(input_line_colour::Arrows);
  DrawBuffer row(width);
  row.fill(0, U' ', normal, width);
  int visible = width - 2;
  // Drawing reads shownText, so a derived field can change what is displayed while the selection
  // indices still refer to text_.
  std::string shown = shownText();
  int length = static_cast<int>(shown.size());
  for (int i = 0; i < visible && first_visible_ + i < length; ++i) {
    int index = first_visible_ + i;
    // The selection is highlighted only while the field has the focus.
    bool in_selection = focused() && index >= selection_start_ && index < selection_end_;
    row.put(1 + i, GlyphOf(static_cast<uint8_t>(shown[index])), in_selection ? selected : normal);
  }
  // The left arrow appears when text is scrolled off the left, and the right arrow when more than
  // the visible count of characters remain from first_visible_.
  if (first_visible_ > 0) row.put(0, U'◄', arrows);
  if (length - first_visible_ > visible) row.put(width - 1, U'►', arrows);
  writeCells(0, 0, row.data(), width);
  setCursor(cursor_position_ - first_visible_ + 1, 0);
}

void InputLine::setState(uint16_t flags, bool enable) {
  View::setState(flags, enable);
  // Gaining the selected state selects the whole text, and losing it collapses the selection to
  // the start. A focus change only redraws, because highlighting depends on focused().
  if (flags & state::Selected) selectAll(enable);
  if (flags & state::Focused) drawView();
}

int InputLine::positionAt(int column) const {
  // Column 0 is the left arrow cell, so column c maps to first_visible_ + c - 1, clamped to
  // 0..length; clicks past the text land at its end.
  int position = first_visible_ + column - 1;
  return std::clamp(position, 0, static_cast<int>(text_.size()));
}

void InputLine::moveCursor(int position, bool extend) {
  // With extend, anchor_ stays fixed and the selection spans from it to the new position; if there
  // is no selection yet, the anchor is taken from the current cursor. Without extend, the
  // selection collapses to the new position.
  position = std::clamp(position, 0, static_cast<int>(text_.size()));
  if (extend) {
    if (selection_start_ == selection_end_) anchor_ = cursor_position_;
    selection_start_ = std::min(anchor_, position);
    selection_end_ = std::max(anchor_, position);
  } else {
    selection_start_ = selection_end_ = position;
    anchor_ = position;
  }
  cursor_position_ = position;
}

void InputLine::deleteSelection() {
  // This leaves the cursor and an empty selection at the former start; the caller resets anchor_.
  if (selection_start_ >= selection_end_) return;
  text_.erase(selection_start_, selection_end_ - selection_start_);
  cursor_position_ = selection_start_;
  selection_end_ = selection_start_;
}

bool InputLine::handleKey(const Event& event) {
  KeyCode code = event.key.code;
  bool shift = (event.key.modifiers & modifier::Shift) != 0;
  int length = static_cast<int>(text_.size());
  switch (code) {
    case key::Left:
      moveCursor(cursor_position_ - 1, shift);
      return true;
    case key::Right:
      moveCursor(cursor_position_ + 1, shift);
      return true;
    case key::Home:
      moveCursor(0, shift);
      return true;
    case key::End:
      moveCursor(length, shift);
      return true;
    // Skips spaces to the left, then the word before them, stopping at that word's first byte:
    // with the cursor before "cd" in "ab  cd", it moves to 0.
    case key::CtrlLeft: {
      int p = cursor_position_;
      while (p > 0 && !IsWordCharacter(text_[p - 1])) --p;
      while (p > 0 && IsWordCharacter(text_[p - 1])) --p;
      moveCursor(p, shift);
      return true;
    }
    // Skips the rest of the current word, then the spaces after it: from 0 in "ab  cd", the cursor
    // moves to 4.
    case key::CtrlRight: {
      int p = cursor_position_;
      while (p < length && IsWordCharacter(text_[p])) ++p;
      while (p < length && !IsWordCharacter(text_[p])) ++p;
      moveCursor(p, shift);
      return true;
    }
    case key::Ins:
      // Overwrite mode is shown to the user as a block cursor through the view state.
      overwrite_ = !overwrite_;
      setState(state::CursorBlock, overwrite_);
      return true;
    case key::Backspace: {
      // The edit is made on a copy so the validator can see the result. With no selection and
      // nothing before the cursor, the text stays the same but the selection still collapses.
      std::string candidate = text_;
      int cursor = cursor_position_;
      if (selection_start_ < selection_end_) {
        candidate.erase(selection_start_, selection_end_ - selection_start_);
        cursor = selection_start_;
      } else if (cursor > 0) {
        candidate.erase(cursor - 1, 1);
        --cursor;
      }
      std::string saved = text_;
      text_ = candidate;
      cursor_position_ = cursor;
      selection_start_ = selection_end_ = anchor_ = cursor;
      // The validator is passed true here, while typing passes false; if it rejects the result,
      // the old text is restored.
      if (validator_ && !validator_->isValidInput(text_, true)) {
        text_ = saved;
      }
      return true;
    }
    case key::Del: {
      // A selection is removed if there is one; otherwise the byte under the cursor is removed,
      // and nothing happens at the end of the text.
      if (selection_start_ < selection_end_) {
        deleteSelection();
      } else if (cursor_position_ < length) {
        text_.erase(cursor_position_, 1);
      }
      selection_start_ = selection_end_ = anchor_ = cursor_position_;
      return true;
    }
    default:
      break;
  }
  uint8_t character = CharOf(code);
  // Control bytes, DEL and Alt or Ctrl combinations are not text. Returning false leaves the event
  // for other views.
  if (character < 0x20 || character == 0x7F || (event.key.modifiers & (modifier::Alt | modifier::Ctrl))) {
    return false;
  }
  std::string candidate = text_;
  int cursor = cursor_position_;
  // Typing replaces a selection: the selection is removed first and the byte goes in at its start.
  if (selection_start_ < selection_end_) {
    candidate.erase(selection_start_, selection_end_ - selection_start_);
    cursor = selection_start_;
  }
  // Overwrite replaces the byte under the cursor only when there was no selection and the cursor
  // is not at the end; otherwise the byte is inserted.
  if (overwrite_ && cursor < static_cast<int>(candidate.size()) && selection_start_ == selection_end_) {
    candidate[cursor] = static_cast<char>(character);
  } else {
    candidate.insert(candidate.begin() + cursor, static_cast<char>(character));
  }
  std::string before = candidate;
  // Over-long or rejected input is dropped, but the key still counts as handled, so the event is
  // consumed.
  if (static_cast<int>(candidate.size()) > max_length_) return true;
  if (validator_ && !validator_->isValidInput(candidate, false)) return true;
  // The validator may have filled in literal characters behind the cursor.
  int filled = static_cast<int>(candidate.size()) - static_cast<int>(before.size());
  text_ = std::move(candidate);
  // The cursor steps past the typed byte plus any bytes the validator added: typing 2 into "1"
  // with a validator that yields "12." gives filled 1 and moves the cursor from 1 to 3.
  cursor_position_ = std::min(cursor + 1 + std::max(0, filled), static_cast<int>(text_.size()));
  selection_start_ = selection_end_ = anchor_ = cursor_position_;
  return true;
}

void InputLine::handleEvent(Event& event) {
  if (event.what == ev::MouseDown) {
    Point local = makeLocal(event.mouse.where);
    // A double click selects all of the text instead of placing the cursor.
    if (event.mouse.doubleClick) {
      selectAll(true);
      clearEvent(event);
      return;
    }
    moveCursor(positionAt(local.x), false);
    scrollToCursor();
    drawView();
    // While the button is held, each move or auto event extends the selection from the click;
    // pointing at either arrow cell targets one character beyond the view, so it scrolls by one
    // per event.
    while (mouseEvent(event, ev::MouseMove | ev::MouseAuto)) {
      Point p = makeLocal(event.mouse.where);
      int target;
      if (p.x < 1) {
        target = std::max(0, first_visible_ - 1);
      } else if (p.x >= size_.x - 1) {
        target = std::min(static_cast<int>(text_.size()), first_visible_ + size_.x - 2);
      } else {
        target = positionAt(p.x);
      }
      moveCursor(target, true);
      scrollToCursor();
      drawView();
    }
    clearEvent(event);
  } else if (event.isKey() && focused()) {
    if (handleKey(event)) {
      scrollToCursor();
      drawView();
      clearEvent(event);
    }
  }
}

bool InputLine::valid(Command command) {
  // cm::Cancel and cm::Valid pass without consulting the validator.
  if (command == cm::Cancel || command == cm::Valid) return true;
  if (validator_ && !validator_->isValid(text_)) {
    // On failure, the field is selected before the validator reports its error, and then false is
    // returned.
    select();
    validator_->error(*this);
    return false;
  }
  return true;
}

void InputLine::loadData(const DataRecord& record, size_t& position) {
  // This consumes one record field and advances position, matching a dataSize of 1.
  std::string text = record.text(position);
  ++position;
  if (static_cast<int>(text.size()) > max_length_) text.resize(max_length_);
  text_ = std::move(text);
  first_visible_ = 0;
  // The whole text is selected only if the field is in the selected state at load time.
  selectAll(getState(state::Selected));
}

void InputLine::storeData(DataRecord& record, size_t& position) const {
  record.set(position, text_);
  ++position;
}

}  // namespace tk
