// Reads a text file's bytes line by line in pieces, the way the manual
// viewer takes its file apart: through buffer loads of 8192 bytes, with CR,
// LF and NUL all ending a line and a pair of them counting as one break.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmo {

class LineReader {
 public:
  static constexpr size_t kBufferSize = 8192;
  static constexpr size_t kDefaultPieceLength = 128;

  // The reader does not copy `bytes`; they must outlive it.
  explicit LineReader(std::string_view bytes);

  // Reads characters until a line break or until the piece holds
  // `max_length` characters. A break is not part of the piece; the end of
  // the file reads as a break.
  std::string ReadPiece(size_t max_length = kDefaultPieceLength);
  // Whether the last piece ended its line.
  bool EndOfLine() const { return end_of_line_; }
  bool EndOfFile();

 private:
  // The next byte, or NUL at the end of the file; `peek` leaves it unread.
  char Next(bool peek);
  // Fills the buffer with the next load; false at the end of the file.
  bool Load();

  std::string_view bytes_;
  size_t loaded_up_to_ = 0;  // offset in bytes_ after the current load
  std::string_view buffer_;
  size_t position_ = 0;  // in buffer_
  bool end_of_line_ = false;
};

}  // namespace velmo
