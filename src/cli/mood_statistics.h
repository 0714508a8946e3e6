// The figures of the stats command, worked out from the days that have an
// entry (a record with a text length above 0, as the lists count).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "store/calendar.h"

namespace velmo::cli {

struct MoodDay {
  store::Date date;
  int mood = 0;
};

struct MoodFigures {
  int days = 0;        // days with an entry
  long mood_sum = 0;
  int longest_run = 0;  // consecutive days with an entry
};

// `days` in date order. Runs stay within their year on each year's figures
// and may cross year ends in the figures of all years.
struct MoodSummary {
  std::map<int, MoodFigures> years;
  MoodFigures all;
};
MoodSummary SummariseMoods(const std::vector<MoodDay>& days);

// Days and mood sum of each month 1..12 (index 0 unused).
std::vector<MoodFigures> MonthFigures(const std::vector<MoodDay>& days_of_year);

// The average with one decimal and a decimal comma ("1,5", "-0,3"); "–"
// without days.
std::string AverageMood(const MoodFigures& figures);

// The table of every year and of all years.
std::string YearsTable(const MoodSummary& summary);

// The year in moods: a row per month from the first to the last month with
// an entry, one column per day, each day with an entry one character of a
// seven-step scale whose height grows with the mood; with `colours` the
// character is also drawn in its step's 256-colour shade, from blue (-10)
// through grey (0) to orange (+10). Behind each row the month's days and
// average mood, below them the year's, then the whole scale as a legend:
// at most 19 lines.
std::string YearPicture(int year, const std::vector<MoodDay>& days_of_year, bool colours);

// The 256-colour index of the shade of a mood's step.
int MoodColour(int mood);

// The one-character scale: the character of a mood (UTF-8).
std::string_view MoodCharacter(int mood);

}  // namespace velmo::cli
