#include "tools/manual_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/line_reader.h"

namespace velmo {
namespace {

constexpr int kScreenWidth = 80;  // wraps at 78

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size() - 1;
    lines.push_back(text.substr(start, end - start + 1));
    start = end + 1;
  }
  return lines;
}

// "wort001 wort002 ..." : words of 7 letters and a blank.
std::string Words(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    char word[16];
    snprintf(word, sizeof word, "wort%03d", i);
    if (i > 1) text += ' ';
    text += word;
  }
  return text;
}

TEST(ManualTextTest, LongLineBreaksAtTheLastBlankWithinTheWidth) {
  std::string line = Words(25);  // 199 characters
  line += "x";
  ASSERT_EQ(line.size(), 200u);
  ManualText manual = ConvertManual(line + "\r\n", kScreenWidth);
  // Ten words take 79 columns, so nine (71 and the blank) fit into 78.
  std::vector<std::string> expected = {Words(9) + "\n", Words(18).substr(72) + "\n",
                                       Words(25).substr(144) + "x\n"};
  EXPECT_EQ(Lines(manual.text), expected);
  EXPECT_EQ(manual.lines, 3);
  EXPECT_EQ(manual.width, 72);
}

TEST(ManualTextTest, RunWithoutBlankIsCutAfterTheWidth) {
  std::string run(100, 'a');
  ManualText manual = ConvertManual(run + "\r\nok\r\n", kScreenWidth);
  std::vector<std::string> expected = {std::string(78, 'a') + "\n", std::string(22, 'a') + "\n",
                                       "ok\n"};
  EXPECT_EQ(Lines(manual.text), expected);
  EXPECT_EQ(manual.lines, 3);
  EXPECT_EQ(manual.width, 79);  // the LF counts
  // The width follows the screen.
  EXPECT_EQ(Lines(ConvertManual(run + "\r\n", 42).text)[0], std::string(40, 'a') + "\n");
}

TEST(ManualTextTest, LineEndsTabsAndFormFeeds) {
  struct Case {
    std::string file;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"\tA\tB\r\n", {"        A        B\n"}},
      {"\fSeite 2\r\n\fnicht am Anfang\f\r\n", {" Seite 2\n", " nicht am Anfang\f\n"}},
      // CR LF and LF CR are one break each; an empty line stays.
      {"eins\r\n\r\nzwei\n\rdrei\r\n", {"eins\n", "\n", "zwei\n", "drei\n"}},
      // The last line needs no break; a closing Ctrl-Z is no text.
      {"eins\r\nzwei", {"eins\n", "zwei\n"}},
      {"eins\r\nzwei\r\n\x1A", {"eins\n", "zwei\n"}},
      // A NUL ends a line like CR.
      {std::string("a\0b\r\n", 5), {"a\n", "b\n"}},
  };
  for (const Case& c : cases) {
    ManualText manual = ConvertManual(c.file, kScreenWidth);
    EXPECT_EQ(Lines(manual.text), c.lines) << c.file;
    EXPECT_EQ(manual.lines, static_cast<int>(c.lines.size())) << c.file;
  }
}

TEST(ManualTextTest, LfOnlyFileIsTakenAsItIs) {
  std::string file = "\tEingerückt\n" + std::string(120, 'z') + "\n\nEnde\n";
  ManualText manual = ConvertManual(file, kScreenWidth);
  EXPECT_EQ(manual.text, file);
  EXPECT_EQ(manual.lines, 4);
  EXPECT_EQ(manual.width, 78);
}

TEST(ManualTextTest, CapacityCountsEightBlanksPerTabAndStopsAtTheViewsLimit) {
  EXPECT_EQ(ManualCapacity("ab\tc"), 4u + 8u);
  EXPECT_EQ(ManualCapacity(std::string(70000, 'x')), kManualViewCapacity);

  // A wrapped file larger than the view is cut where the buffer is full.
  std::string line = std::string(60, 'w') + "\r\n";
  std::string file;
  while (file.size() < 70000) file += line;
  ManualText manual = ConvertManual(file, kScreenWidth);
  EXPECT_EQ(manual.text.size(), kManualViewCapacity);
  EXPECT_EQ(manual.text.substr(0, 61), std::string(60, 'w') + "\n");
  // 1074 whole lines and the start of one more; nothing beyond is counted.
  EXPECT_EQ(manual.lines, 1075);

  // Unwrapped, the first bytes that fit are shown.
  std::string plain(70000, 'p');
  plain[10] = '\n';
  ManualText unwrapped = ConvertManual(plain, kScreenWidth);
  EXPECT_EQ(unwrapped.text.size(), kManualViewCapacity);
  EXPECT_EQ(unwrapped.lines, 1);
}

TEST(LineReaderTest, PiecesOf128AndCtrlZAtTheEndOfALoadOnly) {
  std::string file = std::string(300, 'a') + "\r\n";
  LineReader reader(file);
  EXPECT_EQ(reader.ReadPiece().size(), 128u);
  EXPECT_FALSE(reader.EndOfLine());
  EXPECT_EQ(reader.ReadPiece().size(), 128u);
  EXPECT_EQ(reader.ReadPiece().size(), 44u);
  EXPECT_TRUE(reader.EndOfLine());
  EXPECT_TRUE(reader.EndOfFile());

  // A Ctrl-Z that closes the first 8192-byte load is dropped; one inside a
  // load is text.
  std::string loads = std::string(8191, 'b');
  loads += '\x1A';
  loads +=
      "c\x1A"
      "d\r\n";
  LineReader split(loads);
  std::string line;
  while (!split.EndOfFile()) line += split.ReadPiece(200);
  EXPECT_EQ(line, std::string(8191, 'b') +
                      "c\x1A"
                      "d");
}

}  // namespace
}  // namespace velmo

namespace velmo {
namespace {

// Files of line breaks, blanks, tabs, form feeds, NULs and Ctrl-Z in every
// mix, converted at several screen widths: whatever the bytes, the text
// stays within the capacity, holds no CR or TAB, and its lines and width
// are what the limits say.
TEST(ManualTextTest, AnyBytesGiveConsistentLimits) {
  const char alphabet[] = {'a', 'b', ' ', '\r', '\n', '\t', '\f', '\0', '\x1A', '\x84'};
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 300; ++round) {
    std::string file(next() % 600, 'a');
    for (char& c : file) c = alphabet[next() % sizeof alphabet];
    if (round % 2 == 0) file += '\r';  // keep both kinds of file
    for (int screen_width : {3, 12, 80, 300}) {
      ManualText manual = ConvertManual(file, screen_width);
      SCOPED_TRACE("round " + std::to_string(round) + " width " + std::to_string(screen_width));
      ASSERT_LE(manual.text.size(), ManualCapacity(file));
      if (file.find('\r') == std::string::npos) continue;
      EXPECT_EQ(manual.text.find_first_of(std::string("\r\t", 2)), std::string::npos);
      // A line cut by the capacity has no LF.
      int breaks = static_cast<int>(std::count(manual.text.begin(), manual.text.end(), '\n'));
      bool cut = !manual.text.empty() && manual.text.back() != '\n';
      EXPECT_EQ(manual.lines, breaks + (cut ? 1 : 0));
      int widest = 0;
      for (const std::string& line : Lines(manual.text)) {
        widest = std::max(widest, static_cast<int>(line.size()));
        EXPECT_LE(static_cast<int>(line.size()), std::max(screen_width - 2, 1) + 1);
      }
      EXPECT_EQ(manual.width, widest);
    }
  }
}

}  // namespace
}  // namespace velmo
