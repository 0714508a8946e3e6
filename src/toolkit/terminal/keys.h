// 16-bit key codes: scan code in the high byte, character in the low byte.
// The rest of the program sees only these codes; the terminal backends turn
// what the terminal sends into them.
#pragma once

#include <cstdint>

namespace tk {

using KeyCode = uint16_t;

namespace key {
inline constexpr KeyCode None = 0x0000;
inline constexpr KeyCode Esc = 0x011B;
inline constexpr KeyCode Enter = 0x1C0D;
inline constexpr KeyCode CtrlEnter = 0x1C0A;
inline constexpr KeyCode Tab = 0x0F09;
inline constexpr KeyCode ShiftTab = 0x0F00;
inline constexpr KeyCode Backspace = 0x0E08;
inline constexpr KeyCode CtrlBackspace = 0x0E7F;

inline constexpr KeyCode F1 = 0x3B00;  // F1..F10 = 0x3B00..0x4400
inline constexpr KeyCode F2 = 0x3C00;
inline constexpr KeyCode F3 = 0x3D00;
inline constexpr KeyCode F4 = 0x3E00;
inline constexpr KeyCode F5 = 0x3F00;
inline constexpr KeyCode F6 = 0x4000;
inline constexpr KeyCode F7 = 0x4100;
inline constexpr KeyCode F8 = 0x4200;
inline constexpr KeyCode F9 = 0x4300;
inline constexpr KeyCode F10 = 0x4400;
inline constexpr KeyCode ShiftF1 = 0x5400;  // Shift-F1..F10 = 0x5400..0x5D00
inline constexpr KeyCode CtrlF1 = 0x5E00;   // Ctrl-F1..F10  = 0x5E00..0x6700
inline constexpr KeyCode AltF1 = 0x6800;    // Alt-F1..F10   = 0x6800..0x7100
// F11 and F12 came with the enhanced keyboard and sit apart from F1..F10.
inline constexpr KeyCode F11 = 0x8500, F12 = 0x8600;
inline constexpr KeyCode ShiftF11 = 0x8700, ShiftF12 = 0x8800;
inline constexpr KeyCode CtrlF11 = 0x8900, CtrlF12 = 0x8A00;
inline constexpr KeyCode AltF11 = 0x8B00, AltF12 = 0x8C00;
constexpr KeyCode FunctionKey(int n) { return static_cast<KeyCode>(F1 + (n - 1) * 0x100); }
constexpr KeyCode ShiftFunctionKey(int n) { return static_cast<KeyCode>(ShiftF1 + (n - 1) * 0x100); }
constexpr KeyCode CtrlFunctionKey(int n) { return static_cast<KeyCode>(CtrlF1 + (n - 1) * 0x100); }
constexpr KeyCode AltFunctionKey(int n) { return static_cast<KeyCode>(AltF1 + (n - 1) * 0x100); }

inline constexpr KeyCode Up = 0x4800;
inline constexpr KeyCode Down = 0x5000;
inline constexpr KeyCode Left = 0x4B00;
inline constexpr KeyCode Right = 0x4D00;
inline constexpr KeyCode Home = 0x4700;
inline constexpr KeyCode End = 0x4F00;
inline constexpr KeyCode PgUp = 0x4900;
inline constexpr KeyCode PgDn = 0x5100;
inline constexpr KeyCode Ins = 0x5200;
inline constexpr KeyCode Del = 0x5300;
inline constexpr KeyCode CtrlLeft = 0x7300;
inline constexpr KeyCode CtrlRight = 0x7400;
inline constexpr KeyCode CtrlEnd = 0x7500;
inline constexpr KeyCode CtrlPgDn = 0x7600;
inline constexpr KeyCode CtrlHome = 0x7700;
inline constexpr KeyCode CtrlPgUp = 0x8400;
inline constexpr KeyCode CtrlIns = 0x0400;
inline constexpr KeyCode ShiftIns = 0x0500;
inline constexpr KeyCode CtrlDel = 0x0600;
inline constexpr KeyCode ShiftDel = 0x0700;

inline constexpr KeyCode KeypadPlus = 0x4E2B;
inline constexpr KeyCode KeypadMinus = 0x4A2D;

// Alt-letters carry the letter key's scan code and no character.
inline constexpr KeyCode AltA = 0x1E00, AltB = 0x3000, AltC = 0x2E00, AltD = 0x2000,
                         AltE = 0x1200, AltF = 0x2100, AltG = 0x2200, AltH = 0x2300,
                         AltI = 0x1700, AltJ = 0x2400, AltK = 0x2500, AltL = 0x2600,
                         AltM = 0x3200, AltN = 0x3100, AltO = 0x1800, AltP = 0x1900,
                         AltQ = 0x1000, AltR = 0x1300, AltS = 0x1F00, AltT = 0x1400,
                         AltU = 0x1600, AltV = 0x2F00, AltW = 0x1100, AltX = 0x2D00,
                         AltY = 0x1500, AltZ = 0x2C00;
// Alt-Space: the space bar's scan code and no character, as the letters.
inline constexpr KeyCode AltSpace = 0x3900;
// Alt and the main keyboard's minus and plus keys. A terminal sends ESC and the
// character; "=" shares its key with "+" on many layouts, so both mean AltPlus.
inline constexpr KeyCode AltMinus = 0x8200;
inline constexpr KeyCode AltPlus = 0x8300;
// Alt-1..Alt-9, Alt-0 = 0x7800..0x8100.
constexpr KeyCode AltDigit(int digit) {
  return static_cast<KeyCode>(digit == 0 ? 0x8100 : 0x7800 + (digit - 1) * 0x100);
}
}  // namespace key

// Shift state bits that travel with a key or mouse event.
namespace modifier {
inline constexpr uint8_t Shift = 0x03;  // either shift key
inline constexpr uint8_t Ctrl = 0x04;
inline constexpr uint8_t Alt = 0x08;
}  // namespace modifier

constexpr uint8_t CharOf(KeyCode code) { return static_cast<uint8_t>(code & 0xFF); }
constexpr uint8_t ScanOf(KeyCode code) { return static_cast<uint8_t>(code >> 8); }

}  // namespace tk

namespace tk {
// The key code of a typed character (CP850 byte) as a PC keyboard delivers
// it: ASCII characters carry their key's scan code (so the main keyboard's
// "+" is 0x0D2B, not the keypad's 0x4E2B), other characters scan code 0.
KeyCode KeyCodeOfCharacter(uint8_t character);
}  // namespace tk
