// The password file VELMO.BIN: one line (CR LF) of n + 224 bytes, all in
// 32..255: the codes of the password's n characters in reverse order, then a
// substitution table, a permutation of 32..255 made anew on every write. The
// code of a character is the table position that holds it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "store/file_system.h"
#include "store/status.h"
#include "store/journal_file_names.h"

namespace velmo::store {

inline constexpr size_t kSubstitutionTableSize = 224;  // positions 32..255
// A line holds 255 bytes, so the file can keep 31 characters.
inline constexpr size_t kMaxPasswordLength = 31;

// Whether the file can keep the password: at most 31 characters, none below
// 32 (the table codes only 32..255).
bool IsStorablePassword(std::string_view password);

// Creates or replaces journal_dir + VELMO.BIN (mode 0600) atomically. A
// password the file cannot keep is refused with EINVAL and nothing changes.
Status WritePasswordFile(FileSystem& files, const std::string& journal_dir,
                         std::string_view password);

// Reads the password back; a line shorter than 224 bytes yields the empty
// password.
Result<std::string> ReadPasswordFile(FileSystem& files, const std::string& journal_dir);

// The password rule of the start-up gate, of the commands and of the sealed
// journal's key: a typed password (code page 850) stands for what it is once
// upper-cased by the national rule (a-z, ä, ö, ü); every other byte counts
// exactly. PasswordMatches: `typed` opens the journal whose password file
// holds `stored`. PasswordFolded: the form a key is derived from.
std::string PasswordFolded(std::string_view password);
bool PasswordMatches(std::string_view typed, std::string_view stored);

// The line (without its CR LF) and its reading, apart from any file.
std::string EncodePasswordLine(std::string_view password, unsigned seed);
std::string DecodePasswordLine(std::string_view line);

}  // namespace velmo::store
