#include "lists/term_search.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VELMO_TERM_SEARCH_AVX2 1
#endif

#include "store/index_files.h"
#include "store/journal_store.h"
#include "codepage/national_upper_case.h"
#include "store/store_format.h"
#include "store/year_files.h"

namespace velmo::lists {

using store::Result;
using store::Status;

namespace {

// The byte other than `upper` that the rule folds to it, or `upper` itself
// when there is none (the rule folds at most one other byte to each).
uint8_t OtherFoldingTo(uint8_t upper) {
  for (int byte = 0; byte < 256; ++byte) {
    if (byte != upper && store::kNationalUpperCase[byte] == upper) return static_cast<uint8_t>(byte);
  }
  return upper;
}

#if defined(VELMO_TERM_SEARCH_AVX2)
// Thirty-two places at a time, where the processor has the instructions;
// the same rule as the loop of sixteen in Matches. Leaves `at` where it
// stopped.
template <typename EqualAt>
__attribute__((target("avx2"))) bool FindInBlocksOf32(const uint8_t* bytes, size_t places,
                                                      size_t term_size, const uint8_t (&probes)[4],
                                                      size_t& at, const EqualAt& equal_at) {
  const __m256i first = _mm256_set1_epi8(static_cast<char>(probes[0]));
  const __m256i first_other = _mm256_set1_epi8(static_cast<char>(probes[1]));
  const __m256i last = _mm256_set1_epi8(static_cast<char>(probes[2]));
  const __m256i last_other = _mm256_set1_epi8(static_cast<char>(probes[3]));
  for (; at + 32 <= places; at += 32) {
    const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
    const __m256i tail =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + term_size - 1));
    const __m256i fits = _mm256_and_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(head, first), _mm256_cmpeq_epi8(head, first_other)),
        _mm256_or_si256(_mm256_cmpeq_epi8(tail, last), _mm256_cmpeq_epi8(tail, last_other)));
    for (auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(fits)); mask != 0;
         mask &= mask - 1) {
      if (equal_at(bytes + at + static_cast<unsigned>(__builtin_ctz(mask)))) return true;
    }
  }
  return false;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

TermMatcher::TermMatcher(std::string_view term)
    : upper_term_(store::NationalUpperCase(term.substr(0, std::min(term.find('\0'), term.size())))) {
  if (upper_term_.empty()) return;
  first_ = static_cast<uint8_t>(upper_term_.front());
  last_ = static_cast<uint8_t>(upper_term_.back());
  first_other_ = OtherFoldingTo(first_);
  last_other_ = OtherFoldingTo(last_);
}

bool TermMatcher::FoldedEqualAt(const uint8_t* at) const {
  for (size_t i = 0; i < upper_term_.size(); ++i) {
    if (store::kNationalUpperCase[at[i]] != static_cast<uint8_t>(upper_term_[i])) return false;
  }
  return true;
}

bool TermMatcher::Matches(std::string_view text) const {
  const size_t m = upper_term_.size();
  if (m == 0) return false;
  if (const void* zero = std::memchr(text.data(), 0, text.size())) {
    text = text.substr(0, static_cast<size_t>(static_cast<const char*>(zero) - text.data()));
  }
  if (text.size() < m) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t places = text.size() - m + 1;  // where the term may start
  size_t at = 0;
#if defined(VELMO_TERM_SEARCH_AVX2)
  if (HasAvx2()) {
    const uint8_t probes[4] = {first_, first_other_, last_, last_other_};
    auto equal_at = [this](const uint8_t* place) { return FoldedEqualAt(place); };
    if (FindInBlocksOf32(bytes, places, m, probes, at, equal_at)) return true;
  }
#endif
#if defined(__SSE2__)
  // Sixteen places at a time: only where the first and the last byte of the
  // term both fit is the whole term compared. The last byte's block ends at
  // most at the text's end.
  const __m128i first = _mm_set1_epi8(static_cast<char>(first_));
  const __m128i first_other = _mm_set1_epi8(static_cast<char>(first_other_));
  const __m128i last = _mm_set1_epi8(static_cast<char>(last_));
  const __m128i last_other = _mm_set1_epi8(static_cast<char>(last_other_));
  for (; at + 16 <= places; at += 16) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + m - 1));
    const __m128i fits =
        _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(head, first_other)),
                      _mm_or_si128(_mm_cmpeq_epi8(tail, last), _mm_cmpeq_epi8(tail, last_other)));
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(fits)); mask != 0; mask &= mask - 1) {
      if (FoldedEqualAt(bytes + at + static_cast<unsigned>(__builtin_ctz(mask)))) return true;
    }
  }
#endif
  for (; at < places; ++at) {
    if (FoldedEqualAt(bytes + at)) return true;
  }
  return false;
}

namespace {

// Whether the search decodes the entry of this record at all: a day
// without text holds nothing to find.
bool EntryIsSearched(const store::IndexRecord& record, const store::StoreContext& context) {
  // Without the key an enciphered text is unreadable bytes, so a match in it
  // would be chance.
  return record.length != 0 && !store::EntryIsLocked(record, context.password);
}

// One month text file, read whole when the first of its entries is looked
// at; the records of a year come in date order, so each file is read once.
// The months share one buffer, which only grows.
class MonthTextFile {
 public:
  // The file of the date's month; empty when there is none.
  Result<std::string_view> Of(store::FileSystem& files, const std::string& journal_dir,
                               const store::Date& date) {
    if (loaded_ && date.month == month_ && date.year == year_) return Bytes();
    loaded_ = false;
    size_ = 0;
    const std::string name = store::TextFileName(journal_dir, date.month, date.year);
    Result<bool> exists = store::FileExistsChecked(files, name);
    if (!exists.ok()) return exists.status();
    if (*exists) {
      if (Status read = Read(files, name); !read.ok()) return read;
    }
    loaded_ = true;
    month_ = date.month;
    year_ = date.year;
    return Bytes();
  }

 private:
  std::string_view Bytes() const {
    return std::string_view(reinterpret_cast<const char*>(buffer_.data()), size_);
  }

  Status Read(store::FileSystem& files, const std::string& name) {
    Result<store::FileHandle> opened = files.Open(name, store::OpenMode::kRead);
    if (!opened.ok()) return opened.status();
    store::ScopedFile file(files, *opened);
    Result<uint64_t> size = files.Size(file.handle());
    if (!size.ok()) return size.status();
    // Never empty, so that even an empty file is read into real memory.
    if (*size >= buffer_.size()) buffer_.resize(static_cast<size_t>(*size) + 1);
    Result<size_t> got =
        files.ReadAt(file.handle(), 0, buffer_.data(), static_cast<size_t>(*size));
    if (!got.ok()) return got.status();
    if (Status closed = file.Close(); !closed.ok()) return closed;
    size_ = *got;
    return Status::Ok();
  }

  bool loaded_ = false;
  int32_t month_ = 0;
  int32_t year_ = 0;
  std::vector<uint8_t> buffer_;
  size_t size_ = 0;
};

}  // namespace

Result<DayLineCollection> FindTermInYear(const store::StoreContext& context,
                                         std::string_view term,
                                         std::string_view index_file_name) {
  store::FileSystem& files = *context.files;
  DayLineCollection found;
  const TermMatcher matcher(term);
  Result<std::vector<store::IndexRecord>> records =
      store::ReadYearIndex(files, context.journal_dir + std::string(index_file_name));
  if (!records.ok()) return records.status();
  const std::optional<int32_t> year = store::YearOfIndexName(index_file_name);

  MonthTextFile month;
  std::vector<uint8_t> text(store::kMaxEntryText);
  for (int number = 0; number < static_cast<int>(records->size()); ++number) {
    const store::IndexRecord& record = (*records)[static_cast<size_t>(number)];
    if (!EntryIsSearched(record, context)) continue;
    const store::Date date = store::DateOfIndexRecord(year, number, record.day);
    Result<std::string_view> file = month.Of(files, context.journal_dir, date);
    if (!file.ok()) return file.status();
    // What LoadEntry would not show is not searched either: a block that is
    // not whole may hold another day's text.
    if (!store::BlockIsWhole(*records, date.year, number, file->size())) continue;
    const size_t length = std::min({size_t{record.length}, store::kTransferBufferSize,
                                    file->size() - record.offset});
    const size_t got = store::DecodeStoredBlockInto(
        reinterpret_cast<const uint8_t*>(file->data()) + record.offset, length,
        record.enciphered != 0, record.compressed != 0, context.password, text.data());
    if (matcher.Matches(std::string_view(reinterpret_cast<const char*>(text.data()), got))) {
      found.AddDay(date, store::WeekdayOf(date));
    }
  }
  return found;
}

}  // namespace velmo::lists
