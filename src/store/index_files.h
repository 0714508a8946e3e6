// Finding the year index files of the store in the program directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/file_system.h"
#include "store/status.h"

namespace velmo::store {

// FindYearIndexFiles (year_files.h) without the directories so named: they
// are not index files, and a pass or list that opened one would fail.
Result<std::vector<std::string>> FindIndexFiles(FileSystem& files, const std::string& program_dir,
                                                std::string_view pattern);

// The year text of an index file name: the four characters behind "VLM_".
std::string YearTextOfIndexName(std::string_view index_name);

}  // namespace velmo::store
