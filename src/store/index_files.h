// Finding the year index files of the store in the program directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/file_system.h"
#include "store/status.h"

namespace velmo::store {

// Names (without the directory) of the files in `program_dir` that match
// `pattern` ("VLM_*.IDX" or "VLM_????.IDX") ignoring case, in sorted order so
// that every pass over the store is deterministic. Directories so named are
// not index files and are left out.
Result<std::vector<std::string>> FindIndexFiles(FileSystem& files, const std::string& program_dir,
                                                std::string_view pattern);

// The year text of an index file name: the four characters behind "VLM_".
std::string YearTextOfIndexName(std::string_view index_name);

}  // namespace velmo::store
