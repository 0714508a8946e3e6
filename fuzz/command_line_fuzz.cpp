// The command line comes from anyone: the arguments are the input split at
// each NUL byte. Whatever they are, the parser answers with a command line
// or with one line that says what is wrong, and what it accepts holds
// together.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "cli/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::vector<std::string> arguments(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back() += static_cast<char>(data[i]);
    }
  }
  if (size == 0) arguments.clear();
  const velmo::cli::ParsedCommandLine parsed = velmo::cli::ParseCommandLine(arguments);
  if (!parsed.ok) {
    // One line of text: a control character of an argument is shown as '?'.
    if (parsed.error.empty()) __builtin_trap();
    for (char ch : parsed.error) {
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) __builtin_trap();
    }
    return 0;
  }
  const velmo::cli::CommandLine& line = parsed.line;
  if (!line.journal_dir.empty() && line.journal_dir.back() != '/') __builtin_trap();
  if (line.command == velmo::cli::Command::kImport && line.source.empty()) __builtin_trap();
  if (line.command == velmo::cli::Command::kSearch && line.term.empty()) __builtin_trap();
  if (line.from && line.to &&
      std::tie(line.from->year, line.from->month, line.from->day) >
          std::tie(line.to->year, line.to->month, line.to->day)) {
    __builtin_trap();
  }
  return 0;
}
