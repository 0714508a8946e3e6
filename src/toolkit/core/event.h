// Events: what the event loop hands to views. Mouse events are positional
// (they go to the view under the mouse); keys, commands and program
// messages are focused (they go along the chain of selected views);
// broadcasts go to every subview of a group.
#pragma once

#include <cstdint>

#include "toolkit/core/commands.h"
#include "toolkit/core/geometry.h"
#include "toolkit/terminal/keys.h"

namespace tk {

class View;

using EventClass = uint16_t;

namespace ev {
inline constexpr EventClass Nothing = 0x0000;
inline constexpr EventClass MouseDown = 0x0001;
inline constexpr EventClass MouseUp = 0x0002;
inline constexpr EventClass MouseMove = 0x0004;
inline constexpr EventClass MouseAuto = 0x0008;  // button held, no movement
inline constexpr EventClass MouseWheel = 0x0020;
inline constexpr EventClass KeyDown = 0x0010;
inline constexpr EventClass Command = 0x0100;
inline constexpr EventClass Broadcast = 0x0200;
// A program's own message: routed like a command (the class includes the
// command bit) to the focused chain only.
inline constexpr EventClass ProgramMessage = 0xFF00;

inline constexpr EventClass Mouse = MouseDown | MouseUp | MouseMove | MouseAuto | MouseWheel;
inline constexpr EventClass Keyboard = KeyDown;
// Classes that travel along the focused chain.
inline constexpr EventClass Focused = KeyDown | Command;
}  // namespace ev

enum class Wheel : uint8_t { None, Up, Down };

struct KeyEvent {
  KeyCode code = 0;
  uint8_t modifiers = 0;
  uint8_t character() const { return CharOf(code); }
  uint8_t scan() const { return ScanOf(code); }
};

struct MouseEvent {
  Point where;             // screen coordinates
  uint8_t buttons = 0;     // mouse_button bits held
  uint8_t modifiers = 0;
  bool doubleClick = false;
  Wheel wheel = Wheel::None;
};

struct MessageEvent {
  Command command = 0;
  void* info = nullptr;    // a view, a text, or whatever the sender agreed on
  intptr_t value = 0;      // a number, when the message carries one
};

struct Event {
  EventClass what = ev::Nothing;
  KeyEvent key;
  MouseEvent mouse;
  MessageEvent message;
  // The view that consumed the event (set by View::clearEvent); a broadcast
  // reports it as the view that answered.
  View* handledBy = nullptr;

  bool isMouse() const { return (what & ev::Mouse) != 0; }
  bool isKey() const { return what == ev::KeyDown; }
  bool isCommand() const { return what == ev::Command; }
  bool isBroadcast() const { return what == ev::Broadcast; }
  bool isProgramMessage() const { return what == ev::ProgramMessage; }
  bool isFocused() const { return (what & ev::Focused) != 0; }
  bool isCommand(Command command) const { return isCommand() && message.command == command; }
  bool isBroadcast(Command command) const { return isBroadcast() && message.command == command; }

  static Event KeyPress(KeyCode code, uint8_t modifiers = 0) {
    Event e;
    e.what = ev::KeyDown;
    e.key = {code, modifiers};
    return e;
  }
  static Event Message(EventClass what, Command command, void* info = nullptr, intptr_t value = 0) {
    Event e;
    e.what = what;
    e.message = {command, info, value};
    return e;
  }
};

}  // namespace tk
