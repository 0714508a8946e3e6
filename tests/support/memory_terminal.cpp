/*
 * Backs the toolkit's Terminal with a row-major grid of cells and a queue of scripted input
 * events. Each push method stamps its event from a private clock that moves 400 ms per event, and
 * waitInput hands the events back in order. A Resize changes the grid only when waitInput takes
 * that event. Once the queue is empty, every wait answers EndOfInput, up to a fixed count over the
 * terminal's whole life.
 */
#include "support/memory_terminal.h"

#include <cstdio>
#include <cstdlib>

#include "codepage/codepage.h"
#include "toolkit/terminal/key_decoder.h"

namespace tk {
namespace {

// A view that keeps asking for input after its script ended would spin for
// ever; past this many EndOfInput answers the test is stopped instead.
constexpr int kMaxEndOfInputAnswers = 10000;
// The clock moves this far before each pushed event is stamped.
constexpr uint64_t kScriptStepMilliseconds = 400;

}  // namespace

MemoryTerminal::MemoryTerminal(int columns, int rows, int colours)
    : columns_(columns), rows_(rows), colours_(colours), cells_(columns * rows) {}

// Rows outside the grid are dropped whole, and columns outside it are skipped cell by cell, so a
// run can hang off either edge.
void MemoryTerminal::writeCells(int x, int y, const Cell* cells, int count) {
  if (y < 0 || y >= rows_) return;
  for (int i = 0; i < count; ++i) {
    int column = x + i;
    if (column < 0 || column >= columns_) continue;
    cells_[y * columns_ + column] = cells[i];
  }
}

void MemoryTerminal::setCursor(int x, int y, CursorShape shape) {
  cursor_x_ = x;
  cursor_y_ = y;
  cursor_shape_ = shape;
}

TerminalInput MemoryTerminal::waitInput(int /*timeout_ms*/) {
  if (script_.empty()) {
    // The count is never reset, so it limits EndOfInput answers over the terminal's whole life,
    // not per script.
    if (++ends_answered_ > kMaxEndOfInputAnswers) {
      std::fprintf(stderr, "MemoryTerminal: input script exhausted and the program keeps waiting\n");
      std::abort();
    }
    TerminalInput end;
    end.kind = InputKind::EndOfInput;
    // EndOfInput does not move the clock.
    end.milliseconds = clock_;
    return end;
  }
  Scripted next = script_.front();
  script_.pop_front();
  // The grid takes its new size here, when the event is taken, and is cleared to blank cells, so
  // the program must draw it again.
  if (next.input.kind == InputKind::Resize) {
    columns_ = next.new_columns;
    rows_ = next.new_rows;
    cells_.assign(columns_ * rows_, Cell{});
  }
  return next.input;
}

void MemoryTerminal::push(TerminalInput input) {
  clock_ += kScriptStepMilliseconds;
  input.milliseconds = clock_;
  script_.push_back(Scripted{input});
}

void MemoryTerminal::pushKey(KeyCode code, uint8_t modifiers) {
  TerminalInput input;
  input.kind = InputKind::Key;
  input.key.code = code;
  input.key.modifiers = modifiers;
  push(input);
}

void MemoryTerminal::typeText(std::string_view utf8) {
  size_t position = 0;
  while (position < utf8.size()) {
    // The loop moves on only because DecodeUtf8 advances position.
    const char32_t code_point = DecodeUtf8(utf8, position);
    std::string stored;
    // A character with no CP850 form is queued as Refused, carrying its code point; otherwise
    // every byte of its form becomes one key event.
    if (!AppendCp850Form(code_point, stored)) {
      TerminalInput refused;
      refused.kind = InputKind::Refused;
      refused.character = code_point;
      push(refused);
      continue;
    }
    for (char ch : stored) {
      uint8_t byte = static_cast<uint8_t>(ch);
      if (byte == '\r') {
        pushKey(key::Enter);
      } else {
        pushKey(KeyCodeOfCharacter(byte));
      }
    }
  }
}

void MemoryTerminal::pushTerminalBytes(std::string_view bytes) {
  // A fresh decoder for each call means no partial sequence carries over; inputPaused lets go of
  // what it holds, and each decoded event gets its own time step.
  KeyDecoder decoder;
  decoder.feed(bytes);
  decoder.inputPaused();
  while (decoder.hasInput()) push(decoder.takeInput());
}

void MemoryTerminal::pushMouse(MouseAction action, int x, int y, uint8_t buttons, uint8_t modifiers) {
  TerminalInput input;
  input.kind = InputKind::Mouse;
  input.mouse.x = x;
  input.mouse.y = y;
  input.mouse.action = action;
  input.mouse.buttons = buttons;
  input.mouse.modifiers = modifiers;
  push(input);
}

void MemoryTerminal::pushClick(int x, int y, uint8_t buttons) {
  pushMouse(MouseAction::Press, x, y, buttons);
  pushMouse(MouseAction::Release, x, y, buttons);
}

void MemoryTerminal::pushDoubleClick(int x, int y) {
  pushClick(x, y);
  // The second press follows the first closely, well within any double-click
  // interval, whatever the script step is.
  TerminalInput press;
  press.kind = InputKind::Mouse;
  // Always the left button. With the clock at 1000, the presses come at 1400 and 1850 and the
  // releases at 1800 and 1860, and the clock is left at 1860.
  press.mouse = {x, y, MouseAction::Press, mouse_button::Left, 0};
  press.milliseconds = clock_ + 50;
  TerminalInput release = press;
  release.mouse.action = MouseAction::Release;
  release.milliseconds = clock_ + 60;
  clock_ += 60;
  script_.push_back(Scripted{press});
  script_.push_back(Scripted{release});
}

void MemoryTerminal::pushWheel(int x, int y, bool up) {
  pushMouse(up ? MouseAction::WheelUp : MouseAction::WheelDown, x, y, 0);
}

void MemoryTerminal::pushResize(int columns, int rows) {
  TerminalInput input;
  input.kind = InputKind::Resize;
  clock_ += kScriptStepMilliseconds;
  input.milliseconds = clock_;
  // The new size travels beside the event, not in it; waitInput applies it.
  script_.push_back(Scripted{input, columns, rows});
}

void MemoryTerminal::pushIdle(int times) {
  for (int i = 0; i < times; ++i) {
    TerminalInput input;
    input.kind = InputKind::None;
    push(input);
  }
}

void MemoryTerminal::pushInterrupt() {
  TerminalInput input;
  input.kind = InputKind::Interrupt;
  push(input);
}

// A row-major index with no range check, so x and y must lie inside the grid.
const Cell& MemoryTerminal::cell(int x, int y) const { return cells_[y * columns_ + x]; }

std::string MemoryTerminal::text(int x, int y, int width) const {
  std::string out;
  // Stops at the right edge even when width runs past it.
  for (int column = x; column < x + width && column < columns_; ++column) {
    AppendUtf8(out, cell(column, y).glyph);
  }
  return out;
}

std::string MemoryTerminal::rowText(int y) const { return text(0, y, columns_); }

std::vector<uint8_t> MemoryTerminal::rowAttributes(int y) const {
  std::vector<uint8_t> out;
  for (int x = 0; x < columns_; ++x) out.push_back(cell(x, y).attribute);
  return out;
}

std::string MemoryTerminal::screenText() const {
  std::string out;
  for (int y = 0; y < rows_; ++y) {
    // There is no newline after the last row.
    if (y > 0) out += '\n';
    out += rowText(y);
  }
  return out;
}

}  // namespace tk
