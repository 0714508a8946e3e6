// The small byte rules of the store: the change-detection CRC, the entry
// cipher and the national upper case.
#include <gtest/gtest.h>

#include <string>

#include "store/entry_cipher.h"
#include "codepage/national_upper_case.h"
#include "store/text_crc.h"

namespace velmo::store {
namespace {

TEST(TextCrc, IsCrc32WithoutTheFinalInversion) {
  EXPECT_EQ(TextCrc(""), 0xFFFFFFFFu);
  // The standard check value of "123456789" is 0xCBF43926 after inversion.
  EXPECT_EQ(TextCrc("123456789"), ~0xCBF43926u);
  EXPECT_NE(TextCrc("Tag\r\n"), TextCrc("Tag\n\r"));
}

TEST(EntryCipher, RepeatsTheKeyAndUndoesItself) {
  std::string text = "abcdef";
  EntryCipher(reinterpret_cast<uint8_t*>(text.data()), text.size(), "\x01\x02");
  EXPECT_EQ(text, std::string("\x60\x60\x62\x66\x64\x64"));
  EntryCipher(reinterpret_cast<uint8_t*>(text.data()), text.size(), "\x01\x02");
  EXPECT_EQ(text, "abcdef");

  std::string single = "xxxx";
  EntryCipher(reinterpret_cast<uint8_t*>(single.data()), single.size(), "A");
  EXPECT_EQ(single, std::string(4, static_cast<char>('x' ^ 'A')));

  std::string unchanged = "offen";
  EntryCipher(reinterpret_cast<uint8_t*>(unchanged.data()), unchanged.size(), "");
  EXPECT_EQ(unchanged, "offen");
}

TEST(NationalUpperCase, ChangesOnlyAsciiLettersAndTheThreeUmlauts) {
  for (int byte = 0; byte < 256; ++byte) {
    uint8_t expected = static_cast<uint8_t>(byte);
    if (byte >= 'a' && byte <= 'z') expected = static_cast<uint8_t>(byte - 32);
    if (byte == 0x84) expected = 0x8E;  // ä
    if (byte == 0x94) expected = 0x99;  // ö
    if (byte == 0x81) expected = 0x9A;  // ü
    EXPECT_EQ(NationalUpperCase(static_cast<uint8_t>(byte)), expected) << byte;
  }
  // ß (0xE1) and é (0x82) stay as they are.
  EXPECT_EQ(NationalUpperCase(std::string("stra\xE1"
                                          "e \x82t\x84")),
            "STRA\xE1"
            "E \x82T\x8E");
}

}  // namespace
}  // namespace velmo::store
