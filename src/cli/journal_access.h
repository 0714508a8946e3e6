// What every command-line command does before it reads the store: wait
// while the interactive program runs a pass over it, and see whether a pass
// was left unfinished. The commands never take the program's own lock, so
// they work while the journal is open.
#pragma once

#include <string>
#include <vector>

#include "store/file_system.h"
#include "store/status.h"

namespace velmo::cli {

inline constexpr char kLockFileName[] = "VELMO.LCK";
inline constexpr char kPasswordChangeFileName[] = "VELMO.PWC";

// Holds the shared pass lock while a command reads; nothing when the folder
// has no lock file (no program ever ran there). Never creates or writes a
// file.
class PassWait {
 public:
  // Blocks while a pass runs; `on_wait` is called once before blocking.
  static store::Result<PassWait> Begin(const std::string& journal_dir, void (*on_wait)());
  PassWait(PassWait&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  PassWait& operator=(PassWait&& other) noexcept;
  PassWait(const PassWait&) = delete;
  PassWait& operator=(const PassWait&) = delete;
  ~PassWait();

 private:
  explicit PassWait(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The files that show an unfinished pass (VELMO.TMP, VELMO.RDO, a password
// change in progress), by name; empty when there is none.
store::Result<std::vector<std::string>> UnfinishedPassFiles(store::FileSystem& files,
                                                            const std::string& journal_dir);

// Whether the typed password (UTF-8, as the terminal delivers it) opens the
// journal whose password file holds `password` (code page 850): the same
// rule as the start-up gate, which ignores the case of a-z, ä, ö and ü.
bool TypedPasswordMatches(const std::string& typed_utf8, const std::string& password);

}  // namespace velmo::cli
