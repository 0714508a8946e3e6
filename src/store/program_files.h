// Where the program's files are: its own directory and the search for a
// file such as the manual.
#pragma once

#include <string>
#include <string_view>

#include "store/file_system.h"

namespace velmo::store {

// The directory of the running executable, always ending in "/"; "/" when
// the executable's path cannot be read.
std::string ProgramDir();

// True for an existing entry that is not a directory. A failing look-up
// counts as not existing.
bool FileExists(FileSystem& files, const std::string& name);
inline bool FileExists(const std::string& name) { return FileExists(DefaultFileSystem(), name); }

// The name in the current directory (made absolute), then in the program
// directory, then in each directory of the search path (":"-separated).
// The found path keeps the name's case; when nothing is found, the result is
// the name itself.
std::string FindProgramFile(FileSystem& files, const std::string& name,
                            const std::string& program_dir, std::string_view search_path);
// The same with ProgramDir() and the environment's PATH.
std::string FindProgramFile(const std::string& name);

}  // namespace velmo::store
