#include "lists/term_search.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "store/journal_store.h"
#include "store/national_upper_case.h"
#include "store/store_format.h"
#include "store/year_files.h"

namespace velmo::lists {

using store::Result;
using store::Status;

namespace {

const std::array<char, 256>& UpperCaseTable() {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> upper{};
    for (int byte = 0; byte < 256; ++byte) {
      upper[byte] = static_cast<char>(store::NationalUpperCase(static_cast<uint8_t>(byte)));
    }
    return upper;
  }();
  return table;
}

void FoldInto(std::string_view text, std::string& upper) {
  const std::array<char, 256>& table = UpperCaseTable();
  upper.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) upper[i] = table[static_cast<uint8_t>(text[i])];
}

}  // namespace

TermMatcher::TermMatcher(std::string_view term) {
  FoldInto(term.substr(0, std::min(term.find('\0'), term.size())), upper_term_);
}

bool TermMatcher::Matches(std::string_view text) {
  if (upper_term_.empty()) return false;
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  if (text.size() < upper_term_.size()) return false;
  FoldInto(text, upper_text_);
  return std::string_view(upper_text_).find(upper_term_) != std::string_view::npos;
}

Result<DayLineCollection> FindTermInYear(const store::StoreContext& context,
                                         std::string_view term,
                                         std::string_view index_file_name) {
  store::FileSystem& files = *context.files;
  DayLineCollection found;
  TermMatcher matcher(term);
  Result<std::vector<store::IndexRecord>> records =
      store::ReadYearIndex(files, context.program_dir + std::string(index_file_name));
  if (!records.ok()) return records.status();

  // The month text file of the records being looked at, read whole once.
  std::string text_name;
  std::string text_file;
  for (size_t number = 0; number < records->size(); ++number) {
    const store::IndexRecord& record = (*records)[number];
    if (record.length == 0) continue;
    // Without the key an enciphered text is unreadable bytes, so a match
    // in it would be chance.
    if (store::EntryIsLocked(record, context.password)) continue;
    const store::Date date = store::DateOfDayNumber(record.day);
    std::string name = store::TextFileName(context.program_dir, date.month, date.year);
    if (name != text_name) {
      text_name = name;
      text_file.clear();
      Result<bool> exists = store::FileExistsChecked(files, name);
      if (!exists.ok()) return exists.status();
      if (*exists) {
        Result<std::string> bytes = store::ReadWholeFile(files, name);
        if (!bytes.ok()) return bytes.status();
        text_file = std::move(*bytes);
      }
    }
    // What LoadEntry would not show is not searched either: a block that is
    // not whole may hold another day's text.
    if (!store::BlockIsWhole(*records, date.year, static_cast<int>(number), text_file.size())) {
      continue;
    }
    size_t length = std::min(size_t{record.length}, store::kTransferBufferSize);
    std::string text = store::DecodeStoredBlock(
        reinterpret_cast<const uint8_t*>(text_file.data()) + record.offset, length,
        record.enciphered != 0, record.compressed != 0, context.password);
    if (matcher.Matches(text)) found.Insert(DayLine(date));
  }
  return found;
}

}  // namespace velmo::lists
