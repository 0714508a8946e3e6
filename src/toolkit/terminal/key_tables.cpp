/*
 * Turns what a terminal sends into the PC key codes of keys.h: escape sequences, control bytes and
 * characters typed after ESC. LookUpSequence goes from introducer and final byte to a NamedKey
 * through kSequences, then to a code through kNamedKeyCodes. Under SS3 the keypad table is tried
 * first. ControlKey tries kControls, then builds a Ctrl-letter code from the scan table in
 * keys.cpp. The tables are constexpr, the functions keep no state, and every lookup is a linear
 * scan in which the first matching entry wins.
 */
#include "toolkit/terminal/key_tables.h"

namespace tk::key_tables {
namespace {

// The keys that escape sequences name; each has one PC code per shift state.
enum class NamedKey : uint8_t {
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  ShiftTab,
};

// One row per NamedKey, giving the code for each of the four shift states; CodeOfNamedKey picks
// the column.
struct NamedKeyCodes {
  NamedKey name;
  // Ins and Del have their own Shift codes, unlike the cursor keys.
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

// Which sequence names which key. `number` is the first parameter of the
// "ESC [ n ~" form (0 where the final byte alone decides); `implied` are
// modifiers that the sequence itself carries (rxvt's forms).
struct SequenceEntry {
  // Csi entries only match Csi input, so the same final byte can name different keys under
  // different introducers ('a' is Shift-Up after "ESC [" but Ctrl-Up after "ESC O").
  Introducer introducer;
  // Compared only when final_byte is '~'. 16 and 22 are absent, so "ESC [ 16 ~" finds no key.
  int number;
  char final_byte;
  NamedKey name;
  // OR-ed into the parameter modifiers before the code is chosen, so "ESC [ Z" takes the shift
  // column and reports Shift even with no parameter.
  uint8_t implied;
};

// Order only matters where two entries share an introducer, final byte and number; there the
// earlier entry is the one used.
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
  // Matched only for the SS3 introducer, and before kSequences.
  char final_byte;
  // The low byte is the character the key types; for example 'q' gives 0x4F31, character '1'.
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
  // Compared with the raw byte; a byte found here never reaches the Ctrl-letter fallback in
  // ControlKey.
  uint8_t byte;
  KeyCode code;
  // Used instead of `code` when the byte came after an ESC.
  KeyCode alt_code;
  // Reported as is; an ESC prefix changes only the code, not these bits.
  uint8_t modifiers;
};

// The high bytes of the 0x00 and 0x1C..0x1F codes are the scan codes of '2', '\\', ']', '6' and
// '-' in kCharacterScans. 0x08 and 0x7F both give Backspace.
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

// With several modifiers, Alt wins over Ctrl and Ctrl over Shift: Ctrl+Alt with Up gives 0x9800,
// the Alt column.
KeyCode CodeOfNamedKey(NamedKey name, uint8_t modifiers) {
  for (const NamedKeyCodes& entry : kNamedKeyCodes) {
    if (entry.name != name) continue;
    if (modifiers & modifier::Alt) return entry.alt;
    if (modifiers & modifier::Ctrl) return entry.ctrl;
    if (modifiers & modifier::Shift) return entry.shift;
    return entry.plain;
  }
  // Reached only for a name with no row in kNamedKeyCodes.
  return key::None;
}

}  // namespace

// The parameter is 1 plus a bit set. For example, 6 gives bits 5, which is Shift and Ctrl.
uint8_t ModifiersOfParameter(int parameter) {
  // 0 (missing) and 1 both mean no modifier.
  if (parameter < 2) return 0;
  int bits = parameter - 1;
  uint8_t modifiers = 0;
  if (bits & 1) modifiers |= modifier::Shift;
  // Bit 2 (Alt) and bit 8 (Meta) both map to the Alt bit, so parameters 3 and 9 give the same
  // result.
  if (bits & (2 | 8)) modifiers |= modifier::Alt;
  if (bits & 4) modifiers |= modifier::Ctrl;
  return modifiers;
}

// The fallback assumes bytes 0x01..0x1A, which it maps to 'a'..'z'.
KeyInput ControlKey(uint8_t byte, bool alt) {
  for (const ControlEntry& entry : kControls) {
    // The first row whose byte matches decides; `alt` only picks between the two code columns.
    if (entry.byte == byte) return KeyInput{alt ? entry.alt_code : entry.code, entry.modifiers};
  }
  // Ctrl-letter: the letter key's scan code with the control character.
  KeyCode letter = KeyCodeOfCharacter(static_cast<uint8_t>('a' + byte - 1));
  return KeyInput{static_cast<KeyCode>((letter & 0xFF00) | byte), modifier::Ctrl};
}

bool LookUpSequence(Introducer introducer, char final_byte, int number, uint8_t modifiers, KeyInput& key) {
  // Only the SS3 introducer looks at the keypad. The keypad finals never overlap the SS3 finals in
  // kSequences, so this order costs nothing there.
  if (introducer == Introducer::Ss3) {
    for (const KeypadEntry& entry : kKeypad) {
      if (entry.final_byte == final_byte) {
        // Keypad keys take the parameter modifiers unchanged and have no implied ones.
        key = KeyInput{entry.code, modifiers};
        return true;
      }
    }
  }
  for (const SequenceEntry& entry : kSequences) {
    if (entry.introducer != introducer || entry.final_byte != final_byte) continue;
    // For the other final bytes the number is ignored, so in "ESC [ 1 ; 5 A" only 'A' and the
    // modifiers count, giving Up with Ctrl, which is 0x8D00.
    if (final_byte == '~' && entry.number != number) continue;
    // The merged set is both returned and used to choose the code, so callers see the implied
    // Shift of rxvt's forms.
    uint8_t all = static_cast<uint8_t>(modifiers | entry.implied);
    key = KeyInput{CodeOfNamedKey(entry.name, all), all};
    return true;
  }
  return false;
}

KeyCode AltCodeOfCharacter(uint8_t character) {
  // Upper case folds to lower case, so 'Q' and 'q' both give AltQ.
  if (character >= 'A' && character <= 'Z') character = static_cast<uint8_t>(character - 'A' + 'a');
  if (character >= '0' && character <= '9') return key::AltDigit(character - '0');
  if (character == '-') return key::AltMinus;
  // '+' shares its key with '=' in kCharacterScans, so either one gives AltPlus.
  if (character == '=' || character == '+') return key::AltPlus;
  KeyCode code = KeyCodeOfCharacter(character);
  // A character not in the scan table keeps its byte as the code (for example 0x80 gives 0x0080),
  // since no Alt form is known for it.
  if (ScanOf(code) == 0) return code;
  // Drops the character, keeping the scan: ' ' gives 0x3920, then 0x3900, which is AltSpace.
  return static_cast<KeyCode>(code & 0xFF00);
}

}  // namespace tk::key_tables
