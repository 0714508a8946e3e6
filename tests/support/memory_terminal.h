// A terminal held in memory for tests: a grid of cells that the toolkit draws
// into, and a script of input events that it replays. When the script runs
// dry it answers EndOfInput, which makes modal views end with cancel, so a
// test can never hang; a program that keeps asking past that is aborted.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/terminal/terminal.h"

namespace tk {

class MemoryTerminal : public Terminal {
 public:
  explicit MemoryTerminal(int columns = 80, int rows = 25, int colours = 16);

  int columns() const override { return columns_; }
  int rows() const override { return rows_; }
  int colourCount() const override { return colours_; }
  void writeCells(int x, int y, const Cell* cells, int count) override;
  void setCursor(int x, int y, CursorShape shape) override;
  void flush() override { ++flushes_; }
  TerminalInput waitInput(int timeout_ms) override;
  void suspend() override { ++suspends_; }
  void beep() override { ++beeps_; }

  // --- scripting -----------------------------------------------------------
  void pushKey(KeyCode code, uint8_t modifiers = 0);
  // Types UTF-8 text character by character (converted to CP850 key codes
  // as the real backend converts them; "\r" becomes Enter).
  void typeText(std::string_view utf8);
  // Bytes as a terminal sends them (escape sequences, UTF-8, mouse reports),
  // decoded as the real backend decodes them, followed by a pause (so that
  // a trailing ESC is the Esc key).
  void pushTerminalBytes(std::string_view bytes);
  void pushMouse(MouseAction action, int x, int y, uint8_t buttons = mouse_button::Left,
                 uint8_t modifiers = 0);
  // Press and release at one place.
  void pushClick(int x, int y, uint8_t buttons = mouse_button::Left);
  // Two clicks at one place in quick succession.
  void pushDoubleClick(int x, int y);
  void pushWheel(int x, int y, bool up);
  // Changes the size and queues the Resize event.
  void pushResize(int columns, int rows);
  // One wait that times out (the idle hook runs).
  void pushIdle(int times = 1);
  void pushInterrupt();
  // Time passing between scripted events (double-click detection).
  void advanceMilliseconds(uint64_t milliseconds) { clock_ += milliseconds; }
  bool scriptEmpty() const { return script_.empty(); }

  // --- reading the screen --------------------------------------------------
  const Cell& cell(int x, int y) const;
  // Row y as UTF-8 text (all columns, trailing blanks kept).
  std::string rowText(int y) const;
  // Columns [x, x + width) of row y as UTF-8.
  std::string text(int x, int y, int width) const;
  std::vector<uint8_t> rowAttributes(int y) const;
  // The whole screen, rows joined by "\n".
  std::string screenText() const;
  int cursorX() const { return cursor_x_; }
  int cursorY() const { return cursor_y_; }
  CursorShape cursorShape() const { return cursor_shape_; }
  int flushes() const { return flushes_; }
  int suspends() const { return suspends_; }
  int beeps() const { return beeps_; }

 private:
  void push(TerminalInput input);
  void applyPendingResize(const TerminalInput& input);

  int columns_;
  int rows_;
  int colours_;
  std::vector<Cell> cells_;
  struct Scripted {
    TerminalInput input;
    int new_columns = 0;
    int new_rows = 0;
  };
  std::deque<Scripted> script_;
  uint64_t clock_ = 1000;
  int cursor_x_ = 0;
  int cursor_y_ = 0;
  CursorShape cursor_shape_ = CursorShape::Hidden;
  int flushes_ = 0;
  int suspends_ = 0;
  int beeps_ = 0;
  int ends_answered_ = 0;
};

}  // namespace tk
