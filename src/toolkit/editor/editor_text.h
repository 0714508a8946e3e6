// The multi-line editor's text and everything done to it, without drawing:
// the bytes (a gap buffer of fixed capacity), the line table, the cursor and
// the selection, the visible window onto the text, the last edit for undo and
// the key bindings. The editor view draws what this holds.
//
// Lines. A line ends at CR LF, which Enter inserts and which counts as one
// unit everywhere (the cursor never stands between CR and LF, Backspace and
// Del remove both bytes). A lone CR or a lone LF in text handed in also ends
// a line, so that no byte is ever hidden. There is no wrapping: a line is as
// wide as its text, and the window scrolls sideways. A TAB advances to the
// next column that is a multiple of 8.
//
// Capacity. Input that does not fit is refused whole: a character into a
// full buffer, Enter with fewer than two bytes free, and a paste larger than
// the free room (plus the selection it replaces) change nothing and report
// Refused. A paste is never cut, so it cannot split a line break or leave a
// half-pasted text behind.
//
// Undo. One edit can be undone: a run of typed characters, of Backspaces or
// of Dels at one place counts as one edit; a cut, a paste, Enter, deleting a
// selection each count alone. Undoing twice restores the edit (redo).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/clipboard.h"
#include "toolkit/editor/gap_buffer.h"
#include "toolkit/terminal/keys.h"

namespace tk {

class EditorText {
 public:
  // Without a clipboard given, the text keeps one of its own.
  explicit EditorText(size_t capacity, Clipboard* clipboard = nullptr);
  EditorText(const EditorText&) = delete;
  EditorText& operator=(const EditorText&) = delete;
  // The editor view passes its program's clipboard once it belongs to one.
  void setClipboard(Clipboard* clipboard) { clipboard_ = clipboard; }

  enum class Move {
    Left, Right, WordLeft, WordRight, Up, Down,
    LineStart, LineEnd, PageUp, PageDown, TextStart, TextEnd,
  };
  enum class KeyResult {
    Ignored,  // not an editor key: the owner may handle it
    Moved,    // cursor, selection or window moved; the text is unchanged
    Edited,   // the text changed
    Refused,  // an editing key that could not be carried out (buffer full,
              // nothing to undo, clipboard empty)
  };

  // --- the text -----------------------------------------------------------
  // Replaces the text (bytes beyond the capacity are cut) and resets cursor,
  // selection, window and undo.
  void setText(const char* bytes, size_t length);
  void setText(std::string_view bytes) { setText(bytes.data(), bytes.size()); }
  // Copies the text into `out` (at most `max` bytes); returns the length.
  size_t getText(char* out, size_t max) const { return buffer_.copyOut(out, max); }
  std::string text() const { return buffer_.text(); }
  size_t length() const { return buffer_.size(); }
  size_t capacity() const { return buffer_.capacity(); }
  unsigned char at(size_t pos) const { return buffer_.at(pos); }
  // Counts every change of the text (for owners that redraw or compare).
  uint64_t changeCount() const { return change_count_; }

  // --- lines --------------------------------------------------------------
  size_t lineCount() const;
  size_t lineStart(size_t line) const;
  // Where the line's text ends: its line break, or the end of the text.
  size_t lineEnd(size_t line) const;
  size_t lineOf(size_t pos) const;
  // The screen column of `pos` within its line (tabs expanded).
  int columnOf(size_t pos) const;
  // The position in `line` nearest to screen column `column` (a column in
  // the middle of a tab gives the tab's position).
  size_t positionAtColumn(size_t line, int column) const;
  // Width of the widest line in columns (the horizontal scroll range).
  int widestLine() const;

  // --- cursor and selection -------------------------------------------------
  size_t cursor() const { return cursor_; }
  size_t cursorLine() const { return lineOf(cursor_); }
  int cursorColumn() const { return columnOf(cursor_); }
  bool hasSelection() const { return anchor_ != cursor_; }
  size_t selectionStart() const { return anchor_ < cursor_ ? anchor_ : cursor_; }
  size_t selectionEnd() const { return anchor_ < cursor_ ? cursor_ : anchor_; }
  std::string selectedText() const;
  // Moves the cursor; with `extend` the selection grows from where it was.
  void setCursor(size_t pos, bool extend);
  void selectAll();
  // Selects the word at the cursor (a double click), or nothing when the
  // cursor is not on or right behind a word.
  void selectWord();
  void move(Move how, bool extend);

  // --- the visible window ---------------------------------------------------
  void setViewSize(int columns, int rows);
  int viewColumns() const { return view_columns_; }
  int viewRows() const { return view_rows_; }
  size_t topLine() const { return top_line_; }
  int leftColumn() const { return left_column_; }
  // Scrolls without moving the cursor (scroll bars do this).
  void scrollTo(int column, size_t line);
  // A click or drag at a place of the window (0-based, relative to it).
  void pointAt(int column, int row, bool extend);

  // --- editing ----------------------------------------------------------------
  bool overwrite() const { return overwrite_; }
  void setOverwrite(bool on) { overwrite_ = on; }
  KeyResult typeCharacter(unsigned char character);
  KeyResult insertLineBreak();
  KeyResult insertText(std::string_view bytes);
  KeyResult backspace();
  KeyResult deleteForward();
  KeyResult deleteSelection();
  KeyResult cut();
  KeyResult copy();
  KeyResult paste();
  KeyResult undo();
  bool canUndo() const { return undo_.valid; }

  // The editor's keys: characters, Enter, Tab, Backspace, Del, the cursor
  // keys (with Shift to select), Ins, Shift-Del, Ctrl-Ins, Shift-Ins, and
  // Alt-Backspace or Ctrl-U for undo.
  KeyResult handleKey(KeyCode code, uint8_t modifiers);

 private:
  enum class EditKind { None, Typing, Backspacing, Deleting, Single };
  struct UndoRecord {
    bool valid = false;
    size_t pos = 0;            // where the edit happened
    std::string removed;       // bytes that the edit took away
    size_t inserted = 0;       // bytes that the edit put in at pos
    EditKind kind = EditKind::None;
  };

  // Replaces [pos, pos + count) by `bytes`; false (nothing changed) when the
  // result would not fit. Records the edit for undo with `kind`.
  bool replace(size_t pos, size_t count, std::string_view bytes, EditKind kind);
  void textChanged(size_t from);
  void rebuildLines() const;
  size_t breakLength(size_t pos) const;  // 2 for CR LF, 1 for CR or LF, else 0
  size_t previousPosition(size_t pos) const;
  size_t nextPosition(size_t pos) const;
  size_t normalise(size_t pos) const;
  void keepCursorVisible();
  void endEditRun() { undo_.kind = undo_.valid ? EditKind::Single : EditKind::None; }

  GapBuffer buffer_;
  Clipboard own_clipboard_;
  Clipboard* clipboard_;
  // Line starts; entries from the first at or after lines_valid_from_ are
  // stale after an edit and rebuilt on the next lookup.
  mutable std::vector<size_t> line_starts_;
  mutable size_t lines_valid_from_ = 0;
  mutable bool lines_stale_ = true;

  size_t cursor_ = 0;
  size_t anchor_ = 0;
  int goal_column_ = -1;  // the column Up and Down aim for, -1 = cursor's own
  bool overwrite_ = false;
  int view_columns_ = 1;
  int view_rows_ = 1;
  size_t top_line_ = 0;
  int left_column_ = 0;
  UndoRecord undo_;
  uint64_t change_count_ = 0;
};

}  // namespace tk
