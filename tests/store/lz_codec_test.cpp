#include "store/lz_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo::store {
namespace {

std::vector<uint8_t> Pack(const std::string& text) {
  std::vector<uint8_t> container(text.size() + 1);
  uint16_t length = Compress(reinterpret_cast<const uint8_t*>(text.data()),
                             static_cast<uint16_t>(text.size()), container.data());
  container.resize(length);
  return container;
}

std::string Unpack(const std::vector<uint8_t>& container) {
  std::vector<uint8_t> text(8192);
  uint16_t length = Decompress(container.data(), static_cast<uint16_t>(container.size()),
                               text.data(), 8191);
  return std::string(text.begin(), text.begin() + length);
}

TEST(LzCodec, FormatExamplesAreByteExact) {
  struct Case {
    std::string text;
    std::vector<uint8_t> container;
  } cases[] = {
      {std::string(20, 'a'), {0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 0x61}},
      {"abcabcabc", {0x40, 0x10, 0x00, 0x61, 0x62, 0x63, 0x00, 0x33}},
      {"abc", {0x80, 0x61, 0x62, 0x63}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pack(c.text), c.container) << "text: " << c.text;
    EXPECT_EQ(Unpack(c.container), c.text) << "text: " << c.text;
  }
}

}  // namespace
}  // namespace velmo::store
