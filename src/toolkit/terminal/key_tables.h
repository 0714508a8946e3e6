// The tables behind KeyDecoder: which escape sequence and which control
// character is which PC key, with the codes a PC keyboard gives for each
// key alone and with Shift, Ctrl or Alt.
#pragma once

#include <cstdint>

#include "toolkit/terminal/terminal.h"

namespace tk::key_tables {

// How a sequence starts: "ESC [", "ESC O", or the Linux console's "ESC [ [".
enum class Introducer : uint8_t { Csi, Ss3, LinuxConsole };

// The key of a sequence: "ESC [ number ~" when final_byte is '~', else the
// final byte alone decides ("ESC [ 1 ; 5 A", "ESC O P", "ESC O k").
// `modifiers` are those the parameters gave. False for no known key.
bool LookUpSequence(Introducer introducer, char final_byte, int number, uint8_t modifiers, KeyInput& key);

// A control character (below 0x20, or DEL) as a key; `alt` when it came
// after an ESC.
KeyInput ControlKey(uint8_t byte, bool alt);

// Alt plus a printable ASCII character: letters give their key's scan code,
// digits the PC's Alt-digit codes.
KeyCode AltCodeOfCharacter(uint8_t character);

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta as Alt).
uint8_t ModifiersOfParameter(int parameter);

}  // namespace tk::key_tables
