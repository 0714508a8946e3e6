// The lines of the day lists: one text per day that holds an entry, kept in
// date order with one line per date.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/calendar.h"

namespace velmo::lists {

// "05.03.1994 (Samstag)": day and month in two digits, the year in decimal,
// the weekday's name.
std::string DayLine(const store::Date& date);

// The line's date as eight sortable digits: characters 7 to 10, 4 to 5 and
// 1 to 2 (year, month, day).
std::string DayLineSortKey(std::string_view line);

// Day lines sorted by their key (byte by byte, a key that is a prefix of
// another first); a line whose key is already there is not added. Whoever
// shows the collection owns it.
class DayLineCollection {
 public:
  DayLineCollection() { lines_.reserve(128); }

  // Returns false, adding nothing, when a line of the same date is there.
  bool Insert(std::string line);

  size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  const std::string& operator[](size_t index) const { return lines_[index]; }
  const std::vector<std::string>& lines() const { return lines_; }
  std::vector<std::string>::const_iterator begin() const { return lines_.begin(); }
  std::vector<std::string>::const_iterator end() const { return lines_.end(); }

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> keys_;  // parallel to lines_
};

}  // namespace velmo::lists
