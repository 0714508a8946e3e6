#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/mood_statistics.h"
#include "cli_test_support.h"
#include "support/test_environment.h"

namespace velmo::cli {
namespace {

using store::Date;
using testing::CommandOutcome;
using testing::SeededJournal;

CommandOutcome Stats(SeededJournal& journal, std::vector<std::string> arguments,
                     bool colours = false) {
  arguments.insert(arguments.begin(), "stats");
  ParsedCommandLine parsed = ParseCommandLine(arguments);
  EXPECT_TRUE(parsed.ok) << parsed.error;
  return journal.Run([&](const CommandEnvironment& e) { return RunStats(parsed.line, e); },
                     std::nullopt, colours);
}

// A known leap year: 28.2.-2.3. in a row (4 days), 10.3. alone, 30.12. and
// 31.12. in a row that goes on into 1.1. and 2.1.1997; 11.3. saved with a
// mood and no text, which the store keeps and so counts like any day.
void SeedKnownYear(SeededJournal& journal) {
  journal.SetPassword(testing::kPassword);
  journal.Save({28, 2, 1996}, "a", -10, true, true);
  journal.Save({29, 2, 1996}, "b", 0, false, false);
  journal.Save({1, 3, 1996}, "c", 10, true, false);
  journal.Save({2, 3, 1996}, "d", 5, false, true);
  journal.Save({10, 3, 1996}, "e", 3, false, false);
  journal.Save({11, 3, 1996}, "", 9, false, false);  // a mood only
  journal.Save({30, 12, 1996}, "f", -1, false, false);
  journal.Save({31, 12, 1996}, "g", -2, false, false);
  journal.Save({1, 1, 1997}, "h", 1, false, false);
  journal.Save({2, 1, 1997}, "i", 0, false, false);
}

TEST(StatsTest, FiguresOfEveryYearAndOfAll) {
  SeededJournal journal;
  SeedKnownYear(journal);
  CommandOutcome outcome = Stats(journal, {});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  // 1996: 8 days, moods -10+0+10+5+3+9-1-2 = 14 -> 1,8; runs 4, 2 and 2
  // (the run of 30.12. stops at the year's end). 1997: 2 days, 0,5. All: 10
  // days, 15/10 = 1,5; the run of 30.12. to 2.1. has 4 days.
  EXPECT_EQ(outcome.out,
            "Jahr    Tage  Stimmung  längste Folge\n"
            "1996       8       1,8              4\n"
            "1997       2       0,5              2\n"
            "Alle      10       1,5              4\n");
}

TEST(StatsTest, RunsCrossYearEndsOnlyInTheFiguresOfAllYears) {
  std::vector<MoodDay> days = {{{29, 12, 1995}, 1}, {{30, 12, 1995}, 1}, {{31, 12, 1995}, 1},
                               {{1, 1, 1996}, 1},   {{2, 1, 1996}, 1},   {{5, 1, 1996}, -3}};
  MoodSummary summary = SummariseMoods(days);
  EXPECT_EQ(summary.years[1995].longest_run, 3);
  EXPECT_EQ(summary.years[1996].longest_run, 2);
  EXPECT_EQ(summary.all.longest_run, 5);
  // Averages: one decimal, decimal comma, rounded half away from zero.
  const std::pair<MoodFigures, const char*> averages[] = {
      {{1, -10, 1}, "-10,0"}, {{3, 1, 1}, "0,3"},  {{3, -1, 1}, "-0,3"}, {{20, -1, 1}, "-0,1"},
      {{40, -1, 1}, "0,0"},   {{4, 1, 1}, "0,3"},  {{0, 0, 0}, "–"},     {{2, 19, 1}, "9,5"}};
  for (const auto& [figures, expected] : averages) {
    EXPECT_EQ(AverageMood(figures), expected) << figures.mood_sum << "/" << figures.days;
  }
}

TEST(StatsTest, TheYearInMoodsFitsTwentyFourRowsWithItsLegend) {
  SeededJournal journal;
  SeedKnownYear(journal);
  CommandOutcome outcome = Stats(journal, {"1996"});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  // February to December: the months before the first day with an entry
  // are left out; shorter months end in blanks so that the figures stand
  // in one column.
  std::string expected =
      "Stimmungen 1996\n"
      "\n"
      "      1        10        20        30         Tage  Stimmung\n"
      "Feb   ···························▁▄  " "       2      -5,0\n"
      "Mär   ▇▆·······▅▇····················       4       6,8\n"
      "Apr   ······························ " "       0         –\n";
  EXPECT_EQ(outcome.out.substr(0, expected.size()), expected);
  EXPECT_NE(outcome.out.find(std::string("\nDez   ·····························▄▃       2      -1,5\n") +
                             "Jahr" + std::string(33, ' ') + "       8       1,8\n\n" +
                             "Skala: ▁ -10 bis -8  ▂ -7 bis -5  ▃ -4 bis -2  ▄ -1 bis +1\n"
                             "       ▅ +2 bis +4  ▆ +5 bis +7  ▇ +8 bis +10  · kein Eintrag\n"),
            std::string::npos)
      << outcome.out;
  EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(outcome.out.find("Jan"), std::string::npos);
  // Title, empty line, heading, 11 months, the year, empty line, 2 lines
  // of legend; a whole year stays within 19.
  EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 18);

  SeededJournal whole;
  whole.Save({1, 1, 2001}, "a", 1, false, false);
  whole.Save({31, 12, 2001}, "b", 1, false, false);
  CommandOutcome year = Stats(whole, {"2001"});
  EXPECT_LE(std::count(year.out.begin(), year.out.end(), '\n'), 19) << year.out;
  EXPECT_NE(year.out.find("\nJan   ▄"), std::string::npos) << year.out;

  CommandOutcome empty = Stats(whole, {"2002"});
  EXPECT_EQ(empty.code, kExitDone);
  EXPECT_EQ(empty.out, "Stimmungen 2002\n\nIn diesem Jahr ist kein Eintrag gespeichert.\n");
}

// In colours each day keeps its height glyph and gets its step's colour;
// the legend shows every step the same way.
TEST(StatsTest, TheYearInMoodsInColoursKeepsTheHeights) {
  SeededJournal journal;
  SeedKnownYear(journal);
  CommandOutcome outcome = Stats(journal, {"1996"}, /*colours=*/true);
  const std::string& out = outcome.out;
  auto cell = [](int mood) {
    return "\x1b[38;5;" + std::to_string(MoodColour(mood)) + "m" +
           std::string(MoodCharacter(mood)) + "\x1b[0m";
  };
  EXPECT_NE(out.find("\nMär   " + cell(10) + cell(5) + "·······" + cell(3) + cell(9) +
                     "····················       4       6,8\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Skala: " + cell(-10) + " -10 bis -8  " + cell(-7) + " -7 bis -5  " +
                     cell(-4) + " -4 bis -2  " + cell(0) + " -1 bis +1\n       " + cell(2) +
                     " +2 bis +4  " + cell(5) + " +5 bis +7  " + cell(8) +
                     " +8 bis +10  · kein Eintrag\n"),
            std::string::npos)
      << out;
}

// Blue through grey to orange: blue falls and red rises step by step in
// the 6x6x6 cube, each step its own colour, the middle a grey.
TEST(StatsTest, ColourScaleRunsFromBlueThroughGreyToOrange) {
  auto rgb = [](int colour) {
    if (colour >= 232) {
      const int grey = (colour - 232) * 5 / 23;
      return std::array<int, 3>{grey, grey, grey};
    }
    colour -= 16;
    return std::array<int, 3>{colour / 36, colour / 6 % 6, colour % 6};
  };
  const std::array<int, 3> low = rgb(MoodColour(-10)), middle = rgb(MoodColour(0)),
                           high = rgb(MoodColour(10));
  EXPECT_GT(low[2], low[0]);    // blue
  EXPECT_GT(high[0], high[2]);  // orange: red over blue, some green
  EXPECT_EQ(middle[0], middle[2]);
  std::set<int> steps;
  for (int mood = -10; mood < 10; ++mood) {
    const std::array<int, 3> here = rgb(MoodColour(mood)), next = rgb(MoodColour(mood + 1));
    EXPECT_LE(here[0], next[0]) << mood;
    EXPECT_GE(here[2], next[2]) << mood;
    EXPECT_EQ(MoodColour(mood) == MoodColour(mood + 1), MoodCharacter(mood) == MoodCharacter(mood + 1))
        << mood;
    steps.insert(MoodColour(mood));
  }
  EXPECT_EQ(steps.size(), 7u);
  EXPECT_EQ(MoodCharacter(-10), "▁");
  EXPECT_EQ(MoodCharacter(-8), "▁");
  EXPECT_EQ(MoodCharacter(-7), "▂");
  EXPECT_EQ(MoodCharacter(0), "▄");
  EXPECT_EQ(MoodCharacter(1), "▄");
  EXPECT_EQ(MoodCharacter(2), "▅");
  EXPECT_EQ(MoodCharacter(10), "▇");
}

TEST(StatsTest, ColoursOnlyOnATerminalThatSaysSo) {
  struct Case {
    bool terminal;
    const char* term;
    const char* colorterm;
    const char* no_color;
    bool expected;
  } cases[] = {
      {true, "xterm-256color", nullptr, nullptr, true},
      {true, "tmux-256color", "", nullptr, true},
      {true, "xterm", "truecolor", nullptr, true},
      {true, "xterm", nullptr, nullptr, false},
      {true, "dumb", "", nullptr, false},
      {true, nullptr, nullptr, nullptr, false},
      {false, "xterm-256color", "truecolor", nullptr, false},
      {true, "xterm-256color", nullptr, "1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutputHas256Colours(c.terminal, c.term, c.colorterm, c.no_color), c.expected)
        << c.terminal << " " << (c.term ? c.term : "-") << " " << (c.colorterm ? c.colorterm : "-");
  }
}

TEST(StatsTest, NeedsNoPasswordAndChangesNothing) {
  SeededJournal journal;
  SeedKnownYear(journal);
  const auto before = testing::FolderState(journal.path());
  EXPECT_EQ(Stats(journal, {}).code, kExitDone);
  EXPECT_EQ(Stats(journal, {"1997"}).code, kExitDone);
  EXPECT_EQ(testing::FolderState(journal.path()), before);
}

}  // namespace
}  // namespace velmo::cli
