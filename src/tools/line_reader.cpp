#include "tools/line_reader.h"

#include <algorithm>

namespace velmo {
namespace {

constexpr char kCtrlZ = 26;

bool IsBreak(char c) { return c == '\r' || c == '\n' || c == '\0'; }

}  // namespace

LineReader::LineReader(std::string_view bytes) : bytes_(bytes) {}

bool LineReader::Load() {
  while (loaded_up_to_ < bytes_.size()) {
    size_t length = std::min(kBufferSize, bytes_.size() - loaded_up_to_);
    buffer_ = bytes_.substr(loaded_up_to_, length);
    loaded_up_to_ += length;
    position_ = 0;
    // A Ctrl-Z closing a load is the old end-of-text mark, not text.
    if (buffer_.back() == kCtrlZ) buffer_.remove_suffix(1);
    if (!buffer_.empty()) return true;
  }
  buffer_ = {};
  position_ = 0;
  return false;
}

bool LineReader::EndOfFile() {
  if (position_ < buffer_.size()) return false;
  return !Load();
}

char LineReader::Next(bool peek) {
  if (EndOfFile()) return '\0';
  char c = buffer_[position_];
  if (!peek) ++position_;
  return c;
}

std::string LineReader::ReadPiece(size_t max_length) {
  std::string piece;
  end_of_line_ = false;
  while (piece.size() < max_length) {
    char c = Next(false);
    if (IsBreak(c)) {
      end_of_line_ = true;
      // CR LF, LF CR (and CR CR, LF LF) are one break.
      char following = Next(true);
      if (following == '\r' || following == '\n') Next(false);
      break;
    }
    piece.push_back(c);
  }
  return piece;
}

}  // namespace velmo
