// The search for a file of the program, such as the manual. The folders it
// looks in come from the environment (environment.h).
#pragma once

#include <string>
#include <string_view>

#include "store/file_system.h"

namespace velmo::store {

// True for an existing entry that is not a directory. A failing look-up
// counts as not existing.
bool FileExists(FileSystem& files, const std::string& name);

// The name in the current folder (made absolute with `current_folder`),
// then in the program folder, then in each folder of the search path
// (":"-separated). The found path keeps the name's case; when nothing is
// found, the result is the name in the current folder, so that nothing
// later resolves it against the process's own current folder.
std::string FindProgramFile(FileSystem& files, const std::string& name,
                            const std::string& current_folder, const std::string& program_folder,
                            std::string_view search_path);

}  // namespace velmo::store
