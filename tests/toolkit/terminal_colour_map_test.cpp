/*
 * Checks how a PC text attribute byte is turned into a terminal cell style when 16, 8 or no
 * colours can be used, and how many colours a terminal's colour and pair counts allow.
 * StyleOfAttribute gives a pair index plus bold, reverse and underline flags, and ColoursOfPair
 * reads back the foreground and background of that pair. Each test therefore goes from attribute
 * to pair to colours, splitting the attribute into a low foreground nibble and a high background
 * nibble.
 */
#include "toolkit/terminal/colour_map.h"

#include <gtest/gtest.h>

#include <set>

namespace tk {
namespace {

// PC order to ANSI order, written out once more by hand as the reference.
int Ansi(int pc) {
  static const int kTable[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // pc must be 0 to 15; the callers pass a nibble, so the index stays inside the table.
  return kTable[pc];
}

// With 16 colours no flag is needed, so every attribute must own a pair below ColourPairCount(16).
TEST(ColourMap, SixteenColoursGiveEveryAttributeItsOwnPair) {
  std::set<int> pairs;
  for (int attribute = 0; attribute < 256; ++attribute) {
    CellStyle style = StyleOfAttribute(static_cast<uint8_t>(attribute), 16);
    ASSERT_GE(style.pair, 0) << attribute;
    ASSERT_LT(style.pair, ColourPairCount(16)) << attribute;
    EXPECT_FALSE(style.bold || style.reverse || style.underline) << attribute;
    int foreground = -1;
    int background = -1;
    ColoursOfPair(style.pair, 16, foreground, background);
    // For example, attribute 0x1E expects foreground Ansi(0xE) = 11 and background Ansi(1) = 4.
    EXPECT_EQ(foreground, Ansi(attribute & 0x0F)) << "attribute " << attribute;
    EXPECT_EQ(background, Ansi(attribute >> 4)) << "attribute " << attribute;
    pairs.insert(style.pair);
  }
  // 256 distinct pairs show that no two attributes share one.
  EXPECT_EQ(pairs.size(), 256u);
  // The terminal's own pair 0 is white on black, the PC's 0x07.
  EXPECT_EQ(StyleOfAttribute(0x07, 16).pair, 0);
}

// With 8 colours a bright foreground keeps its base colour and becomes bold; a bright background
// only loses its brightness. For 0x9E, foreground nibble 0xE is ANSI 11, shown as 3 plus bold, and
// background nibble 9 is ANSI 12, shown as 4.
TEST(ColourMap, EightColoursShowBrightForegroundsBold) {
  struct Case {
    uint8_t attribute;
    int foreground, background;
    bool bold;
  } cases[] = {
      {0x07, 7, 0, false}, {0x0F, 7, 0, true},  {0x1F, 7, 4, true},
      {0x4E, 3, 1, true},  {0x70, 0, 7, false}, {0x9E, 3, 4, true},  // bright blue background: blue
      {0x00, 0, 0, false},
  };
  for (const Case& test : cases) {
    CellStyle style = StyleOfAttribute(test.attribute, 8);
    ASSERT_LT(style.pair, ColourPairCount(8)) << int{test.attribute};
    int foreground = -1;
    int background = -1;
    ColoursOfPair(style.pair, 8, foreground, background);
    EXPECT_EQ(foreground, test.foreground) << "attribute " << int{test.attribute};
    EXPECT_EQ(background, test.background) << "attribute " << int{test.attribute};
    EXPECT_EQ(style.bold, test.bold) << "attribute " << int{test.attribute};
  }
}

// Without colours every style uses pair 0. As the cases show, 0x71 is reverse only, so reverse
// takes the place of underline.
TEST(ColourMap, MonochromeUsesReverseBoldAndUnderline) {
  struct Case {
    uint8_t attribute;
    bool bold, reverse, underline;
  } cases[] = {
      {0x07, false, false, false}, {0x0F, true, false, false}, {0x70, false, true, false},
      {0x01, false, false, true},  {0x09, true, false, true},  {0x71, false, true, false},
  };
  for (const Case& test : cases) {
    CellStyle style = StyleOfAttribute(test.attribute, 0);
    EXPECT_EQ(style.pair, 0) << int{test.attribute};
    EXPECT_EQ(style.bold, test.bold) << "attribute " << int{test.attribute};
    EXPECT_EQ(style.reverse, test.reverse) << "attribute " << int{test.attribute};
    EXPECT_EQ(style.underline, test.underline) << "attribute " << int{test.attribute};
  }
}

// Sixteen colours need a pair for each of 16 x 16 combinations; 64 pairs are enough for 8 colours,
// 8 pairs are not, and the result is then 0.
TEST(ColourMap, ColourCountFollowsWhatTheTerminalCanPair) {
  EXPECT_EQ(UsableColourCount(256, 65536), 16);
  EXPECT_EQ(UsableColourCount(16, 256), 16);
  EXPECT_EQ(UsableColourCount(16, 64), 8);  // too few pairs for 16 x 16
  EXPECT_EQ(UsableColourCount(8, 64), 8);
  EXPECT_EQ(UsableColourCount(8, 8), 0);
  EXPECT_EQ(UsableColourCount(0, 0), 0);
}

}  // namespace
}  // namespace tk
