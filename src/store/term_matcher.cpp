#include "store/term_matcher.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VELMO_TERM_SEARCH_AVX2 1
#endif

#include "codepage/national_upper_case.h"

namespace velmo::store {

namespace {

// The byte other than `upper` that the rule folds to it, or `upper` itself
// when there is none (the rule folds at most one other byte to each).
uint8_t OtherFoldingTo(uint8_t upper) {
  for (int byte = 0; byte < 256; ++byte) {
    if (byte != upper && kNationalUpperCase[byte] == upper) return static_cast<uint8_t>(byte);
  }
  return upper;
}

#if defined(VELMO_TERM_SEARCH_AVX2)
// Thirty-two places at a time, where the processor has the instructions;
// the same rule as the loop of sixteen in Find. Leaves `at` where it
// stopped; the place found, the first of the text, in `found`.
template <typename EqualAt>
__attribute__((target("avx2"))) bool FindInBlocksOf32(const uint8_t* bytes, size_t places,
                                                      size_t term_size, const uint8_t (&probes)[4],
                                                      size_t& at, size_t& found,
                                                      const EqualAt& equal_at) {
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
      const size_t place = at + static_cast<unsigned>(__builtin_ctz(mask));
      if (equal_at(bytes + place)) {
        found = place;
        return true;
      }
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
    : upper_term_(NationalUpperCase(term.substr(0, std::min(term.find('\0'), term.size())))) {
  if (upper_term_.empty()) return;
  first_ = static_cast<uint8_t>(upper_term_.front());
  last_ = static_cast<uint8_t>(upper_term_.back());
  first_other_ = OtherFoldingTo(first_);
  last_other_ = OtherFoldingTo(last_);
}

bool TermMatcher::FoldedEqualAt(const uint8_t* at) const {
  for (size_t i = 0; i < upper_term_.size(); ++i) {
    if (kNationalUpperCase[at[i]] != static_cast<uint8_t>(upper_term_[i])) return false;
  }
  return true;
}

size_t TermMatcher::Find(std::string_view text) const {
  constexpr size_t kNone = std::string_view::npos;
  const size_t m = upper_term_.size();
  if (m == 0) return kNone;
  if (const void* zero = std::memchr(text.data(), 0, text.size())) {
    text = text.substr(0, static_cast<size_t>(static_cast<const char*>(zero) - text.data()));
  }
  if (text.size() < m) return kNone;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t places = text.size() - m + 1;  // where the term may start
  size_t at = 0;
#if defined(VELMO_TERM_SEARCH_AVX2)
  if (HasAvx2()) {
    const uint8_t probes[4] = {first_, first_other_, last_, last_other_};
    auto equal_at = [this](const uint8_t* place) { return FoldedEqualAt(place); };
    if (size_t found = 0; FindInBlocksOf32(bytes, places, m, probes, at, found, equal_at)) {
      return found;
    }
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
      const size_t place = at + static_cast<unsigned>(__builtin_ctz(mask));
      if (FoldedEqualAt(bytes + place)) return place;
    }
  }
#endif
  for (; at < places; ++at) {
    if (FoldedEqualAt(bytes + at)) return at;
  }
  return kNone;
}

}  // namespace velmo::store
