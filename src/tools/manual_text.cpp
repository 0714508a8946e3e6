#include "tools/manual_text.h"

#include <algorithm>

#include "tools/line_reader.h"

namespace velmo {
namespace {

constexpr char kTab = '\t';
constexpr char kFormFeed = '\f';
constexpr size_t kTabBlanks = 8;
// The working line holds at most this many characters of text; more are
// dropped.
constexpr size_t kWorkingLineLength = 255;
constexpr size_t kLargestCapacity = 65530;

// Appends to the buffer what fits below the capacity.
class ManualBuffer {
 public:
  explicit ManualBuffer(size_t capacity) : capacity_(capacity) {}

  bool Full() const { return text_.size() >= capacity_; }
  // A line that does not fit whole is cut; once the buffer is full, lines
  // are neither stored nor counted, so the limits never reach past the text.
  void StoreLine(std::string_view line) {
    std::string_view stored = line.substr(0, capacity_ - text_.size());
    if (stored.empty()) return;
    text_.append(stored);
    ++lines_;
    width_ = std::max(width_, static_cast<int>(stored.size()));
  }

  ManualText Take() { return ManualText{std::move(text_), width_, lines_}; }

 private:
  size_t capacity_;
  std::string text_;
  int width_ = 0;
  int lines_ = 0;
};

ManualText ConvertUnwrapped(std::string_view file_bytes, size_t capacity) {
  ManualText result;
  result.text.assign(file_bytes.substr(0, capacity));
  result.lines = static_cast<int>(std::count(result.text.begin(), result.text.end(), '\n'));
  result.width = kUnwrappedManualWidth;
  return result;
}

void ExpandTabs(std::string& line) {
  std::string expanded;
  for (char c : line) {
    if (c == kTab) {
      expanded.append(kTabBlanks, ' ');
    } else {
      expanded.push_back(c);
    }
  }
  line = std::move(expanded);
}

ManualText ConvertWrapped(std::string_view file_bytes, size_t capacity, int screen_width) {
  const size_t wrap = static_cast<size_t>(std::max(screen_width - 2, 1));
  ManualBuffer buffer(capacity);
  LineReader reader(file_bytes);
  std::string line;
  while (!reader.EndOfFile() && !buffer.Full()) {
    line += reader.ReadPiece();
    if (!line.empty() && line.front() == kFormFeed) line.front() = ' ';
    ExpandTabs(line);
    if (line.size() > kWorkingLineLength) line.resize(kWorkingLineLength);
    // The LF always fits, so that no two lines of the file run together.
    if (reader.EndOfLine()) line.push_back('\n');
    while (line.size() > wrap) {
      // The last blank (or LF) within the wrap width ends the screen line;
      // a run without one is cut at the width.
      size_t cut = line.find_last_of(" \n", wrap - 1);
      size_t stored;
      if (cut != std::string::npos) {
        line[cut] = '\n';
        stored = cut + 1;
      } else {
        line.insert(wrap, 1, '\n');
        stored = wrap + 1;
      }
      buffer.StoreLine(std::string_view(line).substr(0, stored));
      line.erase(0, stored);
    }
    if (reader.EndOfLine()) {
      buffer.StoreLine(line);
      line.clear();
    }
  }
  return buffer.Take();
}

}  // namespace

size_t ManualCapacity(std::string_view file_bytes) {
  size_t tabs = static_cast<size_t>(std::count(file_bytes.begin(), file_bytes.end(), kTab));
  size_t capacity = file_bytes.size() + kTabBlanks * tabs;
  return std::min({capacity, kLargestCapacity, kManualViewCapacity});
}

ManualText ConvertManual(std::string_view file_bytes, int screen_width) {
  size_t capacity = ManualCapacity(file_bytes);
  if (file_bytes.find('\r') == std::string_view::npos) {
    return ConvertUnwrapped(file_bytes, capacity);
  }
  return ConvertWrapped(file_bytes, capacity, screen_width);
}

}  // namespace velmo
