// Looking for a term in entry texts by the national upper-case rule (a-z,
// ä, ö, ü match regardless of case; ß and the accented letters only match
// themselves): the one rule of the interactive search and the command
// line's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmo::store {

// Looks for a term in texts, comparing the bytes through the national
// upper-case rule where they are read, without a folded copy of the text.
class TermMatcher {
 public:
  explicit TermMatcher(std::string_view term);

  // Where the term first occurs in the text as a contiguous run of bytes,
  // or npos. The text counts up to its first zero byte; blanks and line
  // breaks are bytes like any other, so a term never matches across a line
  // break and a trailing blank must be there. An empty term matches
  // nothing.
  size_t Find(std::string_view text) const;

  // Whether Find finds the term.
  bool Matches(std::string_view text) const { return Find(text) != std::string_view::npos; }

  // The term's length in bytes.
  size_t size() const { return upper_term_.size(); }

 private:
  bool FoldedEqualAt(const uint8_t* at) const;

  std::string upper_term_;
  // The term's first and last byte and the other byte (if any) that folds
  // to each: a place is worth comparing only where both stand.
  uint8_t first_ = 0;
  uint8_t first_other_ = 0;
  uint8_t last_ = 0;
  uint8_t last_other_ = 0;
};

}  // namespace velmo::store
