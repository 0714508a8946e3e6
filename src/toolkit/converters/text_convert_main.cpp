// Turns a UTF-8 text from the repository into the code page 850 text with
// CR LF line ends that the program reads (the manual VELMO.DOC).
//
//   velmo_text_convert INPUT OUTPUT
//
// A character that code page 850 cannot hold stops the conversion with a
// message naming its line and column: the manual must never lose a character
// without anyone noticing. Control characters other than TAB and form feed
// are refused for the same reason (the manual viewer ends a line at NUL and
// may drop a Ctrl-Z). The output is written only when the whole input
// converted, so a failed run leaves no half-written file behind.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "codepage/codepage.h"

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kByteOrderMark = 0xFEFF;

struct ConversionResult {
  std::string cp850;
  int error_count = 0;
};

void ReportLineError(const std::string& input_name, int line_number, int column,
                     const std::string& what) {
  std::fprintf(stderr, "%s:%d:%d: %s\n", input_name.c_str(), line_number, column, what.c_str());
}

std::string CodePointText(char32_t code_point) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
  return text;
}

// Checks one line (without its line end) character by character, so that the
// message can name the column; returns the number of faults found.
int CheckLine(const std::string& input_name, int line_number, std::string_view line) {
  int faults = 0;
  int column = 0;
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t start = pos;
    const char32_t code_point = tk::DecodeUtf8(line, pos);
    ++column;
    // The decoder turns a malformed byte into U+FFFD and moves on by one
    // byte; a genuine U+FFFD in the text takes three bytes.
    if (code_point == kReplacementCharacter && pos - start == 1) {
      ReportLineError(input_name, line_number, column, "invalid UTF-8 byte sequence");
      ++faults;
      continue;
    }
    if (code_point == '\r') {
      ReportLineError(input_name, line_number, column, "carriage return without a line feed");
      ++faults;
      continue;
    }
    if (code_point < 0x20 && code_point != '\t' && code_point != '\f') {
      ReportLineError(input_name, line_number, column,
                      "control character " + CodePointText(code_point) + " is not allowed");
      ++faults;
      continue;
    }
    uint8_t byte = 0;
    if (!tk::Cp850FromUnicode(code_point, byte)) {
      ReportLineError(input_name, line_number, column,
                      "character " + CodePointText(code_point) + " has no code page 850 form");
      ++faults;
    }
  }
  return faults;
}

ConversionResult Convert(const std::string& input_name, std::string_view utf8) {
  ConversionResult result;
  // A byte order mark carries no text; editors sometimes put one in front.
  {
    size_t pos = 0;
    if (!utf8.empty() && tk::DecodeUtf8(utf8, pos) == kByteOrderMark) utf8.remove_prefix(pos);
  }
  int line_number = 0;
  size_t line_start = 0;
  while (line_start < utf8.size()) {
    ++line_number;
    size_t line_end = utf8.find('\n', line_start);
    if (line_end == std::string_view::npos) line_end = utf8.size();
    std::string_view line = utf8.substr(line_start, line_end - line_start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const int faults = CheckLine(input_name, line_number, line);
    result.error_count += faults;
    if (faults == 0) {
      result.cp850 += tk::Cp850FromUtf8(line);
      result.cp850 += "\r\n";
    }
    line_start = line_end + 1;
  }
  return result;
}

bool ReadWholeFile(const std::string& name, std::string& content) {
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot open for reading: %s\n", name.c_str(), std::strerror(errno));
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    std::fprintf(stderr, "%s: read error\n", name.c_str());
    return false;
  }
  content = buffer.str();
  return true;
}

bool WriteWholeFile(const std::string& name, const std::string& content) {
  std::FILE* out = std::fopen(name.c_str(), "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "%s: cannot create: %s\n", name.c_str(), std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(content.data(), 1, content.size(), out) == content.size();
  const int write_errno = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "%s: write error: %s\n", name.c_str(),
                 std::strerror(written ? errno : write_errno));
    std::remove(name.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s INPUT.txt OUTPUT\n", argc > 0 ? argv[0] : "velmo_text_convert");
    return 2;
  }
  const std::string input_name = argv[1];
  const std::string output_name = argv[2];

  std::string utf8;
  if (!ReadWholeFile(input_name, utf8)) return 1;

  const ConversionResult result = Convert(input_name, utf8);
  if (result.error_count > 0) {
    std::fprintf(stderr, "%s: %d character(s) cannot be converted; %s not written\n",
                 input_name.c_str(), result.error_count, output_name.c_str());
    return 1;
  }
  if (!WriteWholeFile(output_name, result.cp850)) return 1;
  return 0;
}
