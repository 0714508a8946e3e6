/*
 * Folders, clock, console streams, terminal tests, a memory figure and a stream opener for the
 * POSIX environment, each a thin system or library call with a fallback where the call can fail.
 */
#include "posix/posix_environment.h"

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <vector>

namespace velmo::store {

std::unique_ptr<std::istream> PosixEnvironment::OpenStream(const std::string& name) {
  auto stream = std::make_unique<std::ifstream>(name, std::ios::binary);
  // A name that cannot be opened gives null, not a failed stream, so callers test the pointer.
  if (!*stream) return nullptr;
  return stream;
}

std::string PosixEnvironment::TemporaryFolder() {
  // An empty TMPDIR counts as unset.
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

uint64_t PosixEnvironment::FreeMemory() {
  uint64_t available = 0;
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  uint64_t kilobytes = 0;
  std::string unit;
  // Lines read "Name: number kB": "MemAvailable: 2048 kB" gives 2048 * 1024 = 2097152 bytes;
  // without that line the system part stays 0.
  while (meminfo >> name >> kilobytes) {
    std::getline(meminfo, unit);
    if (name == "MemAvailable:") {
      available = kilobytes * 1024;
      break;
    }
  }
  struct mallinfo2 heap = mallinfo2();
  return available + heap.fordblks;
}

std::string PosixEnvironment::ProgramFolder() {
  std::vector<char> path(4096);
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return "/";
  std::string dir(path.data(), static_cast<size_t>(length));
  size_t slash = dir.find_last_of('/');
  if (slash == std::string::npos) return "/";
  // The slash is kept: "/opt/bin/velmo" gives "/opt/bin/", ready for a file name to be appended.
  return dir.substr(0, slash + 1);
}

std::string PosixEnvironment::CurrentFolder() {
  std::vector<char> buffer(4096);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "./";
  std::string folder = buffer.data();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

LocalTime PosixEnvironment::Now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // struct tm counts years from 1900 and months from 0.
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour,        local.tm_min,     local.tm_sec};
}

double PosixEnvironment::MonotonicSeconds() {
  // Only differences mean anything; the steady clock never jumps when the wall clock is set.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::istream& PosixEnvironment::ConsoleIn() { return std::cin; }
std::ostream& PosixEnvironment::ConsoleOut() { return std::cout; }
std::ostream& PosixEnvironment::ErrorOut() { return std::cerr; }

bool PosixEnvironment::ConsoleIsTerminal() {
  return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

bool PosixEnvironment::OutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool PosixEnvironment::ErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace velmo::store
