#include "toolkit/terminal/key_decoder.h"

#include <vector>

#include "toolkit/terminal/codepage.h"

namespace tk {
namespace {

constexpr char kEscape = '\x1b';
// A sequence longer than this without its final byte is garbage, not slow
// input: it is dropped rather than held for ever.
constexpr size_t kLongestSequence = 40;

// The keys that escape sequences name; each has one PC code per shift state.
enum class NamedKey : uint8_t {
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  ShiftTab,
};

struct NamedKeyCodes {
  NamedKey name;
  KeyCode plain, shift, ctrl, alt;
};

// The codes a PC keyboard gives for these keys alone and with Shift, Ctrl
// or Alt. Shift with a cursor key keeps the plain code (the Shift bit in the
// modifiers tells editors to select).
constexpr NamedKeyCodes kNamedKeyCodes[] = {
    {NamedKey::Up, key::Up, key::Up, 0x8D00, 0x9800},
    {NamedKey::Down, key::Down, key::Down, 0x9100, 0xA000},
    {NamedKey::Left, key::Left, key::Left, key::CtrlLeft, 0x9B00},
    {NamedKey::Right, key::Right, key::Right, key::CtrlRight, 0x9D00},
    {NamedKey::Home, key::Home, key::Home, key::CtrlHome, 0x9700},
    {NamedKey::End, key::End, key::End, key::CtrlEnd, 0x9F00},
    {NamedKey::PgUp, key::PgUp, key::PgUp, key::CtrlPgUp, 0x9900},
    {NamedKey::PgDn, key::PgDn, key::PgDn, key::CtrlPgDn, 0xA100},
    {NamedKey::Ins, key::Ins, key::ShiftIns, key::CtrlIns, 0xA200},
    {NamedKey::Del, key::Del, key::ShiftDel, key::CtrlDel, 0xA300},
    {NamedKey::F1, key::F1, key::ShiftFunctionKey(1), key::CtrlFunctionKey(1), key::AltFunctionKey(1)},
    {NamedKey::F2, key::F2, key::ShiftFunctionKey(2), key::CtrlFunctionKey(2), key::AltFunctionKey(2)},
    {NamedKey::F3, key::F3, key::ShiftFunctionKey(3), key::CtrlFunctionKey(3), key::AltFunctionKey(3)},
    {NamedKey::F4, key::F4, key::ShiftFunctionKey(4), key::CtrlFunctionKey(4), key::AltFunctionKey(4)},
    {NamedKey::F5, key::F5, key::ShiftFunctionKey(5), key::CtrlFunctionKey(5), key::AltFunctionKey(5)},
    {NamedKey::F6, key::F6, key::ShiftFunctionKey(6), key::CtrlFunctionKey(6), key::AltFunctionKey(6)},
    {NamedKey::F7, key::F7, key::ShiftFunctionKey(7), key::CtrlFunctionKey(7), key::AltFunctionKey(7)},
    {NamedKey::F8, key::F8, key::ShiftFunctionKey(8), key::CtrlFunctionKey(8), key::AltFunctionKey(8)},
    {NamedKey::F9, key::F9, key::ShiftFunctionKey(9), key::CtrlFunctionKey(9), key::AltFunctionKey(9)},
    {NamedKey::F10, key::F10, key::ShiftFunctionKey(10), key::CtrlFunctionKey(10), key::AltFunctionKey(10)},
    {NamedKey::F11, key::F11, key::ShiftF11, key::CtrlF11, key::AltF11},
    {NamedKey::F12, key::F12, key::ShiftF12, key::CtrlF12, key::AltF12},
    {NamedKey::ShiftTab, key::ShiftTab, key::ShiftTab, key::ShiftTab, key::ShiftTab},
};

enum class Introducer : uint8_t { Csi, Ss3, LinuxConsole };

// Which sequence names which key. `number` is the first parameter of the
// "ESC [ n ~" form (0 where the final byte alone decides); `implied` are
// modifiers that the sequence itself carries (rxvt's forms).
struct SequenceEntry {
  Introducer introducer;
  int number;
  char final_byte;
  NamedKey name;
  uint8_t implied;
};

constexpr SequenceEntry kSequences[] = {
    // xterm and tmux, normal and application cursor mode.
    {Introducer::Csi, 0, 'A', NamedKey::Up, 0},
    {Introducer::Csi, 0, 'B', NamedKey::Down, 0},
    {Introducer::Csi, 0, 'C', NamedKey::Right, 0},
    {Introducer::Csi, 0, 'D', NamedKey::Left, 0},
    {Introducer::Csi, 0, 'H', NamedKey::Home, 0},
    {Introducer::Csi, 0, 'F', NamedKey::End, 0},
    {Introducer::Csi, 0, 'P', NamedKey::F1, 0},
    {Introducer::Csi, 0, 'Q', NamedKey::F2, 0},
    {Introducer::Csi, 0, 'R', NamedKey::F3, 0},
    {Introducer::Csi, 0, 'S', NamedKey::F4, 0},
    {Introducer::Csi, 0, 'Z', NamedKey::ShiftTab, modifier::Shift},
    {Introducer::Ss3, 0, 'A', NamedKey::Up, 0},
    {Introducer::Ss3, 0, 'B', NamedKey::Down, 0},
    {Introducer::Ss3, 0, 'C', NamedKey::Right, 0},
    {Introducer::Ss3, 0, 'D', NamedKey::Left, 0},
    {Introducer::Ss3, 0, 'H', NamedKey::Home, 0},
    {Introducer::Ss3, 0, 'F', NamedKey::End, 0},
    {Introducer::Ss3, 0, 'P', NamedKey::F1, 0},
    {Introducer::Ss3, 0, 'Q', NamedKey::F2, 0},
    {Introducer::Ss3, 0, 'R', NamedKey::F3, 0},
    {Introducer::Ss3, 0, 'S', NamedKey::F4, 0},
    // VT220 style editing and function keys (xterm, tmux, screen, rxvt).
    {Introducer::Csi, 1, '~', NamedKey::Home, 0},
    {Introducer::Csi, 2, '~', NamedKey::Ins, 0},
    {Introducer::Csi, 3, '~', NamedKey::Del, 0},
    {Introducer::Csi, 4, '~', NamedKey::End, 0},
    {Introducer::Csi, 5, '~', NamedKey::PgUp, 0},
    {Introducer::Csi, 6, '~', NamedKey::PgDn, 0},
    {Introducer::Csi, 7, '~', NamedKey::Home, 0},
    {Introducer::Csi, 8, '~', NamedKey::End, 0},
    {Introducer::Csi, 11, '~', NamedKey::F1, 0},
    {Introducer::Csi, 12, '~', NamedKey::F2, 0},
    {Introducer::Csi, 13, '~', NamedKey::F3, 0},
    {Introducer::Csi, 14, '~', NamedKey::F4, 0},
    {Introducer::Csi, 15, '~', NamedKey::F5, 0},
    {Introducer::Csi, 17, '~', NamedKey::F6, 0},
    {Introducer::Csi, 18, '~', NamedKey::F7, 0},
    {Introducer::Csi, 19, '~', NamedKey::F8, 0},
    {Introducer::Csi, 20, '~', NamedKey::F9, 0},
    {Introducer::Csi, 21, '~', NamedKey::F10, 0},
    {Introducer::Csi, 23, '~', NamedKey::F11, 0},
    {Introducer::Csi, 24, '~', NamedKey::F12, 0},
    // rxvt: Shift and Ctrl cursor keys.
    {Introducer::Csi, 0, 'a', NamedKey::Up, modifier::Shift},
    {Introducer::Csi, 0, 'b', NamedKey::Down, modifier::Shift},
    {Introducer::Csi, 0, 'c', NamedKey::Right, modifier::Shift},
    {Introducer::Csi, 0, 'd', NamedKey::Left, modifier::Shift},
    {Introducer::Ss3, 0, 'a', NamedKey::Up, modifier::Ctrl},
    {Introducer::Ss3, 0, 'b', NamedKey::Down, modifier::Ctrl},
    {Introducer::Ss3, 0, 'c', NamedKey::Right, modifier::Ctrl},
    {Introducer::Ss3, 0, 'd', NamedKey::Left, modifier::Ctrl},
    // The Linux console's function keys.
    {Introducer::LinuxConsole, 0, 'A', NamedKey::F1, 0},
    {Introducer::LinuxConsole, 0, 'B', NamedKey::F2, 0},
    {Introducer::LinuxConsole, 0, 'C', NamedKey::F3, 0},
    {Introducer::LinuxConsole, 0, 'D', NamedKey::F4, 0},
    {Introducer::LinuxConsole, 0, 'E', NamedKey::F5, 0},
};

// The numeric keypad in application keypad mode (ESC O x). Digits carry the
// keypad key's scan code, as with Num Lock on a PC.
struct KeypadEntry {
  char final_byte;
  KeyCode code;
};

constexpr KeypadEntry kKeypad[] = {
    {'k', key::KeypadPlus}, {'m', key::KeypadMinus}, {'j', 0x372A}, {'o', 0x352F},
    {'M', key::Enter},      {'X', 0x0D3D},           {'n', 0x532E}, {'p', 0x5230},
    {'q', 0x4F31},          {'r', 0x5032},           {'s', 0x5133}, {'t', 0x4B34},
    {'u', 0x4C35},          {'v', 0x4D36},           {'w', 0x4737}, {'x', 0x4838},
    {'y', 0x4939},
};

// Control characters that are keys of their own rather than Ctrl-letters.
struct ControlEntry {
  uint8_t byte;
  KeyCode code;
  KeyCode alt_code;
  uint8_t modifiers;
};

constexpr ControlEntry kControls[] = {
    {0x09, key::Tab, 0xA500, 0},
    {0x0D, key::Enter, 0x1C00, 0},
    {0x0A, key::CtrlEnter, 0x1C00, modifier::Ctrl},
    {0x08, key::Backspace, 0x0E00, 0},
    {0x7F, key::Backspace, 0x0E00, 0},
    {0x00, 0x0300, 0x0300, modifier::Ctrl},
    {0x1C, 0x2B1C, 0x2B1C, modifier::Ctrl},
    {0x1D, 0x1B1D, 0x1B1D, modifier::Ctrl},
    {0x1E, 0x071E, 0x071E, modifier::Ctrl},
    {0x1F, 0x0C1F, 0x0C1F, modifier::Ctrl},
};

bool IsFinalByte(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
uint8_t ModifiersOfParameter(int parameter) {
  if (parameter < 2) return 0;
  int bits = parameter - 1;
  uint8_t modifiers = 0;
  if (bits & 1) modifiers |= modifier::Shift;
  if (bits & (2 | 8)) modifiers |= modifier::Alt;
  if (bits & 4) modifiers |= modifier::Ctrl;
  return modifiers;
}

KeyCode CodeOfNamedKey(NamedKey name, uint8_t modifiers) {
  for (const NamedKeyCodes& entry : kNamedKeyCodes) {
    if (entry.name != name) continue;
    if (modifiers & modifier::Alt) return entry.alt;
    if (modifiers & modifier::Ctrl) return entry.ctrl;
    if (modifiers & modifier::Shift) return entry.shift;
    return entry.plain;
  }
  return key::None;
}

// Parameters "a;b;c" (empty ones count as 0); a leading private marker
// (< = > ?) is skipped by the caller.
std::vector<int> ParseParameters(std::string_view text) {
  std::vector<int> parameters;
  int value = 0;
  bool any = false;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      if (value < 100000) value = value * 10 + (ch - '0');
      any = true;
    } else if (ch == ';' || ch == ':') {
      parameters.push_back(value);
      value = 0;
      any = true;
    }
  }
  if (any) parameters.push_back(value);
  return parameters;
}

// Alt plus a printable ASCII character: letters give their key's scan code,
// digits the PC's Alt-digit codes.
KeyCode AltCodeOfCharacter(uint8_t character) {
  if (character >= 'A' && character <= 'Z') character = static_cast<uint8_t>(character - 'A' + 'a');
  if (character >= '0' && character <= '9') return key::AltDigit(character - '0');
  if (character == '-') return 0x8200;
  if (character == '=') return 0x8300;
  KeyCode code = KeyCodeOfCharacter(character);
  if (ScanOf(code) == 0) return code;
  return static_cast<KeyCode>(code & 0xFF00);
}

// The length of a UTF-8 character from its first byte; 0 for a byte that
// cannot start one.
size_t Utf8Length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
  held_.append(bytes);
  decodeHeld(false);
}

void KeyDecoder::inputPaused() { decodeHeld(true); }

TerminalInput KeyDecoder::takeInput() {
  if (decoded_.empty()) return TerminalInput{};
  TerminalInput input = decoded_.front();
  decoded_.pop_front();
  return input;
}

void KeyDecoder::decodeHeld(bool paused) {
  size_t position = 0;
  while (skipping_sequence_ && position < held_.size()) {
    uint8_t byte = static_cast<uint8_t>(held_[position]);
    if (byte < 0x20 || byte > 0x7E) {
      skipping_sequence_ = false;
    } else {
      ++position;
      if (IsFinalByte(byte)) skipping_sequence_ = false;
    }
  }
  while (position < held_.size()) {
    size_t used = decodeOne(std::string_view(held_).substr(position), paused);
    if (used == 0) break;
    position += used;
  }
  held_.erase(0, position);
}

void KeyDecoder::pushKey(KeyCode code, uint8_t modifiers) {
  if (code == key::None) return;
  TerminalInput input;
  input.kind = InputKind::Key;
  input.key.code = code;
  input.key.modifiers = modifiers;
  decoded_.push_back(input);
}

void KeyDecoder::pushMouse(MouseAction action, int x, int y, uint8_t buttons, uint8_t modifiers) {
  TerminalInput input;
  input.kind = InputKind::Mouse;
  input.mouse.action = action;
  input.mouse.x = x < 0 ? 0 : x;
  input.mouse.y = y < 0 ? 0 : y;
  input.mouse.buttons = buttons;
  input.mouse.modifiers = modifiers;
  decoded_.push_back(input);
}

size_t KeyDecoder::decodeOne(std::string_view bytes, bool paused) {
  uint8_t first = static_cast<uint8_t>(bytes[0]);
  if (first == static_cast<uint8_t>(kEscape)) return decodeEscape(bytes, paused);
  return decodeCharacter(bytes, paused, 0);
}

size_t KeyDecoder::decodeCharacter(std::string_view bytes, bool paused, uint8_t modifiers) {
  uint8_t first = static_cast<uint8_t>(bytes[0]);
  bool alt = (modifiers & modifier::Alt) != 0;
  for (const ControlEntry& entry : kControls) {
    if (entry.byte == first) {
      pushKey(alt ? entry.alt_code : entry.code, static_cast<uint8_t>(entry.modifiers | modifiers));
      return 1;
    }
  }
  if (first < 0x20) {
    // Ctrl-letter: the letter key's scan code with the control character.
    KeyCode letter = KeyCodeOfCharacter(static_cast<uint8_t>('a' + first - 1));
    pushKey(static_cast<KeyCode>((letter & 0xFF00) | first), static_cast<uint8_t>(modifier::Ctrl | modifiers));
    return 1;
  }
  if (first < 0x80) {
    pushKey(alt ? AltCodeOfCharacter(first) : KeyCodeOfCharacter(first), modifiers);
    return 1;
  }
  size_t length = Utf8Length(first);
  if (length == 0) return 1;  // a stray continuation or invalid byte
  if (bytes.size() < length) {
    // Bytes that are not continuations cannot complete it: drop the lead.
    for (size_t i = 1; i < bytes.size(); ++i) {
      if ((static_cast<uint8_t>(bytes[i]) & 0xC0) != 0x80) return 1;
    }
    return paused ? bytes.size() : 0;
  }
  size_t position = 0;
  char32_t code_point = DecodeUtf8(bytes.substr(0, length), position);
  if (position != length || code_point == 0xFFFD) return position == 0 ? 1 : position;
  uint8_t cp850 = 0;
  if (Cp850FromUnicode(code_point, cp850)) pushKey(KeyCodeOfCharacter(cp850), modifiers);
  return length;
}

size_t KeyDecoder::decodeEscape(std::string_view bytes, bool paused) {
  if (bytes.size() == 1) {
    if (!paused) return 0;
    pushKey(key::Esc, 0);
    return 1;
  }
  char second = bytes[1];
  if (second == '[') return decodeControlSequence(bytes, paused);
  if (second == 'O') return decodeSingleShift(bytes, paused);
  if (second == kEscape) {
    // Esc pressed twice: the second ESC starts over on its own.
    pushKey(key::Esc, 0);
    return 1;
  }
  size_t used = decodeCharacter(bytes.substr(1), paused, modifier::Alt);
  return used == 0 ? 0 : used + 1;
}

size_t KeyDecoder::decodeControlSequence(std::string_view bytes, bool paused) {
  if (bytes.size() == 2) {
    if (!paused) return 0;
    pushKey(AltCodeOfCharacter('['), modifier::Alt);
    return 2;
  }
  char third = bytes[2];
  if (third == '[') {
    if (bytes.size() < 4) return paused ? bytes.size() : 0;
    for (const SequenceEntry& entry : kSequences) {
      if (entry.introducer == Introducer::LinuxConsole && entry.final_byte == bytes[3]) {
        pushKey(CodeOfNamedKey(entry.name, 0), 0);
      }
    }
    return 4;
  }
  if (third == 'M') return decodeX10Mouse(bytes, paused);

  size_t end = 2;
  while (end < bytes.size()) {
    uint8_t byte = static_cast<uint8_t>(bytes[end]);
    // rxvt ends its shifted keys with $ (and Ctrl with ^, both with @).
    if (IsFinalByte(byte) || byte == '$') break;
    if (byte < 0x20 || byte > 0x3F) return end;  // broken off: drop what came
    ++end;
  }
  if (end == bytes.size()) {
    if (paused) return bytes.size();
    if (bytes.size() > kLongestSequence) {
      // Drop it, and the rest of it when more comes, up to its final byte.
      skipping_sequence_ = true;
      return bytes.size();
    }
    return 0;
  }
  char final_byte = bytes[end];
  std::string_view parameter_text = bytes.substr(2, end - 2);
  size_t used = end + 1;
  char marker = parameter_text.empty() ? '\0' : parameter_text[0];
  std::vector<int> parameters = ParseParameters(parameter_text);

  if (marker == '<') {
    if (final_byte != 'M' && final_byte != 'm') return used;
    if (parameters.size() < 3) return used;
    int report = parameters[0];
    uint8_t modifiers = 0;
    if (report & 4) modifiers |= modifier::Shift;
    if (report & 8) modifiers |= modifier::Alt;
    if (report & 16) modifiers |= modifier::Ctrl;
    int x = parameters[1] - 1;
    int y = parameters[2] - 1;
    int button = report & 3;
    static constexpr uint8_t kButtonBits[] = {mouse_button::Left, mouse_button::Middle,
                                              mouse_button::Right, 0};
    uint8_t bit = kButtonBits[button];
    if (report & 64) {
      if (final_byte == 'M' && button == 0) pushMouse(MouseAction::WheelUp, x, y, 0, modifiers);
      if (final_byte == 'M' && button == 1) pushMouse(MouseAction::WheelDown, x, y, 0, modifiers);
    } else if (report & 32) {
      pushMouse(MouseAction::Move, x, y, bit, modifiers);
    } else if (final_byte == 'M') {
      buttons_down_ |= bit;
      pushMouse(MouseAction::Press, x, y, bit, modifiers);
    } else {
      buttons_down_ &= static_cast<uint8_t>(~bit);
      pushMouse(MouseAction::Release, x, y, bit, modifiers);
    }
    return used;
  }
  if (marker != '\0' && (marker < '0' || marker > '9') && marker != ';') return used;  // a reply, not a key

  uint8_t implied = 0;
  if (final_byte == '$') implied = modifier::Shift;
  if (final_byte == '^') implied = modifier::Ctrl;
  if (final_byte == '@') implied = modifier::Ctrl | modifier::Shift;
  int number = parameters.empty() ? 0 : parameters[0];
  bool tilde_form = final_byte == '~' || implied != 0;
  uint8_t modifiers = implied;
  if (parameters.size() >= 2) modifiers |= ModifiersOfParameter(parameters[1]);
  for (const SequenceEntry& entry : kSequences) {
    if (entry.introducer != Introducer::Csi) continue;
    if (tilde_form ? (entry.final_byte != '~' || entry.number != number)
                   : (entry.final_byte != final_byte)) {
      continue;
    }
    uint8_t all = static_cast<uint8_t>(modifiers | entry.implied);
    pushKey(CodeOfNamedKey(entry.name, all), all);
    break;
  }
  return used;
}

size_t KeyDecoder::decodeSingleShift(std::string_view bytes, bool paused) {
  if (bytes.size() == 2) {
    if (!paused) return 0;
    pushKey(AltCodeOfCharacter('O'), modifier::Alt);
    return 2;
  }
  size_t end = 2;
  while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
  if (end == bytes.size()) return paused ? bytes.size() : 0;
  uint8_t final_byte = static_cast<uint8_t>(bytes[end]);
  if (!IsFinalByte(final_byte)) return end;
  std::vector<int> parameters = ParseParameters(bytes.substr(2, end - 2));
  // Older terminals put the modifier right after the O ("ESC O 2 P").
  uint8_t modifiers = parameters.empty() ? 0 : ModifiersOfParameter(parameters.back());
  for (const KeypadEntry& entry : kKeypad) {
    if (entry.final_byte == static_cast<char>(final_byte)) {
      pushKey(entry.code, modifiers);
      return end + 1;
    }
  }
  for (const SequenceEntry& entry : kSequences) {
    if (entry.introducer == Introducer::Ss3 && entry.final_byte == static_cast<char>(final_byte)) {
      uint8_t all = static_cast<uint8_t>(modifiers | entry.implied);
      pushKey(CodeOfNamedKey(entry.name, all), all);
      break;
    }
  }
  return end + 1;
}

size_t KeyDecoder::decodeX10Mouse(std::string_view bytes, bool paused) {
  constexpr size_t kLength = 6;  // ESC [ M button column row, each +32
  if (bytes.size() < kLength) return paused ? bytes.size() : 0;
  int report = static_cast<uint8_t>(bytes[3]) - 32;
  int x = static_cast<uint8_t>(bytes[4]) - 33;
  int y = static_cast<uint8_t>(bytes[5]) - 33;
  uint8_t modifiers = 0;
  if (report & 4) modifiers |= modifier::Shift;
  if (report & 8) modifiers |= modifier::Alt;
  if (report & 16) modifiers |= modifier::Ctrl;
  int button = report & 3;
  static constexpr uint8_t kButtonBits[] = {mouse_button::Left, mouse_button::Middle,
                                            mouse_button::Right, 0};
  if (report & 64) {
    if (button == 0) pushMouse(MouseAction::WheelUp, x, y, 0, modifiers);
    if (button == 1) pushMouse(MouseAction::WheelDown, x, y, 0, modifiers);
  } else if (report & 32) {
    pushMouse(MouseAction::Move, x, y, button == 3 ? buttons_down_ : kButtonBits[button], modifiers);
  } else if (button == 3) {
    // X10 releases do not say which button: it is the one held.
    uint8_t released = buttons_down_;
    buttons_down_ = 0;
    pushMouse(MouseAction::Release, x, y, released, modifiers);
  } else {
    buttons_down_ |= kButtonBits[button];
    pushMouse(MouseAction::Press, x, y, kButtonBits[button], modifiers);
  }
  return kLength;
}

}  // namespace tk
