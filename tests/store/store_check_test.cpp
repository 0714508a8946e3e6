#include "store/store_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "store/lz_codec.h"
#include "store/store_format.h"

namespace velmo::store {
namespace {

IndexRecord Block(uint32_t offset, uint16_t length) {
  IndexRecord record;
  record.offset = offset;
  record.length = length;
  return record;
}

TEST(StoreCheckTest, BlocksOfAMonthAreJudgedByTheFileAndByEachOther) {
  constexpr auto W = BlockState::kWhole;
  constexpr auto P = BlockState::kPastEnd;
  constexpr auto R = BlockState::kRunsIntoLater;
  struct Case {
    const char* what;
    std::vector<IndexRecord> records;  // the first days of January 1995
    uint64_t size;
    std::vector<BlockState> expected;
  } cases[] = {
      {"side by side", {Block(0, 10), Block(10, 5)}, 15, {W, W}},
      {"dead space between", {Block(20, 10), Block(0, 5)}, 30, {W, W}},
      {"one byte past the end", {Block(0, 10), Block(10, 6)}, 15, {W, P}},
      {"never saved offset", {Block(kNoOffset, 3)}, 100, {P}},
      {"the earlier block runs into the later one", {Block(0, 11), Block(10, 5)}, 15, {R, W}},
      {"order in the index does not matter", {Block(10, 5), Block(0, 11)}, 15, {W, R}},
      {"a later block inside an earlier one", {Block(0, 30), Block(10, 5)}, 30, {R, W}},
      {"two records on one block", {Block(4, 6), Block(4, 6)}, 10, {W, W}},
      {"no text is never damaged", {Block(0, 0), Block(kNoOffset, 0)}, 0, {W, W}},
      {"past the end wins", {Block(0, 20), Block(10, 5)}, 15, {P, W}},
  };
  for (const Case& c : cases) {
    std::vector<IndexRecord> year(kRecordsPerYear, Block(kNoOffset, 0));
    std::copy(c.records.begin(), c.records.end(), year.begin());
    // A block of February at the same place belongs to another file.
    year[40] = Block(1, 2);
    std::vector<BlockState> states;
    for (size_t i = 0; i < c.records.size(); ++i) {
      states.push_back(JudgeBlock(year, 1995, static_cast<int>(i), c.size));
    }
    EXPECT_EQ(states, c.expected) << c.what;
  }
}

TEST(StoreCheckTest, EveryContainerTheCoderWritesDecodesAndDamageDoesNot) {
  std::mt19937 random(7);
  for (size_t length : {1u, 2u, 3u, 17u, 200u, 4096u, 8191u}) {
    std::string text(length, '\0');
    for (char& c : text) c = "abc de\r\n"[random() % 8];
    std::vector<uint8_t> container(length + 1);
    uint16_t packed = Compress(reinterpret_cast<const uint8_t*>(text.data()),
                               static_cast<uint16_t>(length), container.data());
    EXPECT_EQ(JudgeStoredBlock(container.data(), packed, true), BlockDecoding::kDecodes)
        << length;
    // Every control word saying "copy" makes the first item a reference
    // before the text's start (or garbage).
    if (packed > 4 && container[0] == 0x40) {
      container[1] = 0xFF;
      container[2] = 0xFF;
      EXPECT_EQ(JudgeStoredBlock(container.data(), packed, true), BlockDecoding::kBroken)
          << length;
    }
  }
  // "abcabcabc": three literals and a reference of offset 3, length 6;
  // with offset 9 the reference reaches before the text's start, and what
  // decodes ("abc") packs into another container.
  const uint8_t whole[] = {0x40, 0x10, 0x00, 0x61, 0x62, 0x63, 0x00, 0x33};
  const uint8_t reaching_back[] = {0x40, 0x10, 0x00, 0x61, 0x62, 0x63, 0x00, 0x93};
  EXPECT_EQ(JudgeStoredBlock(whole, sizeof whole, true), BlockDecoding::kDecodes);
  EXPECT_EQ(JudgeStoredBlock(reaching_back, sizeof reaching_back, true), BlockDecoding::kBroken);
  const uint8_t unknown_header[] = {0x23, 0x61, 0x62};
  EXPECT_EQ(JudgeStoredBlock(unknown_header, 3, true), BlockDecoding::kBroken);
  EXPECT_EQ(JudgeStoredBlock(unknown_header, 0, true), BlockDecoding::kBroken);
  // Two runs of 4111 bytes: a text the entry window could never hold.
  const uint8_t too_long[] = {0x40, 0xC0, 0x00, 0x00, 0x0F, 0xFF, 0x61, 0x00, 0x0F, 0xFF, 0x61};
  EXPECT_EQ(JudgeStoredBlock(too_long, sizeof too_long, true), BlockDecoding::kTooLong);
  std::vector<uint8_t> plain(8192, 'x');
  EXPECT_EQ(JudgeStoredBlock(plain.data(), 8191, false), BlockDecoding::kDecodes);
  EXPECT_EQ(JudgeStoredBlock(plain.data(), 8192, false), BlockDecoding::kTooLong);
}

// Containers another writer may have made: the same format, other item
// choices than this packer's. They are judged by what decoding proves, so
// they pass and give their text; damage of each kind does not pass.
TEST(StoreCheckTest, ContainersMadeByOtherChoicesDecodeAndDamageOfEachKindDoesNot) {
  using Bytes = std::vector<uint8_t>;
  auto literals = [](const std::string& text) {
    Bytes container{0x40};
    for (size_t i = 0; i < text.size(); ++i) {
      if (i % 16 == 0) container.insert(container.end(), {0x00, 0x00});
      container.push_back(static_cast<uint8_t>(text[i]));
    }
    return container;
  };
  std::string long_text;
  for (int i = 0; long_text.size() < 4000; ++i) long_text += "Heute Regen, " + std::to_string(i % 7);
  long_text.resize(4000);
  struct Valid {
    const char* what;
    Bytes container;
    std::string text;
  } valid[] = {
      {"all literals", literals("abcabcabc"), "abcabcabc"},
      // abc, then two references of three bytes where the packer takes one of six.
      {"shorter references", {0x40, 0x18, 0x00, 'a', 'b', 'c', 0x00, 0x30, 0x00, 0x30},
       "abcabcabc"},
      // A reference one byte back that overlaps its own output and a last
      // literal, where the packer writes one run item.
      {"a run as an overlapping reference", {0x40, 0x40, 0x00, 'a', 0x00, 0x1F, 'a'},
       std::string(20, 'a')},
      {"seventeen literals, a second group", literals("abcdefghijklmnopq"),
       "abcdefghijklmnopq"},
      {"4000 bytes, all literals", literals(long_text), long_text},
  };
  for (const Valid& v : valid) {
    Bytes own(v.text.size() + 1);
    const uint16_t packed = Compress(reinterpret_cast<const uint8_t*>(v.text.data()),
                                     static_cast<uint16_t>(v.text.size()), own.data());
    own.resize(packed);
    EXPECT_NE(own, v.container) << v.what << ": this packer would write it the same way";
    EXPECT_EQ(JudgeStoredBlock(v.container.data(), v.container.size(), true),
              BlockDecoding::kDecodes)
        << v.what;
    std::string text(kMaxEntryText, '\0');
    const Unpacked unpacked =
        DecompressChecked(v.container.data(), static_cast<uint16_t>(v.container.size()),
                          reinterpret_cast<uint8_t*>(text.data()), kMaxEntryText);
    EXPECT_EQ(unpacked.state, Unpacking::kWhole) << v.what;
    text.resize(unpacked.length);
    EXPECT_EQ(text, v.text) << v.what;
  }

  Bytes half_control = literals("abcdefghijklmnopq");
  half_control.pop_back();
  half_control.pop_back();  // the second group's control word cut in half
  struct Damaged {
    const char* what;
    Bytes container;
  } damaged[] = {
      {"half a control word", half_control},
      {"a reference cut off", {0x40, 0x18, 0x00, 'a', 'b', 'c', 0x00, 0x30, 0x00}},
      {"a run cut off", {0x40, 0x80, 0x00, 0x00, 0x00, 0x01}},
      {"an unknown header", {0x41, 0x00, 0x00, 'a', 'b', 'c'}},
      {"a reference before the start", {0x40, 0x40, 0x00, 'a', 0x00, 0x26}},
      {"only a control word, no text", {0x40, 0x00, 0x00}},
      {"longer than the journal reads", literals(std::string(8191, 'x'))},
  };
  for (const Damaged& d : damaged) {
    EXPECT_EQ(JudgeStoredBlock(d.container.data(), d.container.size(), true),
              BlockDecoding::kBroken)
        << d.what;
  }
}

TEST(StoreCheckTest, IndexNamesGiveTheirYear) {
  EXPECT_EQ(YearOfIndexName("VLM_1996.IDX"), 1996);
  EXPECT_EQ(YearOfIndexName("vlm_2001.idx"), 2001);
  EXPECT_FALSE(YearOfIndexName("VLM_19x6.IDX"));
  EXPECT_FALSE(YearOfIndexName("VLM_19966.IDX"));
}

}  // namespace
}  // namespace velmo::store
