// Turns the bytes a terminal sends (UTF-8 text, control characters, escape
// sequences of the xterm family, tmux and screen, SGR and X10 mouse reports)
// into key and mouse input with the 16-bit PC key codes of keys.h.
//
// It knows nothing of curses or file descriptors: the backend feeds whatever
// bytes it read, and tells it when the input paused (nothing more arrived
// within the escape timeout), which is how a lone ESC becomes the Esc key
// instead of the start of a sequence.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "toolkit/terminal/terminal.h"

namespace tk {

class KeyDecoder {
 public:
  // Decodes as much of the bytes (appended to anything held back) as is
  // complete; an unfinished sequence or character is held for the next feed.
  void feed(std::string_view bytes);
  // Nothing followed within the escape timeout: a held ESC becomes Esc, ESC
  // plus one character becomes Alt plus that character, and any other
  // unfinished sequence is dropped.
  void inputPaused();
  // Bytes of an unfinished sequence are held: the caller should wait only
  // the escape timeout for more before calling inputPaused().
  bool waitingForMore() const { return !held_.empty(); }

  bool hasInput() const { return !decoded_.empty(); }
  // The oldest decoded input (kind Key or Mouse); kind None when there is none.
  // The arrival time is left to the caller.
  TerminalInput takeInput();

 private:
  // How many bytes at the front of `bytes` make one complete unit, after
  // queueing its input (if any); 0 when the unit is unfinished and more bytes
  // may complete it.
  size_t decodeOne(std::string_view bytes, bool paused);
  size_t decodeEscape(std::string_view bytes, bool paused);
  size_t decodeControlSequence(std::string_view bytes, bool paused);
  size_t decodeSingleShift(std::string_view bytes, bool paused);
  size_t decodeX10Mouse(std::string_view bytes, bool paused);
  size_t decodeCharacter(std::string_view bytes, bool paused, uint8_t modifiers);
  void decodeHeld(bool paused);

  void pushKey(KeyCode code, uint8_t modifiers);
  void pushMouse(MouseAction action, int x, int y, uint8_t buttons, uint8_t modifiers);
  void pushMouseReport(int report, int x, int y, bool released);

  std::string held_;
  std::deque<TerminalInput> decoded_;
  bool skipping_sequence_ = false;  // the rest of an overlong sequence
  uint8_t buttons_down_ = 0;  // for old-form releases, which do not say which button
};

}  // namespace tk
