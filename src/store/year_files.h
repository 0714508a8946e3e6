// Access to the year index files, shared by the entry load and save and by
// the passes over the whole store (lists, search, reorganisation,
// re-encipherment).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/file_system.h"
#include "store/status.h"
#include "store/store_format.h"

namespace velmo::store {

// Reads record `number` (0..365); nothing when the file ends before the
// record is complete (a short, damaged index: the day reads as empty).
Result<std::optional<IndexRecord>> ReadIndexRecord(FileSystem& files, FileHandle index, int number);
Status WriteIndexRecord(FileSystem& files, FileHandle index, int number, const IndexRecord& record);

// Reads all 366 records; records missing from a short file come back as
// never-saved records with day 0 and length 0.
Result<std::vector<IndexRecord>> ReadYearIndex(FileSystem& files, const std::string& index_name);

// Creates the index of a year with 366 fresh records. The file appears
// complete or not at all (written under a temporary name, synced, renamed).
Status CreateIndexFile(FileSystem& files, const std::string& index_name, int year);

// Names (without the directory) in journal_dir that match the pattern
// ("VLM_*.IDX", "VLM_????.IDX") ignoring case, in sorted order, so that
// every pass over the store is deterministic. Directories are included when
// they match; callers that open the names test them first.
Result<std::vector<std::string>> FindYearIndexFiles(FileSystem& files,
                                                    const std::string& journal_dir,
                                                    std::string_view pattern = "VLM_*.IDX");

// Whether the name is an existing file (not a directory); a failing look-up
// (for example no permission on the directory) is an error, a missing name
// is not.
Result<bool> FileExistsChecked(FileSystem& files, const std::string& name);

}  // namespace velmo::store
