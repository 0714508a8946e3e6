#include "lists/day_line.h"

#include <algorithm>

namespace velmo::lists {

namespace {

void AppendTwoDigits(std::string& line, int value) {
  if (value < 0 || value > 99) {
    line += std::to_string(value);
    return;
  }
  line += static_cast<char>('0' + value / 10);
  line += static_cast<char>('0' + value % 10);
}

}  // namespace

std::string DayLine(const store::Date& date) {
  std::string line;
  line.reserve(24);
  AppendTwoDigits(line, date.day);
  line += '.';
  AppendTwoDigits(line, date.month);
  line += '.';
  line += std::to_string(date.year);
  line += " (";
  int weekday = store::WeekdayOf(date);
  // A damaged record's day can name no real date; its line then has no name.
  if (weekday < 1 || weekday > 7) weekday = 0;
  line += store::WeekdayNames[static_cast<size_t>(weekday)];
  line += ')';
  return line;
}

namespace {

std::string_view Piece(std::string_view line, size_t first, size_t count) {
  if (first >= line.size()) return {};
  return line.substr(first, count);
}

}  // namespace

std::string DayLineSortKey(std::string_view line) {
  std::string key(Piece(line, 6, 4));
  key += Piece(line, 3, 2);
  key += Piece(line, 0, 2);
  return key;
}

bool DayLineCollection::Insert(std::string line) {
  std::string key = DayLineSortKey(line);
  // Lines mostly arrive in date order: try the end first.
  auto place = (keys_.empty() || keys_.back() < key)
                   ? keys_.end()
                   : std::lower_bound(keys_.begin(), keys_.end(), key);
  if (place != keys_.end() && *place == key) return false;
  size_t index = static_cast<size_t>(place - keys_.begin());
  keys_.insert(place, std::move(key));
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
  return true;
}

}  // namespace velmo::lists
