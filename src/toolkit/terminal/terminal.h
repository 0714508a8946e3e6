// The terminal backend: the only interface between the toolkit and a real
// (ncursesw) or in-memory screen. Everything above it sees cells of a glyph
// and a PC colour attribute, and input already decoded into key codes.
#pragma once

#include <cstdint>

#include "toolkit/terminal/keys.h"

namespace tk {

// One screen position: a Unicode glyph and a PC attribute byte (background in
// the high nibble, foreground in the low nibble, the 16 PC colours).
struct Cell {
  char32_t glyph = U' ';
  uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape : uint8_t { Hidden, Underline, Block };

enum class MouseAction : uint8_t { Press, Release, Move, WheelUp, WheelDown };

namespace mouse_button {
inline constexpr uint8_t Left = 0x01;
inline constexpr uint8_t Right = 0x02;
inline constexpr uint8_t Middle = 0x04;
}  // namespace mouse_button

enum class InputKind : uint8_t {
  None,        // the wait timed out: time for the idle hook
  Key,         // key.code (and key.modifiers)
  Mouse,       // mouse.*
  Resize,      // the terminal changed its size; columns()/rows() tell the new one
  Interrupt,   // SIGINT, SIGTERM or SIGHUP arrived: end the program in order
  EndOfInput,  // a scripted input ran dry: modal views end with cancel
  Refused,     // a typed or pasted character that no text can hold (character)
};

struct KeyInput {
  KeyCode code = 0;
  uint8_t modifiers = 0;
};

struct MouseInput {
  int x = 0;
  int y = 0;
  MouseAction action = MouseAction::Press;
  uint8_t buttons = 0;  // mouse_button bits held (or pressed/released)
  uint8_t modifiers = 0;
};

struct TerminalInput {
  InputKind kind = InputKind::None;
  KeyInput key;
  MouseInput mouse;
  char32_t character = 0;     // the Unicode character of Refused
  uint64_t milliseconds = 0;  // monotonic time of arrival (double clicks)
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  virtual int columns() const = 0;
  virtual int rows() const = 0;
  // 16, 8 or 0 (monochrome); the toolkit picks its palette by it.
  virtual int colourCount() const = 0;

  // Writes `count` cells into row y from column x (clipped to the screen).
  virtual void writeCells(int x, int y, const Cell* cells, int count) = 0;
  virtual void setCursor(int x, int y, CursorShape shape) = 0;
  // Makes everything written so far visible.
  virtual void flush() = 0;
  // Waits up to timeout_ms for input; InputKind::None when nothing came.
  virtual TerminalInput waitInput(int timeout_ms) = 0;
  // Sounds the terminal's bell (or flashes it).
  virtual void beep() {}
  // Ctrl-Z: give the terminal back, stop the process, take it again on
  // return (the caller redraws everything afterwards).
  virtual void suspend() {}
};

}  // namespace tk
