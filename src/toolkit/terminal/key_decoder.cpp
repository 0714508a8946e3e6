#include "toolkit/terminal/key_decoder.h"

#include <vector>

#include "codepage/codepage.h"
#include "toolkit/terminal/key_tables.h"

namespace tk {
namespace {

using key_tables::AltCodeOfCharacter;
using key_tables::Introducer;
using key_tables::ModifiersOfParameter;

constexpr char kEscape = '\x1b';
// A sequence longer than this without its final byte is garbage, not slow
// input: it is dropped rather than held for ever.
constexpr size_t kLongestSequence = 40;

bool IsFinalByte(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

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
      if (IsFinalByte(byte) || byte == '$') skipping_sequence_ = false;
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
  if (first < 0x20 || first == 0x7F) {
    KeyInput control = key_tables::ControlKey(first, alt);
    pushKey(control.code, static_cast<uint8_t>(control.modifiers | modifiers));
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
  // Its CP850 byte, or its plain form ("..." for the ellipsis) as keys of
  // their own; one that has neither is reported, never dropped unseen.
  std::string stored;
  if (!AppendCp850Form(code_point, stored)) {
    TerminalInput refused;
    refused.kind = InputKind::Refused;
    refused.character = code_point;
    decoded_.push_back(refused);
    return length;
  }
  for (char ch : stored) pushKey(KeyCodeOfCharacter(static_cast<uint8_t>(ch)), modifiers);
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
    KeyInput key;
    if (key_tables::LookUpSequence(Introducer::LinuxConsole, bytes[3], 0, 0, key)) pushKey(key.code, key.modifiers);
    return 4;
  }
  if (third == 'M') return decodeX10Mouse(bytes, paused);

  size_t end = 2;
  while (end < bytes.size()) {
    uint8_t byte = static_cast<uint8_t>(bytes[end]);
    if (IsFinalByte(byte) || byte == '$') break;  // $: rxvt's Shift form, see below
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
  size_t used = end + 1;
  // Too long to be a key: dropped, as it is when it arrives in pieces.
  if (end > kLongestSequence) return used;
  std::string_view parameter_text = bytes.substr(2, end - 2);
  char marker = parameter_text.empty() ? '\0' : parameter_text[0];
  std::vector<int> parameters = ParseParameters(parameter_text);

  if (marker == '<') {
    if (final_byte != 'M' && final_byte != 'm') return used;
    if (parameters.size() < 3) return used;
    pushMouseReport(parameters[0], parameters[1] - 1, parameters[2] - 1, final_byte == 'm');
    return used;
  }
  if (marker != '\0' && (marker < '0' || marker > '9') && marker != ';') return used;  // a reply, not a key

  // rxvt ends its shifted keys with $ (Ctrl ^, both @) instead of ~.
  uint8_t modifiers = 0;
  if (final_byte == '$') modifiers = modifier::Shift;
  if (final_byte == '^') modifiers = modifier::Ctrl;
  if (final_byte == '@') modifiers = modifier::Ctrl | modifier::Shift;
  if (modifiers != 0) final_byte = '~';
  if (parameters.size() >= 2) modifiers |= ModifiersOfParameter(parameters[1]);
  int number = parameters.empty() ? 0 : parameters[0];
  KeyInput key;
  if (key_tables::LookUpSequence(Introducer::Csi, final_byte, number, modifiers, key)) {
    pushKey(key.code, key.modifiers);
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
  KeyInput key;
  if (key_tables::LookUpSequence(Introducer::Ss3, static_cast<char>(final_byte), 0, modifiers, key)) {
    pushKey(key.code, key.modifiers);
  }
  return end + 1;
}

size_t KeyDecoder::decodeX10Mouse(std::string_view bytes, bool paused) {
  constexpr size_t kLength = 6;  // ESC [ M button column row, each +32
  if (bytes.size() < kLength) return paused ? bytes.size() : 0;
  // Coordinates count from 1 and are offset by 32; a release says no button.
  pushMouseReport(static_cast<uint8_t>(bytes[3]) - 32, static_cast<uint8_t>(bytes[4]) - 33,
                  static_cast<uint8_t>(bytes[5]) - 33, false);
  return kLength;
}

// xterm's button report: bits 0-1 the button (3: none, which is how the old
// form says "released"), 4 Shift, 8 Alt, 16 Ctrl, 32 motion, 64 wheel.
void KeyDecoder::pushMouseReport(int report, int x, int y, bool released) {
  static constexpr uint8_t kButtonBits[] = {mouse_button::Left, mouse_button::Middle,
                                            mouse_button::Right, 0};
  uint8_t modifiers = 0;
  if (report & 4) modifiers |= modifier::Shift;
  if (report & 8) modifiers |= modifier::Alt;
  if (report & 16) modifiers |= modifier::Ctrl;
  int button = report & 3;
  uint8_t bits = button == 3 ? buttons_down_ : kButtonBits[button];
  if (report & 64) {
    if (!released && button == 0) pushMouse(MouseAction::WheelUp, x, y, 0, modifiers);
    if (!released && button == 1) pushMouse(MouseAction::WheelDown, x, y, 0, modifiers);
  } else if (report & 32) {
    pushMouse(MouseAction::Move, x, y, bits, modifiers);
  } else if (released || button == 3) {
    buttons_down_ &= static_cast<uint8_t>(~bits);
    pushMouse(MouseAction::Release, x, y, bits, modifiers);
  } else {
    buttons_down_ |= bits;
    pushMouse(MouseAction::Press, x, y, bits, modifiers);
  }
}

}  // namespace tk
