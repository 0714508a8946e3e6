// A fixed-capacity byte buffer with a movable gap at the place of the last
// edit: typing and deleting at one place move no bytes beyond the gap, so
// every keystroke costs the same whether the buffer holds 10 or 8191 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

class GapBuffer {
 public:
  explicit GapBuffer(size_t capacity);

  size_t capacity() const { return data_.size(); }
  size_t size() const { return data_.size() - (gap_end_ - gap_start_); }
  size_t room() const { return gap_end_ - gap_start_; }

  unsigned char at(size_t index) const {
    return static_cast<unsigned char>(index < gap_start_ ? data_[index]
                                                         : data_[index + (gap_end_ - gap_start_)]);
  }

  // Inserts all of `bytes` before `pos`, or nothing when they do not fit.
  bool insert(size_t pos, std::string_view bytes);
  // Removes up to `count` bytes from `pos` on.
  void erase(size_t pos, size_t count);
  // Replaces the whole content; bytes beyond the capacity are cut.
  void assign(std::string_view bytes);

  std::string slice(size_t pos, size_t count) const;
  std::string text() const { return slice(0, size()); }
  // Copies up to `max` bytes from the start into `out`; returns how many.
  size_t copyOut(char* out, size_t max) const;

 private:
  void moveGap(size_t pos);

  std::vector<char> data_;
  size_t gap_start_ = 0;
  size_t gap_end_;
};

}  // namespace tk
