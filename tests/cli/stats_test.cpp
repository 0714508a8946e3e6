#include <gtest/gtest.h>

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
  ParsedCommandLine parsed = ParseCommandLine(arguments, velmo::testing::TestFiles());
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

TEST(StatsTest, TheYearInMoodsWithAScaleWithoutColours) {
  SeededJournal journal;
  SeedKnownYear(journal);
  CommandOutcome outcome = Stats(journal, {"1996"});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  const std::string& out = outcome.out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  auto row = [&](const std::string& start) {
    size_t at = out.find("\n" + start);
    EXPECT_NE(at, std::string::npos) << start << "\n" << out;
    return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
  };
  // February of a leap year has 29 columns, April 30.
  EXPECT_EQ(row("Feb"), "Feb   " + std::string() +
                            "···························▁▄");
  EXPECT_EQ(row("Mär"), "Mär   ▇▆·······▅▇····················");
  EXPECT_EQ(row("Apr"), "Apr   ······························");
  EXPECT_EQ(row("Dez"), "Dez   ·····························▄▃");
  EXPECT_NE(out.find("Skala: ▁ -10 bis -8"), std::string::npos);
  EXPECT_EQ(row("Februar"), "Februar        2      -5,0");
  EXPECT_EQ(row("März"), "März           4       6,8");
  EXPECT_EQ(row("Januar"), "Januar         0         –");
}

TEST(StatsTest, TheYearInMoodsInColours) {
  SeededJournal journal;
  SeedKnownYear(journal);
  CommandOutcome outcome = Stats(journal, {"1996"}, /*colours=*/true);
  const std::string& out = outcome.out;
  size_t march = out.find("\nMär");
  ASSERT_NE(march, std::string::npos);
  std::string row = out.substr(march + 1, out.find('\n', march + 1) - march - 1);
  EXPECT_EQ(row, "Mär   \x1b[38;5;46m█\x1b[0m\x1b[38;5;" + std::to_string(MoodColour(5)) +
                     "m█\x1b[0m·······\x1b[38;5;" + std::to_string(MoodColour(3)) +
                     "m█\x1b[0m\x1b[38;5;" + std::to_string(MoodColour(9)) +
                     "m█\x1b[0m····················");
  EXPECT_NE(out.find("Farben:"), std::string::npos);
}

TEST(StatsTest, ColourScaleRunsFromRedThroughGreyToGreen) {
  EXPECT_EQ(MoodColour(-10), 196);  // red
  EXPECT_EQ(MoodColour(0), 102);    // grey
  EXPECT_EQ(MoodColour(10), 46);    // green
  for (int mood = -10; mood < 10; ++mood) {
    // Red falls and green rises, step by step, in the 6x6x6 cube.
    int here = MoodColour(mood) - 16, next = MoodColour(mood + 1) - 16;
    EXPECT_GE(here / 36, next / 36) << mood;
    EXPECT_LE(here / 6 % 6, next / 6 % 6) << mood;
  }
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
