// The program's environment on a POSIX system: the one object main makes.
// Its files (posix_file_system.cpp), its console (posix_console.cpp) and
// this file's folders, clock and memory figure are the only code of the
// program that calls the system for files, locks, folders, the environment
// or the time. They are a library of their own (velmo_posix) that only main,
// the tests, the benchmarks and the fuzz targets link: the product libraries
// cannot reach the system past it without tests/checks/outside_calls.sh
// naming the call in their object files.
#pragma once

#include "store/environment.h"
#include "posix/posix_file_system.h"

namespace velmo::store {

class PosixEnvironment : public Environment {
 public:
  FileSystem& files() override { return files_; }
  // The folder of /proc/self/exe; "/" when it cannot be read.
  std::string ProgramFolder() override;
  std::string CurrentFolder() override;
  LocalTime Now() override;
  double MonotonicSeconds() override;
  std::istream& ConsoleIn() override;
  std::ostream& ConsoleOut() override;
  std::ostream& ErrorOut() override;
  bool ConsoleIsTerminal() override;
  bool OutputIsTerminal() override;
  bool ErrorIsTerminal() override;
  std::optional<std::string> ReadHiddenLine(std::string_view prompt) override;
  // MemAvailable of /proc/meminfo plus the heap's free bytes.
  uint64_t FreeMemory() override;
  std::unique_ptr<std::istream> OpenStream(const std::string& name) override;
  std::string TemporaryFolder() override;

 private:
  PosixFileSystem files_;
};

}  // namespace velmo::store
