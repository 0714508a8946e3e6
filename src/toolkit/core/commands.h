// Command numbers and the set of enabled commands. Commands are 16-bit
// numbers; only those below 256 can be disabled, the rest are always
// enabled.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>

namespace tk {

using Command = uint16_t;

namespace cm {
// Commands that views send and that can be disabled.
inline constexpr Command Valid = 0;      // asked of valid() after construction
inline constexpr Command Quit = 1;
inline constexpr Command Error = 2;
inline constexpr Command Menu = 3;       // opens the menu bar (F10)
inline constexpr Command Close = 4;
inline constexpr Command Zoom = 5;
inline constexpr Command Resize = 6;     // keyboard move/resize mode (Ctrl-F5)
inline constexpr Command Next = 7;       // next window (F6)
inline constexpr Command Prev = 8;       // previous window (Shift-F6)
inline constexpr Command Help = 9;
inline constexpr Command OK = 10;
inline constexpr Command Cancel = 11;
inline constexpr Command Yes = 12;
inline constexpr Command No = 13;
inline constexpr Command Default = 14;   // broadcast by Enter in a dialog

// Broadcasts the toolkit uses among its own views.
inline constexpr Command ReceivedFocus = 50;      // info: the view that got the focus
inline constexpr Command ReleasedFocus = 51;      // info: the view that lost it
inline constexpr Command CommandSetChanged = 52;
inline constexpr Command ScrollBarChanged = 53;   // info: the scroll bar
inline constexpr Command ScrollBarClicked = 54;   // info: the scroll bar
inline constexpr Command SelectWindowNumber = 55; // value: the number
inline constexpr Command ListItemSelected = 56;   // info: the list view
inline constexpr Command GrabDefault = 61;        // info: the button taking the default role
inline constexpr Command ReleaseDefault = 62;     // info: the button giving it back
}  // namespace cm

// The 256 switchable commands; numbers from 256 on are always enabled.
class CommandSet {
 public:
  CommandSet() { bits_.set(); }
  CommandSet(std::initializer_list<Command> commands) {
    for (Command command : commands) enable(command);
  }

  bool has(Command command) const { return command >= 256 || bits_.test(command); }
  void enable(Command command) {
    if (command < 256) bits_.set(command);
  }
  void disable(Command command) {
    if (command < 256) bits_.reset(command);
  }
  void enable(const CommandSet& other) { bits_ |= other.bits_; }
  void disable(const CommandSet& other) { bits_ &= ~other.bits_; }
  void clear() { bits_.reset(); }
  bool empty() const { return bits_.none(); }
  friend bool operator==(const CommandSet&, const CommandSet&) = default;

 private:
  std::bitset<256> bits_;
};

}  // namespace tk
