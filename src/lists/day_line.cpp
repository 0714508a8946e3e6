#include "lists/day_line.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace velmo::lists {

namespace {

char* PutNumber(char* at, int value, bool two_digits) {
  if (two_digits && value >= 0 && value <= 99) {
    at[0] = static_cast<char>('0' + value / 10);
    at[1] = static_cast<char>('0' + value % 10);
    return at + 2;
  }
  return std::to_chars(at, at + 11, value).ptr;
}

}  // namespace

size_t FormatDayLine(const store::Date& date, char* out) {
  return FormatDayLine(date, store::WeekdayOf(date), out);
}

size_t FormatDayLine(const store::Date& date, int weekday, char* out) {
  char* at = PutNumber(out, date.day, true);
  *at++ = '.';
  at = PutNumber(at, date.month, true);
  *at++ = '.';
  if (date.year >= 1000 && date.year <= 9999) {
    at[0] = static_cast<char>('0' + date.year / 1000);
    at[1] = static_cast<char>('0' + date.year / 100 % 10);
    at[2] = static_cast<char>('0' + date.year / 10 % 10);
    at[3] = static_cast<char>('0' + date.year % 10);
    at += 4;
  } else {
    at = PutNumber(at, date.year, false);
  }
  *at++ = ' ';
  *at++ = '(';
  // A damaged record's day can name no real date; its line then has no name.
  if (weekday < 1 || weekday > 7) weekday = 0;
  const std::string_view name = store::WeekdayNames[static_cast<size_t>(weekday)];
  std::memcpy(at, name.data(), name.size());
  at += name.size();
  *at++ = ')';
  return static_cast<size_t>(at - out);
}

std::string DayLine(const store::Date& date) {
  char line[kDayLineRoom];
  return std::string(line, FormatDayLine(date, line));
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

DayLineCollection::Slot DayLineCollection::SlotOf(std::string_view line, uint32_t text_at) {
  Slot slot{0, text_at, static_cast<uint16_t>(line.size()), 0};
  if (line.size() >= 10) {
    // The usual whole key: "dd.mm.yyyy" -> yyyymmdd.
    const auto* c = reinterpret_cast<const uint8_t*>(line.data());
    for (uint8_t byte : {c[6], c[7], c[8], c[9], c[3], c[4], c[0], c[1]}) {
      slot.key = slot.key << 8 | byte;
    }
    slot.key_length = 8;
    return slot;
  }
  // The bytes of DayLineSortKey, without building it.
  for (std::string_view piece : {Piece(line, 6, 4), Piece(line, 3, 2), Piece(line, 0, 2)}) {
    for (char c : piece) {
      slot.key |= uint64_t{static_cast<uint8_t>(c)} << (56 - 8 * slot.key_length);
      ++slot.key_length;
    }
  }
  return slot;
}

std::string_view DayLineCollection::Cut(std::string_view line) {
  return line.substr(0, std::numeric_limits<uint16_t>::max());
}

uint32_t DayLineCollection::Keep(std::string_view line) {
  const auto at = static_cast<uint32_t>(texts_.size());
  texts_.append(line);
  return at;
}

void DayLineCollection::Settle() const {
  if (settled_ == slots_.size()) return;
  // Lines mostly arrive in date order: then there is nothing to sort. A
  // stable sort keeps, among the lines of one date, the one added first.
  if (!std::is_sorted(slots_.begin(), slots_.end(), KeyBefore)) {
    std::stable_sort(slots_.begin(), slots_.end(), KeyBefore);
  }
  slots_.erase(std::unique(slots_.begin(), slots_.end(), SameKey), slots_.end());
  settled_ = slots_.size();
}

bool DayLineCollection::Insert(std::string_view line) {
  line = Cut(line);
  Settle();
  Slot slot = SlotOf(line, 0);
  // Lines mostly arrive in date order: try the end first.
  auto place = (slots_.empty() || KeyBefore(slots_.back(), slot))
                   ? slots_.end()
                   : std::lower_bound(slots_.begin(), slots_.end(), slot, KeyBefore);
  if (place != slots_.end() && SameKey(*place, slot)) return false;
  slot.text_at = Keep(line);
  slots_.insert(place, slot);
  settled_ = slots_.size();
  return true;
}

void DayLineCollection::Reserve(size_t more_lines, size_t line_bytes) {
  // Growing by at least half keeps a long series of reservations linear.
  const size_t lines = slots_.size() + more_lines;
  if (lines > slots_.capacity()) slots_.reserve(std::max(lines, slots_.capacity() * 3 / 2));
  const size_t bytes = texts_.size() + more_lines * line_bytes;
  if (bytes > texts_.capacity()) texts_.reserve(std::max(bytes, texts_.capacity() * 3 / 2));
}

void DayLineCollection::Add(std::string_view line) {
  line = Cut(line);
  slots_.push_back(SlotOf(line, 0));
  slots_.back().text_at = Keep(line);
}

size_t DayLineCollection::size() const {
  Settle();
  return slots_.size();
}

std::string_view DayLineCollection::operator[](size_t index) const {
  Settle();
  const Slot& slot = slots_[index];
  return std::string_view(texts_).substr(slot.text_at, slot.text_length);
}

std::vector<std::string> DayLineCollection::lines() const {
  Settle();
  std::vector<std::string> copies;
  copies.reserve(slots_.size());
  for (const Slot& slot : slots_) copies.emplace_back(texts_, slot.text_at, slot.text_length);
  return copies;
}

}  // namespace velmo::lists
