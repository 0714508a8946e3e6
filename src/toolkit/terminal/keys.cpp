/*
 * Gives a typed byte the PC key code that a US keyboard would produce. kCharacterScans maps both
 * the unshifted and the shifted character of each key to its scan code. The scan code is placed
 * above the byte.
 */
#include "toolkit/terminal/keys.h"

namespace tk {
namespace {

// Scan codes of the US PC keyboard's character keys, by unshifted and shifted
// character.
struct CharacterScan {
  char unshifted;
  char shifted;
  uint8_t scan;
};

// The space key lists ' ' twice because it has no shifted character.
constexpr CharacterScan kCharacterScans[] = {
    {'1', '!', 0x02}, {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05},
    {'5', '%', 0x06}, {'6', '^', 0x07}, {'7', '&', 0x08}, {'8', '*', 0x09},
    {'9', '(', 0x0A}, {'0', ')', 0x0B}, {'-', '_', 0x0C}, {'=', '+', 0x0D},
    {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12}, {'r', 'R', 0x13},
    {'t', 'T', 0x14}, {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19}, {'[', '{', 0x1A}, {']', '}', 0x1B},
    {'a', 'A', 0x1E}, {'s', 'S', 0x1F}, {'d', 'D', 0x20}, {'f', 'F', 0x21},
    {'g', 'G', 0x22}, {'h', 'H', 0x23}, {'j', 'J', 0x24}, {'k', 'K', 0x25},
    {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28}, {'`', '~', 0x29},
    {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30}, {'n', 'N', 0x31}, {'m', 'M', 0x32},
    {',', '<', 0x33}, {'.', '>', 0x34}, {'/', '?', 0x35}, {' ', ' ', 0x39},
};

}  // namespace

KeyCode KeyCodeOfCharacter(uint8_t character) {
  for (const CharacterScan& entry : kCharacterScans) {
    // Either character of a key matches, so 'a' and 'A' share scan 0x1E.
    if (static_cast<uint8_t>(entry.unshifted) == character ||
        static_cast<uint8_t>(entry.shifted) == character) {
      // The character stays as given, so 'A' becomes 0x1E41 and '+' becomes 0x0D2B.
      return static_cast<KeyCode>((entry.scan << 8) | character);
    }
  }
  // Control bytes and bytes above 0x7F get scan code 0, and the code equals the byte.
  return character;
}

}  // namespace tk
