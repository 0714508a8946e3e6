/*
 * Small helpers over CP850 hot-key texts: measuring them, finding the marked letter and testing
 * whether a key chooses it.
 */
#include "toolkit/core/text.h"

namespace tk {

int HotTextWidth(std::string_view text) {
  int width = 0;
  // Every '~' is left out of the count wherever it stands: "~O~k" is 2 cells.
  for (char ch : text) {
    if (ch != '~') ++width;
  }
  return width;
}

uint8_t HotKeyOf(std::string_view text) {
  if (text.size() == 1 && static_cast<uint8_t>(text[0]) == kSystemMenuHotKey) return kSystemMenuHotKey;
  size_t mark = text.find('~');
  // Only the first '~' counts, and a '~' at the very end gives 0.
  if (mark == std::string_view::npos || mark + 1 >= text.size()) return 0;
  return UpperCaseOf(static_cast<uint8_t>(text[mark + 1]));
}

uint8_t UpperCaseOf(uint8_t character) {
  if (character >= 'a' && character <= 'z') return static_cast<uint8_t>(character - 'a' + 'A');
  switch (character) {
    case 0x84: return 0x8E;  // ä
    case 0x94: return 0x99;  // ö
    case 0x81: return 0x9A;  // ü
    default: return character;
  }
}

KeyCode AltKeyOf(uint8_t character) {
  static constexpr KeyCode kLetters[26] = {
      key::AltA, key::AltB, key::AltC, key::AltD, key::AltE, key::AltF, key::AltG,
      key::AltH, key::AltI, key::AltJ, key::AltK, key::AltL, key::AltM, key::AltN,
      key::AltO, key::AltP, key::AltQ, key::AltR, key::AltS, key::AltT, key::AltU,
      key::AltV, key::AltW, key::AltX, key::AltY, key::AltZ};
  uint8_t upper = UpperCaseOf(character);
  // Letters go through UpperCaseOf first, so 'o' and 'O' both give key::AltO.
  if (upper >= 'A' && upper <= 'Z') return kLetters[upper - 'A'];
  if (upper >= '0' && upper <= '9') return key::AltDigit(upper - '0');
  // The system menu's title, the glyph 0xF0, is reached with Alt-Space.
  if (upper == kSystemMenuHotKey) return key::AltSpace;
  return 0;
}

bool KeyMatchesHotKey(KeyCode key, uint8_t hot, bool plain_letter_too) {
  if (hot == 0 || key == 0) return false;
  KeyCode alt = AltKeyOf(hot);
  if (alt != 0 && key == alt) return true;
  if (!plain_letter_too) return false;
  uint8_t character = CharOf(key);
  // Bytes below 0x20 never count as a plain letter. With hot 'O', Alt-O always matches, and 'o'
  // matches when plain_letter_too is set.
  return character >= 0x20 && UpperCaseOf(character) == hot;
}

}  // namespace tk
