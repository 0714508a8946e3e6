/*
 * Stores the text in a fixed vector with a gap in it. The bytes before gap_start_ and those from
 * gap_end_ on form the text, and the gap itself is the free room. Each edit first moves the gap to
 * the edit position with moveGap and then writes into it or widens it. Reads map any position at
 * or past gap_start_ across the gap.
 */
#include "toolkit/editor/gap_buffer.h"

#include <algorithm>
#include <cstring>

namespace tk {

GapBuffer::GapBuffer(size_t capacity) : data_(capacity), gap_end_(capacity) {}

void GapBuffer::moveGap(size_t pos) {
  if (pos < gap_start_) {
    size_t count = gap_start_ - pos;
    // Moving left, the bytes between pos and the gap shift to the gap's far end. With a gap of
    // [5,9) and pos 3, bytes 3 and 4 move to 7 and 8, leaving the gap [3,7). memmove handles
    // overlapping ranges.
    std::memmove(data_.data() + gap_end_ - count, data_.data() + pos, count);
    gap_start_ -= count;
    gap_end_ -= count;
  } else if (pos > gap_start_) {
    size_t count = pos - gap_start_;
    // Moving right, the bytes after the gap shift down to its start, so the gap slides forward by
    // count.
    std::memmove(data_.data() + gap_start_, data_.data() + gap_end_, count);
    gap_start_ += count;
    gap_end_ += count;
  }
}

bool GapBuffer::insert(size_t pos, std::string_view bytes) {
  // Inserts all or nothing: a refusal leaves both the gap and the text unchanged.
  if (bytes.size() > room() || pos > size()) return false;
  moveGap(pos);
  if (!bytes.empty()) std::memcpy(data_.data() + gap_start_, bytes.data(), bytes.size());
  gap_start_ += bytes.size();
  return true;
}

void GapBuffer::erase(size_t pos, size_t count) {
  if (pos >= size()) return;
  count = std::min(count, size() - pos);
  moveGap(pos);
  // Widening the gap removes the bytes; they stay in memory but lie outside the text.
  gap_end_ += count;
}

void GapBuffer::assign(std::string_view bytes) {
  size_t count = std::min(bytes.size(), data_.size());
  if (count > 0) std::memcpy(data_.data(), bytes.data(), count);
  // Puts the whole gap after the content, so later typing at the end moves nothing.
  gap_start_ = count;
  gap_end_ = data_.size();
}

std::string GapBuffer::slice(size_t pos, size_t count) const {
  std::string out;
  if (pos >= size()) return out;
  count = std::min(count, size() - pos);
  out.reserve(count);
  size_t end = pos + count;
  if (pos < gap_start_) {
    size_t first_end = std::min(end, gap_start_);
    out.append(data_.data() + pos, first_end - pos);
    pos = first_end;
  }
  // The part at or past gap_start_ is read from behind the gap by adding the gap's width.
  if (pos < end) {
    size_t gap = gap_end_ - gap_start_;
    out.append(data_.data() + pos + gap, end - pos);
  }
  return out;
}

size_t GapBuffer::copyOut(char* out, size_t max) const {
  size_t count = std::min(max, size());
  size_t first = std::min(count, gap_start_);
  if (first > 0) std::memcpy(out, data_.data(), first);
  // The text comes out in two pieces, before and after the gap, joined in `out`.
  if (count > first) std::memcpy(out + first, data_.data() + gap_end_, count - first);
  return count;
}

}  // namespace tk
