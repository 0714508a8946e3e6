// The lines of the day lists: one text per day that holds an entry, kept in
// date order with one line per date.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/calendar.h"

namespace velmo::lists {

// Room for any line FormatDayLine writes: three numbers of at most eleven
// characters, the longest weekday name and the punctuation.
inline constexpr size_t kDayLineRoom = 64;

// "05.03.1994 (Samstag)": day and month in two digits, the year in decimal,
// the weekday's name. Writes the line into `out` (kDayLineRoom bytes) and
// returns its length: the lists build thousands of lines and keep them in
// one buffer, not in a text of their own each.
size_t FormatDayLine(const store::Date& date, char* out);
// The same with the date's weekday (1 = Monday .. 7 = Sunday) known.
size_t FormatDayLine(const store::Date& date, int weekday, char* out);
std::string DayLine(const store::Date& date);

// The line's date as eight sortable digits: characters 7 to 10, 4 to 5 and
// 1 to 2 (year, month, day).
std::string DayLineSortKey(std::string_view line);

// Day lines sorted by their key (byte by byte, a key that is a prefix of
// another first); a line whose key is already there is not added. Whoever
// shows the collection owns it.
//
// The lines live in one shared buffer. Insert places a line at once; Add
// only appends it, and the whole batch is sorted once, when the collection
// is next looked at, with the same outcome as inserting the lines one by one
// in the order they were added (the first line of a date stays).
class DayLineCollection {
 public:
  DayLineCollection() { slots_.reserve(128); }

  // Returns false, adding nothing, when a line of the same date is there.
  bool Insert(std::string_view line);
  void Add(std::string_view line);
  // Room for that many more lines of about that length, ahead of a batch.
  void Reserve(size_t more_lines, size_t line_bytes);

  size_t size() const;
  bool empty() const { return size() == 0; }
  // Valid until the next Insert or Add.
  std::string_view operator[](size_t index) const;
  // A copy of every line, in order.
  std::vector<std::string> lines() const;

 private:
  struct Slot {
    uint64_t key;          // the key's bytes, first byte highest, zeros behind
    uint32_t text_at;      // in texts_
    uint16_t text_length;  // lines are short; a longer text is cut
    uint8_t key_length;    // decides between keys equal in their common bytes
  };
  static Slot SlotOf(std::string_view line, uint32_t text_at);
  static bool KeyBefore(const Slot& a, const Slot& b) {
    return a.key < b.key || (a.key == b.key && a.key_length < b.key_length);
  }
  static bool SameKey(const Slot& a, const Slot& b) {
    return a.key == b.key && a.key_length == b.key_length;
  }
  static std::string_view Cut(std::string_view line);
  uint32_t Keep(std::string_view line);
  void Settle() const;

  mutable std::vector<Slot> slots_;
  mutable size_t settled_ = 0;  // slots_[0, settled_) are sorted, one per key
  std::string texts_;
};

}  // namespace velmo::lists
