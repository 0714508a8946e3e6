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
// A line made from a date (AddDay) is kept as the date alone, eight bytes,
// and written when it is looked at: the total list of a long-kept store has
// tens of thousands of lines, and so the whole of it stays small enough to
// come from memory the process already has, not from pages fetched from the
// system and handed back on every call. Other texts live in one shared
// buffer.
//
// Insert places a line at once; Add and AddDay only append it, and the whole
// batch is sorted once, when the collection is next looked at, with the same
// outcome as inserting the lines one by one in the order they were added
// (the first line of a date stays).
class DayLineCollection {
 public:
  // Returns false, adding nothing, when a line of the same date is there.
  bool Insert(std::string_view line);
  void Add(std::string_view line);
  // Adds DayLine(date), the date's weekday (1 = Monday .. 7 = Sunday) known.
  void AddDay(const store::Date& date, int weekday) {
    // Only a line of four year digits and two each for month and day has the
    // key yyyymmdd; FormatDayLine writes any other date differently.
    if (date.year < 1000 || date.year > 9999 || date.month < 1 || date.month > 12 ||
        date.day < 1 || date.day > 99) {
      AddOtherDay(date, weekday);
      return;
    }
    if (weekday < 1 || weekday > 7) weekday = 0;
    slots_.push_back(Slot{static_cast<uint32_t>(date.year * 10000 + date.month * 100 + date.day),
                          kDayMark | static_cast<uint32_t>(weekday)});
  }
  // Room for that many more lines ahead of a batch.
  void Reserve(size_t more_lines);

  size_t size() const;
  bool empty() const { return size() == 0; }
  std::string operator[](size_t index) const;
  // A copy of every line, in order.
  std::vector<std::string> lines() const;

 private:
  // A date's line: its key as the number yyyymmdd, and its weekday. Any
  // other line: its place in texts_.
  struct Slot {
    uint32_t day_key;
    uint32_t ref;  // kDayMark and the weekday, or the index in texts_
  };
  static constexpr uint32_t kDayMark = uint32_t{1} << 31;
  struct Text {
    uint64_t key;          // the key's bytes, first byte highest, zeros behind
    uint32_t text_at;      // in text_bytes_
    uint16_t text_length;  // lines are short; a longer text is cut
    uint8_t key_length;    // decides between keys equal in their common bytes
  };
  struct Key {
    uint64_t bytes;
    uint8_t length;
  };
  static bool IsDay(const Slot& slot) { return (slot.ref & kDayMark) != 0; }
  static Key KeyOfText(std::string_view line);
  Key KeyOf(const Slot& slot) const;
  bool KeyBefore(const Slot& a, const Slot& b) const;
  bool SameKey(const Slot& a, const Slot& b) const;
  Slot Keep(std::string_view line);
  void AddOtherDay(const store::Date& date, int weekday);
  size_t Write(const Slot& slot, char* out) const;
  void Settle() const;

  mutable std::vector<Slot> slots_;
  mutable size_t settled_ = 0;  // slots_[0, settled_) are sorted, one per key
  std::vector<Text> texts_;  // while there is none, the keys alone decide
  std::string text_bytes_;
};

}  // namespace velmo::lists
