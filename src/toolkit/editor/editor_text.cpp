/*
 * Keeps the editor's bytes in a GapBuffer and derives everything else from them when asked. Line
 * starts are cached and rescanned lazily from the first changed byte, and columns are recomputed
 * by walking a line with tab expansion. Every edit goes through replace, which changes the buffer,
 * merges into or replaces the single undo record, and calls textChanged so the line table goes
 * stale. Every cursor motion calls endEditRun, so the next edit cannot merge with an earlier run,
 * and then keepCursorVisible to scroll the window. handleKey maps keys onto these methods and
 * reports the outcome as a KeyResult.
 */
#include "toolkit/editor/editor_text.h"

#include <algorithm>

#include "toolkit/widgets/picture.h"

namespace tk {
namespace {

constexpr unsigned char kCr = '\r';
constexpr unsigned char kLf = '\n';
// Tab stops fall every 8 columns; AdvanceColumn is the only user.
constexpr int kTextTabStop = 8;

// Word characters for word moves and double-click selection are ASCII digits plus whatever
// IsPictureLetter accepts; every other byte, line breaks included, separates words.
bool IsWordCharacter(unsigned char byte) {
  return (byte >= '0' && byte <= '9') || IsPictureLetter(byte);
}

// Gives the column after showing `byte` at `column`. A tab jumps to the next multiple of 8, so 3
// becomes 8 and 8 becomes 16. Any other byte, control bytes included, takes one column.
int AdvanceColumn(int column, unsigned char byte) {
  return byte == '\t' ? (column / kTextTabStop + 1) * kTextTabStop : column + 1;
}

}  // namespace

// A null clipboard makes clipboard_ point at the object's own member; copying is deleted, so no
// copy can keep a pointer into another object.
EditorText::EditorText(size_t capacity, Clipboard* clipboard)
    : buffer_(capacity), clipboard_(clipboard ? clipboard : &own_clipboard_) {}

// --- the text ---------------------------------------------------------------

void EditorText::setText(const char* bytes, size_t length) {
  buffer_.assign(std::string_view(bytes, length));
  cursor_ = anchor_ = 0;
  goal_column_ = -1;
  top_line_ = 0;
  left_column_ = 0;
  // An undo record holds offsets into the old text, so it is dropped rather than applied to the
  // new one.
  undo_ = UndoRecord{};
  // Marks every line start stale from 0, so the next lookup rescans the whole text.
  textChanged(0);
}

void EditorText::textChanged(size_t from) {
  // If an earlier change has not been rebuilt yet, the lower of the two starting points is kept so
  // one rebuild covers both. For example, edits at 50 and then at 10 rescan from 10.
  lines_valid_from_ = lines_stale_ ? std::min(lines_valid_from_, from) : from;
  lines_stale_ = true;
  ++change_count_;
}

// --- lines ------------------------------------------------------------------

void EditorText::rebuildLines() const {
  if (!lines_stale_) return;
  // A line start s depends only on the bytes before s and on byte s itself
  // (a CR at s - 1 pairs with an LF at s), so starts before the first
  // changed byte stay right; scanning resumes at the last of them.
  auto keep = std::lower_bound(line_starts_.begin(), line_starts_.end(), lines_valid_from_);
  // Drops every start at or after the first changed byte. A start equal to that byte may now
  // follow a different break, so it is recomputed as well.
  line_starts_.erase(keep, line_starts_.end());
  if (line_starts_.empty()) line_starts_.push_back(0);
  size_t size = buffer_.size();
  size_t i = line_starts_.back();
  while (i < size) {
    unsigned char byte = buffer_.at(i);
    if (byte == kCr) {
      // CR LF counts as one break. In "a\r\nb" the CR at 1 makes the next line start at 3, while a
      // lone CR makes it start at 2.
      i += (i + 1 < size && buffer_.at(i + 1) == kLf) ? 2 : 1;
      line_starts_.push_back(i);
    } else if (byte == kLf) {
      ++i;
      line_starts_.push_back(i);
    } else {
      ++i;
    }
  }
  lines_stale_ = false;
}

size_t EditorText::lineCount() const {
  rebuildLines();
  // A text that is empty or ends with a break still counts a final empty line: "a\r\n" has the
  // starts {0, 3}, so it has two lines.
  return line_starts_.size();
}

size_t EditorText::lineStart(size_t line) const {
  rebuildLines();
  return line < line_starts_.size() ? line_starts_[line] : buffer_.size();
}

size_t EditorText::lineEnd(size_t line) const {
  rebuildLines();
  // The last line has no break after it and runs to the end of the text; a line number past the
  // last is treated the same way.
  if (line + 1 >= line_starts_.size()) return buffer_.size();
  size_t next = line_starts_[line + 1];
  // Steps back over the break that begins the next line: 2 bytes for CR LF, 1 for a lone CR or LF.
  // In "a\r\nb", next is 3 and the line ends at 1.
  if (next >= 2 && buffer_.at(next - 2) == kCr && buffer_.at(next - 1) == kLf) return next - 2;
  return next - 1;
}

size_t EditorText::lineOf(size_t pos) const {
  rebuildLines();
  // upper_bound finds the first start after pos, so the line before it holds pos. The table begins
  // with 0, so the result never wraps, and a pos past the end maps to the last line.
  auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), pos);
  return static_cast<size_t>(after - line_starts_.begin()) - 1;
}

int EditorText::columnOf(size_t pos) const {
  int column = 0;
  // Walks from the line start up to pos, so the cost grows with the line's length. In "\tab", pos
  // 2 gives 8 after the tab and then 9.
  for (size_t i = lineStart(lineOf(pos)); i < pos; ++i) column = AdvanceColumn(column, buffer_.at(i));
  return column;
}

size_t EditorText::positionAtColumn(size_t line, int column) const {
  size_t i = lineStart(line);
  size_t end = lineEnd(line);
  int at = 0;
  while (i < end) {
    int next = AdvanceColumn(at, buffer_.at(i));
    // Stops before the byte whose end would pass `column`, so a column inside a tab gives the
    // tab's own position. In "\tx", columns 0 to 7 give 0 and column 8 gives 1. A column past the
    // text gives lineEnd.
    if (next > column) break;
    at = next;
    ++i;
  }
  return i;
}

int EditorText::widestLine() const {
  int widest = 0;
  // Each line's width is recomputed on every call, so the cost is the length of the whole text.
  for (size_t line = 0; line < lineCount(); ++line) {
    widest = std::max(widest, columnOf(lineEnd(line)));
  }
  return widest;
}

size_t EditorText::breakLength(size_t pos) const {
  size_t size = buffer_.size();
  if (pos >= size) return 0;
  unsigned char byte = buffer_.at(pos);
  if (byte == kCr) return (pos + 1 < size && buffer_.at(pos + 1) == kLf) ? 2 : 1;
  return byte == kLf ? 1 : 0;
}

size_t EditorText::normalise(size_t pos) const {
  pos = std::min(pos, buffer_.size());
  // Positions past the end are clamped, and a position between CR and LF moves back onto the CR,
  // so the cursor never splits a break.
  if (pos > 0 && pos < buffer_.size() && buffer_.at(pos) == kLf && buffer_.at(pos - 1) == kCr) {
    --pos;
  }
  return pos;
}

size_t EditorText::previousPosition(size_t pos) const {
  if (pos == 0) return 0;
  // CR LF is stepped over as one unit; a lone CR or LF takes a single step.
  if (pos >= 2 && buffer_.at(pos - 1) == kLf && buffer_.at(pos - 2) == kCr) return pos - 2;
  return pos - 1;
}

size_t EditorText::nextPosition(size_t pos) const {
  if (pos >= buffer_.size()) return pos;
  size_t length = breakLength(pos);
  // A byte that is not a break advances by one.
  return pos + (length ? length : 1);
}

// --- cursor and selection ---------------------------------------------------

std::string EditorText::selectedText() const {
  return buffer_.slice(selectionStart(), selectionEnd() - selectionStart());
}

void EditorText::setCursor(size_t pos, bool extend) {
  cursor_ = normalise(pos);
  if (!extend) anchor_ = cursor_;
  goal_column_ = -1;
  // Keeps the undo record but demotes its kind to Single, so the next keystroke starts a fresh
  // record instead of merging.
  endEditRun();
  keepCursorVisible();
}

void EditorText::selectAll() {
  anchor_ = 0;
  cursor_ = buffer_.size();
  goal_column_ = -1;
  endEditRun();
  keepCursorVisible();
}

void EditorText::selectWord() {
  size_t start = cursor_;
  // Both scans start at the cursor, so a cursor right after a word still selects it. On no word,
  // both stay at the cursor and the selection is empty.
  size_t end = cursor_;
  while (start > 0 && IsWordCharacter(buffer_.at(start - 1))) --start;
  while (end < buffer_.size() && IsWordCharacter(buffer_.at(end))) ++end;
  anchor_ = start;
  cursor_ = end;
  goal_column_ = -1;
  endEditRun();
  keepCursorVisible();
}

void EditorText::move(Move how, bool extend) {
  size_t target = cursor_;
  size_t size = buffer_.size();
  bool vertical = false;
  switch (how) {
    case Move::Left:
      target = previousPosition(cursor_);
      break;
    case Move::Right:
      target = nextPosition(cursor_);
      break;
    case Move::WordLeft:
      while (target > 0 && !IsWordCharacter(buffer_.at(target - 1))) --target;
      while (target > 0 && IsWordCharacter(buffer_.at(target - 1))) --target;
      // normalise keeps the word-left target from resting between CR and LF.
      target = normalise(target);
      break;
    case Move::WordRight:
      while (target < size && IsWordCharacter(buffer_.at(target))) ++target;
      while (target < size && !IsWordCharacter(buffer_.at(target))) ++target;
      break;
    case Move::Up:
    case Move::Down:
    case Move::PageUp:
    case Move::PageDown: {
      vertical = true;
      // The goal column is taken only on the first vertical move. Later moves aim at it again, so
      // passing a short line does not pull the cursor left for good; any non-vertical move resets
      // it.
      if (goal_column_ < 0) goal_column_ = cursorColumn();
      size_t line = cursorLine();
      size_t last = lineCount() - 1;
      size_t page = static_cast<size_t>(view_rows_);
      if (how == Move::Up) line = line > 0 ? line - 1 : 0;
      if (how == Move::Down) line = std::min(line + 1, last);
      if (how == Move::PageUp) {
        line = line > page ? line - page : 0;
        top_line_ = top_line_ > page ? top_line_ - page : 0;
      }
      if (how == Move::PageDown) {
        line = std::min(line + page, last);
        // Keeps a full page on screen at the end of the text: 100 lines and 20 rows allow tops up
        // to 80.
        size_t highest_top = lineCount() > page ? lineCount() - page : 0;
        top_line_ = std::min(top_line_ + page, highest_top);
      }
      target = positionAtColumn(line, goal_column_);
      break;
    }
    case Move::LineStart:
      target = lineStart(cursorLine());
      break;
    case Move::LineEnd:
      target = lineEnd(cursorLine());
      break;
    case Move::TextStart:
      target = 0;
      break;
    case Move::TextEnd:
      target = size;
      break;
  }
  cursor_ = target;
  if (!extend) anchor_ = cursor_;
  if (!vertical) goal_column_ = -1;
  endEditRun();
  // Runs after PageUp and PageDown have shifted top_line_, and changes it only if the cursor ended
  // up outside the window.
  keepCursorVisible();
}

// --- the visible window -----------------------------------------------------

void EditorText::setViewSize(int columns, int rows) {
  // Sizes below 1 become 1, so page moves and the visibility arithmetic never work with an empty
  // window.
  view_columns_ = std::max(columns, 1);
  view_rows_ = std::max(rows, 1);
  keepCursorVisible();
}

void EditorText::keepCursorVisible() {
  size_t line = cursorLine();
  size_t rows = static_cast<size_t>(view_rows_);
  if (line < top_line_) top_line_ = line;
  if (line >= top_line_ + rows) top_line_ = line - rows + 1;
  int column = cursorColumn();
  if (column < left_column_) left_column_ = column;
  if (column >= left_column_ + view_columns_) left_column_ = column - view_columns_ + 1;
}

void EditorText::scrollTo(int column, size_t line) {
  left_column_ = std::max(column, 0);
  // lineCount is at least 1, so clamping the top to the last line cannot wrap.
  top_line_ = std::min(line, lineCount() - 1);
}

void EditorText::pointAt(int column, int row, bool extend) {
  // Clicks below the text land on the last line. A column past a line's end lands on that line's
  // end through positionAtColumn.
  size_t line = std::min(top_line_ + static_cast<size_t>(std::max(row, 0)), lineCount() - 1);
  cursor_ = positionAtColumn(line, left_column_ + std::max(column, 0));
  if (!extend) anchor_ = cursor_;
  goal_column_ = -1;
  endEditRun();
  keepCursorVisible();
}

// --- editing ----------------------------------------------------------------

bool EditorText::replace(size_t pos, size_t count, std::string_view bytes, EditKind kind) {
  // Checked before anything changes, so a refused edit leaves both the buffer and the undo record
  // as they were. For example, 10 bytes in a capacity of 12, with 2 bytes replaced by 4, gives 12
  // and fits.
  if (buffer_.size() - count + bytes.size() > buffer_.capacity()) return false;
  // The bytes are sliced before they are erased so undo can put them back.
  std::string removed = buffer_.slice(pos, count);
  buffer_.erase(pos, count);
  buffer_.insert(pos, bytes);

  bool merged = false;
  // Merging happens only while the last record's kind matches, and endEditRun sets the kind to
  // Single after any cursor motion, which ends every run.
  if (undo_.valid && undo_.kind == kind) {
    // Typing continues a run when it lands right after the run's inserted bytes: a run at 5
    // holding 3 bytes accepts the next character at 8. Overwritten bytes are appended to removed
    // in order.
    if (kind == EditKind::Typing && pos == undo_.pos + undo_.inserted) {
      undo_.removed += removed;
      undo_.inserted += bytes.size();
      merged = true;
    } else if (kind == EditKind::Backspacing && bytes.empty() && pos + count == undo_.pos &&
               undo_.inserted == 0) {
      // Backspace grows the run leftwards. The new bytes go in front of removed and the record's
      // start moves to pos, so undo reinserts them in reading order.
      undo_.removed.insert(0, removed);
      undo_.pos = pos;
      merged = true;
    } else if (kind == EditKind::Deleting && bytes.empty() && pos == undo_.pos &&
               undo_.inserted == 0) {
      // Del always removes at the same position, so each new byte follows the earlier ones in
      // removed.
      undo_.removed += removed;
      merged = true;
    }
  }
  if (!merged) undo_ = UndoRecord{true, pos, std::move(removed), bytes.size(), kind};
  textChanged(pos);
  return true;
}

EditorText::KeyResult EditorText::typeCharacter(unsigned char character) {
  size_t pos = cursor_;
  size_t count = 0;
  if (hasSelection()) {
    pos = selectionStart();
    count = selectionEnd() - pos;
  } else if (overwrite_ && cursor_ < buffer_.size() && breakLength(cursor_) == 0) {
    // In overwrite mode one byte is replaced, unless the cursor is at the end of the text.
    count = 1;  // overwriting never eats a line break
  }
  char byte = static_cast<char>(character);
  // A refused character leaves the cursor and the selection untouched.
  if (!replace(pos, count, std::string_view(&byte, 1), EditKind::Typing)) return KeyResult::Refused;
  // The undo kind stays Typing here, so the next keystroke can merge with this one.
  cursor_ = anchor_ = pos + 1;
  goal_column_ = -1;
  keepCursorVisible();
  return KeyResult::Edited;
}

EditorText::KeyResult EditorText::insertText(std::string_view bytes) {
  size_t pos = hasSelection() ? selectionStart() : cursor_;
  size_t count = hasSelection() ? selectionEnd() - pos : 0;
  // Single gives every paste and every Enter an undo record of its own.
  if (!replace(pos, count, bytes, EditKind::Single)) return KeyResult::Refused;
  cursor_ = anchor_ = pos + bytes.size();
  goal_column_ = -1;
  keepCursorVisible();
  return KeyResult::Edited;
}

// CR LF goes in as one piece, so with only one byte free the whole break is refused.
EditorText::KeyResult EditorText::insertLineBreak() { return insertText("\r\n"); }

EditorText::KeyResult EditorText::deleteSelection() {
  if (!hasSelection()) return KeyResult::Refused;
  size_t pos = selectionStart();
  // Removing bytes always fits, so the result of replace needs no check here.
  replace(pos, selectionEnd() - pos, {}, EditKind::Single);
  cursor_ = anchor_ = pos;
  goal_column_ = -1;
  keepCursorVisible();
  return KeyResult::Edited;
}

EditorText::KeyResult EditorText::backspace() {
  if (hasSelection()) return deleteSelection();
  if (cursor_ == 0) return KeyResult::Refused;
  // previousPosition removes CR LF as one unit.
  size_t pos = previousPosition(cursor_);
  replace(pos, cursor_ - pos, {}, EditKind::Backspacing);
  cursor_ = anchor_ = pos;
  goal_column_ = -1;
  keepCursorVisible();
  return KeyResult::Edited;
}

EditorText::KeyResult EditorText::deleteForward() {
  if (hasSelection()) return deleteSelection();
  if (cursor_ >= buffer_.size()) return KeyResult::Refused;
  // The cursor stays put; the text after it moves up to meet it.
  replace(cursor_, nextPosition(cursor_) - cursor_, {}, EditKind::Deleting);
  goal_column_ = -1;
  keepCursorVisible();
  return KeyResult::Edited;
}

EditorText::KeyResult EditorText::cut() {
  if (!hasSelection()) return KeyResult::Refused;
  // The clipboard is filled before the selection is deleted.
  clipboard_->setText(selectedText());
  return deleteSelection();
}

EditorText::KeyResult EditorText::copy() {
  if (!hasSelection()) return KeyResult::Refused;
  clipboard_->setText(selectedText());
  // Copying leaves the text unchanged, so it reports Moved.
  return KeyResult::Moved;
}

EditorText::KeyResult EditorText::paste() {
  if (clipboard_->empty()) return KeyResult::Refused;
  // A paste that does not fit is refused whole through insertText.
  return insertText(clipboard_->text());
}

EditorText::KeyResult EditorText::undo() {
  if (!undo_.valid) return KeyResult::Refused;
  size_t pos = undo_.pos;
  // Swaps the recorded edit with the bytes now in its place. The current bytes become the new
  // record's removed text and the restored bytes become its inserted count, so a second undo
  // reverses the first. Typing "ab" at 4 gives {4, "", 2}; undo takes "ab" out and records {4,
  // "ab", 0}.
  std::string inserted = buffer_.slice(pos, undo_.inserted);
  buffer_.erase(pos, undo_.inserted);
  // Fits: it restores a state that the buffer held before.
  buffer_.insert(pos, undo_.removed);
  size_t restored = undo_.removed.size();
  // Single keeps any later edit from merging into a record made by undo.
  undo_ = UndoRecord{true, pos, std::move(inserted), restored, EditKind::Single};
  textChanged(pos);
  cursor_ = anchor_ = pos + restored;
  goal_column_ = -1;
  keepCursorVisible();
  return KeyResult::Edited;
}

EditorText::KeyResult EditorText::handleKey(KeyCode code, uint8_t modifiers) {
  bool shift = (modifiers & modifier::Shift) != 0;
  bool ctrl = (modifiers & modifier::Ctrl) != 0;
  // Shift extends the selection for every movement key.
  auto moved = [&](Move how) {
    move(how, shift);
    return KeyResult::Moved;
  };
  switch (code) {
    case key::Left: return moved(ctrl ? Move::WordLeft : Move::Left);
    case key::Right: return moved(ctrl ? Move::WordRight : Move::Right);
    case key::CtrlLeft: return moved(Move::WordLeft);
    case key::CtrlRight: return moved(Move::WordRight);
    case key::Up: return moved(Move::Up);
    case key::Down: return moved(Move::Down);
    case key::Home: return moved(ctrl ? Move::TextStart : Move::LineStart);
    case key::End: return moved(ctrl ? Move::TextEnd : Move::LineEnd);
    case key::PgUp: return moved(Move::PageUp);
    case key::PgDn: return moved(Move::PageDown);
    case key::CtrlHome:
    case key::CtrlPgUp: return moved(Move::TextStart);
    case key::CtrlEnd:
    case key::CtrlPgDn: return moved(Move::TextEnd);
    case key::Ins:
      if (shift) return paste();
      if (ctrl) return copy();
      // Toggling overwrite changes no text, so it reports Moved.
      overwrite_ = !overwrite_;
      return KeyResult::Moved;
    case key::Del:
      if (shift) return cut();
      if (ctrl) return deleteSelection();
      return deleteForward();
    case key::ShiftDel: return cut();
    case key::CtrlIns: return copy();
    case key::ShiftIns: return paste();
    case key::CtrlDel: return deleteSelection();
    case key::Backspace: return backspace();
    case 0x0E00:  // Alt-Backspace
    case 0x1615:  // Ctrl-U
      return undo();
    case key::Enter: return insertLineBreak();
    case key::Tab:
    case 0x0009:  // a TAB without the key's scan code
      return typeCharacter('\t');
    default: break;
  }
  unsigned char character = CharOf(code);
  // Ctrl-Backspace carries 0x7F; it is no character to type.
  if (character >= 0x20 && ScanOf(code) != 0x0E) return typeCharacter(character);
  // Ignored lets the owner handle the key.
  return KeyResult::Ignored;
}

}  // namespace tk
