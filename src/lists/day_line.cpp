/*
 * Formats day lines such as "05.03.1994 (Samstag)" into caller buffers and keeps them in a
 * collection sorted by a date key. A line made from a date is stored as the number yyyymmdd plus
 * its weekday and is only formatted when read. Any other line is copied into one shared byte
 * buffer, with its key packed into 64 bits. Add and AddDay just append. Settle, which every reader
 * and Insert call first, stable-sorts the slots and drops repeated keys, so the first line of each
 * date remains. Insert then places each new line by binary search.
 */
#include "lists/day_line.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace velmo::lists {

namespace {

char* PutNumber(char* at, int value, bool two_digits) {
  // Values 0..99 get two digits, so 5 becomes "05". Any other value, negative or longer, is
  // written in plain decimal through to_chars, with room for a sign and ten digits.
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
  // Years outside 1000..9999 come out in plain decimal, so 994 gives "994", which moves the
  // positions DayLineSortKey reads.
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
  // Index 0 is used for any weekday outside 1..7.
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
  // Past the end the piece is empty, and substr shortens a piece that runs over the end, so a
  // short line gives a short key.
  if (first >= line.size()) return {};
  return line.substr(first, count);
}

}  // namespace

std::string DayLineSortKey(std::string_view line) {
  // For "05.03.1994 (Samstag)" the key is "1994" + "03" + "05", which is "19940305".
  std::string key(Piece(line, 6, 4));
  key += Piece(line, 3, 2);
  key += Piece(line, 0, 2);
  return key;
}

DayLineCollection::Key DayLineCollection::KeyOfText(std::string_view line) {
  Key key{0, 0};
  if (line.size() >= 10) {
    // The usual whole key: "dd.mm.yyyy" -> yyyymmdd.
    const auto* c = reinterpret_cast<const uint8_t*>(line.data());
    // The eight bytes are packed with the first one highest, so comparing the numbers compares the
    // bytes in order. The bytes are taken as they are, digits or not.
    for (uint8_t byte : {c[6], c[7], c[8], c[9], c[3], c[4], c[0], c[1]}) {
      key.bytes = key.bytes << 8 | byte;
    }
    key.length = 8;
    return key;
  }
  // The bytes of DayLineSortKey, without building it.
  for (std::string_view piece : {Piece(line, 6, 4), Piece(line, 3, 2), Piece(line, 0, 2)}) {
    for (char c : piece) {
      key.bytes |= uint64_t{static_cast<uint8_t>(c)} << (56 - 8 * key.length);
      ++key.length;
    }
  }
  return key;
}

DayLineCollection::Key DayLineCollection::KeyOf(const Slot& slot) const {
  if (!IsDay(slot)) {
    const Text& text = texts_[slot.ref];
    return Key{text.key, text.key_length};
  }
  // The eight digits of yyyymmdd, as the line's characters would give them.
  Key key{0, 8};
  // The lowest decimal digit goes into the lowest byte. 19940305 therefore gives the bytes '1' '9'
  // '9' '4' '0' '3' '0' '5' from highest to lowest, which is what KeyOfText gives for that date's
  // line.
  uint32_t rest = slot.day_key;
  for (int shift = 0; shift < 64; shift += 8, rest /= 10) {
    key.bytes |= uint64_t{'0' + rest % 10} << shift;
  }
  return key;
}

bool DayLineCollection::KeyBefore(const Slot& a, const Slot& b) const {
  // Two dates' lines: their eight digits compare as the numbers do.
  if (IsDay(a) && IsDay(b)) return a.day_key < b.day_key;
  const Key x = KeyOf(a);
  const Key y = KeyOf(b);
  return x.bytes < y.bytes || (x.bytes == y.bytes && x.length < y.length);
}

bool DayLineCollection::SameKey(const Slot& a, const Slot& b) const {
  if (IsDay(a) && IsDay(b)) return a.day_key == b.day_key;
  const Key x = KeyOf(a);
  const Key y = KeyOf(b);
  return x.bytes == y.bytes && x.length == y.length;
}

DayLineCollection::Slot DayLineCollection::Keep(std::string_view line) {
  // Lines are cut to 65535 bytes so that their length fits text_length.
  line = line.substr(0, std::numeric_limits<uint16_t>::max());
  const Key key = KeyOfText(line);
  texts_.push_back(Text{key.bytes, static_cast<uint32_t>(text_bytes_.size()),
                        static_cast<uint16_t>(line.size()), key.length});
  text_bytes_.append(line);
  // ref is the index in texts_ without kDayMark, so IsDay is false; day_key plays no part for such
  // slots.
  return Slot{0, static_cast<uint32_t>(texts_.size() - 1)};
}

size_t DayLineCollection::Write(const Slot& slot, char* out) const {
  const uint32_t digits = slot.day_key;
  // Used only for date slots. 19940305 splits into day 5, month 3 and year 1994, and the weekday
  // is ref without the mark.
  const store::Date date{static_cast<int32_t>(digits % 100),
                         static_cast<int32_t>(digits / 100 % 100),
                         static_cast<int32_t>(digits / 10000)};
  return FormatDayLine(date, static_cast<int>(slot.ref & ~kDayMark), out);
}

void DayLineCollection::Settle() const {
  // settled_ equals the size when nothing has been appended since the last settle.
  if (settled_ == slots_.size()) return;
  // Without any text slots every slot is a date slot, and day_key alone orders them.
  if (texts_.empty()) {
    // Dates' lines alone: their keys compare as numbers.
    const auto before = [](const Slot& a, const Slot& b) { return a.day_key < b.day_key; };
    if (!std::is_sorted(slots_.begin(), slots_.end(), before)) {
      std::stable_sort(slots_.begin(), slots_.end(), before);
    }
    const auto same = [](const Slot& a, const Slot& b) { return a.day_key == b.day_key; };
    // std::unique keeps the first of each run of equal keys. Together with the stable sort, the
    // line added first for a date stays.
    slots_.erase(std::unique(slots_.begin(), slots_.end(), same), slots_.end());
    settled_ = slots_.size();
    return;
  }
  const auto before = [this](const Slot& a, const Slot& b) { return KeyBefore(a, b); };
  // Lines mostly arrive in date order: then there is nothing to sort. A
  // stable sort keeps, among the lines of one date, the one added first.
  if (!std::is_sorted(slots_.begin(), slots_.end(), before)) {
    std::stable_sort(slots_.begin(), slots_.end(), before);
  }
  const auto same = [this](const Slot& a, const Slot& b) { return SameKey(a, b); };
  slots_.erase(std::unique(slots_.begin(), slots_.end(), same), slots_.end());
  settled_ = slots_.size();
}

bool DayLineCollection::Insert(std::string_view line) {
  // Settling first gives the sorted, duplicate-free slots that partition_point needs.
  Settle();
  const Key key = KeyOfText(line);
  // Lines mostly arrive in date order: try the end first.
  auto before_line = [&](const Slot& slot) {
    const Key other = KeyOf(slot);
    return other.bytes < key.bytes || (other.bytes == key.bytes && other.length < key.length);
  };
  // When the new key sorts after the last slot, one comparison is enough; otherwise a binary
  // search finds the first slot not before the key.
  auto place = (slots_.empty() || before_line(slots_.back()))
                   ? slots_.end()
                   : std::partition_point(slots_.begin(), slots_.end(), before_line);
  if (place != slots_.end()) {
    const Key there = KeyOf(*place);
    // The slot at place is not below the key, so an equal key there means the date is already
    // present. Nothing is stored in that case.
    if (there.bytes == key.bytes && there.length == key.length) return false;
  }
  const auto at = place - slots_.begin();
  const Slot slot = Keep(line);
  slots_.insert(slots_.begin() + at, slot);
  // The insert kept the order, so every slot is still settled.
  settled_ = slots_.size();
  return true;
}

void DayLineCollection::Reserve(size_t more_lines) {
  // Growing by at least half keeps a long series of reservations linear.
  const size_t lines = slots_.size() + more_lines;
  // For example, with a capacity of 1000 full and 10 more lines asked for, room for 1500 is
  // reserved.
  if (lines > slots_.capacity()) slots_.reserve(std::max(lines, slots_.capacity() * 3 / 2));
}

void DayLineCollection::Add(std::string_view line) { slots_.push_back(Keep(line)); }

void DayLineCollection::AddOtherDay(const store::Date& date, int weekday) {
  char line[kDayLineRoom];
  Add(std::string_view(line, FormatDayLine(date, weekday, line)));
}

size_t DayLineCollection::size() const {
  Settle();
  return slots_.size();
}

std::string DayLineCollection::operator[](size_t index) const {
  Settle();
  // index must be below size(). Because of the settle above, indexes follow the sorted order.
  const Slot& slot = slots_[index];
  if (!IsDay(slot)) {
    const Text& text = texts_[slot.ref];
    return std::string(text_bytes_, text.text_at, text.text_length);
  }
  char line[kDayLineRoom];
  return std::string(line, Write(slot, line));
}

std::vector<std::string> DayLineCollection::lines() const {
  Settle();
  std::vector<std::string> copies;
  copies.reserve(slots_.size());
  // Each line goes through operator[]; its Settle returns at once after the first.
  for (size_t index = 0; index < slots_.size(); ++index) copies.push_back((*this)[index]);
  return copies;
}

}  // namespace velmo::lists
