// A seeded journal for the command-line tests: compressed, plain and
// enciphered entries in a leap year and the next, moods -10, 0 and +10, and
// the commands run with their output caught.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "cli/commands.h"
#include "store/calendar.h"
#include "store/journal_store.h"
#include "store/password_file.h"
#include "store/store_format.h"
#include "store/temp_directory.h"
#include "codepage/codepage.h"
#include "support/test_environment.h"

namespace velmo::cli::testing {

using store::Date;
using store::testing::ReadFileBytes;
using store::testing::TempDirectory;
using store::testing::WriteFileBytes;

inline constexpr char kPassword[] = "Rose";

struct CommandOutcome {
  int code = -1;
  std::string out;
  std::string err;
};

class SeededJournal {
 public:
  // Saves an entry with the given flags; the last-edit day is `edited`.
  void Save(Date date, const std::string& utf8_text, int8_t mood, bool compressed,
            bool enciphered, Date edited = Date{12, 3, 1996}) {
    store::StoreContext context;
    context.files = &velmo::testing::TestFiles();
    context.journal_dir = dir_.path();
    context.use_compression = compressed;
    context.password = enciphered ? kPassword : "";
    context.today = store::DayNumberOf(edited);
    store::EntryRecord entry;
    entry.date = date;
    entry.text = tk::Cp850FromUtf8(utf8_text);
    entry.mood = mood;
    store::Status saved = store::SaveEntry(context, entry);
    ASSERT_TRUE(saved.ok()) << saved.Describe();
  }

  void SetPassword(const std::string& password) {
    ASSERT_TRUE(store::WritePasswordFile(velmo::testing::TestFiles(), dir_.path(), password).ok());
  }

  // The standard seed: leap year 1996 and the following 1997, every kind
  // of block; the password file holds kPassword.
  void SeedEveryKind() {
    SetPassword(kPassword);
    Save({28, 2, 1996}, "Komprimiert und verschlüsselt.\r\nZweite Zeile.", -10, true, true);
    Save({29, 2, 1996}, "Schaltjahr! \"Zitat\" und \\ und\tTab\x01.", 0, false, false);
    Save({1, 3, 1996}, std::string(200, 'a') + "\r\nÄrger über Öl, Grüße.", 10, true, false);
    Save({31, 12, 1996}, "Letzter Tag eines Schaltjahres.", 3, false, true,
         Date{2, 1, 1997});
    Save({1, 1, 1997}, "Neujahr\nmit einzelnem LF und CR\rallein.", -4, true, false);
    // Saved with empty text: it carries a mood but is no entry.
    Save({2, 1, 1997}, "", 7, false, false);
  }

  CommandOutcome Run(const std::function<int(const CommandEnvironment&)>& command,
                     std::optional<std::string> typed = std::string(kPassword),
                     bool colours = false,
                     const std::function<void(CommandEnvironment&)>& adjust = {}) {
    std::ostringstream out, err;
    CommandEnvironment environment;
    environment.files = &velmo::testing::TestFiles();
    environment.journal_dir = dir_.path();
    environment.out = &out;
    environment.err = &err;
    environment.read_password = [typed] { return typed; };
    environment.colours = colours;
    environment.today = [] { return velmo::store::Date{16, 12, 2026}; };
    if (adjust) adjust(environment);
    CommandOutcome outcome;
    outcome.code = command(environment);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
  }

  const std::string& path() const { return dir_.path(); }
  std::string operator/(const std::string& name) const { return dir_ / name; }

 private:
  TempDirectory dir_{velmo::store::testing::kOnDisk};
};

// Every entry of a folder with its bytes, size and modification time, to
// show that a command changed nothing.
struct FileState {
  std::string bytes;
  int64_t mtime_ns = 0;
  unsigned mode = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
};

inline std::map<std::string, FileState> FolderState(const std::string& directory) {
  std::map<std::string, FileState> state;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    struct stat info {};
    ::stat(entry.path().c_str(), &info);
    FileState file;
    if (entry.is_regular_file()) file.bytes = ReadFileBytes(entry.path().string());
    file.mtime_ns = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    file.mode = info.st_mode;
    state[entry.path().filename().string()] = file;
  }
  return state;
}

}  // namespace velmo::cli::testing
