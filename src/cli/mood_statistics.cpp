#include "cli/mood_statistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace velmo::cli {
namespace {

constexpr std::array<std::string_view, 13> kMonthNames = {
    "",     "Januar", "Februar", "März",      "April",   "Mai",      "Juni",
    "Juli", "August", "September", "Oktober", "November", "Dezember"};
constexpr std::array<std::string_view, 13> kMonthShort = {
    "", "Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

// Seven steps of three moods each, from the lowest to the highest.
constexpr std::array<std::string_view, 7> kScale = {"▁", "▂", "▃", "▄", "▅", "▆", "▇"};
constexpr std::string_view kNoEntry = "·";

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
  const long tenths = std::lround(static_cast<double>(figures.mood_sum) * 10.0 / figures.days);
  std::string text = tenths < 0 ? "-" : "";
  text += std::to_string(std::labs(tenths) / 10) + "," + std::to_string(std::labs(tenths) % 10);
  return text;
}

std::string YearsTable(const MoodSummary& summary) {
  std::string out = "Jahr    Tage  Stimmung  längste Folge\n";
  auto row = [&](std::string_view label, const MoodFigures& figures) {
    out += Padded(label, 4, false) + Padded(std::to_string(figures.days), 8, true) +
           Padded(AverageMood(figures), 10, true) +
           Padded(std::to_string(figures.longest_run), 15, true) + "\n";
  };
  for (const auto& [year, figures] : summary.years) row(std::to_string(year), figures);
  row("Alle", summary.all);
  return out;
}

int MoodColour(int mood) {
  // From the grey (2, 2, 2) of the colour cube towards pure red (5, 0, 0)
  // or pure green (0, 5, 0).
  const double share = std::min(std::abs(mood), 10) / 10.0;
  const int main = static_cast<int>(std::lround(2 + 3 * share));
  const int other = static_cast<int>(std::lround(2 - 2 * share));
  const int red = mood < 0 ? main : other;
  const int green = mood > 0 ? main : other;
  return 16 + 36 * red + 6 * green + other;
}

std::string_view MoodCharacter(int mood) {
  const int clamped = std::max(-10, std::min(10, mood));
  // -10..-8, -7..-5, -4..-2, -1..1, 2..4, 5..7, 8..10
  return kScale[static_cast<size_t>((clamped + 10) / 3)];
}

std::string YearPicture(int year, const std::vector<MoodDay>& days_of_year, bool colours) {
  std::array<std::array<const MoodDay*, 32>, 13> cells{};
  for (const MoodDay& day : days_of_year) {
    cells[static_cast<size_t>(day.date.month)][static_cast<size_t>(day.date.day)] = &day;
  }
  std::string out = "Stimmungen " + std::to_string(year) + "\n\n";
  out += "      1        10        20        30\n";
  for (int month = 1; month <= 12; ++month) {
    out += Padded(kMonthShort[static_cast<size_t>(month)], 6, false);
    const int length = store::MonthLength(month, year);
    for (int day = 1; day <= length; ++day) {
      const MoodDay* entry = cells[static_cast<size_t>(month)][static_cast<size_t>(day)];
      if (!entry) {
        out += kNoEntry;
      } else if (colours) {
        out += "\x1b[38;5;" + std::to_string(MoodColour(entry->mood)) + "m█\x1b[0m";
      } else {
        out += MoodCharacter(entry->mood);
      }
    }
    out += "\n";
  }
  out += "\n";
  if (colours) {
    out += "Farben:";
    for (int mood : {-10, -5, 0, 5, 10}) {
      out += " \x1b[38;5;";
      out += std::to_string(MoodColour(mood));
      out += "m█\x1b[0m ";
      if (mood > 0) out += '+';
      out += std::to_string(mood);
    }
    out += "  " + std::string(kNoEntry) + " kein Eintrag\n";
  } else {
    out += "Skala: ▁ -10 bis -8  ▂ -7 bis -5  ▃ -4 bis -2  ▄ -1 bis +1\n";
    out += "       ▅ +2 bis +4  ▆ +5 bis +7  ▇ +8 bis +10  · kein Eintrag\n";
  }
  out += "\nMonat       Tage  Stimmung\n";
  const std::vector<MoodFigures> months = MonthFigures(days_of_year);
  for (int month = 1; month <= 12; ++month) {
    const MoodFigures& figures = months[static_cast<size_t>(month)];
    out += Padded(kMonthNames[static_cast<size_t>(month)], 10, false) +
           Padded(std::to_string(figures.days), 6, true) +
           Padded(AverageMood(figures), 10, true) + "\n";
  }
  return out;
}

}  // namespace velmo::cli
