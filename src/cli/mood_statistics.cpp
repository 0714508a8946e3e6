/*
 * Works out mood figures from dated moods and lays them out as aligned text. SummariseMoods folds
 * a date-ordered list into per-year and overall counts, sums and longest runs, and MonthFigures
 * does the same per month. YearsTable and YearPicture turn these figures into columns, with
 * AverageMood formatting every average. The picture draws each day as one glyph of a seven-step
 * scale, chosen by ScaleStep, so MoodCharacter and MoodColour always agree on a mood's step.
 */
#include "cli/mood_statistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "store/store_format.h"

namespace velmo::cli {
namespace {

// Index 0 is empty so that a month number 1..12 indexes its name directly.
constexpr std::array<std::string_view, 13> kMonthShort = {
    "", "Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

// Seven steps of three moods each, from the lowest to the highest.
constexpr std::array<std::string_view, 7> kScale = {"▁", "▂", "▃", "▄", "▅", "▆", "▇"};
constexpr std::string_view kNoEntry = "·";

// Every byte that is not a UTF-8 continuation byte (10xxxxxx) counts as a column. "Mär" is 4 bytes
// and 3 columns, so padding it to 6 adds 3 blanks; a text wider than `width` is kept whole.
std::string Padded(std::string_view text, size_t width, bool right) {
  // Every text here is ASCII but for the umlaut of "März"/"Mär" (two bytes,
  // one column).
  size_t columns = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
  }
  std::string padding(columns < width ? width - columns : 0, ' ');
  return right ? padding + std::string(text) : std::string(text) + padding;
}

// A day extends the run only when it is the day after `previous`. A gap, a repeated date or, with
// `same_year_only`, a change of year starts a new run of 1; a `previous` of 0 means no day yet.
void AddToRun(const store::Date& date, store::DayNumber& previous, int& run, int& longest,
              bool same_year_only, int& previous_year) {
  const store::DayNumber number = store::DayNumberOf(date);
  const bool continues =
      previous != 0 && number == previous + 1 && (!same_year_only || date.year == previous_year);
  run = continues ? run + 1 : 1;
  if (run > longest) longest = run;
  previous = number;
  previous_year = date.year;
}

}  // namespace

MoodSummary SummariseMoods(const std::vector<MoodDay>& days) {
  MoodSummary summary;
  store::DayNumber previous_all = 0, previous_year_day = 0;
  int run_all = 0, run_year = 0, year_of_all = 0, year_of_year = 0;
  for (const MoodDay& day : days) {
    // The year runs share one previous-day and run counter, which the same-year rule restarts at
    // each new year.
    MoodFigures& year = summary.years[day.date.year];
    ++year.days;
    year.mood_sum += day.mood;
    AddToRun(day.date, previous_year_day, run_year, year.longest_run, true, year_of_year);
    ++summary.all.days;
    summary.all.mood_sum += day.mood;
    AddToRun(day.date, previous_all, run_all, summary.all.longest_run, false, year_of_all);
  }
  return summary;
}

std::vector<MoodFigures> MonthFigures(const std::vector<MoodDay>& days_of_year) {
  std::vector<MoodFigures> months(13);
  for (const MoodDay& day : days_of_year) {
    ++months[static_cast<size_t>(day.date.month)].days;
    months[static_cast<size_t>(day.date.month)].mood_sum += day.mood;
  }
  return months;
}

std::string AverageMood(const MoodFigures& figures) {
  if (figures.days == 0) return "–";
  // The sign is written separately because the integer part of a small negative is 0. A sum of -1
  // over 3 days gives -3.33, rounded to -3 tenths, printed "-0,3"; a sum of 7 over 2 days gives 35
  // tenths, printed "3,5".
  const long tenths = std::lround(static_cast<double>(figures.mood_sum) * 10.0 / figures.days);
  std::string text = tenths < 0 ? "-" : "";
  text += std::to_string(std::labs(tenths) / 10) + "," + std::to_string(std::labs(tenths) % 10);
  return text;
}

std::string YearsTable(const MoodSummary& summary) {
  std::string out = "Jahr    Tage  Stimmung  längste Folge\n";
  auto row = [&](std::string_view label, const MoodFigures& figures) {
    // The widths 4, 8, 10 and 15 line up under the header; std::map yields the years in ascending
    // order.
    out += Padded(label, 4, false) + Padded(std::to_string(figures.days), 8, true) +
           Padded(AverageMood(figures), 10, true) +
           Padded(std::to_string(figures.longest_run), 15, true) + "\n";
  };
  for (const auto& [year, figures] : summary.years) row(std::to_string(year), figures);
  row("Alle", summary.all);
  return out;
}

namespace {

// The step of the seven-step scale a mood falls in: -10..-8, -7..-5,
// -4..-2, -1..1, 2..4, 5..7, 8..10.
size_t ScaleStep(int mood) {
  // The mood is clamped into the mood range, shifted by 10 and cut into threes: 1 gives 11/3 = 3,
  // -2 gives 8/3 = 2, and 10 gives 20/3 = 6.
  const int clamped = std::max(store::kMinMood, std::min(store::kMaxMood, mood));
  return static_cast<size_t>((clamped + 10) / 3);
}

// Blue through grey to orange: two hues that eyes without red or without
// green receptors still tell apart, each darker towards its end.
constexpr std::array<int, 7> kScaleColours = {27, 33, 111, 246, 222, 214, 202};

std::string Coloured(int colour, std::string_view glyph) {
  return "\x1b[38;5;" + std::to_string(colour) + "m" + std::string(glyph) + "\x1b[0m";
}

// A mood's cell: its height glyph, in its colour when `colours`.
std::string Cell(int mood, bool colours) {
  if (!colours) return std::string(MoodCharacter(mood));
  return Coloured(MoodColour(mood), MoodCharacter(mood));
}

}  // namespace

int MoodColour(int mood) { return kScaleColours[ScaleStep(mood)]; }

std::string_view MoodCharacter(int mood) { return kScale[ScaleStep(mood)]; }

std::string YearPicture(int year, const std::vector<MoodDay>& days_of_year, bool colours) {
  // Holds pointers into days_of_year by month and day, so a repeated date keeps its last entry.
  // The month bounds start outside 1..12, so the first day sets both.
  std::array<std::array<const MoodDay*, 32>, 13> cells{};
  int first_month = 13, last_month = 0;
  for (const MoodDay& day : days_of_year) {
    cells[static_cast<size_t>(day.date.month)][static_cast<size_t>(day.date.day)] = &day;
    first_month = std::min(first_month, day.date.month);
    last_month = std::max(last_month, day.date.month);
  }
  std::string out = "Stimmungen " + std::to_string(year) + "\n\n";
  if (days_of_year.empty()) {
    return out + "In diesem Jahr ist kein Eintrag gespeichert.\n";
  }
  // One row per month from the first to the last with an entry, the month's
  // figures behind its days, so that the year and its legend fit 24 rows.
  out += "      1        10        20        30         Tage  Stimmung\n";
  const std::vector<MoodFigures> months = MonthFigures(days_of_year);
  MoodFigures year_figures;
  for (int month = first_month; month <= last_month; ++month) {
    out += Padded(kMonthShort[static_cast<size_t>(month)], 6, false);
    const int length = store::MonthLength(month, year);
    // Every row gets 31 columns, with blanks past the month's length, so the figures behind the
    // rows line up. Months without entries that lie between the first and last month get a row of
    // dots.
    for (int day = 1; day <= 31; ++day) {
      const MoodDay* entry = cells[static_cast<size_t>(month)][static_cast<size_t>(day)];
      if (day > length) {
        out += ' ';
      } else if (!entry) {
        out += kNoEntry;
      } else {
        out += Cell(entry->mood, colours);
      }
    }
    const MoodFigures& figures = months[static_cast<size_t>(month)];
    year_figures.days += figures.days;
    year_figures.mood_sum += figures.mood_sum;
    out += Padded(std::to_string(figures.days), 8, true) +
           Padded(AverageMood(figures), 10, true) + "\n";
  }
  // The 37 columns cover the 6-column month label and the 31 day columns. Every month with an
  // entry has a row, so these totals are the whole year's.
  out += Padded("Jahr", 37, false) + Padded(std::to_string(year_figures.days), 8, true) +
         Padded(AverageMood(year_figures), 10, true) + "\n\n";
  // The whole scale, each step as the picture shows it.
  const std::array<std::string_view, 7> ranges = {"-10 bis -8", "-7 bis -5", "-4 bis -2",
                                                  "-1 bis +1",  "+2 bis +4", "+5 bis +7",
                                                  "+8 bis +10"};
  // Each value lies inside its step, so each legend cell looks like that step's days.
  const std::array<int, 7> moods = {-10, -7, -4, 0, 2, 5, 8};
  out += "Skala: ";
  for (size_t step = 0; step < 7; ++step) {
    if (step == 4) out += "\n       ";
    if (step != 0 && step != 4) out += "  ";
    out += Cell(moods[step], colours) + " " + std::string(ranges[step]);
  }
  out += "  " + std::string(kNoEntry) + " kein Eintrag\n";
  return out;
}

}  // namespace velmo::cli
