// Helpers for the tests of the passes over the store: a fresh program
// directory per test, a small store of known entries and the check that
// every entry still loads as it was saved.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "store/calendar.h"
#include "store/store_format.h"
#include "store/journal_store.h"
#include "store/password_change.h"
#include "store/password_file.h"
#include "store/redo_record.h"
#include "store/store_recovery.h"
#include "store/temp_directory.h"

namespace velmo::store::testing {

using JournalDirectory = TempDirectory;

// Runs `work` in a child process that exits with what it returns, killed
// with SIGKILL after `delay` microseconds (negative: never). Whether the
// kill came first; otherwise the child must have exited with 0.
inline bool KilledInChild(long delay, const std::function<int()>& work) {
  pid_t child = ::fork();
  if (child == 0) ::_exit(work());
  EXPECT_GT(child, 0);
  if (delay >= 0) {
    ::usleep(static_cast<useconds_t>(delay));
    ::kill(child, SIGKILL);
  }
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  if (WIFSIGNALED(wait_status)) return true;
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0);
  return false;
}

// Every regular file of the directory with its bytes.
inline std::map<std::string, std::string> SnapshotFiles(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const std::string& name : FolderNames(directory)) {
    if (!IsFolder(directory + name)) files[name] = ReadFileBytes(directory + name);
  }
  return files;
}

// The files and (empty) folders of `from`, in place of what `to` holds.
inline void CopyFiles(const std::string& from, const std::string& to) {
  for (const std::string& name : FolderNames(to)) {
    if (!IsFolder(to + name)) RemoveFile(to + name);
  }
  for (const std::string& name : FolderNames(from)) {
    if (IsFolder(from + name)) {
      MakeFolder(to + name);
    } else {
      WriteFileBytes(to + name, ReadFileBytes(from + name));
    }
  }
}

inline StoreContext ContextIn(const std::string& directory) {
  StoreContext context;
  context.files = &velmo::testing::TestFiles();
  context.journal_dir = directory;
  context.today = DayNumberOf(16, 12, 2026);
  return context;
}

struct SavedEntry {
  std::string text;
  int8_t mood = 0;
};
using ExpectedEntries = std::map<std::tuple<int, int, int>, SavedEntry>;  // year, month, day

inline void Save(const StoreContext& context, ExpectedEntries& expected, Date date,
                 const std::string& text, int8_t mood) {
  EntryRecord entry;
  entry.date = date;
  entry.text = text;
  entry.mood = mood;
  Status status = SaveEntry(context, entry);
  ASSERT_TRUE(status.ok()) << status.Describe();
  expected[{date.year, date.month, date.day}] = SavedEntry{text, mood};
}

inline std::string SampleText(int seed, size_t length) {
  static const char* const kWords[] = {"Heute ", "war ", "ein ", "schöner ", "Tag ", "im ",
                                       "Mai ",   "und ", "wir ", "gingen ", "\r\n"};
  std::string text;
  unsigned state = static_cast<unsigned>(seed) * 2654435761u + 1;
  while (text.size() < length) {
    state = state * 1103515245u + 12345u;
    text += kWords[(state >> 16) % 11];
  }
  text.resize(length);
  return text;
}

// A store of a few years and months with entries of every kind: packed and
// plain, saved several times (dead blocks), saved empty after a text, and,
// when `password` is not empty, enciphered and plain side by side. The
// password file holds `password`. A small store has fewer years and days.
inline ExpectedEntries BuildMixedStore(const std::string& directory, const std::string& password,
                                       bool small = false) {
  ExpectedEntries expected;
  StoreContext context = ContextIn(directory);
  EXPECT_TRUE(WritePasswordFile(*context.files, directory, password).ok());
  int seed = 0;
  const std::vector<int> years = small ? std::vector<int>{1994} : std::vector<int>{1994, 1996};
  const std::vector<int> months = small ? std::vector<int>{2, 12} : std::vector<int>{1, 2, 12};
  const std::vector<int> days = small ? std::vector<int>{1, 15} : std::vector<int>{1, 15, 28};
  for (int year : years) {
    for (int month : months) {
      for (int day : days) {
        for (int version = 0; version < 2; ++version) {
          context.use_compression = (seed % 3) != 0;
          context.password = (!password.empty() && seed % 2 == 0) ? password : "";
          Save(context, expected, Date{day, month, year}, SampleText(seed, 200 + 37 * seed % 900),
               static_cast<int8_t>(seed % 21 - 10));
          ++seed;
        }
      }
    }
  }
  // A day saved empty after a text, and a month whose every block is dead.
  context.password = "";
  Save(context, expected, Date{15, 2, 1994}, "", 4);
  Save(context, expected, Date{3, 3, 1996}, "Nur kurz.", 1);
  Save(context, expected, Date{3, 3, 1996}, "", 2);
  return expected;
}

// What the next start does before any window opens: settle an interrupted
// month, then finish a password change that waits.
inline Status RecoverAsNextStart(FileSystem& files, const std::string& directory) {
  if (Status recovered = RecoverStore(files, directory); !recovered.ok()) return recovered;
  StoreContext context = ContextIn(directory);
  context.files = &files;
  return FinishPasswordChange(context);
}

// Every expected entry loads with the password that the password file holds
// as exactly the text and mood it was saved with; no work file is left.
inline void ExpectStoreIntact(const std::string& directory, const ExpectedEntries& expected,
                              const std::string& context_text) {
  SCOPED_TRACE(context_text);
  EXPECT_FALSE(PathExists(directory + "VELMO.TMP"));
  EXPECT_FALSE(PathExists(directory + "VELMO.RDO"));
  for (const std::string& name : FolderNames(directory)) {
    EXPECT_FALSE(IsTemporaryFileName(name)) << directory << name;
  }
  EXPECT_FALSE(PathExists(directory + "VELMO.PWC"));
  StoreContext context = ContextIn(directory);
  if (PathExists(directory + kPasswordFileName)) {
    Result<std::string> password = ReadPasswordFile(*context.files, directory);
    ASSERT_TRUE(password.ok()) << password.status().Describe();
    context.password = *password;
  }
  for (const auto& [key, saved] : expected) {
    const auto& [year, month, day] = key;
    EntryRecord entry;
    entry.date = Date{day, month, year};
    Status status = LoadEntry(context, entry);
    ASSERT_TRUE(status.ok()) << status.Describe();
    EXPECT_EQ(entry.text, saved.text) << day << "." << month << "." << year;
    EXPECT_EQ(entry.mood, saved.mood) << day << "." << month << "." << year;
  }
}

}  // namespace velmo::store::testing
