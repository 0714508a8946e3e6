// An environment for tests: files of the test's choosing (a memory file
// system of its own unless told otherwise), fixed folders, a clock that
// stands still and a console of string streams.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "store/environment.h"
#include "store/journal_state.h"

namespace velmo::testing {

// The real disk, for the tests where the disk is the point: locks between
// processes, kills, the real environment itself.
store::FileSystem& DiskFiles();

// A journal state on `files`, for fixtures that hold one as a member.
inline store::JournalState JournalOn(store::FileSystem& files) {
  store::JournalState journal;
  journal.files = &files;
  return journal;
}

class TestEnvironment : public store::Environment {
 public:
  // On `files`, which must outlive the environment.
  explicit TestEnvironment(store::FileSystem& files) : files_(&files) {}

  store::FileSystem& files() override { return *files_; }
  void UseFiles(store::FileSystem& files) { files_ = &files; }
  std::string ProgramFolder() override { return program_folder; }
  std::string CurrentFolder() override { return current_folder; }
  store::LocalTime Now() override { return now; }
  double MonotonicSeconds() override { return monotonic_seconds; }
  std::istream& ConsoleIn() override { return console_in; }
  std::ostream& ConsoleOut() override { return console_out; }
  std::ostream& ErrorOut() override { return error_out; }
  bool ConsoleIsTerminal() override { return console_is_terminal; }
  bool OutputIsTerminal() override { return output_is_terminal; }
  bool ErrorIsTerminal() override { return error_is_terminal; }
  // The next of `hidden_lines`, nothing once they are used up; the prompts
  // are kept in `prompts`.
  std::optional<std::string> ReadHiddenLine(std::string_view prompt) override {
    prompts.emplace_back(prompt);
    if (hidden_lines.empty()) return std::nullopt;
    std::string line = hidden_lines.front();
    hidden_lines.erase(hidden_lines.begin());
    return line;
  }
  uint64_t FreeMemory() override { return free_memory; }
  std::unique_ptr<std::istream> OpenStream(const std::string&) override { return nullptr; }
  std::string TemporaryFolder() override { return "/tmp"; }

  std::string program_folder = "/program/";
  std::string current_folder = "/";
  store::LocalTime now{2026, 12, 16, 9, 5, 0};
  std::istringstream console_in;
  std::ostringstream console_out;
  std::ostringstream error_out;
  bool console_is_terminal = true;
  bool output_is_terminal = false;
  bool error_is_terminal = false;
  double monotonic_seconds = 0;
  std::vector<std::string> hidden_lines;
  std::vector<std::string> prompts;
  // Plenty: more than any window's reserve.
  uint64_t free_memory = uint64_t{512} * 1024 * 1024;

 private:
  store::FileSystem* files_;
};

}  // namespace velmo::testing
